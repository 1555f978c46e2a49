/*
 * Grows bonuses from changing state such as speed, height, frozen enemies, gold and missing
 * health, so much of the work is done in Tick rather than at level-up. A tick reads the player or
 * the run, works out an amount and hands it to SetStat, which replaces the earlier modifier of
 * that stat and type. Timers and comparisons with the last value keep these announcements rare.
 * Timers are mostly absolute game times checked against Now(); the chest timer counts down
 * instead. Events joined in Init are left again in Cleanup.
 */
#include "items/passives/time_passives.h"

#include <algorithm>
#include <cmath>

#include "combat/aegis_attack.h"
#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/spawning/spawn_positions.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "items/passives/level_passives.h"

namespace {

float Now() {
  return MyTime::time;
}
float Level() {
  return static_cast<float>(ItemPlayer::Level());
}

}  // namespace

// ---- SpeedDemon -----------------------------------------------------------------------------

void PassiveAbilitySpeedDemon::Init() {
  // The first speed step comes after a full interval, not on the first tick.
  nextInterval = Now() + increaseInterval;
  if (ItemPlayer::takeDamageEvent)
    ItemPlayer::takeDamageEvent->Add(this, &PassiveAbilitySpeedDemon::OnTakeDamage);
  ListenToLevelUps();
}

void PassiveAbilitySpeedDemon::Cleanup() {
  if (ItemPlayer::takeDamageEvent)
    ItemPlayer::takeDamageEvent->Remove(this, &PassiveAbilitySpeedDemon::OnTakeDamage);
  StopListeningToLevelUps();
}

void PassiveAbilitySpeedDemon::OnLevelup(int level) {
  // More hits to a full reset means a smaller loss per hit, so higher levels keep their speed
  // better. std::clamp needs the minimum not to exceed the maximum.
  hitsToFullyResetSpeed = std::clamp(hitsToFullyResetSpeedMin + level / levelPerHitIncrease,
                                     hitsToFullyResetSpeedMin, hitsToFullyResetSpeedMax);
}

void PassiveAbilitySpeedDemon::Tick() {
  // Nothing is gained or refreshed here, but nextInterval is an absolute time and may pass
  // meanwhile. The next active tick then adds one step, not one for each interval missed.
  if (!RunState::HasStage() || RunState::IsCrypt()) return;
  if (nextInterval <= Now()) {
    const float before = speedIncrease;
    speedIncrease = std::clamp(speedIncrease + increasePerInterval, 0.0f, cap);
    nextInterval = Now() + increaseInterval;
    // At the cap the value no longer changes, so nothing is announced.
    if (speedIncrease != before)
      SetStat(StatModifier{EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 1 + speedIncrease});
  }
  if (nextUpdateDamageTime <= Now()) {
    nextUpdateDamageTime = Now() + updateStatsInterval;
    if (!PlayerStats::HasStats()) return;
    const float maxSpeed = ItemPlayer::MaxSpeed();
    // The factor is 0.75 at exactly the maximum speed and reaches 1 at 4/3 of it; standing still
    // gives no damage. The check on maxSpeed avoids a division by zero.
    const float f =
        maxSpeed > 0 ? std::clamp(ItemPlayer::SpeedHorizontal() * 0.75f / maxSpeed, 0.0f, 1.0f) : 0.0f;
    // Only the part of the multiplier above 1 counts: at 1.5 the speed term is half of
    // damagePerSpeedMultiplier, and below 1 it is negative.
    const float damage =
        f * ((PlayerStats::GetStat(EStat::MoveSpeedMultiplier) - 1) * damagePerSpeedMultiplier +
             damagePerLevel * Level());
    SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Flat, damage});
  }
}

void PassiveAbilitySpeedDemon::OnTakeDamage(PlayerHealth*, const DamageContainer& dc, bool) {
  // Damage from these sources costs no speed and does not restart the interval.
  if (dc.damageSource == "fallDamage" || dc.damageSource == DebuffPoison::poisonDamageSource ||
      dc.damageSource == "HealthRegen")
    return;
  // The loss is a fixed share of the cap, not of the current bonus: with 4 hits to a full reset,
  // each takes a quarter of the cap. The interval restarts too, so frequent hits also hold back
  // new growth.
  speedIncrease = std::max(0.0f, speedIncrease - cap / static_cast<float>(hitsToFullyResetSpeed));
  nextInterval = Now() + increaseInterval;
  SetStat(StatModifier{EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 1 + speedIncrease});
}

// ---- Float ----------------------------------------------------------------------------------

void PassiveAbilityFloating::Tick() {
  if (!ItemPlayer::Position()) return;
  if (ItemPlayer::JumpHeld() && ItemPlayer::CanFloat())
    if (engine::Rigidbody* body = ItemPlayer::Body()) {
      engine::Vector3 v = body->velocity();
      // Overwrites the vertical speed on each tick, so a rise is cut off as well as a fall; the
      // horizontal speed is kept.
      v.y = -2;
      body->SetVelocity(v);
    }
  const float a = ItemPlayer::Grounded() ? 0.0f : floatingDamagePerLevel * Level();
  if (Now() < updateDamageAtTime) return;
  updateDamageAtTime = Now() + updateDamageCooldown;
  // Compared with the last value sent, not the last one computed, so small changes add up until
  // they pass the threshold.
  if (std::abs(a - lastSetDamage) > 0.005f) {
    SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Flat, a});
    lastSetDamage = a;
  }
}

std::string PassiveAbilityFloating::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"stat1", PassiveStatName(EStat::DamageMultiplier)},
                                                    {"value1", PassivePercentText(floatingDamagePerLevel)}});
}

// ---- Enduring -------------------------------------------------------------------------------

void PassiveAbilityEnduring::Init() {
  // The count is a static shared with the ice debuff, so one left from earlier would otherwise
  // raise the damage here. The next Tick sees any change and sets the stat again.
  DebuffIce::numFrozenEnemies = 0;
  ListenToLevelUps();
  RunState::A_StageStarted.Add(this, &PassiveAbilityEnduring::OnStageStarted);
}

void PassiveAbilityEnduring::Cleanup() {
  StopListeningToLevelUps();
  RunState::A_StageStarted.Remove(this, &PassiveAbilityEnduring::OnStageStarted);
}

void PassiveAbilityEnduring::OnStageStarted() {
  DebuffIce::numFrozenEnemies = 0;
}

void PassiveAbilityEnduring::OnLevelup(int level) {
  SetStat(StatModifier{EStat::SizeMultiplier, EStatModifyType::Flat,
                       std::min(maxSize, sizePerLevel * static_cast<float>(level))});
}

void PassiveAbilityEnduring::Tick() {
  const int count = DebuffIce::numFrozenEnemies;
  if (count == lastNumFrozenEnemies) return;
  lastNumFrozenEnemies = count;
  // The cap applies to the whole factor, including its 1; no frozen enemies gives 1, which leaves
  // the damage as it is.
  SetStat(StatModifier{
      EStat::DamageMultiplier, EStatModifyType::Multiplication,
      std::min(maxDamageFromFrozenEnemies, 1 + damageMultiplierPerFrozenEnemy * static_cast<float>(count))});
}

std::string PassiveAbilityEnduring::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"stat1", PassiveStatName(EStat::SizeMultiplier)},
                                                    {"value1", PassivePercentText(sizePerLevel)},
                                                    {"damage", PassiveStatName(EStat::DamageMultiplier)}});
}

// ---- Stonks ---------------------------------------------------------------------------------

void PassiveAbilityStonks::OnLevelup(int level) {
  SetStat(StatModifier{EStat::GoldIncreaseMultiplier, EStatModifyType::Flat,
                       goldIncreasePerLevel * static_cast<float>(level)});
}

// Works like tax brackets: each rate applies only to the gold inside its own tier. 15000 gold
// gives 10 times the first rate plus 5 times the second. The tiers must stay in ascending order,
// since each starts where the one before ends.
float PassiveAbilityStonks::GetDamage() const {
  struct Tier {
    float upTo;
    float per1000;
  };
  const Tier tiers[] = {{10000, damagePer1000Gold_First10k},
                        {200000, damagePer1000Gold_First200k},
                        {1000000, damagePer1000Gold_First1m},
                        {INFINITY, damagePer1000Gold_After1m}};
  const float gold = std::max(0.0f, ItemPlayer::Gold());
  float damage = 0, from = 0;
  for (const Tier& t : tiers) {
    if (gold <= from) break;
    damage += (std::min(gold, t.upTo) - from) / 1000.0f * t.per1000;
    from = t.upTo;
  }
  return damage;
}

void PassiveAbilityStonks::Tick() {
  if (Now() < nextUpdateTime) return;
  nextUpdateTime = Now() + updateCooldown;
  const float d = GetDamage();
  // lastValue moves only when the stat is set, so slow gains still get through once they total
  // 0.02.
  if (std::abs(lastValue - d) < 0.02f) return;
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, d});
  lastValue = d;
}

std::string PassiveAbilityStonks::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"stat1", PassiveStatName(EStat::GoldIncreaseMultiplier)},
                                                    {"value1", PassivePercentText(goldIncreasePerLevel)},
                                                    {"damage", PassiveStatName(EStat::DamageMultiplier)},
                                                    {"gold", PassiveText("Other", "GOLD")}});
}

// ---- LockIn ---------------------------------------------------------------------------------

void PassiveAbilityLockIn::Init() {
  // Gives Tick a usable maximum before the first level-up arrives.
  maxDamage = 1;
  ListenToLevelUps();
  AegisAttack::A_Used.Add(this, &PassiveAbilityLockIn::OnAegisChanged);
  AegisAttack::A_Regen.Add(this, &PassiveAbilityLockIn::OnAegisChanged);
}

void PassiveAbilityLockIn::Cleanup() {
  StopListeningToLevelUps();
  AegisAttack::A_Used.Remove(this, &PassiveAbilityLockIn::OnAegisChanged);
  AegisAttack::A_Regen.Remove(this, &PassiveAbilityLockIn::OnAegisChanged);
}

void PassiveAbilityLockIn::OnLevelup(int level) {
  maxDamage = 1 + maxDamagePerLevel * static_cast<float>(level);
  SetStat(StatModifier{EStat::Thorns, EStatModifyType::Flat, static_cast<float>(thornsPerLevel * level)});
}

void PassiveAbilityLockIn::OnAegisChanged(int currentAmount) {
  // Using and regaining aegis both end here with the current amount. Sending 0 replaces the 1.5,
  // so the bonus ends as soon as a charge is back.
  SetStat(StatModifier{EStat::AttackSpeed, EStatModifyType::Addition, currentAmount <= 0 ? 1.5f : 0.0f});
}

void PassiveAbilityLockIn::Tick() {
  if (Now() < nextUpdateTime) return;
  nextUpdateTime = Now() + updateCooldown;
  const int maxHp = ItemPlayer::CombinedMaxHp();
  // The missing share of health: 30 of 120 gives 0.75, and health above the maximum is clamped to
  // 0. The casts keep the division from being done in integers.
  const float m =
      maxHp > 0 ? std::clamp(1.0f - static_cast<float>(ItemPlayer::CombinedHp()) / static_cast<float>(maxHp),
                             0.0f, 1.0f)
                : 0.0f;
  const float v = maxDamage * m;
  if (std::abs(lastValue - v) < 0.02f) return;
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, v});
  lastValue = v;
}

std::string PassiveAbilityLockIn::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription,
                             {{"stat1", PassiveStatName(EStat::Thorns)},
                              {"value1", PassiveFlatText(static_cast<float>(thornsPerLevel))}});
}

// ---- Hoarder --------------------------------------------------------------------------------

void PassiveAbilityHoarder::Init() {
  spawnIntervalSeconds = currentTimer = spawnIntervalStartSeconds;
}

void PassiveAbilityHoarder::Tick() {
  // The chest timer has early returns of its own, which must not stop the hover.
  ChestTimer();
  Hover();
}

void PassiveAbilityHoarder::ChestTimer() {
  // While one of these holds the timer stands still and keeps its remaining time.
  if (!RunState::HasStage() || !ItemPlayer::Position() || RunState::IsCrypt() || MyTime::paused ||
      ItemPlayer::IsDead() || !RunState::IsPlaying() || RunState::HasChallengeModifier("no_items"))
    return;
  currentTimer -= MyTime::fixedDeltaTime;
  if (currentTimer > 0) return;
  // Raised before the timer restarts, so the second wait is already longer. The check comes before
  // the addition, so the last step can pass the end value: start 60, step 15 and end 100 would
  // give 60, 75, 90, 105 and then stay.
  if (spawnIntervalSeconds < spawnIntervalEndSeconds) spawnIntervalSeconds += spawnIntervalIncreasePerDrop;
  currentTimer = spawnIntervalSeconds;
  const engine::Vector3 point = SpawnPositions::GetEnemySpawnPositionBiased(nullptr, 0, 50, 35);
  // The timer has already restarted, so without a valid point this chest is skipped rather than
  // retried on the next tick.
  if (SpawnPositions::IsInvalid(point)) return;
  ItemEffects::SpawnOpenChest(point);
}

void PassiveAbilityHoarder::Hover() {
  if (MyTime::paused || accumulatedTicks >= maxAccumulatedTicks || !ItemPlayer::JumpHeld()) return;
  engine::Rigidbody* body = ItemPlayer::Body();
  if (!body) return;
  if (ItemPlayer::FallSpeed() > 0) {
    // Scaling the impulse by mass makes each push change the upward speed by 0.33, whatever the
    // body weighs.
    body->AddForce(engine::Vector3::up * body->mass() * 0.33f, engine::ForceMode::Impulse);
    accumulatedTicks = Now() != lastAccumulatedTime ? 1 : accumulatedTicks + 1;
    lastAccumulatedTime = Now();
  }
  if (ItemPlayer::CanFloat()) {
    engine::Vector3 v = body->velocity();
    // Limits the fall only: a body that rises or falls more slowly keeps its speed.
    v.y = std::max(v.y, -hoverFallSpeed);
    body->SetVelocity(v);
  }
}

std::string PassiveAbilityHoarder::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"value1", PassiveNumberText(spawnIntervalStartSeconds)},
                                                    {"value2", PassiveNumberText(spawnIntervalEndSeconds)}});
}
