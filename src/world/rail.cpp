#include "world/rail.h"

#include "core/time/my_time.h"
#include "engine/physics/physics.h"

engine::Spline Rail::WorldSpline() const { return splineContainer.Transformed(transform().localToWorldMatrix()); }

bool Rail::IsOnCooldown() const { return MyTime::time < restoreCollisionAtTime; }

void Rail::Cooldown(engine::Collider& playerCollider) {
  if (engine::Collider* rail = renderCollider.get()) engine::Physics::IgnoreCollision(*rail, playerCollider, true);
  ignoredPlayer_ = &playerCollider;
  restoreCollisionAtTime = MyTime::time + cooldownTime;
}

void Rail::FixedUpdate() {
  if (ignoredPlayer_.IsNull() || IsOnCooldown()) return;
  engine::Collider* rail = renderCollider.get();
  engine::Collider* player = ignoredPlayer_.get();
  if (rail && player) engine::Physics::IgnoreCollision(*rail, *player, false);
  ignoredPlayer_.Reset();
}
