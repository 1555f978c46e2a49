/*
 * Moves axes, bananas and black holes and turns the enemies around them into damage. Axes and
 * black holes ease from the player to a stopping point in front of walls, while the banana steers
 * a rigid body out and back. Axes count overlapping colliders in a shared tally, which
 * TryPopDamage later pays out as one multiplied hit per collider; the banana does this too, but
 * also hits directly on contact. The black hole deals its damage at once and pulls enemies in
 * until OnDisable releases them. TryInit must run before the other steps, because it sets the
 * timers and end points they read.
 */
#include "combat/projectile_thrown.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"

namespace {

// Compared with squared lengths, so it stands for a length of 1e-5.
constexpr float kZeroSqr = 1e-10f;
constexpr int kMaxPayoutEffects = 5;

engine::Vector3 Flat(engine::Vector3 v) {
  v.y = 0;
  return v;
}

// A thrown projectile stops one radius short of the first ground or object on its throw line.
engine::Vector3 StopShortOfWall(engine::Vector3 from, engine::Vector3 dir, float distance, float radius,
                                engine::Vector3 desired) {
  // No stage means no masks to cast with, and a zero direction or distance gives no line to test,
  // so the wanted point stands.
  if (!RunState::HasStage() || distance <= 0 || dir.sqrMagnitude() < kZeroSqr) return desired;
  engine::RaycastHit hit;
  // A single ray along the centre line, not a sphere. With a wall 5 units ahead and a radius of 1,
  // the result lies 4 units along the throw.
  if (engine::Physics::Raycast(from, dir, hit, distance, RunState::Masks().whatIsGroundAndObjects,
                               engine::QueryTriggerInteraction::Ignore))
    return hit.point - dir * radius;
  return desired;
}

}  // namespace

// Slow at both ends and fast in the middle: 0.25 gives about 0.067, 0.5 gives 0.5 and 0.75 gives
// about 0.933. The max keeps the root real if t falls outside 0 to 1.
float ThrownMath::InOutCirc(float t) {
  const float u = 2 * t;
  if (u < 1) return -0.5f * (std::sqrt(std::max(0.0f, 1 - u * u)) - 1);
  const float v = u - 2;
  return 0.5f * (std::sqrt(std::max(0.0f, 1 - v * v)) + 1);
}

// Starts fast and slows towards the end: half the time covers three quarters of the way.
float ThrownMath::OutQuad(float t) {
  return t * (2 - t);
}

// ---- ProjectileAxe --------------------------------------------------------------------------------

ColliderTally& ProjectileAxe::numTimesEnemiesHitThisTick() {
  // One tally serves all axes, so when several overlap the same collider their counts add up and
  // are paid as a single hit.
  static ColliderTally tally;
  return tally;
}

// Forgets counted hits without paying them, so none carry over into a later payout.
void ProjectileAxe::ResetTally() {
  numTimesEnemiesHitThisTick().clear();
  hasDamage = false;
  lastPayoutEffects = lastPayoutSounds = 0;
}

// Spreads the axes evenly from -s to s degrees. Three axes give s 36 and the angles -36, 0 and 36;
// from 29 axes on, s stays at 348. A single axe flies straight ahead, which also avoids dividing
// by zero.
float ProjectileAxe::GetAngle(int projectileIndex, int maxIndex) {
  if (maxIndex < 2) return 0;
  const int s = std::clamp(12 * maxIndex, 0, 348);
  const float t =
      std::clamp(static_cast<float>(projectileIndex) / static_cast<float>(maxIndex - 1), 0.0f, 1.0f);
  return 2 * static_cast<float>(s) * t - static_cast<float>(s);
}

bool ProjectileAxe::TryInit(int index) {
  if (engine::TrailRenderer* trail = trailRenderer.get()) {
    trail->Clear();
    trail->startWidth = WeaponUtility::GetAttackSizeMultiplier(*weaponBase) * 0.25f;
  }
  // Just the first axe of a volley starts the sounds, so a larger volley does not stack them.
  if (index == 0) {
    if (engine::GameObject* sound = sfx.get(); sound && CombatContext::services.playEffect)
      CombatContext::services.playEffect(*sound);
    if (engine::GameObject* loop = sfxLoop.get()) loop->SetActive(true);
  }
  CombatPlayer player;
  if (!CombatContext::Player(player) || !player.model) return false;
  const float angle = GetAngle(index, WeaponUtility::GetAttackQuantity(*weaponBase));
  transform().SetRotation(player.model->rotation() * engine::Quaternion::Euler(0, angle, 0));
  // A radius of 1 gives a throw of 4.5 units.
  forwardOffset = projectileRadius * 1.1f + 3.4f;
  const engine::Vector3 at = player.transform->position();
  const engine::Vector3 facing = transform().forward();
  transform().SetPosition(at);
  startPosition = at;
  desiredPosition = StopShortOfWall(at, facing, forwardOffset, projectileRadius, at + facing * forwardOffset);
  moveTimer = 0;
  // Zero makes the first damage check due at once instead of waiting out a cooldown left from the
  // previous flight.
  nextCheckDamageTime = 0;
  // Kept as it is: a new axe drops the hits counted earlier in this physics step.
  numTimesEnemiesHitThisTick().clear();
  return true;
}

// Works out the position from the timer while the axe is moving, so a damage check does not depend
// on when the transform was last written. After arrival the transform is the answer.
engine::Vector3 ProjectileAxe::CurrentCentre() const {
  if (moveTimer < 1) {
    const float e = std::clamp(ThrownMath::InOutCirc(moveTimer), 0.0f, 1.0f);
    return engine::Vector3::Lerp(startPosition, desiredPosition, e);
  }
  return transform().position();
}

void ProjectileAxe::MyUpdate() {
  if (moveTimer >= 1) return;
  // The timer is a fraction of moveTime. Capping it at 1 makes the last moving frame land exactly
  // on desiredPosition, since the easing gives 1 there.
  moveTimer = std::min(1.0f, moveTimer + MyTime::deltaTime / moveTime);
  const float e = std::clamp(ThrownMath::InOutCirc(moveTimer), 0.0f, 1.0f);
  transform().SetPosition(engine::Vector3::Lerp(startPosition, desiredPosition, e));
}

// Counts overlaps without dealing anything; TryPopDamage pays them. A collider gains one count per
// axe and check, at most once per collisionCooldown for each axe.
void ProjectileAxe::CheckDamage() {
  if (MyTime::time < nextCheckDamageTime) return;
  nextCheckDamageTime = MyTime::time + collisionCooldown;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, CurrentCentre(), projectileRadius, found);
  ColliderTally& tally = numTimesEnemiesHitThisTick();
  for (int i = 0; i < count; ++i) {
    if (const engine::Collider* c = (*found)[static_cast<std::size_t>(i)].get()) {
      tally.Add(c);
      hasDamage = true;
    }
  }
}

void ProjectileAxe::TryPopDamage() {
  if (!hasDamage) return;
  // Lowered before the payout, so another call finds nothing to do until a new overlap is counted.
  hasDamage = false;
  lastPayoutEffects = lastPayoutSounds = 0;
  engine::Vector3 playerPos;
  const bool hasPlayer = CombatContext::PlayerPosition(playerPos);
  const bool hasHub = static_cast<bool>(CombatContext::services.enemyHitEffect);
  int paid = 0;
  for (const auto& [collider, n] : numTimesEnemiesHitThisTick()) {
    Enemy* enemy = WeaponHits::UndeadEnemy(collider);
    // A counted collider may no longer lead to an enemy by now. It is skipped without using up one
    // of the limited effects.
    if (!enemy || !weaponBase) continue;
    const engine::Vector3 dir =
        hasPlayer ? Flat(enemy->transform().position() - playerPos) : engine::Vector3::zero;
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, -1);
    // Three counts of a 20 damage hit become one hit of 60. The container is built once per
    // collider, so whatever it decides holds for the whole sum.
    dc.damage *= static_cast<float>(n);
    WeaponHits::Deal(*enemy, dc);
    // Payouts 0 to 4 get an effect and the first also a sound; later enemies still take full
    // damage. This bounds the effects of a large crowd.
    if (paid <= kMaxPayoutEffects - 1 && hasHub) {
      const bool sound = paid == 0;
      WeaponHits::HitEffect(collider->ClosestPoint(transform().position()), dir, true, weaponBase, sound);
      ++lastPayoutEffects;
      if (sound) ++lastPayoutSounds;
    }
    ++paid;
  }
  // Paid counts must go, or the next payout would charge them again.
  numTimesEnemiesHitThisTick().clear();
}

// ---- ProjectileBanana -----------------------------------------------------------------------------

ColliderTally& ProjectileBanana::numTimesEnemiesHitThisTick() {
  // Shared by all bananas but separate from the axes' tally, so each weapon pays for its own hits.
  static ColliderTally tally;
  return tally;
}

void ProjectileBanana::ResetTally() {
  numTimesEnemiesHitThisTick().clear();
  hasDamage = false;
  lastPayoutEffects = 0;
}

bool ProjectileBanana::TryInit(int index) {
  if (engine::TrailRenderer* trail = trailRenderer.get()) {
    // Keeps the unscaled width from the first launch. A width of 0.2 at size 1.5 becomes 0.3 every
    // time, where scaling the current width would reach 0.45 on the second launch.
    if (!(trailStartWidth > 0)) trailStartWidth = trail->startWidth;
    trail->Clear();
    trail->startWidth = trailStartWidth * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  }
  // No collecting for half a second, so a banana that starts within reach of the player can fly
  // out first.
  readyToCollectTime = MyTime::time + 0.5f;
  enemyHitCooldowns.clear();
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase),
                                           index, weaponBase->weaponData->useVision, nullptr);
  if (!target) return false;
  startDirection = Normalized(target->GetCenterPosition() - transform().position());
  maxSpeed = projectileSpeed * 55;
  returnTime = 0;
  movementVelocity = startDirection * maxSpeed;
  if (engine::Rigidbody* body = rb.get()) {
    body->SetPosition(transform().position());
    body->SetVelocity(engine::Vector3::zero);
  }
  // The square of half the radius: a radius of 2 gives 1, so the banana is collected within 1 unit
  // of the player. CheckHitPlayer compares squared distances and needs no root.
  sqrCollectDistance = projectileRadius * projectileRadius * 0.25f;
  nextCheckDamageTime = 0;
  return true;
}

float ProjectileBanana::LastHitTime(const engine::Collider* collider) const {
  for (const auto& [c, t] : enemyHitCooldowns)
    if (c == collider) return t;
  // A collider without an entry counts as hit infinitely long ago, so its first hit passes any
  // cooldown test.
  return -std::numeric_limits<float>::infinity();
}

// Updates an existing entry instead of adding a second, because LastHitTime stops at the first
// match and would keep returning the older time.
void ProjectileBanana::RecordHit(const engine::Collider* collider) {
  for (auto& [c, t] : enemyHitCooldowns) {
    if (c == collider) {
      t = MyTime::time;
      return;
    }
  }
  enemyHitCooldowns.emplace_back(collider, MyTime::time);
}

void ProjectileBanana::CheckHitPlayer() {
  if (MyTime::time < readyToCollectTime) return;
  engine::Vector3 playerPos;
  if (!CombatContext::PlayerPosition(playerPos)) return;
  if ((playerPos - transform().position()).sqrMagnitude() < sqrCollectDistance) ProjectileDone();
}

void ProjectileBanana::CheckRadiusDamage() {
  if (MyTime::time < nextCheckDamageTime) return;
  nextCheckDamageTime = MyTime::time + hitCooldown;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count =
      EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  ColliderTally& tally = numTimesEnemiesHitThisTick();
  for (int i = 0; i < count; ++i) {
    const engine::Collider* c = (*found)[static_cast<std::size_t>(i)].get();
    // Skips colliders hit recently by contact or by a payout, as both write to the same list
    // through RecordHit.
    if (!c || MyTime::time - LastHitTime(c) < hitCooldown) continue;
    // Counted here and paid by TryPopDamage, which starts the cooldown; counting alone does not.
    tally.Add(c);
    hasDamage = true;
  }
}

void ProjectileBanana::MyFixedUpdate() {
  CheckHitPlayer();
  // The player may just have collected the banana, and a finished one must not count hits or
  // steer.
  if (!gameObject().activeSelf()) return;
  CheckRadiusDamage();
  engine::Vector3 playerPos;
  // Without a player the last known direction stays in use for the return and for the hit
  // directions.
  if (CombatContext::PlayerPosition(playerPos)) dirToPlayer = Normalized(playerPos - transform().position());
  // Grows by 0.7 per second, so the full turn takes about 1.43 s.
  returnTime = std::clamp(returnTime + engine::Time::fixedDeltaTime() * 0.7f, 0.0f, 1.0f);
  // The mixed direction is not normalised, so it also brakes. With the player directly behind,
  // both parts cancel at 0.5, about 0.71 s after launch; the banana stands still there and then
  // speeds up on its way back.
  movementVelocity = engine::Vector3::Lerp(startDirection, dirToPlayer, returnTime) * maxSpeed;
}

// The cast is given up when there are more than 6 bananas and their size is at least 2.5. Eight
// bananas at size 2 still cast, eight at size 3 rely on the overlap test alone.
bool ProjectileBanana::IsUsingSphereCast() const {
  return WeaponUtility::GetAttackQuantity(*weaponBase) <= 6 ||
         WeaponUtility::GetAttackSizeMultiplier(*weaponBase) < 2.5f;
}

void ProjectileBanana::StepMovement() {
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count =
      EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  // Visits every overlapping collider, since a hit does not end the banana; the active test stops
  // the loop if something else does.
  for (int i = 0; i < count && gameObject().activeSelf(); ++i)
    if (engine::Collider* c = (*found)[static_cast<std::size_t>(i)].get())
      CheckCollision(*c, engine::Vector3::zero);
  const engine::Vector3 d = Normalized(movementVelocity);
  if (gameObject().activeSelf() && IsUsingSphereCast() && d.sqrMagnitude() > 0) {
    std::vector<engine::RaycastHit>& hits = RaycastBuffer();
    const int n = engine::Physics::SphereCastNonAlloc(
        transform().position(), projectileRadius, d, hits, projectileSpeed * engine::Time::fixedDeltaTime(),
        CombatContext::Layers().whatIsProjectileRaycast, engine::QueryTriggerInteraction::Ignore);
    if (n > 0)
      if (engine::Collider* c = hits[0].collider()) CheckCollision(*c, hits[0].normal);
  }
  if (engine::Rigidbody* body = rb.get()) body->SetVelocity(movementVelocity);
}

bool ProjectileBanana::CheckCollision(engine::Collider& collider, engine::Vector3 normal) {
  (void)normal;
  // Ground and objects are refused, so the banana flies through them.
  if (collider.gameObject().layer() != engine::LayerMask::NameToLayer("Enemy")) return false;
  return HitEnemy(collider);
}

bool ProjectileBanana::HitEnemy(engine::Collider& collider) {
  if (MyTime::time - LastHitTime(&collider) < hitCooldown) return false;
  Enemy* enemy = WeaponHits::LiveEnemy(&collider);
  if (!enemy || !weaponBase) return false;
  // The reversed direction to the player points outwards, so the hit is directed away from the
  // player even while the banana flies back.
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, -dirToPlayer, -1);
  WeaponHits::Deal(*enemy, dc);
  if (WeaponAttack* attack = weaponAttack.get())
    attack->ProjectileHit(collider.ClosestPoint(transform().position()), movementVelocity, true, true);
  // Reached after a dealt hit, so a refused attempt starts no cooldown.
  RecordHit(&collider);
  return true;
}

void ProjectileBanana::TryPopDamage() {
  if (!hasDamage) return;
  hasDamage = false;
  lastPayoutEffects = 0;
  engine::Vector3 playerPos;
  const bool hasPlayer = CombatContext::PlayerPosition(playerPos);
  int paid = 0;
  for (const auto& [collider, n] : numTimesEnemiesHitThisTick()) {
    Enemy* enemy = WeaponHits::UndeadEnemy(collider);
    if (!enemy || !weaponBase) continue;
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, -dirToPlayer, -1);
    dc.damage *= static_cast<float>(n);
    WeaponHits::Deal(*enemy, dc);
    // Starts the cooldown that HitEnemy and CheckRadiusDamage test, so a paid enemy is not hit
    // again straight away by contact.
    RecordHit(collider);
    // The hub may be missing (a stage being torn down): the damage stands, the effects are skipped.
    if (paid <= kMaxPayoutEffects - 1 && CombatContext::services.enemyHitEffect) {
      const engine::Vector3 dir =
          hasPlayer ? Flat(enemy->transform().position() - playerPos) : engine::Vector3::zero;
      WeaponHits::HitEffect(collider->ClosestPoint(transform().position()), dir, true, weaponBase, paid == 0);
      ++lastPayoutEffects;
    }
    ++paid;
  }
  numTimesEnemiesHitThisTick().clear();
}

void ProjectileBanana::MyUpdate() {
  if (engine::Transform* model = renderer.get())
    model->Rotate(engine::Vector3::up, spinDegreesPerSecond * engine::Time::deltaTime(),
                  engine::Space::World);
}

// ---- ProjectileBlackHole --------------------------------------------------------------------------

bool ProjectileBlackHole::TryInit(int index) {
  // The visible size is capped here and the damage radius at half of maxSize below, so upgrades
  // cannot grow either past that limit.
  if (transform().localScale().x > maxSize) transform().SetLocalScale(engine::Vector3::one * maxSize);
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase),
                                           index, weaponBase->weaponData->useVision, nullptr);
  if (!target) return false;
  CombatPlayer player;
  if (!CombatContext::Player(player)) return false;
  const engine::Vector3 d = Normalized(target->GetFeetPosition() - player.feetPosition);
  // A radius of 2 gives a throw of 10.2 units.
  forwardOffset = projectileRadius * 1.1f + 8;
  startPosition = player.transform->position();
  transform().SetPosition(startPosition);
  // Player and target feet can coincide, and a zero direction gives no rotation; the hole then
  // keeps its old one and stays where it starts.
  if (d.sqrMagnitude() > kZeroSqr) transform().SetRotation(engine::Quaternion::LookRotation(d));
  moveTimer = 0;
  nextCheckDamageTime = 0;
  projectileRadius = std::min(projectileRadius, maxSize * 0.5f);
  // Needs expirationTime to be set for this launch before TryInit runs. The fade covers the last
  // 0.3 s.
  startFadeTime = expirationTime - 0.3f;
  // Zero means the fade has not started; MyUpdate stores the real scale in its first fading frame.
  startScaleSize = engine::Vector3::zero;
  desiredPosition =
      StopShortOfWall(startPosition, d, forwardOffset, projectileRadius, startPosition + d * forwardOffset);
  suckedEnemies.clear();
  return true;
}

void ProjectileBlackHole::MyUpdate() {
  if (moveTimer < 1) {
    moveTimer = std::min(1.0f, moveTimer + MyTime::deltaTime / moveTime);
    const float e = std::clamp(ThrownMath::OutQuad(moveTimer), 0.0f, 1.0f);
    transform().SetPosition(engine::Vector3::Lerp(startPosition, desiredPosition, e));
  }
  if (MyTime::time > startFadeTime) {
    // The scale is captured once and the fade is measured from it: 0.15 s in, the hole has half
    // that size. Starting from the current scale each frame would shrink it ever faster.
    if (startScaleSize == engine::Vector3::zero) startScaleSize = transform().localScale();
    const float span = expirationTime - startFadeTime;
    // A span of zero or less jumps to the end of the fade instead of dividing by it.
    const float t = span > 0 ? std::clamp((MyTime::time - startFadeTime) / span, 0.0f, 1.0f) : 1.0f;
    transform().SetLocalScale(engine::Vector3::Lerp(startScaleSize, engine::Vector3::zero, t));
  }
}

// Hits every live enemy in the radius once per collisionCooldown, with no tally and no hit times
// for single enemies.
void ProjectileBlackHole::CheckDamage() {
  if (MyTime::time < nextCheckDamageTime) return;
  nextCheckDamageTime = MyTime::time + collisionCooldown;
  engine::Vector3 playerPos;
  const bool hasPlayer = CombatContext::PlayerPosition(playerPos);
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count =
      EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), projectileRadius, found);
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const engine::Collider* c = (*found)[static_cast<std::size_t>(i)].get();
    Enemy* enemy = WeaponHits::LiveEnemy(c);
    if (!enemy || !weaponBase) continue;
    const engine::Vector3 dir =
        hasPlayer ? Flat(enemy->transform().position() - playerPos) : engine::Vector3::zero;
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, dir, -1);
    // A push would work against the pull started below.
    dc.knockback = 0;
    WeaponHits::Deal(*enemy, dc);
    // Stage bosses take the damage but are neither pulled nor given a hit effect.
    if (!enemy->IsStageBoss()) {
      if (EnemyMovementRb* movement = enemy->enemyMovement.get()) movement->Suck(&transform());
      engine::Handle<Enemy> handle = enemy;
      // An enemy is found again on every check while it stays inside; listing it once is enough
      // for OnDisable to release it.
      if (std::find(suckedEnemies.begin(), suckedEnemies.end(), handle) == suckedEnemies.end())
        suckedEnemies.push_back(handle);
      WeaponHits::HitEffect(c->ClosestPoint(transform().position()), dir, true, weaponBase, first);
      first = false;
    }
  }
}

// Ends the pull on every listed enemy that still exists. Suck was given this object's transform,
// so the pull must not go on after the hole is switched off, whether it timed out or was disabled
// early.
void ProjectileBlackHole::OnDisable() {
  for (const engine::Handle<Enemy>& handle : suckedEnemies)
    if (Enemy* enemy = handle.get())
      if (EnemyMovementRb* movement = enemy->enemyMovement.get()) movement->StopSuck();
  suckedEnemies.clear();
}
