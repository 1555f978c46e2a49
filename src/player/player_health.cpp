/*
 * Keeps the player's hit points, shield and overheal, and settles each hit, heal and regeneration
 * step against them. DamagePlayer and DamagePlayerExternal fill a shared damage record and hand it
 * to Damage, which lets CheckStopDamage weaken or stop the hit before the shield, or else overheal
 * and then hit points, pay for it. Lifesteal, regeneration, pickups and a raised maximum all go
 * through Heal, which carries fractions over to the next call. Tick advances the timers by one
 * fixed step, so it must run once per physics step. Static events connect the object to stats,
 * landings, pickups, enemies and levels until OnDestroy.
 */
#include "player/player_health.h"

#include <algorithm>
#include <cmath>

#include "combat/damage_utility.h"
#include "combat/weapon_utility.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "items/item_inventory.h"
#include "items/item_za_warudo.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_movement.h"
#include "player/player_xp.h"
#include "progression/saves/my_stats.h"

using engine::Mathf;

namespace {

// The cap applies to the float: converted first, a value past the int range would already be the
// lowest int, and the cap would keep that.
int CappedMax(float value) { return engine::ToInt(std::min(value, static_cast<float>(PlayerHealth::maxMaxHp))); }

}  // namespace

// The stats are kept by pointer and must outlive this object. The shield starts empty and fills
// only after the first cooldown has passed.
PlayerHealth::PlayerHealth(const PlayerStatsNew& stats) : playerStats(&stats) {
  // Must come before UpdateRegenValues, which caps the regeneration intervals with it. A step of
  // 0.02 seconds gives 50 * 60 = 3000.
  maxIntervalsPerMinute = Mathf::RoundToInt(1.0f / engine::Time::fixedDeltaTime()) * 60;
  maxHp = CappedMax(Stat(EStat::MaxHealth));
  maxShield = static_cast<float>(CappedMax(Stat(EStat::Shield)));
  hp = maxHp;
  shield = 0;
  shieldRechargeAtTime = MyTime::time + shieldRegenCooldownTime;
  UpdateRegenValues(Stat(EStat::HealthRegen));
  PlayerStatsNew::A_StatUpdate.Add(this, &PlayerHealth::OnStatUpdate);
  PlayerMovement::A_Landed.Add(this, &PlayerHealth::OnPlayerLanded);
  Pickup::A_PickupTriggered.Add(this, &PlayerHealth::OnPickup);
  Enemy::A_Damage.Add(this, &PlayerHealth::OnEnemyDamaged);
  PlayerXp::A_LevelUp.Add(this, &PlayerHealth::OnLevelUp);
  subscribed_ = true;
}

PlayerHealth::~PlayerHealth() { OnDestroy(); }

// May be called directly and again by the destructor; the flag makes the second call do nothing.
// Skipping it would leave static events calling into a dead object.
void PlayerHealth::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  PlayerStatsNew::A_StatUpdate.Remove(this, &PlayerHealth::OnStatUpdate);
  PlayerMovement::A_Landed.Remove(this, &PlayerHealth::OnPlayerLanded);
  Pickup::A_PickupTriggered.Remove(this, &PlayerHealth::OnPickup);
  Enemy::A_Damage.Remove(this, &PlayerHealth::OnEnemyDamaged);
  PlayerXp::A_LevelUp.Remove(this, &PlayerHealth::OnLevelUp);
}

float PlayerHealth::Stat(EStat stat) const { return playerStats->GetStat(stat); }

bool PlayerHealth::HasStatus(EStatusEffect effect) const { return statusEffects && statusEffects->HasStatusEffect(effect); }

// ---- [Damage] -----------------------------------------------------------------------------------

void PlayerHealth::Damage(DamageContainer& dc, bool ignoreShield) {
  // Raised before any test, so listeners also hear of hits that are then stopped.
  A_DamagePlayerCalled.Raise();
  // The order matters: CheckStopDamage can spend an aegis block or roll an evade, which must not
  // happen for a player who cannot be hurt anyway.
  if (!CanTakeDamage() || CheckStopDamage(dc, ignoreShield)) {
    A_StoppedDamage.Raise();
    return;
  }
  if (itemInventory) itemInventory->BeforePlayerDamage(dc);
  // Thorns answer every hit that got through the stops, also one that items cut to nothing.
  Retaliate(dc);
  if (dc.damage <= 0) return;

  // Noted before the shield is spent, because the event at the end has to tell who paid even when
  // the shield is then 0.
  const bool shieldDamage = !ignoreShield && shield > 0;
  // What is left is rounded down, so a shield of 5.4 hit for 5 ends at 0 and counts as broken.
  if (shieldDamage) {
    // The shield takes the whole hit; nothing spills over.
    shield = std::floor(std::max(shield - dc.damage, 0.0f));
  } else {
    // A copy, so that the event still reports the whole hit. Overheal pays first: 25 damage
    // against 10 overheal leaves 15 for the hit points.
    float damage = dc.damage;
    if (overheal > 0) {
      float before = overheal;
      overheal = Mathf::Clamp(overheal - damage, 0.0f, maxOverheal);
      damage -= before;
    }
    // The conversion cuts fractions off the remaining health, so 0.5 damage takes 10 hit points to
    // 9.
    if (damage > 0) hp = engine::ToInt(std::max(static_cast<float>(hp) - damage, 0.0f));
    if (hp <= 0) {
      // One ZaWarudo is used up in place of dying: health is refilled and time frozen, which makes
      // CheckStopDamage refuse the hits that follow. Without status effects to hold the freeze,
      // the item does not save the player.
      if (itemInventory && itemInventory->GetAmount(EItem::ZaWarudo) > 0 && statusEffects) {
        statusEffects->AddTimed(EStatusEffect::TimeFreeze, ItemZaWarudo::freezeTime, {});
        itemInventory->RemoveItem(EItem::ZaWarudo, true);
        hp = maxHp;
      } else {
        PlayerDied();
      }
    }
  }
  // Only hits from the external source start the cooldown, and self-inflicted sources do not delay
  // the shield's recharge.
  if (dc.damageSource == externalDamageSource) damageCooldown = GetDamageCooldown();
  if (!selfDamageSources.count(dc.damageSource)) shieldRechargeAtTime = MyTime::time + shieldRegenCooldownTime;
  // Comes last so that listeners read the final values; on a deadly hit A_Died has therefore been
  // raised already.
  A_TakeDamage.Raise(this, dc, shieldDamage);
}

void PlayerHealth::DamagePlayer(Enemy& enemy, engine::Vector3 direction, DcFlags flags) {
  // Returning here leaves the shared record untouched and raises no event at all.
  if (!CanTakeDamage()) return;
  // The shared enemy-to-player record: the enemy's damage after the player's armour and damage
  // reduction, its knockback, source "Enemy".
  Damage(DamageUtility::GetPlayerDamage(enemy, direction, flags), false);
}

void PlayerHealth::DamagePlayerExternal(float damage, float knockback, const engine::Vector3& direction,
                                        bool ignoreShield, const std::string& damageSource, DcFlags flags,
                                        EDamageEffect damageEffect, engine::Handle<Enemy> enemy) {
  // The effect shown is decided here from the source; the argument is not used.
  (void)damageEffect;
  // The Invulnerability status is tested here and not in Damage.
  if (!CanTakeDamage() || HasStatus(EStatusEffect::Invulnerability)) return;
  DamageContainer& dc = DamageUtility::GetPlayerDamage(damage, knockback, direction, nullptr, damageSource, flags);
  dc.enemy = enemy;
  dc.damageEffect = damageSource == PlayerStatusEffects::poisonEffectName ? EDamageEffect::Poison : EDamageEffect::None;
  Damage(dc, ignoreShield);
}

// Hits are let in again once the cooldown is down to 0.1 seconds, slightly before Tick reports it
// over.
bool PlayerHealth::CanTakeDamage() const {
  if (hp < 1 || damageCooldown > 0.1f) return false;
  MyPlayer* player = MyPlayer::Instance.get();
  return !player || player->CanTakeDamage();
}

// True ends the hit; false may still leave it weaker. The aegis comes before the evade roll, so a
// block is spent even on a hit that is then evaded.
bool PlayerHealth::CheckStopDamage(DamageContainer& dc, bool ignoreShield) {
  if (!HasFlag(dc.flags, DcFlags::BypassAegis)) {
    if (ActiveAegis()) {
      if (HasFlag(dc.flags, DcFlags::BossDamage)) {
        UseAegis(dc, MyColorUtility::weakAegisColor, "Weak Block");
        // A boss hit of 100 goes on as 33, a final boss hit of 100 as 75.
        dc.damage *= HasFlag(dc.flags, DcFlags::FinalBossDamage) ? 0.75f : 0.33f;
      } else {
        UseAegis(dc, MyColorUtility::aegisColor, "Block");
        MyPlayer* player = MyPlayer::Instance.get();
        // Athena's block swallows the hit whole. For others 5 percent gets through, but at least
        // 1: 100 becomes 5, and 10 becomes 1 instead of 0.5.
        if (player && player->character == ECharacter::Athena) return true;
        dc.knockback = 0;
        dc.damage *= 0.05f;
        if (dc.damage > 0) dc.damage = std::max(dc.damage, 1.0f);
      }
    }
  }
  if (!HasFlag(dc.flags, DcFlags::BypassEvade) && CheckEvade(dc.enemy)) {
    Evade(dc);
    return true;
  }
  if (HasStatus(EStatusEffect::TimeFreeze)) return true;
  A_CheckStopDamage.Raise(dc, ignoreShield);
  // Read after the listeners have run, so one that brings the damage to zero stops the hit.
  return dc.damage <= 0;
}

bool PlayerHealth::CheckEvade(engine::Handle<Enemy> enemy) const { return DamageUtility::CheckEvade(enemy.get()); }

// Looked up anew on each call; a missing finder, no shield and an inactive shield all come back as
// null.
IAegisShield* PlayerHealth::ActiveAegis() const {
  IAegisShield* aegis = findAegisShield ? findAegisShield() : nullptr;
  return aegis && aegis->IsActive() ? aegis : nullptr;
}

bool PlayerHealth::IsPoisonWarded() const {
  MyPlayer* player = MyPlayer::Instance.get();
  return player && player->character == ECharacter::Athena && ActiveAegis();
}

void PlayerHealth::UseAegis(const DamageContainer& dc, engine::Color color, std::string_view text) {
  MyPlayer* player = MyPlayer::Instance.get();
  const engine::Vector3 playerPosition = player ? player->transform().position() : engine::Vector3::zero;
  if (popupText) popupText(text, color, playerPosition, 22);
  Enemy* enemy = dc.enemy.get();
  // Without an enemy the block is placed on the side the hit came from, one direction vector back
  // from the player.
  const engine::Vector3 blockPoint = enemy ? enemy->GetFeetPosition() : playerPosition - dc.direction;
  if (IAegisShield* aegis = ActiveAegis()) aegis->UseShield(blockPoint);
  if (shakeController) shakeController(0.3f, 0.1f);
  (void)MyStats::AddValue(EMyStat::aegisBlocks, 1);
}

void PlayerHealth::Evade(const DamageContainer& dc) {
  // An evaded hit still pricks the attacker.
  Retaliate(dc);
  // Damage returns before its own Retaliate when a hit is evaded, so thorns answer once, not
  // twice.
  if (MyPlayer* player = MyPlayer::Instance.get(); player && player->playerSfxs)
    player->playerSfxs->Evade(itemInventory && itemInventory->GetAmount(EItem::PhantomShroud) > 0);
  A_Evaded.Raise(dc.enemy);
}

// Hits without an enemy, such as falls, have nobody to answer. Thorns below 1 do nothing because
// the stat is cut to a whole number.
void PlayerHealth::Retaliate(const DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  if (!enemy) return;
  const int thorns = engine::ToInt(Stat(EStat::Thorns));
  if (thorns < 1) return;
  DamageContainer& back = WeaponUtility::GetDamageContainer(nullptr, static_cast<float>(thorns), 1, thornsDamageSource,
                                                           -dc.direction, enemy);
  enemy->DamageFromPlayerOther(back);
  if (enemyHitEffect) enemyHitEffect(*enemy, thornsDamageSource);
}

// The test keeps a dead player from raising A_Died again.
void PlayerHealth::KillPlayer() {
  if (hp <= 0) return;
  PlayerDied();
}

// Everything is cleared before the event, so listeners already see a dead player.
void PlayerHealth::PlayerDied() {
  hp = 0;
  shield = 0;
  overheal = 0;
  A_Died.Raise();
}

// ---- [Healing] ----------------------------------------------------------------------------------

int PlayerHealth::Heal(float amount, bool allowOverheal) {
  if (HasStatus(EStatusEffect::Bleed)) return 0;
  // Health is whole, so fractions are saved: two heals of 0.6 give 0 and then 1, with 0.2 kept.
  float total = Stat(EStat::HealingMultiplier) * amount + leftOverHeal;
  float whole = std::floor(total);
  leftOverHeal = total - whole;
  // Overheal needs full health at the start of the call; a heal that fills the last points does
  // not spill into it. With room for 2.5 and a heal of 10, overheal rises by the full 2.5 while 2
  // is reported.
  if (hp >= maxHp && allowOverheal && overheal < maxOverheal) {
    float gain = std::floor(std::min(whole, maxOverheal - overheal));
    if (gain < 1) return 0;
    overheal = Mathf::Clamp(overheal + whole, 0.0f, maxOverheal);
    A_Heal.Raise(this, gain, false);
    return engine::ToInt(gain);
  }
  // Healing cannot bring back a dead player.
  if (whole < 1 || hp < 1 || hp >= maxHp) return 0;
  int before = hp;
  hp = engine::ToInt(Mathf::Clamp(static_cast<float>(hp) + whole, 0.0f, static_cast<float>(maxHp)));
  A_Heal.Raise(this, whole, false);
  // The return value is what was really gained, while the event carries the full heal: 10 points
  // at 95 of 100 return 5.
  return hp - before;
}

// ---- [Tick] -------------------------------------------------------------------------------------

void PlayerHealth::Tick() {
  const float dt = MyTime::fixedDeltaTime;
  if (damageCooldown > 0) {
    damageCooldown -= dt;
    if (damageCooldown <= 0) A_CooldownOver.Raise();
  }

  // Lifesteal gathered from all hits since the last tick is paid at once. The sum is cleared even
  // when Heal refuses it, so bleeding forfeits it.
  int healed = Heal(static_cast<float>(lifestealHeal), true);
  lifestealHeal = 0;
  if (healed >= 1) A_LifestealHealing.Raise(healed);

  healingTime += dt;
  // One interval per tick is enough, since the cap on intervals keeps each at least about one step
  // long.
  if (healingTime >= healInterval) {
    healingValue += healPerInterval;
    healingTime -= healInterval;
  }
  if (healingValue >= 1) {
    float points = std::floor(healingValue);
    healingValue -= points;
    Heal(points, false);
  } else if (healingValue <= -1) {
    // Rounding goes away from zero: -1.5 takes 2 points now and leaves 0.5 in credit. The loss is
    // then held to what leaves 1 hit point, so 5 points against 2 health become 1.
    float d = std::floor(healingValue);
    healingValue -= d;
    d = std::max(d, static_cast<float>(1 - hp));
    // Negative regeneration never takes the last hit point.
    if (d != 0 && static_cast<float>(hp) - std::fabs(d) >= 1)
      DamagePlayerExternal(std::fabs(d), 0, engine::Vector3::zero, true, healthRegenDamageSource, DcFlags::BypassAll,
                           EDamageEffect::None, nullptr);
  }

  // The rate is per second despite its name: 25 adds 0.5 in a step of 0.02 seconds.
  if (MyTime::time >= shieldRechargeAtTime && shield < maxShield) {
    shield = Mathf::Clamp(shield + shieldHealingPerTick * dt, 0.0f, maxShield);
    A_Heal.Raise(this, shieldHealingPerTick, true);
  }

  // Drains a share of the maximum, not of what is left, so it runs down evenly to 0.
  if (overheal > 0) {
    overheal = Mathf::Clamp(overheal - overhealRemovalFractionPerSecond * maxOverheal * dt, 0.0f, maxOverheal);
    A_OverhealUpdate.Raise(this);
  }

  // Catches health that reached 0 without a death being handled. It repeats until the game is
  // over, so A_Died can be raised more than once.
  if (MyTime::time >= nextCheckDeadTime) {
    nextCheckDeadTime = MyTime::time + checkDeadInterval;
    if (hp <= 0 && RunState::HasStage() && !RunState::IsGameOver()) PlayerDied();
  }
}

// ---- Queries ------------------------------------------------------------------------------------

float PlayerHealth::GetDamageCooldown() const { return Stat(EStat::DamageCooldownMultiplier) * damageCooldownTime; }

int PlayerHealth::GetCombinedHp() const { return engine::ToInt(static_cast<float>(hp) + overheal); }

// Overheal is added here as well as to the current value, so the ratio of the two stays at or
// below 1.
int PlayerHealth::GetCombinedMaxHp() const { return engine::ToInt(static_cast<float>(maxHp) + overheal); }

// A shield of any size takes a whole hit, so it rules death out. Evades, the aegis and ZaWarudo
// are not considered.
bool PlayerHealth::WillDamageKill(float damage, bool ignoreShield) const {
  if (!ignoreShield && shield > 0) return false;
  return overheal + static_cast<float>(hp) - damage <= 0;
}

// ---- [Maximum values] ---------------------------------------------------------------------------

void PlayerHealth::UpdateMaxValues() {
  if (!RunState::HasStage()) return;
  int oldMax = maxHp;
  maxHp = CappedMax(Stat(EStat::MaxHealth));
  maxShield = static_cast<float>(CappedMax(Stat(EStat::Shield)));
  shield = std::min(shield, maxShield);
  // Health is cut to the new maximum first, then the growth is given as healing: from 100 to 120
  // lifts 80 to 100 at a multiplier of 1. A shrinking maximum passes a negative amount, which Heal
  // turns away.
  hp = std::min(hp, maxHp);
  Heal(static_cast<float>(maxHp - oldMax), true);
  // Depends on the new maxHp: an Overheal of 0.5 at 120 allows 60.
  maxOverheal = static_cast<float>(engine::ToInt(Stat(EStat::Overheal) * static_cast<float>(maxHp)));
  A_MaxValuesChanged.Raise(this);
}

// Zero stands for "read the stat". The shield refills at 2.5 times the regeneration but at no less
// than 25 a second, so 4 gives 25 and 20 gives 50.
void PlayerHealth::UpdateRegenValues(float forceValue) {
  if (forceValue == 0) forceValue = Stat(EStat::HealthRegen);
  shieldHealingPerTick = std::max(forceValue * 2.5f, 25.0f);
  healingPerMinute = forceValue;
  UpdateHealthRegen();
}

void PlayerHealth::UpdateHealthRegen() {
  // Spreads the points over whole intervals: 120 a minute is 1 point each half second. Above the
  // cap the points grow instead: 6000 with a cap of 3000 gives 2 per interval.
  int n = engine::ToInt(std::min(std::fabs(healingPerMinute), static_cast<float>(maxIntervalsPerMinute)));
  // Below one point per minute n is 0: the interval is infinite and nothing regenerates.
  healInterval = std::fabs(60.0f / static_cast<float>(n));
  // Dividing by the cut-off n makes up for the cut: 2.5 a minute gives two intervals of 1.25. With
  // n at 0 the result is not finite, but Tick never reaches the infinite interval that would add
  // it.
  healPerInterval = std::fabs(healingPerMinute) / static_cast<float>(n);
  if (healingPerMinute < 0) healPerInterval = -healPerInterval;
  healingTime = 0;
}

void PlayerHealth::OnStatUpdate(EStat stat) {
  if (!RunState::HasStage()) return;
  switch (stat) {
    case EStat::MaxHealth:
    case EStat::Shield:
    case EStat::Overheal: UpdateMaxValues(); break;
    case EStat::HealthRegen: UpdateRegenValues(0); break;
    default: break;
  }
}

void PlayerHealth::OnLevelUp(int level) {
  if (statInventory)
    statInventory->ChangeMovingStat(lvlHpMovingStatName,
                                    MakeStatModifier(EStat::MaxHealth, EStatModifyType::Flat, static_cast<float>(level)));
  // If the stat change has already refreshed the maximum, this call finds no growth and adds no
  // health.
  UpdateMaxValues();
}

void PlayerHealth::OnPickup(Pickup* pickup) {
  if (!pickup || pickup->ePickup != EPickup::Health) return;
  // At a boost of 1 and a maximum of 100 this is 33 points, before Heal applies the healing
  // multiplier.
  Heal(static_cast<float>(engine::ToInt(Stat(EStat::PowerupBoostMultiplier) * static_cast<float>(maxHp) * 0.33f)), false);
}

void PlayerHealth::OnEnemyDamaged(Enemy* enemy, DamageContainer& dc) {
  if (!CanLifesteal() || dc.damageEffect == EDamageEffect::Bloodmark) return;
  float l = Stat(EStat::Lifesteal);
  if (l <= 0) return;
  // The fraction is a chance for one more point: 1.25 gives 1, and 2 a quarter of the time. Tick
  // pays the points out.
  int points = engine::ToInt(std::floor(l));
  if (MyRandom::Get().NextDouble() < static_cast<double>(l - std::floor(l))) points += 1;
  lifestealHeal += points;
  A_LifestealProc.Raise(enemy, points);
}

// ---- [Falls] ------------------------------------------------------------------------------------

bool PlayerHealth::IsExemptFromFallDamage() const {
  MyPlayer* player = MyPlayer::Instance.get();
  // Without a player Fox stands in, which has no rule of its own below.
  const ECharacter character = player ? player->character : ECharacter::Fox;
  PlayerMovement* movement = PlayerMovement::Instance.get();
  const bool crouching = movement && movement->IsCrouching();
  const bool onRamp = movement && movement->onRamp;
  // A crouching Spaceman off a ramp is not spared: the ramp rule replaces the character's.
  if (character == ECharacter::Zoraziv || character == ECharacter::DodaVeVove || crouching) return onRamp;
  return character == ECharacter::Spaceman;
}

// The jump height stat raises the speed that starts to hurt, so higher jumps do not punish their
// own landing. A fall at the threshold costs 10; one 20 above it, with a divisor of 80, costs 20 +
// 10 = 30.
int PlayerHealth::FallDamage(float speed) const {
  const float jumpHeight = Stat(EStat::JumpHeight);
  const float threshold = jumpHeight + minFallDamageSpeed;
  if (speed < threshold) return 0;
  return engine::ToInt((speed - threshold) / (jumpHeight + maxFallDamageSpeed) * 80.0f) + 10;
}

void PlayerHealth::OnPlayerLanded(float speed) {
  if (IsExemptFromFallDamage()) return;
  // Leaves before the hard-landing callback and the time stamp, so soft landings trigger neither.
  if (speed < Stat(EStat::JumpHeight) + minFallDamageSpeed) return;
  int damage = FallDamage(speed);
  // The reduction is cut to whole points: a quarter off 30 removes 7 and leaves 23.
  damage -= engine::ToInt(Stat(EStat::FallDamageReduction) * static_cast<float>(damage));
  // A fall never kills.
  damage = std::min(damage, hp - 1);
  if (damage >= 1)
    DamagePlayerExternal(static_cast<float>(damage), 0, engine::Vector3::up, false, fallDamageSource, DcFlags::None,
                         EDamageEffect::None, nullptr);
  if (playerLandHard) playerLandHard();
  // PlayerMovement::CheckFallDamageBug reads this time and counts no wall hug within 0.15 seconds
  // of it.
  fallDamageTakenAtTime = MyTime::time;
}
