// Crouching and sliding. Crouching changes no size (the crouch heights equal the standing ones);
// it halves the speed cap, and a fast crouch or one on a steep floor becomes a slide.
#include <cmath>

#include "core/time/my_time.h"
#include "engine/physics/physics.h"
#include "player/player_movement.h"

using engine::Vector2;
using engine::Vector3;

void PlayerMovement::StartCrouch() {
  // A crouch starts only from standing, and only once readyToCrouch is set again after the last
  // one.
  if (UseLimitedMovement() || crouchState != CrouchState::None || !readyToCrouch) return;
  readyToCrouch = false;
  crouchCooldownCounter = 0;
  // Set before StartSlide, which may refuse; the player then simply stays crouched.
  crouchState = CrouchState::Crouching;
  A_Crouched.Raise(this);
  if ((GetSpeed() > slideThresholdSpeed || IsSlideable(normalVector)) && (grounded || surfing)) StartSlide();
}

void PlayerMovement::StartSlide() {
  if (UseLimitedMovement() || !readyToSlide) return;
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  Vector3 v = body->velocity();
  // Just landed on flat ground: slide on without a shove.
  if (justLanded && Vector3::Angle(normalVector, Vector3::up) < 2.0f) {
    // Clearing readyToSlide here and below stops a second slide from starting while this one
    // lasts.
    readyToSlide = false;
    crouchState = CrouchState::Sliding;
    A_SlideStart.Raise(this);
    return;
  }
  // Only horizontal travel counts. Input is blended in equally: moving along (0,0,1) with input
  // (1,0,0) slides along about (0.71,0,0.71).
  Vector3 direction = Vector3::Normalize(Vector3(v.x, 0, v.z));
  if (std::fabs(x) >= 0.05f || std::fabs(y) >= 0.05f) {
    engine::Transform* frame = orientation.get();
    Vector3 input = frame ? Vector3::Normalize(frame->right() * x + frame->forward() * y) : Vector3::zero;
    direction = Vector3::Normalize(direction + input);
  }
  // A slide out of a fast fall shoves harder.
  float strength = engine::Mathf::Min(engine::Mathf::Max(std::fabs(fallSpeed) - 10.0f, 0.0f), 2147483648.0f) * 1000.0f;
  // Only the fall bonus is halved when moving upward, as slideForce is added afterwards. A
  // fallSpeed of -25 gives (25 - 10) * 1000 = 15000, or 7500 when rising.
  if (v.y > 0) strength *= 0.5f;
  strength += movementValues.slideForce;
  body->AddForce(direction * strength);
  readyToSlide = false;
  crouchState = CrouchState::Sliding;
  A_SlideStart.Raise(this);
}

void PlayerMovement::UpdateCrouchState() {
  // At or above the threshold the state is kept. Below it, a slide drops back to a crouch and its
  // cooldown starts from zero.
  if (crouchState == CrouchState::None || GetSpeed() >= slideThresholdSpeed) return;
  if (crouchState == CrouchState::Sliding) {
    readyToSlide = false;
    slideCooldownCounter = 0;
  }
  crouchState = CrouchState::Crouching;
}

bool PlayerMovement::CanStopCrouching() {
  engine::Rigidbody* body = rb.get();
  Vector3 position = body ? body->position() : transform().position();
  // Starts from the head height of the present stance. The radius is nine tenths of the capsule's
  // half width, so walls the player merely brushes do not count as a ceiling.
  Vector3 origin = position + (IsCrouching() ? crouchHeadHeight : headHeight);
  float halfWidth = 0.5f;
  if (engine::CapsuleCollider* capsule = playerCollider.get()) halfWidth = capsule->bounds().extents.x;
  // With equal heights the cast has no length: it reports only what already overlaps the head.
  int count = engine::Physics::SphereCastNonAlloc(origin, 0.9f * halfWidth, Vector3::up, standUpHits_,
                                                  headHeight.y - crouchHeadHeight.y, whatIsGround);
  // Only the first count entries come from this cast; later ones may be left from an earlier call.
  for (int i = 0; i < count; ++i) {
    engine::Transform* hit = standUpHits_[static_cast<size_t>(i)].transform();
    if (!hit) continue;
    // Water is recognised by the tag on the hit's root, the camera by the tag on the hit object
    // itself.
    if (HasTag(hit->root().gameObject(), "Water") || HasTag(hit->gameObject(), "MainCamera")) continue;
    return false;
  }
  return true;
}

void PlayerMovement::StopCrouch() {
  // Under a low ceiling nothing changes, so the player stays crouched or sliding until a later
  // call finds room.
  if (!CanStopCrouching()) return;
  if (crouchState == CrouchState::Sliding) {
    readyToSlide = false;
    slideCooldownCounter = 0;
  }
  crouchState = CrouchState::None;
  justUncrouched = true;
  justUncrouchedCounter = 0;
}

void PlayerMovement::StopSlide() {
  // Only restarts the cooldown; crouchState is left for UpdateCrouchState or StopCrouch to change.
  readyToSlide = false;
  slideCooldownCounter = 0;
}

bool PlayerMovement::IsSlidingAnimation() const {
  // Both the time since the jump and the counter must pass, which holds the slide pose back just
  // after a jump.
  return IsCrouching() && MyTime::time > jumpedTime + jumpAnimationCooldownSlide && resetJumpCounter > 3;
}

bool PlayerMovement::IsBreakingFall(Vector3 normal) const {
  float angle = Vector3::Angle(normal, Vector3::up);
  // Both limits are exclusive: flat ground is too shallow to break a fall unless the minimum is
  // negative, and walls steeper than the maximum do not help either.
  return IsCrouching() && angle > minBreakFallAngle && angle < maxBreakFallAngle;
}

// Surfing spares the player at any angle, while a crouched landing does so only on a slope within
// the limits above.
bool PlayerMovement::CanTakeFallDamage(Vector3 normal) const { return !IsBreakingFall(normal) && !surfing; }
