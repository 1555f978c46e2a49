/*
 * Runs a cooldown-gated ability and its one implementation, a dash that overrides the player's
 * velocity for a short time. Use starts it, and Tick has to be called on each physics step to hold
 * the velocity and to end the dash. Until it ends, gravity and the collisions between player and
 * enemies stay off.
 */
#include "items/active_ability.h"

#include <cfloat>
#include <cmath>

#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "items/item_player.h"

bool ActiveAbility::IsReady() const {
  return readyAtTime <= MyTime::time;
}

void ActiveAbility::Use() {
  if (!IsReady()) return;
  // The cooldown counts from the start of the ability, so the dash's own duration is part of it.
  readyAtTime = MyTime::time + GetCooldown();
  UseImplementation();
}

void AbilityDash::SetPlayerHitsEnemies(bool on) {
  const int player = engine::LayerMask::NameToLayer("Player");
  const int enemy = engine::LayerMask::NameToLayer("Enemy");
  // Both layers must exist. The setting holds for the whole layer pair, so each switch off needs
  // its switch on in DashFinished.
  if (player >= 0 && enemy >= 0) engine::Physics::IgnoreLayerCollision(player, enemy, !on);
}

void AbilityDash::UseImplementation() {
  isDashing = true;
  dashOverAtTime = MyTime::time + dashDuration;
  engine::Rigidbody* body = ItemPlayer::Body();
  ItemPlayer::SetDashing(true);
  if (body) body->SetUseGravity(false);

  engine::Vector3 dir = ItemPlayer::WishDir();
  if (ItemPlayer::Grounded()) {
    const engine::Vector3 n = ItemPlayer::GroundNormal();
    // Removes the part of the direction that points along the ground normal; dividing by the
    // squared length lets the normal be of any length.
    if (n.sqrMagnitude() >= FLT_EPSILON) dir = dir - n * (engine::Vector3::Dot(dir, n) / n.sqrMagnitude());
  }
  dashDir = dir.magnitude() < 1e-5f ? engine::Vector3() : dir.normalized();

  const engine::Vector3 v = body ? body->velocity() : engine::Vector3();
  preDashVel = engine::Vector3(v.x, 0, v.z);
  const float horizontal = preDashVel.magnitude();
  // At 50 horizontal with a dash speed of 40 this gives 70; at 30 it gives 40.
  dashSpeedToUse = horizontal > dashSpeed ? horizontal + dashSpeed * 0.5f : dashSpeed;
  SetPlayerHitsEnemies(false);
}

void AbilityDash::Tick() {
  if (!isDashing) return;
  // Written on every tick, so forces and contacts cannot slow the dash for longer than a step.
  if (engine::Rigidbody* body = ItemPlayer::Body()) body->SetVelocity(dashDir * dashSpeedToUse);
  if (dashOverAtTime <= MyTime::time) DashFinished();
}

void AbilityDash::DashFinished() {
  isDashing = false;
  ItemPlayer::SetDashing(false);
  // Gravity stays off here: the movement's next step sets it again.
  if (engine::Rigidbody* body = ItemPlayer::Body()) body->SetVelocity(dashDir * preDashVel.magnitude());
  SetPlayerHitsEnemies(true);
}

std::unique_ptr<ActiveAbility> ActiveAbilityFactory::CreateAbility(EAbiltiyActive ability) {
  if (ability == EAbiltiyActive::Dash) return std::make_unique<AbilityDash>(0.2f, 40.0f);
  return nullptr;
}
