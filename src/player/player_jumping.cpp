// Leaving the ground and coming back to it: jumps and air jumps, landings, teleports back into the
// stage, and the pushes of knockback, explosions and jump pads.
#include <cmath>

#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "world/world_volumes.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

// Reads the setting afresh on each call, and counts as off while there is no save manager or no
// config.
bool PlayerMovement::UseLimitedMovement() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfGameSettings.krov_mode == 1;
}

bool PlayerMovement::CanJump(bool ignoreAerialJumps) const {
  // In the limited mode a jump is also refused for landingJumpCooldownKrovMode seconds (0.15 by
  // default) after landedAtTime, so jumps cannot be chained straight off a landing.
  if (UseLimitedMovement() && MyTime::time < landedAtTime + landingJumpCooldownKrovMode) return false;
  if (!readyToJump) return false;
  return (!ignoreAerialJumps && aerialJumps > 0) || grounded || IsGrinding() || IsWallClimbing() || onLadder;
}

// The result is an impulse. Mass is multiplied in because the physics step divides it out again,
// so the stat sets the speed gained and a heavier body leaves the ground just as fast.
float PlayerMovement::GetJumpForce() const {
  engine::Rigidbody* body = rb.get();
  float height = PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::JumpHeight)
                                         : PlayerStatsNew::GetBaseValue(EStat::JumpHeight);
  return height * (body ? body->mass() : 1.0f) * (isUnderwater ? 1.4f : 1.0f);
}

// A fractional stat is rounded down: 2.7 extra jumps give 2. Without run stats there are none.
void PlayerMovement::ResetAerialJumps() {
  usedJumps = 0;
  aerialJumps = PlayerStats::HasStats() ? Mathf::FloorToInt(PlayerStats::GetStat(EStat::ExtraJumps)) : 0;
}

void PlayerMovement::Jump() {
  engine::Rigidbody* body = rb.get();
  if (!body || !CanJump(false)) return;
  float force = GetJumpForce();
  // Impulses below take effect when the step is simulated; the velocity reads and sets below see
  // the body as it was before them.
  body->SetUseGravity(true);
  readyToJump = false;
  resetJumpCounter = 0;
  usedJumps += 1;
  // A jump made while airborne or surfing spends an aerial jump, unless it leaves a rail or a wall
  // climb. This has to be decided before StopRail below ends the grind.
  if ((!grounded || surfing) && !IsGrinding() && !IsWallClimbing()) aerialJumps -= 1;

  if (onLadder) {
    body->AddForce(ladderNormal * force * 2.0f, engine::ForceMode::Impulse);
    onLadder = false;
  } else if (!onRamp || IsGrinding()) {
    if (IsGrinding()) StopRail();
    // The fall is cancelled first so that the impulse is not partly used up by it. On flat ground
    // the two impulses add up to 1.5 + 0.5 = 2 times the force; on a tilted surface the second
    // part pushes away from it.
    Vector3 v = body->velocity();
    if (v.y < 0) {
      v.y = 0;
      body->SetVelocity(v);
    }
    body->AddForce(Vector3::up * force * 1.5f, engine::ForceMode::Impulse);
    body->AddForce(normalVector * force * 0.5f, engine::ForceMode::Impulse);
  } else if (force > 0) {
    // Unlike the branch above, a ramp jump leaves the current vertical speed as it is.
    body->AddForce(Vector3::up * force * 1.5f, engine::ForceMode::Impulse);
    Vector3 along = Vector3::Normalize(Vector3::Cross(Vector3::right, normalVector));
    float e = Vector3::Dot(along, Vector3::Normalize(body->velocity()));
    if (e > 0) {
      body->AddForce(Vector3::up * force * 0.25f, engine::ForceMode::Impulse);
    } else if (e < 0) {
      body->AddForce(normalVector * force * 0.5f, engine::ForceMode::Impulse);
    }
  }

  // The climb adds a push away from the wall on top of the impulses above, and canWallClimbAtTime
  // is moved wallClimbCooldown seconds ahead.
  if (IsWallClimbing()) {
    canWallClimbAtTime = MyTime::time + wallClimbCooldown;
    body->AddForce(wallNormal * force * 1.5f, engine::ForceMode::Impulse);
  }

  if (currentCharacter == ECharacter::Ninja || currentCharacter == ECharacter::Monke) {
    // Ninja and Monke can turn a jump around: if either local axis moves against the held input,
    // the whole speed is redirected along the wish direction. Moving left at 10 while holding
    // right becomes 10 to the right. The impulses above are still pending, so this set does not
    // erase the jump.
    Vector3 velocity = body->velocity();
    Vector3 local = orientation.get() ? orientation.get()->InverseTransformDirection(velocity) : velocity;
    bool against = (local.x < -threshold && x > 0) || (local.x > threshold && x < 0) ||
                   (local.z < -threshold && y > 0) || (local.z > threshold && y < 0);
    if (against) {
      body->SetVelocity(GetWishDir() * velocity.magnitude());
    } else if (currentCharacter == ECharacter::Monke) {
      float horizontal = Vector2(velocity.x, velocity.z).magnitude();
      float maxSpeed = movementValues.GetMaxSpeed();
      // The boost shrinks with over-speed but stays at 5 or more: with a cap of 15, a speed of 12
      // gains 10, 18 gains 7 and 25 gains 5.
      float boost = horizontal > maxSpeed ? maxSpeed - horizontal + 10.0f : 10.0f;
      Vector3 wish = GetWishDir();
      body->SetVelocity(velocity + Vector3::Normalize(Vector3(wish.x, 0, wish.z)) * Mathf::Max(boost, 5.0f));
    }
  }

  jumpedTime = MyTime::time;
  A_Jumped.Raise(this);
}

void PlayerMovement::CheckLanding(Vector3 point, Vector3 normal) {
  // Short hops and contacts right after leaving the ground are no landings.
  if (MyTime::time < leftGroundAtTime + 0.55f) return;
  // The dot product is negative when moving into the surface. It uses the speed from the start of
  // the step because the contact may already have changed the body's own. Falling at 8 onto flat
  // ground gives -8, a landing without smoke.
  float impact = Vector3::Dot(normal, lastVelocity);
  if (impact < -3) {
    A_Landed.Raise(std::fabs(fallSpeed));
    CameraBob.Raise(Vector3::up * fallSpeed);
  }
  if (impact < -12) A_LandedSmoke.Raise(point, fallSpeed);
}

// lastVelocity still holds the speed from before the teleport, so a fast fall can raise the
// landing events even though the body's velocity is now zero.
void PlayerMovement::TeleportPlayerBackToBounds(Vector3 pos) {
  engine::Rigidbody* body = rb.get();
  Vector3 target = pos + Vector3::up * 4.0f;
  transform().SetPosition(target);
  if (body) {
    body->SetPosition(target);
    body->SetVelocity(Vector3::zero);
  }
  CheckLanding(pos - Vector3::up * playerHeight, Vector3::up);
  ResetAerialJumps();
}

// Zeroing pushMultiplier removes the drive force, and UpdateCooldowns brings it back step by step.
// While pushed is set, CounterMovement does not brake, so the push is not eaten at once.
void PlayerMovement::PushPlayer(Vector3 pushForce) {
  engine::Rigidbody* body = rb.get();
  if (body) {
    body->SetVelocity(body->velocity() + pushForce);
    body->SetUseGravity(true);
  }
  pushed = true;
  resetPushCounter = 0;
  pushMultiplier = 0;
  Shake.Raise(1.0f);
}

void PlayerMovement::PushPlayerButKeepMovement() {
  pushed = true;
  resetPushCounter = 0;
  if (engine::Rigidbody* body = rb.get()) body->SetUseGravity(true);
}

// Replaces the velocity instead of adding to it, and leaves pushed alone, so ground braking stays
// active.
void PlayerMovement::BouncePlayer(Vector3 pushForce) {
  if (engine::Rigidbody* body = rb.get()) {
    body->SetVelocity(pushForce);
    body->SetUseGravity(true);
  }
  Shake.Raise(1.0f);
}

void PlayerMovement::StopFallVelocity() {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  Vector3 v = body->velocity();
  if (v.y < 0) {
    v.y = 0;
    body->SetVelocity(v);
  }
}

// pushMultiplier is not touched, so the player can steer at full strength during the launch.
void PlayerMovement::JumpPad(const ::JumpPad& pad) {
  pushed = true;
  resetPushCounter = 0;
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  body->SetUseGravity(true);
  Vector3 f = pad.GetForce();
  Vector3 v = body->velocity();
  // A fall is cancelled; an upward speed is kept.
  body->SetVelocity(Vector3(v.x + f.x, Mathf::Max(v.y, 0.0f) + f.y, v.z + f.z));
}
