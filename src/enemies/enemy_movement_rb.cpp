#include "enemies/enemy_movement_rb.h"

#include "core/time/my_time.h"
#include "engine/physics/physics.h"

void EnemyMovementRb::Knockback(const DamageContainer& dc) {
  engine::Rigidbody* body = rb.get();
  if (body && body->isKinematic()) return;
  if (!(dc.knockback > 0)) return;
  Knockback(dc.direction, dc.knockback);
}

void EnemyMovementRb::Knockback(engine::Vector3 dir, float knockback) {
  knockbackVelocity = knockbackVelocity + dir.normalized() * knockback;
}

void EnemyMovementRb::Suck(engine::Transform* target) {
  if (!target || isBeingSucked || totalSuckTime >= totalSuckTimeMax) return;
  isBeingSucked = true;
  suckTarget = target;
}

void EnemyMovementRb::StopSuck() {
  isBeingSucked = false;
  suckTarget.Reset();
}

void EnemyMovementRb::FixedUpdate() {
  if (!isBeingSucked) return;
  totalSuckTime += MyTime::fixedDeltaTime;
  engine::Transform* target = suckTarget.get();
  if (!target || totalSuckTime > totalSuckTimeMax) {
    StopSuck();
    return;
  }
  if (engine::Rigidbody* body = rb.get(); body && !body->isKinematic()) {
    engine::Vector3 toTarget = target->position() - transform().position();
    body->SetVelocity(toTarget.normalized() * suckSpeed);
  }
}
