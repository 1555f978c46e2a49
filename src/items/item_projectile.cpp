/*
 * Flies a pooled item projectile that rises, homes in on an enemy and deals its damage on contact.
 * Set starts a flight with its values, the player's stats and a contact test at the spawn point.
 * FixedUpdate then steps it and ends it at its expiry time. ProjectileDone deactivates the object
 * and releases it to its pool, so the other methods read an inactive object as the sign to stop.
 */
#include "items/item_projectile.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "items/item_effects.h"

namespace {

engine::Vector3 Unit(engine::Vector3 v) {
  const float length = v.magnitude();
  return length >= 1e-5f ? v / length : engine::Vector3::zero;
}

}  // namespace

std::vector<engine::RaycastHit>& ItemProjectile::RaycastBuffer() {
  static std::vector<engine::RaycastHit> buffer(1);
  return buffer;
}

void ItemProjectile::Set(engine::Vector3 pos, float damageValue, float procCoefficientValue,
                         const std::string& source, const std::shared_ptr<GameObjectPool>& pool, int index,
                         int total, float duration, float rangeValue) {
  damageSource = source;
  // CheckCollision refuses an inactive object, so the activation must come before the spawn test.
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  damage = damageValue;
  projectilePool = pool;
  projectileIndex = index;
  projectilesCount = total;
  range = rangeValue;
  procCoefficient = procCoefficientValue;

  const float s = WeaponUtility::PlayerStat(EStat::ProjectileSpeedMultiplier);
  // Distance per physics step, not per second. A multiplier of 2 doubles it and halves the rise
  // time to 0.25 s.
  finalProjectileSpeed = s * projectileSpeed;
  upTime = 0.5f / s;
  transform().SetPosition(pos);
  spawnedAtTime = MyTime::time;
  expirationTime = MyTime::time + WeaponUtility::PlayerStat(EStat::DurationMultiplier) * duration;
  CheckSpawnCollision();
  // The random part is at most 0.85 long, so the upward part stays at about 0.15 or more and the
  // start is never level or downward.
  startDirection = Unit(engine::Vector3::up + engine::Random::insideUnitSphere() * 0.85f);
  lastDirection = startDirection;
  Init();
}

void ItemProjectile::FixedUpdate() {
  if (MyTime::paused) return;
  Step();
  CheckTimeout();
}

void ItemProjectile::CheckTimeout() {
  if (gameObject().activeInHierarchy() && MyTime::time >= expirationTime) ProjectileDone();
}

void ItemProjectile::StepAttackMovement() {
  if (!CombatContext::HasStage()) return;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count =
      EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  for (int i = 0; i < count; ++i) {
    CheckCollision((*found)[static_cast<std::size_t>(i)].get(), engine::Vector3::zero);
    // A hit may have ended the flight; going on would strike a second enemy or move an object that
    // is back in the pool.
    if (!gameObject().activeSelf()) return;
  }
  const engine::Vector3 dir = Unit(GetMovementDirection());
  const bool moving = dir != engine::Vector3::zero;
  if (moving) {
    std::vector<engine::RaycastHit>& hits = RaycastBuffer();
    // Sweeps the same distance as the move below, so a fast projectile doesn't jump over a thin
    // wall. The buffer holds one entry, so one swept contact is handled per step.
    const int n = engine::Physics::SphereCastNonAlloc(
        transform().position(), projectileRadius, dir, hits, finalProjectileSpeed,
        CombatContext::Layers().whatIsProjectileRaycast, engine::QueryTriggerInteraction::Ignore);
    if (n > 0) {
      CheckCollision(hits[0].collider(), hits[0].normal);
      if (!gameObject().activeSelf()) return;
    }
    transform().SetRotation(engine::Quaternion::LookRotation(dir));
  }
  transform().SetPosition(transform().position() + dir * finalProjectileSpeed);
}

void ItemProjectile::CheckSpawnCollision() {
  if (!CombatContext::HasStage()) return;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count =
      EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  if (count > 0) CheckCollision((*found)[0].get(), engine::Vector3::zero);
}

bool ItemProjectile::CheckCollision(engine::Collider* collider, engine::Vector3 normal) {
  if (!gameObject().activeSelf() || !collider) return false;
  const int layer = collider->gameObject().layer();
  if (!ignoreGroundCollision && (layer == engine::LayerMask::NameToLayer("Ground") ||
                                 layer == engine::LayerMask::NameToLayer("Object"))) {
    ProjectileDone();
    return true;
  }
  if (layer == engine::LayerMask::NameToLayer("Enemy")) return HitEnemy(*collider, normal);
  return false;
}

bool ItemProjectile::HitEnemy(engine::Collider& collider, engine::Vector3 normal) {
  (void)normal;
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!enemies) return false;
  Enemy* enemy = nullptr;
  // A dead or unknown enemy doesn't use up the projectile; it flies on.
  if (!enemies->GetEnemy(&collider, enemy) || !enemy || enemy->IsDead()) return false;
  DamageContainer& dc =
      WeaponUtility::GetDamageContainer(reuseDc, damage, procCoefficient, damageSource, currentDir, enemy);
  reuseDc = &dc;
  enemy->DamageFromPlayerOther(dc);
  ProjectileDone();
  return true;
}

void ItemProjectile::HitOther(engine::Collider& collider, engine::Vector3 normal) {
  (void)collider, (void)normal;
  ProjectileDone();
}

void ItemProjectile::ProjectileDone() {
  // A second call ends here, without another effect or another release to the pool.
  if (!gameObject().activeSelf()) return;
  ItemEffects::EnemyHitEffect(transform().position(), GetMovementDirection(), true, damageSource, true);
  gameObject().SetActive(false);
  if (std::shared_ptr<GameObjectPool> pool = projectilePool.lock()) pool->Release(&gameObject());
}

// Not a plain getter: each call with a living target turns currentDir further towards it.
engine::Vector3 ItemProjectile::GetMovementDirection() {
  Enemy* target = targetEnemy.get();
  if (!target || target->IsDead()) {
    FindTarget();
    target = targetEnemy.get();
  }
  if (!target || target->IsDead()) return lastDirection;
  // Falls from 1 at the spawn to 0 at upTime. With upTime 0.5 s, after 0.125 s it is 0.75, so the
  // start direction makes up three quarters of the blend.
  const float rise = 1 - std::clamp((MyTime::time - spawnedAtTime) / upTime, 0.0f, 1.0f);
  const engine::Vector3 toTarget = Unit(target->GetCenterPosition() - transform().position());
  // With a step of 0.02 s and speed 0.5 this is 0.1, a tenth of the way to the target direction
  // per call; the clamp prevents overshoot.
  const float turn = std::clamp(engine::Time::fixedDeltaTime() * 10 * finalProjectileSpeed, 0.0f, 1.0f);
  currentDir = currentDir + (toTarget - currentDir) * turn;
  lastDirection = Unit(currentDir + (startDirection - currentDir) * rise);
  return lastDirection;
}

void ItemProjectile::FindTarget() {
  if (MyTime::time < nextFindTime) return;
  nextFindTime = MyTime::time + findTargetInterval;
  if (CombatContext::HasStage() && EnemyManager::Instance.get()) {
    const bool useVision = projectileIndex == 0;
    const engine::Vector3 at = transform().position();
    Enemy* found = EnemyTargeting::GetRandomEnemyInRadius(at, range * 0.5f, useVision, nullptr);
    if (!found) found = EnemyTargeting::GetRandomEnemyInRadius(at, range * 0.5f, useVision, nullptr);
    targetEnemy = found;
  }
  Enemy* target = targetEnemy.get();
  engine::Vector3 player;
  // Without a living target it heads for a random point within driftRadius of the player. The
  // interval above limits how often this heading changes.
  if ((!target || target->IsDead()) && CombatContext::PlayerPosition(player))
    lastDirection = Unit(player + engine::Random::insideUnitSphere() * driftRadius - transform().position());
}
