/*
 * Launches two projectiles by writing velocities to a rigid body and finds their hits with its own
 * overlap and sphere-cast queries. The flask solves a ballistic arc once in TryInit, then each
 * StepMovement looks for a contact; a hit on an enemy or anything else leads to ExplodeFlask,
 * which deals the damage and poison and ends the projectile. The whirlwind has its velocity
 * rewritten on every step and damages through two paths, StepMovement and CheckRadiusDamage, which
 * share one table of hit times so that neither repeats the other's hit too soon.
 */
#include "combat/projectile_rigid.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"

namespace {

// Vectors shorter than 1e-5 become zero instead of being divided by almost nothing. Callers test
// for that zero to skip a cast that would have no direction.
engine::Vector3 Unit(engine::Vector3 v) {
  float length = v.magnitude();
  return length > 1e-5f ? v / length : engine::Vector3::zero;
}

// Falls back to the world origin, so a burst without a player still deals its damage, with
// directions measured from there.
engine::Vector3 PlayerPos() {
  engine::Vector3 p;
  return CombatContext::PlayerPosition(p) ? p : engine::Vector3::zero;
}

}  // namespace

// ---- ProjectilePoisonFlask --------------------------------------------------------------------

std::vector<engine::Collider*>& ProjectilePoisonFlask::EnemyCollidersBuffer() {
  // One buffer serves every flask, so its contents hold just until the next overlap query. It is
  // sized to the enemy pool, and colliders beyond that size are not reported.
  static std::vector<engine::Collider*> buffer(static_cast<size_t>(EnemyManager::maxNumEnemiesPooled));
  return buffer;
}

float ProjectilePoisonFlask::GetSpeed() const { return std::min(projectileSpeed, maxProjectileSpeed); }

float ProjectilePoisonFlask::GetExplosionRadius() const {
  return explosionRadius * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
}

float ProjectilePoisonFlask::GetPoisonDuration() const { return WeaponUtility::GetDuration(*weaponBase); }

int ProjectilePoisonFlask::GetNumPoisonStacks() const {
  float value = weaponBase->GetValue(EStat::DamageMultiplier);
  if (!(value >= 1)) return 0;  // also NaN
  // A multiplier of 2.7 gives 2 stacks. The cap is tested before the cast, so an infinite or huge
  // value never reaches the int conversion.
  return value >= static_cast<float>(maxPoisonStacksPerBurst) ? maxPoisonStacksPerBurst : static_cast<int>(value);
}

// Solves the projectile equation for its two angles. With v 10, x 5, y 0 and g 10 the discriminant
// is 10000 - 2500 = 7500, its root about 86.6, and the angles about 75 and 15 degrees; the result
// is 15 degrees, in radians.
float ProjectilePoisonFlask::LaunchAngle(float v, float x, float y, float g) {
  const float v2 = v * v;
  const float disc = v2 * v2 - g * (2 * y * v2 + g * x * x);
  // A negative discriminant means no arc reaches the point: at x 20 in the same example it is
  // -30000. The negated test sends NaN the same way.
  if (!(disc >= 0)) return outOfReachAngle;
  const float root = std::sqrt(disc);
  // atan2 keeps the straight-up, straight-down and zero-gravity cases finite.
  return std::min(std::atan2(v2 + root, g * x), std::atan2(v2 - root, g * x));
}

bool ProjectilePoisonFlask::TryInit(int index) {
  engine::Rigidbody* body = rb.get();
  engine::GameObject* fx = effect.get();
  engine::Vector3 player;
  if (!fx || !body || !CombatContext::PlayerPosition(player) || !weaponBase->weaponData) return false;
  // Taken once, while the stored size is still zero. ExplodeFlask multiplies the effect's scale by
  // attack size, so reading it again on a later launch would compound the growth.
  if (explosionSizeDefault.sqrMagnitude() < 1e-10f) explosionSizeDefault = fx->transform().localScale();
  // Scale and contact radius go back to fixed values: attack size widens the burst through
  // GetExplosionRadius, not the flask in flight.
  transform().SetLocalScale(engine::Vector3::one);
  projectileRadius = defaultProjectileRadius;
  transform().SetPosition(player);
  body->SetPosition(player);
  Enemy* target = EnemyTargeting::GetEnemy(player, WeaponUtility::GetWeaponRange(*weaponBase), index,
                                           weaponBase->weaponData->useVision, nullptr);
  if (!target) return false;
  EnemyMovementRb* movement = target->enemyMovement.get();
  engine::Rigidbody* targetBody = movement ? movement->rb.get() : nullptr;
  if (!targetBody) return false;
  const float v = GetSpeed();
  // Speed divides the distance below, so zero, negative and NaN speeds fail the launch here.
  if (!(v > 0)) return false;
  const engine::Vector3 centre = target->GetCenterPosition();
  // Estimates the flight time from the straight line, not the arc. A target 20 units away at speed
  // 40 gives 0.5 s, so one moving at 4 units per second is aimed at 2 units ahead of its centre.
  const float t = engine::Vector3::Distance(player, centre) / v;
  const engine::Vector3 lead = centre + targetBody->velocity() * t;
  const engine::Vector3 d = lead - player;
  const float x = std::sqrt(d.x * d.x + d.z * d.z);
  const float g = std::fabs(engine::Physics::gravity().y);
  const float angle = LaunchAngle(v, x, d.y, g);
  // A target straight above or below has no horizontal direction; zero drops that part and leaves
  // the vertical speed.
  const engine::Vector3 h = x > 1e-5f ? engine::Vector3(d.x, 0, d.z) / x : engine::Vector3::zero;
  engine::Vector3 velocity = h * (v * std::cos(angle)) + engine::Vector3::up * (v * std::sin(angle));
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
    velocity = engine::Vector3::zero;  // a lead point that is not finite: the flask just drops
  body->SetVelocity(velocity);
  body->SetAngularVelocity(engine::Vector3::zero);
  return true;
}

engine::Vector3 ProjectilePoisonFlask::GetMovementDirection() {
  engine::Rigidbody* body = rb.get();
  return body ? Unit(body->velocity()) : engine::Vector3::zero;
}

void ProjectilePoisonFlask::StepMovement() {
  std::vector<engine::Collider*>& found = EnemyCollidersBuffer();
  // This query passes no layer mask, unlike the cast below, so telling the colliders apart is left
  // to CheckCollision. The loop stops at the first one it accepts.
  int count = engine::Physics::OverlapSphereNonAlloc(transform().position(), projectileRadius, found);
  bool contact = false;
  for (int i = 0; i < count && !contact; ++i)
    if (engine::Collider* c = found[static_cast<size_t>(i)]) contact = CheckCollision(*c, engine::Vector3::zero);
  // A contact may have burst the flask and switched it off, and then it must not cast or hit
  // again.
  if (!gameObject().activeSelf()) return;
  const engine::Vector3 d = GetMovementDirection();
  engine::Rigidbody* body = rb.get();
  // From here projectileSpeed holds the distance of one physics step, not units per second: 40
  // units per second with a 0.02 s step gives 0.8. The cast below uses it as its length.
  projectileSpeed = (body ? body->velocity().magnitude() : 0) * engine::Time::fixedDeltaTime();
  if (contact || d.sqrMagnitude() <= 0) return;
  std::vector<engine::RaycastHit>& hits = RaycastBuffer();
  int n = engine::Physics::SphereCastNonAlloc(transform().position(), projectileRadius, d, hits, projectileSpeed,
                                              CombatContext::Layers().whatIsProjectileRaycast,
                                              engine::QueryTriggerInteraction::Ignore);
  if (n > 0)
    if (engine::Collider* c = hits[0].collider()) CheckCollision(*c, hits[0].normal);
}

bool ProjectilePoisonFlask::HitEnemy(engine::Collider& collider, engine::Vector3 normal) {
  (void)collider, (void)normal;
  // The struck enemy gets no separate hit; its damage comes from the burst's radius query like
  // that of its neighbours.
  ExplodeFlask();
  return true;
}

void ProjectilePoisonFlask::HitOther(engine::Collider& collider, engine::Vector3 normal) {
  (void)collider, (void)normal;
  ExplodeFlask();
}

void ProjectilePoisonFlask::ExplodeFlask() {
  const engine::Vector3 at = transform().position();
  const float size = WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  if (engine::GameObject* fx = effect.get()) {
    if (fx->transform().parent()) fx->transform().SetParent(nullptr, true);
    fx->transform().SetPosition(at);
    // Switching off and on restarts an effect still active from an earlier burst; activating it
    // alone would change nothing.
    fx->SetActive(false);
    fx->SetActive(true);
    // Scales from the stored default, not the current scale, so successive bursts do not grow.
    fx->transform().SetLocalScale(explosionSizeDefault * size);
    if (CombatContext::services.playEffect) CombatContext::services.playEffect(*fx);
  }
  const engine::Vector3 player = PlayerPos();
  const engine::Vector3 flight = GetMovementDirection();
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, GetExplosionRadius(), found);
  // Stacks and duration are read once, so every enemy in this burst gets the same poison.
  const int stacks = GetNumPoisonStacks();
  const float duration = GetPoisonDuration();
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = WeaponHits::LiveEnemy(c);
    if (!enemy) continue;
    DamageContainer& dc =
        WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, enemy->GetCenterPosition() - player, -1);
    WeaponHits::Deal(*enemy, dc);
    // Each call adds one stack, so a DamageMultiplier of 3.9 adds three. The hit lands first and
    // the poison gets the same container.
    for (int k = 0; k < stacks; ++k) enemy->AddDebuff(EDebuff::Poison, &dc, duration, 1);
    if (WeaponAttack* attack = weaponAttack.get()) attack->ProjectileHit(c->ClosestPoint(player), flight, true, true);
  }
  // Finishing comes last, because the loop above still uses this projectile and its attack.
  ProjectileDone();
}

// ---- ProjectileWhirlwind ----------------------------------------------------------------------

bool ProjectileWhirlwind::TryInit(int index) {
  engine::Rigidbody* body = rb.get();
  engine::Vector3 player;
  if (!CombatContext::PlayerPosition(player) || !body || !weaponBase->weaponData) return false;
  // Hit times belong to one flight. Left in place, they could block the first hit of a quick
  // relaunch.
  hitEnemies.clear();
  enemyHitCooldowns.clear();
  const engine::Vector3 feet = CombatContext::PlayerFeetPosition();
  transform().SetPosition(feet);
  Enemy* target = EnemyTargeting::GetEnemy(feet, WeaponUtility::GetWeaponRange(*weaponBase), index,
                                           weaponBase->weaponData->useVision, nullptr);
  if (!target) return false;
  // A target 3 units away and 4 up gives 0.6 across and 0.8 up; without the upward part the
  // whirlwind moves at 60 percent of its speed.
  startDirection = Unit(target->GetCenterPosition() - feet);
  // Only an upward part is dropped, and the rest is kept as it is: a target above gives a slower,
  // flat start (a target below keeps its downward part).
  if (startDirection.y > 0) startDirection.y = 0;
  speed = projectileSpeed;
  body->SetPosition(feet);
  body->SetVelocity(engine::Vector3::zero);
  return true;
}

// Raised by one radius so that the query sphere rests on the transform's point instead of reaching
// below it.
engine::Vector3 ProjectileWhirlwind::GetRaycastPosition() const {
  return transform().position() + engine::Vector3::up * projectileRadius;
}

// Sweeps everything in the radius once per hitCooldown, where StepMovement stops at its first
// contact. Both go through HitEnemy, so a collider hit by one path is on cooldown for the other.
void ProjectileWhirlwind::CheckRadiusDamage() {
  if (MyTime::time < nextCheckDamageTime) return;
  nextCheckDamageTime = MyTime::time + hitCooldown;
  engine::Rigidbody* body = rb.get();
  const engine::Vector3 at = body ? body->position() : transform().position();
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, projectileRadius, found);
  for (int i = 0; i < count; ++i)
    if (engine::Collider* c = (*found)[static_cast<size_t>(i)].get()) HitEnemy(*c);
}

void ProjectileWhirlwind::StepMovement() {
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, GetRaycastPosition(), projectileRadius, found);
  bool contact = false;
  for (int i = 0; i < count && !contact; ++i)
    if (engine::Collider* c = (*found)[static_cast<size_t>(i)].get()) contact = CheckCollision(*c, engine::Vector3::zero);
  // The cast needs a unit direction, while the velocity below keeps the shortened startDirection
  // and its slower speed.
  const engine::Vector3 d = Unit(startDirection);
  if (!contact && d.sqrMagnitude() > 0) {
    std::vector<engine::RaycastHit>& hits = RaycastBuffer();
    int n = engine::Physics::SphereCastNonAlloc(GetRaycastPosition(), projectileRadius, d, hits,
                                                projectileSpeed * MyTime::fixedDeltaTime,
                                                CombatContext::Layers().whatIsProjectileRaycast,
                                                engine::QueryTriggerInteraction::Ignore);
    if (n > 0)
      if (engine::Collider* c = hits[0].collider()) CheckCollision(*c, hits[0].normal);
  }
  // Written on every step, hit or not, so contacts do not stop the whirlwind and outside changes
  // to its velocity do not last.
  if (engine::Rigidbody* body = rb.get()) body->SetVelocity(startDirection * speed);
}

bool ProjectileWhirlwind::CheckCollision(engine::Collider& collider, engine::Vector3 normal) {
  (void)normal;
  // Ground and objects are refused here, which lets the whirlwind pass through them.
  if (collider.gameObject().layer() != engine::LayerMask::NameToLayer("Enemy")) return false;
  return HitEnemy(collider);
}

bool ProjectileWhirlwind::HitEnemy(engine::Collider& collider) {
  auto it = enemyHitCooldowns.find(&collider);
  if (it != enemyHitCooldowns.end() && MyTime::time - it->second < hitCooldown) return false;
  Enemy* enemy = WeaponHits::LiveEnemy(&collider);
  engine::Vector3 player;
  if (!enemy || !CombatContext::PlayerPosition(player)) return false;
  const engine::Vector3 e = enemy->transform().position();
  DamageContainer& dc =
      WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, engine::Vector3(e.x - player.x, 0, e.z - player.z), -1);
  WeaponHits::Deal(*enemy, dc);
  if (WeaponAttack* attack = weaponAttack.get())
    attack->ProjectileHit(collider.ClosestPoint(transform().position()), startDirection, true, true);
  // Recorded after the damage, so an attempt that found no live enemy or no player does not start
  // a cooldown.
  enemyHitCooldowns[&collider] = MyTime::time;
  return true;
}
