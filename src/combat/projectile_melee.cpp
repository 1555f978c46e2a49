/*
 * Strikes enemies in a sphere around a placed swing and, for the two swords, along the path of a
 * travelling wave. Each TryInit positions the object first and then runs its CheckZone, which
 * reads that position, so the order matters. The swords send zone and wave hits through
 * CheckColliderCustom, which shares one list of struck colliders and asks the virtual DamageFactor
 * for a scale. Their wave has two tracks: a hitbox moved in MyFixedUpdate and a visual moved in
 * MyUpdate. The plain swing deals damage at once but delays its effects, while the katana places
 * itself at a target and strikes once.
 */
#include "combat/projectile_melee.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

namespace {

engine::Vector3 Flat(engine::Vector3 v) {
  v.y = 0;
  return v;
}

// `v` without its part along `up`; unchanged when up has no length.
engine::Vector3 OffAxis(engine::Vector3 v, engine::Vector3 up) {
  // Dividing by the squared length lets `up` have any length. With v = (3, 4, 0) and up = (0, 2,
  // 0) the dot product is 8, 8 / 4 = 2, and v - up * 2 leaves (3, 0, 0).
  const float upSq = up.sqrMagnitude();
  if (upSq < FLT_MIN) return v;
  return v - up * (engine::Vector3::Dot(v, up) / upSq);
}

// Rises fast and then levels off: 0 gives 0, 0.5 gives 0.75 and 1 gives 1.
float OutQuad(float t) {
  return t * (2 - t);
}

}  // namespace

// ---- Hero sword ---------------------------------------------------------------------------------

bool ProjectileHeroSword::Aim(int index) {
  // Uses weaponData and movingProjectile without checking them, so TryInit has to test both before
  // calling.
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!player) return false;
  const WeaponData& data = *weaponBase->weaponData;
  const engine::Quaternion model = CombatContext::PlayerModelRotation();
  const engine::Vector3 up = model * engine::Vector3::up;
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase),
                                           index, data.useVision, nullptr);
  // Flattening comes after normalising, so a target above or below gives a vector shorter than 1.
  // An offset of (3, -4, 0) becomes (0.6, 0, 0), and the forward offset and the wave's travel
  // shrink to 60% with it.
  engine::Vector3 dir = target ? Flat(Normalized(target->GetFeetPosition() - player->position()))
                               : Flat(CombatContext::PlayerModelForward());
  // Keeps the swing in the model's own plane when the model is tilted, so that `dir` and `up` are
  // perpendicular for LookRotation.
  dir = OffAxis(dir, up);
  forwardOffset = data.spawnOffset.z * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  posOffset = dir * forwardOffset + engine::Vector3::up * data.spawnOffset.y;
  transform().SetPosition(player->position() + posOffset);
  // A direction of almost no length defines no rotation, so the previous one is kept.
  if (dir.sqrMagnitude() >= 1e-10f) transform().SetRotation(engine::Quaternion::LookRotation(dir, up));
  engine::GameObject* wave = movingProjectile.get();
  wave->transform().SetPositionAndRotation(transform().position(), transform().rotation());
  movingProjectilePosition = transform().position();
  movingProjectileDir = dir;
  movingProjectileRotation = wave->transform().rotation();
  hitboxPos = transform().position();
  return true;
}

bool ProjectileHeroSword::TryInit(int index) {
  if (!weaponBase || !weaponBase->weaponData || !weaponAttack.get() || !CombatContext::PlayerTransform() ||
      !movingProjectile.get())
    return false;
  if (!Aim(index)) return false;
  // Only half of the size bonus goes into speed: an attack size of 2 makes the wave 1.5 times as
  // fast.
  actualProjectileSpeed =
      projectileSpeed * (1 + (WeaponUtility::GetAttackSizeMultiplier(*weaponBase) - 1) * 0.5f);
  startTime = MyTime::time;
  // Must be emptied before CheckZone, which enters the first hits; entries left from an earlier
  // swing would shield those colliders from this one.
  hitEnemies.clear();
  CheckZone(weaponBase, projectileRadius);
  return true;
}

// The offset is turned with the swing and scaled by attack size, so (0, 0, 0.5) at size 2 puts the
// centre 1 unit ahead. The radius is used as passed in, and zero, negative or NaN ends the call.
void ProjectileHeroSword::CheckZone(WeaponBase* weapon, float radius) {
  if (!weapon || !(radius > 0)) return;
  const float s = WeaponUtility::GetAttackSizeMultiplier(*weapon);
  const engine::Transform& t = transform();
  const engine::Vector3 centre =
      t.position() +
      (t.right() * colliderOffset.x + t.up() * colliderOffset.y + t.forward() * colliderOffset.z) * s;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int n = EnemyTargeting::GetEnemiesInRadiusSafe(this, centre, radius, found);
  for (int i = 0; i < n; ++i) CheckColliderCustom((*found)[static_cast<size_t>(i)].get(), 1);
}

bool ProjectileHeroSword::HasHit(const engine::Collider& collider) const {
  return std::any_of(hitEnemies.begin(), hitEnemies.end(),
                     [&](const engine::Handle<engine::Collider>& h) { return h.get() == &collider; });
}

// Deals one hit at most per collider and swing, however often the zone, the overlap test and the
// cast report it. The caller's multiplier is 1 for the zone and 0.5 for the wave.
void ProjectileHeroSword::CheckColliderCustom(engine::Collider* collider, float damageMultiplierValue) {
  EnemyManager* manager = EnemyManager::Instance.get();
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!collider || HasHit(*collider) || !manager || !player || !weaponBase) return;
  Enemy* enemy = nullptr;
  if (!manager->GetEnemy(collider, enemy) || !enemy) return;
  float factor = 1;
  // Asked before the collider is recorded, so a failed factor leaves it free to be hit on a later
  // step.
  if (!DamageFactor(factor)) return;
  hitEnemies.emplace_back(collider);
  const engine::Vector3 dir = Normalized(enemy->GetCenterPosition() - player->position());
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, dir, -1);
  // The container is held by reference, so scaling it changes what the enemy receives. A wave hit
  // at a health factor of 3 deals 0.5 * 3 = 1.5 times the weapon's damage.
  dc.damage *= damageMultiplierValue * factor;
  enemy->DamageFromPlayerWeapon(dc);
  if (logHits)
    engine::Log::Info("Hit {0} with {1} for {2}{3}, hp {4}", enemy->name(), dc.damageSource, dc.damage,
                      dc.crit ? " (crit)" : "", enemy->hp);
  if (WeaponAttack* attack = weaponAttack.get())
    attack->ProjectileHit(collider->ClosestPoint(transform().position()), movingProjectileDir, true, true);
}

void ProjectileHeroSword::MyFixedUpdate() {
  // Ends only the wave's hits; MyUpdate goes on moving the visual. A step at exactly startTime
  // plus the duration still counts.
  if (MyTime::time > startTime + movingProjectileDuration || !CombatContext::HasStage()) return;
  if (projectileRadius > 0) {
    const EnemyTargeting::ColliderBuffer* found = nullptr;
    // The overlap covers enemies at the hitbox's present place, and the cast below covers the
    // stretch up to its next one, so a fast wave doesn't skip anyone between two steps.
    const int n = EnemyTargeting::GetEnemiesInRadiusSafe(this, hitboxPos, projectileRadius, found);
    for (int i = 0; i < n; ++i) CheckColliderCustom((*found)[static_cast<size_t>(i)].get(), 0.5f);
  }
  const float step = actualProjectileSpeed * MyTime::fixedDeltaTime;
  const engine::Vector3 dir = Normalized(movingProjectileDir);
  if (step > 0 && dir.sqrMagnitude() > 0 && projectileRadius > 0) {
    std::vector<engine::RaycastHit>& hits = RaycastBuffer();
    const int n = engine::Physics::SphereCastNonAlloc(hitboxPos, projectileRadius, dir, hits, step,
                                                      CombatContext::Layers().whatIsEnemy,
                                                      engine::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) CheckColliderCustom(hits[static_cast<size_t>(i)].collider(), 0.5f);
  }
  // Advances by the stored direction rather than the normalised one, which keeps the hitbox at the
  // same speed as the visual in MyUpdate.
  hitboxPos += movingProjectileDir * step;
}

void ProjectileHeroSword::MyUpdate() {
  // The swing stays with the player, while the wave moves on from where it was launched.
  if (engine::Transform* player = CombatContext::PlayerTransform())
    transform().SetPosition(player->position() + posOffset);
  movingProjectilePosition += movingProjectileDir * (actualProjectileSpeed * MyTime::deltaTime);
  if (engine::GameObject* wave = movingProjectile.get())
    wave->transform().SetPositionAndRotation(movingProjectilePosition, movingProjectileRotation);
}

// ---- Corrupt sword ------------------------------------------------------------------------------

float ProjectileCringeSword::HealthFactor(int combinedHp, int combinedMaxHp) {
  // Tested before the ratio, so 1 hp gives 3 whatever the maximum. Otherwise 50 of 100 gives
  // OutQuad 0.75, m = 0.25 and 0.4 + 1.85 * 0.25 = 0.8625. Full health gives 0.4, and 0 hp or a
  // maximum of 0 gives 2.25.
  if (combinedHp == 1) return 3;
  const float ratio =
      combinedMaxHp > 0 ? static_cast<float>(combinedHp) / static_cast<float>(combinedMaxHp) : 0.0f;
  const float m = 1 - OutQuad(std::clamp(ratio, 0.0f, 1.0f));
  if (m < 0) return 0.4f;
  return 0.4f + 1.85f * std::min(m, 1.0f);
}

bool ProjectileCringeSword::DamageFactor(float& factor) const {
  int hp = 0, maxHp = 0;
  auto& health = CombatContext::services.playerCombinedHealth;
  // Without a health reading there is no factor, and CheckColliderCustom then drops the hit
  // instead of dealing unscaled damage.
  if (!health || !health(hp, maxHp)) return false;
  factor = HealthFactor(hp, maxHp);
  return true;
}

// Takes no target, so the index plays no part and the swing follows the model's rotation, tilt
// included.
bool ProjectileCringeSword::Aim(int index) {
  (void)index;
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!player) return false;
  const WeaponData& data = *weaponBase->weaponData;
  const engine::Quaternion model = CombatContext::PlayerModelRotation();
  const engine::Vector3 up = model * engine::Vector3::up;
  forwardOffset = data.spawnOffset.z * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  posOffset = CombatContext::PlayerModelForward() * forwardOffset + engine::Vector3::up * data.spawnOffset.y;
  transform().SetPositionAndRotation(player->position() + posOffset, model);
  // The wave leaves backwards: a half turn about the model's up after the model's rotation.
  const engine::Quaternion waveRotation = engine::Quaternion::AngleAxis(180, up) * model;
  const engine::Vector3 waveForward = waveRotation * engine::Vector3::forward;
  // Starts from the swing and steps back by the same forward offset, so with an offset of 2 the
  // swing sits 2 units ahead and the wave sets out from about the player's own spot.
  const engine::Vector3 waveStart =
      transform().position() + waveForward * forwardOffset + engine::Vector3::up * data.spawnOffset.y;
  movingProjectile.get()->transform().SetPositionAndRotation(waveStart, waveRotation);
  movingProjectilePosition = waveStart;
  movingProjectileDir = Normalized(waveForward);
  movingProjectileRotation = waveRotation;
  hitboxPos = waveStart;
  return true;
}

// ---- Plain swing --------------------------------------------------------------------------------

void ProjectileMelee::Declare(engine::TypeBuilder& t) {
  // Registers the method under the name that CheckZone passes to Invoke; the two strings must stay
  // equal.
  t.Method("SpawnEffect", &ProjectileMelee::SpawnEffect);
}

// forwardOffset has to be set before MyUpdate, which uses it to place the swing that CheckZone
// then centres on. The swing counts as started even when it hits nothing.
bool ProjectileMelee::TryInit(int index) {
  (void)index;
  if (weaponBase && weaponBase->weaponData)
    forwardOffset =
        weaponBase->weaponData->spawnOffset.z * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  MyUpdate();
  WeaponAttack* attack = weaponAttack.get();
  CheckZone(weaponBase, projectileRadius, attack ? attack->prefabHit : engine::Handle<engine::GameObject>{});
  useAudio = true;
  return true;
}

void ProjectileMelee::MyUpdate() {
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!player || !weaponBase || !weaponBase->weaponData) return;
  transform().SetPositionAndRotation(player->position() +
                                         CombatContext::PlayerModelForward() * forwardOffset +
                                         engine::Vector3::up * weaponBase->weaponData->spawnOffset.y,
                                     CombatContext::PlayerModelRotation());
}

void ProjectileMelee::CheckZone(WeaponBase* weapon, float radius,
                                const engine::Handle<engine::GameObject>& hitEffect) {
  // Cleared ahead of the early returns, so a swing that can't strike doesn't keep the hits of an
  // earlier one.
  effectHits.clear();
  EnemyManager* manager = EnemyManager::Instance.get();
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!weapon || !manager || !player || !(radius > 0)) return;
  // Centred on the swing itself.
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int n = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), radius, found);
  for (int i = 0; i < n; ++i) {
    engine::Collider* collider = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = nullptr;
    if (!collider || !manager->GetEnemy(collider, enemy) || !enemy) continue;
    const engine::Vector3 dir = Normalized(enemy->GetCenterPosition() - player->position());
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weapon, this, enemy, dir, -1);
    enemy->DamageFromPlayerWeapon(dc);
    if (logHits)
      engine::Log::Info("Hit {0} with {1} for {2}{3}, hp {4}", enemy->name(), dc.damageSource, dc.damage,
                        dc.crit ? " (crit)" : "", enemy->hp);
    // The contact point is stored now because the enemy may have moved or died by the time the
    // effect is shown.
    effectHits.push_back({collider->ClosestPoint(transform().position()), dc.direction});
    // Scheduled on the first hit only, since one SpawnEffect call shows the whole list. Without a
    // hit effect nothing is scheduled, but damage is still dealt.
    if (effectHits.size() == 1 && hitEffect) Invoke("SpawnEffect", effectDelay);
  }
}

void ProjectileMelee::SpawnEffect() {
  WeaponAttack* attack = weaponAttack.get();
  for (const MeleeHit& hit : effectHits) {
    if (attack) attack->ProjectileHit(hit.pos, hit.dir, true, useAudio);
    useAudio = false;
  }
}

// ---- Katana -------------------------------------------------------------------------------------

bool ProjectileKatana::TryInit(int index) {
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!weaponBase || !weaponBase->weaponData || !player) return false;
  // The search reaches 8 units times attack size, so 12 at a size of 1.5. It is measured from
  // where the object stands before it jumps.
  const float reach = WeaponUtility::GetAttackSizeMultiplier(*weaponBase) * 8;
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), reach, index,
                                           weaponBase->weaponData->useVision, nullptr);
  // With nobody in reach the katana fails to start, unlike the plain swing.
  if (!target) return false;
  engine::Collider* collider = target->collider.get();
  if (!collider) return false;
  const engine::Vector3 near = collider->ClosestPoint(player->position());
  // Begins at the point of the target nearest the player and shifts it randomly by up to half the
  // mesh radius, so a radius of 2 moves the cut by at most 1 unit.
  transform().SetPosition(near + engine::Random::insideUnitSphere() * (target->meshRadius * 0.5f));
  CheckZone(weaponBase);
  return true;
}

// The chosen target gets no special treatment: it is hurt only if the sphere finds it, along with
// other living enemies inside.
void ProjectileKatana::CheckZone(WeaponBase* weapon) {
  EnemyManager* manager = EnemyManager::Instance.get();
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!weapon || !manager || !player || !(projectileRadius > 0)) return;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int n = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  for (int i = 0; i < n; ++i) {
    engine::Collider* collider = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = nullptr;
    if (!collider || !manager->GetEnemy(collider, enemy) || !enemy || enemy->IsDead()) continue;
    const engine::Vector3 dir = Normalized(enemy->GetCenterPosition() - player->position());
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weapon, this, enemy, dir, -1);
    enemy->DamageFromPlayerWeapon(dc);
    if (logHits)
      engine::Log::Info("Hit {0} with {1} for {2}{3}, hp {4}", enemy->name(), dc.damageSource, dc.damage,
                        dc.crit ? " (crit)" : "", enemy->hp);
  }
}
