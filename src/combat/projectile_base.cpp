/*
 * Runs a projectile from launch to return. Set resets the state of the previous flight, lets
 * TryInit choose the aim and reports the outcome to the attack. After that FixedUpdate moves it,
 * and contacts pass through CheckCollision, which sends them by layer to HitEnemy or HitOther.
 * Those two share the bounces counter, and a flight that is used up, has nowhere to go or has
 * timed out ends in ProjectileDone. Subclasses supply the aim and the movement direction, where a
 * zero direction means there is nowhere to go.
 */
#include "combat/projectile_base.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"

namespace {

// The square of 0.00001, the length at which Normalized gives up on a direction.
constexpr float kZeroSqr = 1e-10f;

}  // namespace

// Shared by all projectiles, so a result has to be read before the next cast.
std::vector<engine::RaycastHit>& ProjectileBase::RaycastBuffer() {
  static std::vector<engine::RaycastHit> raycastBuffer(static_cast<size_t>(EnemyManager::maxNumEnemiesPooled + 1));
  return raycastBuffer;
}

engine::Vector3 ProjectileBase::Normalized(engine::Vector3 v) {
  float length = v.magnitude();
  return length > 1e-5f ? v / length : engine::Vector3::zero;
}

void ProjectileBase::Set(WeaponBase* weapon, WeaponAttack* attack, int index) {
  // Remembers the unscaled radius once, since projectileRadius is overwritten below. Otherwise a
  // radius of 0.5 at size 2 would be 1 on the first flight and 2 on the next.
  if (baseProjectileRadius <= 0) baseProjectileRadius = projectileRadius;
  // Has to come before TryInit: ProjectileDone ignores an inactive object, so a failed launch
  // would never be reported to the attack.
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  groundLayer_ = engine::LayerMask::NameToLayer("Ground");
  objectLayer_ = engine::LayerMask::NameToLayer("Object");
  enemyLayer_ = engine::LayerMask::NameToLayer("Enemy");
  projectileIndex = index;
  weaponBase = weapon;
  weaponAttack = attack;
  bounces = 0;
  maxBounces = weapon ? WeaponUtility::GetProjectileBounces(*weapon) : 0;
  timedOut = false;
  lastHitEnemy = nullptr;
  hitEnemies.clear();
  damageMultiplier = attack ? attack->damageMultiplier : 1.0f;
  expirationTime = MyTime::time + (weapon ? WeaponUtility::GetDuration(*weapon) : 0.0f);
  // Set before TryInit so that a subclass can replace it, as the arrow does with its speed.
  projectileSpeed = weapon ? WeaponUtility::GetProjectileSpeed(*weapon) : 0.0f;
  projectileRadius = baseProjectileRadius * (attack ? attack->GetSize() : 1.0f);
  if (!weapon || !attack || !TryInit(index)) {
    ProjectileDone();
    return;
  }
  attack->SuccessfullySpawnedProjectile(*this);
  // The attack's callback may already have ended the flight.
  if (gameObject().activeSelf()) CheckSpawnCollision();
}

// Deactivates before telling the attack, so a repeated or nested call returns at the first line
// and the attack hears of the end once.
void ProjectileBase::ProjectileDone() {
  if (!gameObject().activeSelf()) return;
  gameObject().SetActive(false);
  if (WeaponAttack* attack = weaponAttack.get()) attack->ProjectileDone(*this);
}

float ProjectileBase::GetDuration() const { return weaponBase ? WeaponUtility::GetDuration(*weaponBase) : 0.0f; }

void ProjectileBase::CheckTimeout() {
  if (!gameObject().activeSelf() || timedOut || expirationTime > MyTime::time) return;
  timedOut = true;
  ProjectileDone();
}

// True when a contact counted or the flight ended, in which case StepMovement skips its cast.
// Enemies that HitEnemy refuses, such as ones already pierced, don't stop the search.
bool ProjectileBase::CheckOverlappingEnemies() {
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  for (int i = 0; i < count; ++i) {
    engine::Collider* collider = (*found)[static_cast<size_t>(i)].get();
    if (collider && CheckCollision(*collider, engine::Vector3::zero)) return true;
    if (!gameObject().activeSelf()) return true;
  }
  return false;
}

void ProjectileBase::CheckSpawnCollision() {
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  if (count <= 0) return;
  // Only the first enemy found is tried at spawn. An overlap has no surface normal, so zero is
  // passed.
  if (engine::Collider* first = (*found)[0].get()) CheckCollision(*first, engine::Vector3::zero);
}

void ProjectileBase::StepMovement() {
  bool hitOverlap = CheckOverlappingEnemies();
  // Read after the overlaps, because a hit there may have turned the projectile.
  engine::Vector3 d = Normalized(GetMovementDirection());
  if (!hitOverlap && gameObject().activeSelf() && d.sqrMagnitude() > 0) {
    std::vector<engine::RaycastHit>& hits = RaycastBuffer();
    // Looks ahead exactly as far as this step will move, so a thin obstacle isn't jumped over.
    // Only the first entry is used.
    int n = engine::Physics::SphereCastNonAlloc(transform().position(), projectileRadius, d, hits, projectileSpeed,
                                                CombatContext::Layers().whatIsProjectileRaycast,
                                                engine::QueryTriggerInteraction::Ignore);
    if (n > 0)
      if (engine::Collider* collider = hits[0].collider()) CheckCollision(*collider, hits[0].normal);
  }
  // The move always happens, also after a hit that ended the flight.
  transform().SetPosition(transform().position() + d * projectileSpeed);
}

// True means the contact counted. Ground and objects count whenever they are met, enemies only if
// HitEnemy accepts them, and other layers are ignored.
bool ProjectileBase::CheckCollision(engine::Collider& collider, engine::Vector3 normal) {
  // A projectile asked before its first flight (a test object) still knows the layers.
  if (groundLayer_ < 0 && objectLayer_ < 0 && enemyLayer_ < 0) {
    groundLayer_ = engine::LayerMask::NameToLayer("Ground");
    objectLayer_ = engine::LayerMask::NameToLayer("Object");
    enemyLayer_ = engine::LayerMask::NameToLayer("Enemy");
  }
  int layer = collider.gameObject().layer();
  if (layer == groundLayer_ || layer == objectLayer_) {
    HitOther(collider, normal);
    return true;
  }
  if (layer == enemyLayer_) return HitEnemy(collider, normal);
  return false;
}

bool ProjectileBase::Pierced(const engine::Collider& collider) const {
  return std::any_of(hitEnemies.begin(), hitEnemies.end(),
                     [&](const engine::Handle<engine::Collider>& h) { return h.get() == &collider; });
}

bool ProjectileBase::HitEnemy(engine::Collider& collider, engine::Vector3 normal) {
  (void)normal;
  // Without this check an enemy would be hit again on every step the projectile spends inside it.
  if (lastHitEnemy.get() == &collider || Pierced(collider)) return false;
  EnemyManager* manager = EnemyManager::Instance.get();
  Enemy* enemy = nullptr;
  if (!manager || !manager->GetEnemy(&collider, enemy) || !enemy || enemy->IsDead()) return false;
  if (!weaponBase) return false;
  lastHitEnemy = &collider;
  engine::Vector3 d = Normalized(GetMovementDirection());
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, d, -1);
  enemy->DamageFromPlayerWeapon(dc);
  if (logHits)
    engine::Log::Info("Hit {0} with {1} for {2}{3}, hp {4}", enemy->name(), dc.damageSource, dc.damage,
                      dc.crit ? " (crit)" : "", enemy->hp);
  // Once the enemy is dead its collider is released, so it can be hit again should it return with
  // a live enemy.
  if (enemy->IsDead()) lastHitEnemy = nullptr;
  if (WeaponAttack* attack = weaponAttack.get())
    attack->ProjectileHit(collider.ClosestPoint(transform().position()), GetMovementDirection(), true, true);
  // Counts hits in every mode, pierce included: with maxBounces 2 the third hit ends the flight.
  int64_t before = bounces;
  bounces += 1;
  if (before >= maxBounces) ProjectileDone();
  switch (weaponBase->weaponData->amplificationMode) {
    // Piercing remembers every enemy it has passed. Bouncing relies on lastHitEnemy alone, so it
    // may return to an enemy it hit earlier.
    case EAmplificationMode::Pierce: hitEnemies.emplace_back(&collider); break;
    case EAmplificationMode::Bounce:
      if (weaponBase->weaponData->canBounce) {
        FindMovementDirection();
        // FindMovementDirection leaves a zero direction when it finds nobody, and the flight ends
        // there.
        if (direction.sqrMagnitude() < kZeroSqr) ProjectileDone();
      }
      break;
    case EAmplificationMode::ShieldStack: break;
  }
  return true;
}

void ProjectileBase::HitOther(engine::Collider& collider, engine::Vector3 normal) {
  if (WeaponAttack* attack = weaponAttack.get())
    attack->ProjectileHit(collider.ClosestPoint(transform().position()), GetMovementDirection(), false, true);
  if (!weaponBase || !weaponBase->weaponData->canBounce) {
    ProjectileDone();
    return;
  }
  int64_t before = bounces;
  bounces += 1;
  if (before >= maxBounces) {
    ProjectileDone();
    return;
  }
  engine::Vector3 d = GetMovementDirection();
  // Backs off by one step. When StepMovement is the caller, its closing move along the old
  // direction makes up for this, so a bounce ends the step where it began, with a new heading.
  engine::Vector3 position = transform().position() - d * projectileSpeed;
  engine::Vector3 n = normal;
  // Overlap contacts bring no normal, so a ray from the backed-off position looks for the surface
  // ahead.
  if (n.sqrMagnitude() < kZeroSqr) {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(position, Normalized(d), hit, 999, CombatContext::Layers().whatIsProjectileRaycast))
      n = hit.normal;
  }
  if (n.sqrMagnitude() < kZeroSqr) {
    // No wall to mirror on: back where it was, flying on unchanged; the bounce stays used.
    position = position + d * projectileSpeed;
  } else {
    // Mirrors the direction on the surface: (0.6, -0.8, 0) on a floor with normal (0, 1, 0)
    // becomes (0.6, 0.8, 0).
    direction = d - n * (2 * engine::Vector3::Dot(d, n));
  }
  transform().SetPosition(position);
}

void ProjectileBase::FixedUpdate() {
  if (MyTime::paused) return;
  MyFixedUpdate();
  if (!gameObject().activeSelf()) return;
  // The timeout is checked after moving, so a projectile can still hit something in the step in
  // which it expires.
  StepMovement();
  CheckTimeout();
}

void ProjectileBase::Update() {
  if (MyTime::paused) return;
  MyUpdate();
}

// ---- ProjectileBasic --------------------------------------------------------------------------

bool ProjectileBasic::TryInit(int index) {
  currentTarget = nullptr;
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase), index,
                                           weaponBase->weaponData->useVision, nullptr);
  if (!target) return false;
  currentTarget = target;
  direction = Normalized(target->GetCenterPosition() - transform().position());
  // Turned before it is moved, because the spawn offset is applied along the new forward
  // direction.
  if (direction.sqrMagnitude() > 0) transform().SetRotation(engine::Quaternion::LookRotation(direction));
  transform().SetPosition(transform().position() + transform().forward() * weaponBase->weaponData->spawnOffset.z);
  return true;
}

engine::Vector3 ProjectileBasic::GetMovementDirection() { return Normalized(direction); }

void ProjectileBasic::FindMovementDirection() {
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase), 1,
                                           weaponBase->weaponData->useVision, nullptr);
  engine::Vector3 to = target ? target->GetCenterPosition() - transform().position() : engine::Vector3::zero;
  currentTarget = target;
  direction = to.magnitude() < 1e-5f ? engine::Vector3::zero : to.normalized();
}

// A second way into CheckCollision beside the sweep in StepMovement. An enemy reported by both is
// hit once, since HitEnemy refuses the collider it hit last.
void ProjectileBasic::OnCollisionEnter(const engine::Collision& collision) {
  if (MyTime::paused || !gameObject().activeSelf() || !collision.collider) return;
  engine::Vector3 normal = collision.contactCount() > 0 ? collision.GetContact(0).normal : engine::Vector3::zero;
  CheckCollision(*collision.collider, normal);
}

void ProjectileBasic::OnTriggerEnter(engine::Collider& other) {
  if (MyTime::paused || !gameObject().activeSelf()) return;
  CheckCollision(other, engine::Vector3::zero);
}

// ---- ProjectileHoming -------------------------------------------------------------------------

bool ProjectileHoming::TryInit(int index) {
  (void)index;
  // Cleared so that a target from the last flight can't pass for success. A failed search has
  // already called ProjectileDone, and the further call from Set then finds the object inactive.
  enemyTarget = nullptr;
  FindMovementDirection();
  return enemyTarget.get() != nullptr;
}

engine::Vector3 ProjectileHoming::GetMovementDirection() {
  Enemy* target = enemyTarget.get();
  // With its target gone it keeps flying in the last known direction.
  if (!target) return direction;
  return Normalized(target->GetCenterPosition() - transform().position());
}

void ProjectileHoming::FindMovementDirection() {
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase),
                                           bounces > 0 ? 1 : 0, weaponBase->weaponData->useVision, nullptr);
  if (target) {
    // Must be set first, as GetMovementDirection aims at enemyTarget.
    enemyTarget = target;
    direction = GetMovementDirection();
    return;
  }
  ProjectileDone();
  direction = engine::Vector3::zero;
}

// ---- ProjectileUtility ------------------------------------------------------------------------

float ProjectileUtility::GetArrowSpeed(const WeaponBase& weaponBase) {
  return WeaponUtility::GetProjectileSpeed(weaponBase) + WeaponUtility::GetAttackSizeMultiplier(weaponBase) * 0.25f;
}

float ProjectileUtility::GetArrowSpeedReduction(const WeaponBase& weaponBase) {
  // Spreads the loss of speed over the physics steps of the flight, taking 0.02 s for each: 2 s
  // are 100 steps, so a speed of 0.6 drops by 0.006 per step and reaches zero at the end. A
  // different physics step length would need the same change here.
  return GetArrowSpeed(weaponBase) / (WeaponUtility::GetDuration(weaponBase) / 0.02f);
}
