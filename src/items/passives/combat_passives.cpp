/*
 * Runs five combat passives and the in-world marker that Bullseye hangs on its target. Init hooks
 * a passive to enemy, player and level-up events, and Cleanup has to undo the same hooks, because
 * the handlers are bound to the object. OnLevelup recomputes stats from the full level, while the
 * other handlers fire the triggered effects. Area effects share one path: a radius scan, then a
 * reused damage record or a debuff per enemy found. Damage dealt inside a damage event can raise
 * that event again, so Bullseye and Zooma shut themselves off before they strike.
 */
#include "items/passives/combat_passives.h"

#include <algorithm>
#include <cmath>

#include "combat/enemy_targeting.h"
#include "combat/weapon_utility.h"
#include "core/data/enemy_data.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "items/passives/level_passives.h"

namespace {

float Now() {
  return MyTime::time;
}

// The fallback stands in while no player stats exist; the multipliers read here pass 1, so they
// then change nothing.
float PlayerStat(EStat stat, float fallback) {
  return PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : fallback;
}

// Every enemy whose collider lies within `range` of `position`, through the owner's scan buffer.
template <class T, class F>
void ForEnemiesInRadius(const T* owner, engine::Vector3 position, float range, F&& f) {
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager) return;
  const EnemyTargeting::ColliderBuffer* buffer = nullptr;
  // The search fills in `buffer`; the null check and the size bound below keep the walk inside it
  // whatever count comes back.
  const int n = EnemyTargeting::GetEnemiesInRadiusSafe(owner, position, range, buffer);
  if (!buffer) return;
  // The buffer is the owner's copy, so the damage below may run other scans safely.
  for (int i = 0; i < n && i < static_cast<int>(buffer->size()); ++i) {
    Enemy* enemy = nullptr;
    // Handles are resolved one by one during the walk, because `f` may kill an enemy or remove a
    // collider that comes later in the buffer.
    if (engine::Collider* c = (*buffer)[i].get(); c && manager->GetEnemy(c, enemy) && enemy) f(*enemy);
  }
}

// The member pointer picks which pool to use. Null means no stage pools, no such pool or no object
// from it, and callers then go without the object.
engine::GameObject* TakeFromPool(StagePools::PoolPtr StagePools::*pool) {
  StagePools* pools = StagePools::Current();
  if (!pools || !(pools->*pool)) return nullptr;
  return (pools->*pool)->Get().get();
}

}  // namespace

// ---- BullseyeMarker -------------------------------------------------------------------------

void BullseyeMarker::Awake() {
  // Both events are needed: death should drop the marker at once, and an enemy can also return to
  // its pool without dying.
  Enemy::A_EnemyReleasedFromPool.Add(this, &BullseyeMarker::OnEnemyGone);
  Enemy::A_EnemyDied.Add(this, &BullseyeMarker::OnEnemyDied);
}

void BullseyeMarker::OnDestroy() {
  Enemy::A_EnemyReleasedFromPool.Remove(this, &BullseyeMarker::OnEnemyGone);
  Enemy::A_EnemyDied.Remove(this, &BullseyeMarker::OnEnemyDied);
}

void BullseyeMarker::Set(Enemy* enemy, float duration) {
  // Activation has to come first: Cleanup ignores an inactive object, so a marker left inactive
  // would not go back to its pool.
  gameObject().SetActive(true);
  markedEnemy = enemy;
  doneAtTime = Now() + duration;
  if (enemy) transform().SetPosition(enemy->GetCenterPosition());
}

void BullseyeMarker::OnEnemyGone(Enemy* enemy) {
  // A marker hears about every enemy, so it reacts only to its own. After a death has cleared
  // markedEnemy, the later release of the same enemy no longer matches.
  if (enemy && enemy == markedEnemy.get()) Cleanup();
}

void BullseyeMarker::OnEnemyDied(Enemy* enemy, DamageContainer&) {
  OnEnemyGone(enemy);
}

void BullseyeMarker::Update() {
  Enemy* enemy = markedEnemy.get();
  // An empty handle ends the mark early, just as the timer does.
  if (Now() > doneAtTime || !enemy) {
    Cleanup();
    return;
  }
  const engine::Vector3 centre = enemy->GetCenterPosition();
  transform().SetPosition(centre);
  // A quarter turn per second, so a full turn takes 4 s; the wrap at 360 keeps the angle small and
  // precise.
  spin_ = std::fmod(spin_ + 90.0f * engine::Time::deltaTime(), 360.0f);
  engine::Vector3 toCamera = engine::Vector3::forward;
  if (engine::Camera* camera = engine::Camera::main()) toCamera = camera->transform().position() - centre;
  // A camera sitting on the enemy's centre gives no direction to look along, so a fixed one
  // replaces it.
  if (toCamera.sqrMagnitude() < 1e-8f) toCamera = engine::Vector3::forward;
  // The spin is the right-hand factor and so acts first, about the marker's own forward axis; the
  // look rotation then turns the result to the camera. Swapped, the marker would swing around the
  // world axis.
  transform().SetRotation(engine::Quaternion::LookRotation(toCamera.normalized(), engine::Vector3::up) *
                          engine::Quaternion::AngleAxis(spin_, engine::Vector3::forward));
}

void BullseyeMarker::Cleanup() {
  // Update and both enemy events can end the same mark; this check keeps the object from being
  // released to the pool twice.
  if (!gameObject().activeSelf()) return;
  markedEnemy = nullptr;
  gameObject().SetActive(false);
  if (StagePools* pools = StagePools::Current(); pools && pools->bullseyePool)
    pools->bullseyePool->Release(engine::Handle<engine::GameObject>(&gameObject()));
}

// ---- Bullseye -------------------------------------------------------------------------------

void PassiveAbilityBullseye::Init() {
  // Starts the cooldown from now, so enemies spawned right after Init stay unmarked.
  Reset();
  RunState::A_StageStarted.Add(this, &PassiveAbilityBullseye::OnStageStarted);
  Enemy::A_EnemySpawned.Add(this, &PassiveAbilityBullseye::OnEnemySpawned);
  Enemy::A_EnemyReleasedFromPool.Add(this, &PassiveAbilityBullseye::OnEnemyReleased);
  Enemy::A_Damage.Add(this, &PassiveAbilityBullseye::OnEnemyDamaged);
  ListenToLevelUps();
}

void PassiveAbilityBullseye::Cleanup() {
  RunState::A_StageStarted.Remove(this, &PassiveAbilityBullseye::OnStageStarted);
  Enemy::A_EnemySpawned.Remove(this, &PassiveAbilityBullseye::OnEnemySpawned);
  Enemy::A_EnemyReleasedFromPool.Remove(this, &PassiveAbilityBullseye::OnEnemyReleased);
  Enemy::A_Damage.Remove(this, &PassiveAbilityBullseye::OnEnemyDamaged);
  StopListeningToLevelUps();
}

void PassiveAbilityBullseye::Reset() {
  // Forgets the marks only. Markers already shown keep running until their own timer or enemy ends
  // them.
  markedEnemies = {};
  markReadyAtTime = Now() + markCooldown;
}

void PassiveAbilityBullseye::OnLevelup(int level) {
  // Level 0 gives maxCooldown and higher levels shorten it linearly down to minCooldown. With a
  // maximum of 10 and a reduction of 0.5, level 4 would give 8. The new value counts from the next
  // mark on, since markReadyAtTime is not moved.
  markCooldown = std::clamp(maxCooldown - cooldownReductionPerLevel * static_cast<float>(level), minCooldown,
                            maxCooldown);
  SetStat(
      StatModifier{EStat::CritDamage, EStatModifyType::Flat, critDamagePerLevel * static_cast<float>(level)});
}

bool PassiveAbilityBullseye::IsMarkedEnemy(const Enemy* enemy) {
  // Uses find rather than operator[], so asking about unmarked enemies adds no entries. An expired
  // entry stays in the map but fails the time test.
  auto it = markedEnemies.find(enemy);
  return it != markedEnemies.end() && it->second > Now();
}

float PassiveAbilityBullseye::ExplosionRadius() const {
  // Only half of the player's size bonus counts: at size 1.4 the radius grows by a factor of 1.2,
  // before the cap.
  return std::min(explosionRadius * ((PlayerStat(EStat::SizeMultiplier, 1) - 1) * 0.5f + 1),
                  maxExplosionRadius);
}

void PassiveAbilityBullseye::OnEnemySpawned(Enemy* enemy) {
  // One mark per cooldown: the first enemy to spawn once it has run out takes it.
  if (!enemy || Now() < markReadyAtTime) return;
  engine::GameObject* object = TakeFromPool(&StagePools::bullseyePool);
  BullseyeMarker* marker = object ? object->GetComponent<BullseyeMarker>() : nullptr;
  if (!marker) return;  // no free marker: no mark, and the cooldown does not restart
  markedEnemies[enemy] = Now() + markDuration;
  markReadyAtTime = Now() + markCooldown;
  marker->Set(enemy, markDuration);
}

void PassiveAbilityBullseye::OnEnemyReleased(Enemy* enemy) {
  // The map is keyed by address and enemies are pooled, so a leftover entry would pass the mark on
  // to the next enemy that reuses the object.
  markedEnemies.erase(enemy);
}

void PassiveAbilityBullseye::OnEnemyDamaged(Enemy* enemy, DamageContainer& dc) {
  // The explosion's own hits come back through this handler; without the flag, one marked enemy
  // inside the blast could set off another explosion.
  if (!enemy || !dc.enemy || isExplosionDamage || !IsMarkedEnemy(enemy)) return;
  // The mark is spent by its first hit, before any explosion damage is dealt.
  markedEnemies.erase(enemy);
  const float range = ExplosionRadius();
  const float damage = dc.damage * explosionDamage;  // the hit record is shared; keep its damage
  // Taken before the blast, which may kill the enemy and release it.
  const engine::Vector3 centre = enemy->GetCenterPosition();
  isExplosionDamage = true;
  ForEnemiesInRadius(this, centre, range, [&](Enemy& target) {
    // Refilled for every target, since damage handling receives the record by reference and may
    // change it. The proc coefficient of 0 keeps on-hit items from answering the explosion.
    reuseDc.Reuse(0, damageSource);
    reuseDc.damage = damage;
    reuseDc.enemy = &target;
    target.DamageFromPlayerOther(reuseDc);
  });
  isExplosionDamage = false;
  if (engine::GameObject* fx = TakeFromPool(&StagePools::explosionPool)) {
    // Shifts the effect by up to 0.3 across the ground, with the height left alone; damage still
    // uses the exact centre.
    const engine::Vector3 r = engine::Random::insideUnitSphere() * 0.3f;
    fx->transform().SetPosition(centre + engine::Vector3(r.x, 0, r.z));
    fx->transform().SetLocalScale(engine::Vector3::one * range);
  }
  ItemEffects::BullseyeSound();
}

std::string PassiveAbilityBullseye::GetDescription(const std::string& localizedDescription) const {
  // Shows the gain per level, not the total reached so far.
  return engine::SmartFormat(localizedDescription, {{"stat1", PassiveStatName(EStat::CritDamage)},
                                                    {"value1", PassivePercentText(critDamagePerLevel)}});
}

// ---- Flex -----------------------------------------------------------------------------------

void PassiveAbilityFlex::Init() {
  cooldown = maxCooldown;
  stacks = 0;
  // The first flex comes 4 s after Init instead of after a full cooldown.
  flexReadyAtTime = Now() + 4;
  if (ItemPlayer::checkStopDamageEvent)
    ItemPlayer::checkStopDamageEvent->Add(this, &PassiveAbilityFlex::OnCheckStopDamage);
  ListenToLevelUps();
}

void PassiveAbilityFlex::Cleanup() {
  if (ItemPlayer::checkStopDamageEvent)
    ItemPlayer::checkStopDamageEvent->Remove(this, &PassiveAbilityFlex::OnCheckStopDamage);
  StopListeningToLevelUps();
}

void PassiveAbilityFlex::OnLevelup(int level) {
  cooldown = std::clamp(maxCooldown - cooldownReductionPerLevel * static_cast<float>(level), minCooldown,
                        maxCooldown);
}

bool PassiveAbilityFlex::HasFlex() {
  // Readiness comes from the clock alone; canFlex only records whether it has been announced.
  return Now() > flexReadyAtTime;
}

void PassiveAbilityFlex::Tick() {
  // In the crypt, readiness is announced only while the timer lies strictly between 0 and 600.
  // Blocking does not depend on this, as OnCheckStopDamage asks HasFlex.
  if (RunState::IsCrypt() && !(MyTime::cryptTimer > 0 && MyTime::cryptTimer < 600)) return;
  // canFlex makes the event fire once per charge; UseFlex clears it again.
  if (!canFlex && HasFlex()) {
    canFlex = true;
    A_FlexReady.Raise(true);
  }
}

void PassiveAbilityFlex::OnCheckStopDamage(DamageContainer& dc, bool) {
  if (!HasFlex()) return;
  // Both flags must be set for a hit to pass Flex by; a hit that bypasses only evasion or only the
  // aegis is still caught. The two sources named below are caught even with both flags.
  const bool bypassAll = (dc.flags & DcFlags::BypassEvade) != DcFlags::None &&
                         (dc.flags & DcFlags::BypassAegis) != DcFlags::None;
  if (bypassAll && dc.damageSource != "Kevin" && dc.damageSource != "HealthRegen") return;
  // Boss damage is cut to a quarter, 40 becoming 10, and other damage to nothing. Either way the
  // charge is used up.
  dc.damage = (dc.flags & DcFlags::BossDamage) != DcFlags::None ? dc.damage * 0.25f : 0.0f;
  UseFlex();
}

float PassiveAbilityFlex::GetDamage() const {
  return ItemPlayer::BaseDamage();
}

float PassiveAbilityFlex::GetKnockback() const {
  return 2 * PlayerStat(EStat::KnockbackMultiplier, 1);
}

void PassiveAbilityFlex::UseFlex() {
  // The cooldown restarts before the shockwave, so a hit on the player during it finds no flex
  // ready.
  flexReadyAtTime = Now() + cooldown;
  stacks += 1;
  // Sets the bonus for all stacks together: the third flex gives 3 x damagePerFlex. Stacks last
  // until the next Init.
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Flat,
                       damagePerFlex * static_cast<float>(stacks)});
  // Without a player position the shockwave is left out, but cooldown, stack and event still go
  // through.
  if (std::optional<engine::Vector3> player = ItemPlayer::Position()) {
    const float damage = GetDamage(), knockback = GetKnockback();
    ForEnemiesInRadius(this, *player, radius, [&](Enemy& enemy) {
      engine::Vector3 dir = enemy.transform().position() - *player;
      // Knockback is kept level. An enemy right on top of the player gets a zero direction, as
      // there is no length to normalise.
      dir.y = 0;
      dir = dir.magnitude() < 1e-5f ? engine::Vector3() : dir.normalized();
      DamageContainer& rec =
          WeaponUtility::GetDamageContainer(&reuseDc, damage, 1, damageSource, dir, &enemy);
      rec.knockback = knockback;
      enemy.DamageFromPlayerOther(rec);
      // The stun follows the hit: one stack for 3 s.
      enemy.AddDebuff(EDebuff::Stun, &rec, 3, 1);
    });
  }
  ItemEffects::FlexSound();
  canFlex = false;
  A_FlexReady.Raise(false);
}

std::string PassiveAbilityFlex::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"value1", PassiveNumberText(cooldownReductionPerLevel)},
                                                    {"statDamage", PassiveStatName(EStat::DamageMultiplier)},
                                                    {"valueDamage", PassivePercentText(damagePerFlex)}});
}

// ---- Plague ---------------------------------------------------------------------------------

void PassiveAbilityPlague::Init() {
  Enemy::A_EnemyDied.Add(this, &PassiveAbilityPlague::OnEnemyDied);
  ListenToLevelUps();
}

void PassiveAbilityPlague::Cleanup() {
  Enemy::A_EnemyDied.Remove(this, &PassiveAbilityPlague::OnEnemyDied);
  StopListeningToLevelUps();
}

void PassiveAbilityPlague::OnLevelup(int level) {
  // The bonus is the total for the level, so skipped levels lose nothing.
  SetStat(StatModifier{EStat::PoisonDamageMultiplier, EStatModifyType::Flat,
                       poisonDamagePerLevel * static_cast<float>(level)});
}

void PassiveAbilityPlague::OnEnemyDied(Enemy* enemy, DamageContainer&) {
  // Only an enemy still poisoned at its death spreads the plague. Enemies poisoned here can spread
  // it in turn when they die.
  if (!enemy || !enemy->HasDebuff(EDebuff::Poison)) return;
  // Whole-number division plus one, so even low levels give a stack. If levelsPerStack were 10,
  // level 25 would give 3.
  const int stacks = ItemPlayer::Level() / levelsPerStack + 1;
  const float size = PlayerStat(EStat::SizeMultiplier, 1);
  const engine::Vector3 centre = enemy->GetCenterPosition();
  ForEnemiesInRadius(this, centre, radius * size,
                     [&](Enemy& target) { target.AddDebuff(EDebuff::Poison, nullptr, duration, stacks); });
  if (engine::GameObject* cloud = TakeFromPool(&StagePools::poisonPool)) {
    cloud->transform().SetPosition(centre);
    // The cloud's scale follows player size only, not `radius`; a change to that field has to be
    // matched here.
    cloud->transform().SetLocalScale(engine::Vector3::one * (2 * size));
  }
}

std::string PassiveAbilityPlague::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"stat1", PassiveStatName(EStat::PoisonDamageMultiplier)},
                                                    {"value1", PassivePercentText(poisonDamagePerLevel)}});
}

// ---- Shadowstep -----------------------------------------------------------------------------

void PassiveAbilityShadowstep::Init() {
  ListenToLevelUps();
  // The event may not exist, so adding and removing both check for it.
  if (ItemPlayer::evadedEvent) ItemPlayer::evadedEvent->Add(this, &PassiveAbilityShadowstep::OnEvaded);
}

void PassiveAbilityShadowstep::Cleanup() {
  StopListeningToLevelUps();
  if (ItemPlayer::evadedEvent) ItemPlayer::evadedEvent->Remove(this, &PassiveAbilityShadowstep::OnEvaded);
}

void PassiveAbilityShadowstep::OnLevelup(int level) {
  SetStat(StatModifier{EStat::Evasion, EStatModifyType::Flat, evadePerLevel * static_cast<float>(level)});
}

void PassiveAbilityShadowstep::OnEvaded(engine::Handle<Enemy> attacker) {
  Enemy* enemy = attacker.get();
  // The attacker comes as a handle and may be gone by now.
  if (!enemy) return;
  // A proc coefficient of 0.1 lets on-hit items answer, at a tenth of their chance: 20 % becomes 2
  // %.
  reuseDc.Reuse(0.1f, damageSource);
  reuseDc.enemy = enemy;
  reuseDc.damageEffect = EDamageEffect::Execute;
  reuseDc.isExecute = true;
  // Bosses and enemies whose data forbids execution lose 2 % of their maximum health, 100 of 5000;
  // others take their whole current health as damage. An enemy without data counts as executable.
  const bool spared = enemy->IsBoss() || (enemy->enemyData && !enemy->enemyData->canBeExecuted);
  reuseDc.damage = spared ? enemy->maxHp * 0.02f : enemy->hp;
  enemy->DamageFromPlayerOther(reuseDc);
}

std::string PassiveAbilityShadowstep::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"stat1", PassiveStatName(EStat::Evasion)},
                                                    {"value1", PassivePercentText(evadePerLevel)},
                                                    {"Execute", PassiveText("DamageSources", "Execute")}});
}

// ---- Zap ------------------------------------------------------------------------------------

void PassiveAbilityZooma::Init() {
  Enemy::A_Damage.Add(this, &PassiveAbilityZooma::OnEnemyDamaged);
  ListenToLevelUps();
}

void PassiveAbilityZooma::Cleanup() {
  Enemy::A_Damage.Remove(this, &PassiveAbilityZooma::OnEnemyDamaged);
  StopListeningToLevelUps();
}

void PassiveAbilityZooma::OnLevelup(int level) {
  SetStat(StatModifier{EStat::PickupRange, EStatModifyType::Addition,
                       attractionAddPerLevel * static_cast<float>(level)});
}

float PassiveAbilityZooma::GetDamage() const {
  return 3 * ItemPlayer::BaseDamage();
}

void PassiveAbilityZooma::Tick() {
  // Movement is sampled at intervals, and a full charge stops the sampling until a zap spends it.
  if (Now() < nextCheckTime || accumulatedCharge >= 1) return;
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  // Leaves before nextCheckTime moves, so the check is repeated on the next tick.
  if (!pos) return;
  nextCheckTime = Now() + checkInterval;
  // Counts the straight line between two samples, not the path walked, so circling within one
  // interval earns little. The cap at 1 drops any excess, so one zap at most is stored.
  accumulatedCharge =
      std::min(1.0f, accumulatedCharge + engine::Vector3::Distance(*pos, lastPos) * chargePerMeter);
  lastPos = *pos;
}

void PassiveAbilityZooma::OnEnemyDamaged(Enemy* enemy, DamageContainer&) {
  // Damage to an enemy from any source triggers the zap once the charge is full.
  if (!enemy || accumulatedCharge < 1) return;
  accumulatedCharge = 0;  // first, so the zap's own hits do not zap again
  // Both points are copied before the hits, which may kill the struck enemy: `at` centres the
  // search, `centre` places the effect.
  const engine::Vector3 at = enemy->transform().position();
  const engine::Vector3 centre = enemy->GetCenterPosition();
  const std::optional<engine::Vector3> player = ItemPlayer::Position();
  // All targets are pushed the same way, from the player towards the struck enemy, and height is
  // kept, unlike in Flex.
  engine::Vector3 dir = player ? at - *player : engine::Vector3();
  dir = dir.magnitude() < 1e-5f ? engine::Vector3() : dir.normalized();
  const float damage = GetDamage();
  ForEnemiesInRadius(this, at, 6, [&](Enemy& target) {
    DamageContainer& rec =
        WeaponUtility::GetDamageContainer(&reuseDc, damage, 0.5f, damageSource, dir, &target);
    // Set after the record has been filled for this target, so the hit counts as lightning.
    rec.element = EElement::Lightning;
    target.DamageFromPlayerOther(rec);
  });
  ItemEffects::ZapEffect(centre);
}

std::string PassiveAbilityZooma::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(localizedDescription, {{"stat1", PassiveStatName(EStat::PickupRange)},
                                                    {"value1", PassivePercentText(attractionAddPerLevel)}});
}
