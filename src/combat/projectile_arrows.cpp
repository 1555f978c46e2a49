/*
 * Aims and moves two kinds of projectile through the hooks that ProjectileBase calls. An arrow
 * gets its heading once, in TryInit, and afterwards only loses speed, leaving movement and hits to
 * the base class. ProjectileBluetooth replaces the base movement: it steps towards its target,
 * strikes by distance instead of by collision, and looks for another target when the current one
 * is dead or gone. Arrows of a burst depend on index 0 being initialised first, because it sets
 * the direction the others turn from.
 */
#include "combat/projectile_arrows.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"

namespace {

constexpr float kZeroSqr = 1e-10f;

}  // namespace

// ---- ProjectileArrow ------------------------------------------------------------------------------

float ProjectileArrow::GetAngle(int projectileIndex, int maxIndex) {
  // A lone arrow flies straight, which also avoids dividing by zero below. Five arrows have S =
  // 12.5 and leave at -12.5, -6.25, 0, 6.25 and 12.5 degrees.
  if (maxIndex < 2) return 0;
  const float s = std::clamp(static_cast<float>(maxIndex) * 2.5f, 0.0f, 357.5f);
  const float t =
      std::clamp(static_cast<float>(projectileIndex) / static_cast<float>(maxIndex - 1), 0.0f, 1.0f);
  return 2 * s * t - s;
}

bool ProjectileArrow::TryInit(int index) {
  if (engine::TrailRenderer* trail = trailRenderer.get()) {
    // The unscaled width is remembered once, because the line below overwrites the trail's own;
    // otherwise the size multiplier would compound with every reuse.
    if (!(trailStartWidth > 0)) trailStartWidth = trail->startWidth;
    trail->Clear();
    trail->startWidth = trailStartWidth * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  }
  projectileSpeed = ProjectileUtility::GetArrowSpeed(*weaponBase);
  speedReduction = ProjectileUtility::GetArrowSpeedReduction(*weaponBase);
  CombatPlayer player;
  if (!CombatContext::Player(player)) return false;
  if (index == 0) {
    // Cleared first, so that when no enemy is found the rest of the burst fails as well instead of
    // flying along an old aim.
    baseDir = engine::Vector3::zero;
    // The distance the arrow covers before it stops; the first arrow always needs to see it.
    const float reach = speedReduction > 0 ? projectileSpeed * projectileSpeed / (2 * speedReduction) : 0.0f;
    Enemy* enemy = EnemyTargeting::GetEnemy(transform().position(), reach, 0, true, nullptr);
    if (!enemy) return false;
    // Measured from feet to feet, so the aim doesn't tilt with the difference in height between
    // the two bodies.
    const engine::Vector3 toFeet = enemy->GetFeetPosition() - player.feetPosition;
    baseDir = toFeet.magnitude() > 1e-5f ? toFeet.normalized() : engine::Vector3::zero;
  }
  if (baseDir.sqrMagnitude() < kZeroSqr) return false;
  const float angle = GetAngle(index, WeaponUtility::GetAttackQuantity(*weaponBase));
  // Turning about the ground's normal keeps the fan parallel to a slope.
  const engine::Vector3 facing = engine::Quaternion::AngleAxis(angle, player.groundNormal) * baseDir;
  transform().SetRotation(engine::Quaternion::LookRotation(facing));
  transform().SetPosition(player.transform->position());
  return true;
}

void ProjectileArrow::MyFixedUpdate() {
  // Runs before the movement of the same step, so even the first step is slowed. Speed stops at
  // zero and never turns negative.
  if (projectileSpeed > 0) projectileSpeed = std::clamp(projectileSpeed - speedReduction, 0.0f, 99.0f);
}

// ---- ProjectileBluetooth --------------------------------------------------------------------------

bool ProjectileBluetooth::TryInit(int index) {
  lastHitEnemy = nullptr;
  target = nullptr;
  // The offset follows the facing the object already has, and the search below starts from the
  // moved position.
  transform().SetPosition(transform().position() +
                          transform().forward() * weaponBase->weaponData->spawnOffset.z);
  Enemy* found = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase),
                                          index, weaponBase->weaponData->useVision, nullptr);
  if (!found) return false;
  target = found;
  lastTarget = &found->gameObject();
  direction = Normalized(found->GetCenterPosition() - transform().position());
  if (direction.sqrMagnitude() >= kZeroSqr)
    transform().SetRotation(engine::Quaternion::LookRotation(direction));
  return true;
}

engine::Vector3 ProjectileBluetooth::GetMovementDirection() {
  Enemy* t = target.get();
  if (!t) return engine::Vector3::zero;
  return Normalized(t->GetCenterPosition() - transform().position());
}

// A zero direction and an empty target tell the callers that nobody else is in range.
void ProjectileBluetooth::FindMovementDirection() {
  Enemy* found = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase),
                                          1, weaponBase->weaponData->useVision, lastTarget.get());
  if (!found) {
    direction = engine::Vector3::zero;
    target = nullptr;
    return;
  }
  target = found;
  direction = Normalized(found->GetCenterPosition() - transform().position());
  lastTarget = &found->gameObject();
}

void ProjectileBluetooth::StepMovement() {
  Enemy* t = target.get();
  if (!t || t->IsDead()) {
    FindMovementDirection();
    t = target.get();
    if (!t) {
      ProjectileDone();
      return;
    }
  }
  const engine::Vector3 toTarget = t->GetCenterPosition() - transform().position();
  // Step and distance are taken before the strike. If the strike picks a new target, this step
  // still finishes towards the old one.
  const engine::Vector3 step = GetMovementDirection() * projectileSpeed;
  // The reach compares the squared distance with the radius itself, as the dagger always has.
  if (toTarget.sqrMagnitude() <= projectileRadius) {
    // With a projectileRadius of 0.25 this is reached from 0.5 away, since 0.5 squared is 0.25.
    HitTarget();
    if (!gameObject().activeSelf()) return;
  }
  // Shortens the last step, so the dagger lands on the target's centre instead of flying past it.
  const engine::Vector3 move = step.sqrMagnitude() > toTarget.sqrMagnitude() ? toTarget : step;
  transform().SetPosition(transform().position() + move);
  transform().SetRotation(move.sqrMagnitude() < kZeroSqr ? engine::Quaternion::identity
                                                         : engine::Quaternion::LookRotation(move));
}

void ProjectileBluetooth::HitTarget() {
  Enemy* t = target.get();
  if (!t || !weaponBase) return;
  const engine::Vector3 dir = Normalized(GetMovementDirection());
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, t, dir, -1);
  WeaponHits::Deal(*t, dc);
  if (WeaponAttack* attack = weaponAttack.get()) {
    const engine::Vector3 at =
        t->collider ? t->collider->ClosestPoint(transform().position()) : t->GetCenterPosition();
    attack->ProjectileHit(at, GetMovementDirection(), true, true);
  }
  const int64_t before = bounces;
  bounces += 1;
  // Compares the count before this hit: with maxBounces 2 the first two hits go on and the third
  // ends the flight.
  if (before >= maxBounces) {
    ProjectileDone();
    return;
  }
  const WeaponData& data = *weaponBase->weaponData;
  // Without bouncing the dagger keeps its target and strikes again while it stays in reach.
  if (data.amplificationMode != EAmplificationMode::Bounce || !data.canBounce) return;
  FindMovementDirection();
  if (direction.sqrMagnitude() < kZeroSqr) ProjectileDone();
}
