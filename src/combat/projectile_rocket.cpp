/*
 * Flies a homing rocket in fixed steps and turns its first accepted collision into one hit, an
 * explosion effect and an end event. Set prepares a launch; then FixedUpdate runs StepMovement,
 * which tests for overlaps, asks GetMovementDirection for a heading, casts ahead and moves,
 * followed by the timeout check. Hits, walls and timeouts meet in ProjectileDone, and the active
 * flag keeps it from running twice on a rocket already switched off. ProjectileRocket starts such
 * a rocket for a weapon and ends itself when the rocket's event is raised.
 */
#include "combat/projectile_rocket.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/pools/stage_pools.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

namespace {

engine::Vector3 Unit(engine::Vector3 v) {
  float length = v.magnitude();
  return length > 1e-5f ? v / length : engine::Vector3::zero;
}

}  // namespace

// Shared by all rockets and one entry long, so a cast reports at most one hit, valid until the
// next cast.
std::vector<engine::RaycastHit>& Rocket::RaycastBuffer() {
  static std::vector<engine::RaycastHit> buffer(1);
  return buffer;
}

void Rocket::Set(engine::Vector3 pos, float damageValue, float proc, WeaponBase* weapon, bool genericPool,
                 const std::string& source) {
  damageSource = source;
  // Activation comes before the spawn check below, since HitEnemy and ProjectileDone ignore an
  // inactive rocket.
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  useGenericPool = genericPool;
  weaponBase = weapon;
  damage = damageValue;
  // A stat at or below 0 (or NaN) would give an endless or negative climb: it reads as 0.01,
  // the floor the weapon formulas give their own speeds.
  float s = WeaponUtility::PlayerStat(EStat::ProjectileSpeedMultiplier);
  if (!(s >= 0.01f)) s = 0.01f;
  projectileSpeed = 0.45f * (weapon ? WeaponUtility::GetProjectileSpeed(*weapon) : s);
  if (!(projectileSpeed >= 0)) projectileSpeed = 0;
  // A multiplier of 2 shortens the climb to 0.25 s. The floor of 0.01 gives 50 s, longer than the
  // rocket lives.
  upTime = 0.5f / s;
  transform().SetPosition(pos);
  spawnedAtTime = MyTime::time;
  expirationTime = MyTime::time + lifetime;
  CheckSpawnCollision();
  procCoefficient = proc;
  lastDirection = engine::Vector3::up;
  // The random part is at most half as long as the upward part, so the start leans no more than 30
  // degrees from vertical.
  startDirection = Unit(engine::Vector3::up + engine::Random::insideUnitSphere() * 0.5f);
}

// Mixes the launch direction with a smoothed heading towards the target. Without a live target it
// returns the last direction, so the rocket flies straight on.
engine::Vector3 Rocket::GetMovementDirection() {
  Enemy* target = targetEnemy.get();
  if (!target || target->IsDead()) {
    FindTarget();
    target = targetEnemy.get();
    // FindTarget may return early because of its interval and leave the dead target in place, so
    // it is tested again.
    if (target && target->IsDead()) target = nullptr;
  }
  if (!target) return lastDirection;
  // Weight of the launch direction, falling from 1 to 0 over upTime: with 0.5 s, a rocket 0.25 s
  // old flies halfway between both directions.
  float w = 1 - std::clamp((MyTime::time - spawnedAtTime) / upTime, 0.0f, 1.0f);
  engine::Vector3 toTarget = Unit(target->GetCenterPosition() - transform().position());
  // Share of the turn made in one step. A step of 0.02 s and a speed of 0.5 give 0.1, so faster
  // rockets also turn faster.
  float k = std::clamp(engine::Time::fixedDeltaTime() * 10 * projectileSpeed, 0.0f, 1.0f);
  currentDir = currentDir + (toTarget - currentDir) * k;
  lastDirection = Unit(currentDir + (startDirection - currentDir) * w);
  return lastDirection;
}

void Rocket::FindTarget() {
  if (MyTime::time < nextFindTime) return;
  // Set before the stage test, so a search that cannot run also waits for the next interval.
  nextFindTime = MyTime::time + findTargetInterval;
  if (!CombatContext::HasStage() || !EnemyManager::Instance.get()) return;
  targetEnemy = EnemyTargeting::GetRandomEnemyInRadius(transform().position(), findTargetRadius, true, nullptr);
}

void Rocket::CheckTimeout() {
  if (gameObject().activeSelf() && MyTime::time >= expirationTime) ProjectileDone();
}

void Rocket::ProjectileDone() {
  if (!gameObject().activeSelf()) return;
  if (StagePools* pools = StagePools::Current(); pools && pools->explosionPool)
    if (engine::GameObject* fx = pools->explosionPool->Get().get())
      fx->transform().SetPosition(transform().position() + transform().forward());
  // A generic rocket switches itself off and goes back to its pool. A weapon's rocket leaves its
  // ending to the listener of the event below, where OnRocketDone finishes the whole projectile.
  if (useGenericPool) {
    gameObject().SetActive(false);
    if (StagePools* pools = StagePools::Current(); pools && pools->rocketPool) pools->rocketPool->Release(&gameObject());
  }
  A_ProjectileDone.Raise();
}

bool Rocket::HitEnemy(engine::Collider& collider, engine::Vector3 normal) {
  (void)normal;
  if (!gameObject().activeSelf()) return false;
  Enemy* enemy = WeaponHits::LiveEnemy(&collider);
  if (!enemy) return false;
  DamageContainer* dc = nullptr;
  // With a weapon, damage is worked out at the moment of impact; without one, the fixed values
  // given to Set are used. A missing player refuses a weapon hit and the rocket flies on.
  if (weaponBase) {
    engine::Vector3 player;
    if (!CombatContext::PlayerPosition(player)) return false;
    dc = &WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, Unit(enemy->GetCenterPosition() - player), -1);
  } else {
    reuseDc.Reuse(procCoefficient, damageSource);
    reuseDc.damage = damage;
    reuseDc.enemy = enemy;
    dc = &reuseDc;
  }
  WeaponHits::Deal(*enemy, *dc);
  ProjectileDone();
  return true;
}

void Rocket::HitOther(engine::Collider& collider, engine::Vector3 normal) {
  (void)collider, (void)normal;
  ProjectileDone();
}

bool Rocket::CheckCollision(engine::Collider& collider, engine::Vector3 normal) {
  std::string_view layer = engine::LayerMask::LayerToName(collider.gameObject().layer());
  if (layer == "Ground" || layer == "Object") {
    HitOther(collider, normal);
    return true;
  }
  if (layer == "Enemy") return HitEnemy(collider, normal);
  return false;
}

void Rocket::CheckSpawnCollision() {
  if (!CombatContext::HasStage()) return;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  if (count > 0)
    if (engine::Collider* first = (*found)[0].get()) CheckCollision(*first, engine::Vector3::zero);
}

void Rocket::StepMovement() {
  if (!CombatContext::HasStage()) return;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  bool hit = false;
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    hit = c && CheckCollision(*c, engine::Vector3::zero);
    // The collision may have ended the rocket and returned it to its pool, so it must not be moved
    // any more.
    if (!gameObject().activeSelf()) return;
  }
  engine::Vector3 dir = Unit(GetMovementDirection());
  const bool moving = dir.sqrMagnitude() > 0;
  if (!hit && moving) {
    std::vector<engine::RaycastHit>& hits = RaycastBuffer();
    // projectileSpeed is already a distance per physics step, so it is the cast length without a
    // time factor.
    int n = engine::Physics::SphereCastNonAlloc(transform().position(), projectileRadius, dir, hits, projectileSpeed,
                                                CombatContext::Layers().whatIsProjectileRaycast,
                                                engine::QueryTriggerInteraction::Ignore);
    if (n > 0)
      if (engine::Collider* c = hits[0].collider()) {
        CheckCollision(*c, hits[0].normal);
        if (!gameObject().activeSelf()) return;
      }
  }
  // A zero direction has no rotation to look along, so the old one is kept.
  if (moving) transform().SetRotation(engine::Quaternion::LookRotation(dir));
  transform().SetPosition(transform().position() + dir * projectileSpeed);
}

void Rocket::FixedUpdate() {
  if (MyTime::paused) return;
  StepMovement();
  CheckTimeout();
}

// ---- ProjectileRocket -------------------------------------------------------------------------

void ProjectileRocket::Awake() {
  if (Rocket* r = rocket.get()) r->A_ProjectileDone.Add(this, &ProjectileRocket::OnRocketDone);
}

// Removes what Awake added, so a rocket that outlives this projectile does not call into a
// destroyed object.
void ProjectileRocket::OnDestroy() {
  if (Rocket* r = rocket.get()) r->A_ProjectileDone.Remove(this, &ProjectileRocket::OnRocketDone);
}

bool ProjectileRocket::TryInit(int index) {
  Rocket* r = rocket.get();
  if (!r || !weaponBase || !weaponBase->weaponData) return false;
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase), index,
                                           weaponBase->weaponData->useVision, nullptr);
  if (!target) return false;
  // The zeros for damage and proc are not used for the hit, because HitEnemy builds its container
  // from the weapon. The false keeps this rocket out of the generic pool.
  r->Set(transform().position(), 0, 0, weaponBase, false, damageSource);
  // Set leaves targetEnemy alone, so without this line the rocket could chase the target of its
  // previous flight.
  r->targetEnemy = target;
  return true;
}
