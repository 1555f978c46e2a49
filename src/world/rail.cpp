/*
 * Moves the rail's spline into world space, suspends contact with a player collider and tests a
 * placement for obstacles. Cooldown switches the collision off and stores the collider and the end
 * time; FixedUpdate switches it back on once that time has come.
 */
#include "world/rail.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/physics/physics.h"

engine::Spline Rail::WorldSpline() const { return splineContainer.Transformed(transform().localToWorldMatrix()); }

bool Rail::IsOnCooldown() const { return MyTime::time < restoreCollisionAtTime; }

void Rail::Cooldown(engine::Collider& playerCollider) {
  if (engine::Collider* rail = renderCollider.get()) engine::Physics::IgnoreCollision(*rail, playerCollider, true);
  ignoredPlayer_ = &playerCollider;
  // Started at game time 10, the cool-down ends at 10.5; another call moves the end further.
  restoreCollisionAtTime = MyTime::time + cooldownTime;
}

void Rail::FixedUpdate() {
  if (ignoredPlayer_.IsNull() || IsOnCooldown()) return;
  engine::Collider* rail = renderCollider.get();
  engine::Collider* player = ignoredPlayer_.get();
  if (rail && player) engine::Physics::IgnoreCollision(*rail, *player, false);
  ignoredPlayer_.Reset();
}

bool Rail::IsValidPosition() const {
  engine::Physics::SyncTransforms();  // the rail was just placed and turned
  const engine::Spline spline = WorldSpline();
  const int mask = RunState::Masks().whatIsBlockingRails;
  const engine::Collider* own = renderCollider.get();
  const engine::Vector3 raise(0, 0.5f, 0);
  constexpr int steps = 20;
  for (int i = 0; i < steps; ++i) {
    const engine::Vector3 a = spline.EvaluatePosition(static_cast<float>(i) / steps) + raise;
    const engine::Vector3 b = spline.EvaluatePosition(static_cast<float>(i + 1) / steps) + raise;
    const engine::Vector3 d = b - a;
    const float length = d.magnitude();
    // Coinciding points give no direction, and the division below would be by zero.
    if (length <= 0) continue;
    // All hits are needed, since the rail's own collider may be struck first and hide a blocker
    // behind it.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(a, d / length, length, mask))
      if (hit.collider() != own) return false;
  }
  return true;
}
