// Where the player stands: contact classification, the grounded and surfing grace, the ground
// probes, and the checks that end every movement step (fall out of the world, stuck in the air,
// the wall-hug statistic).
#include <cmath>

#include "core/time/my_time.h"
#include "engine/physics/physics.h"
#include "player/player_movement.h"
#include "core/run_state/run_state.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/saves/my_stats.h"
#include "world/map_info.h"

using engine::Vector2;
using engine::Vector3;

namespace {

float AngleFromUp(Vector3 v) { return Vector3::Angle(v, Vector3::up); }

bool OnLayerMask(const engine::GameObject& go, int mask) { return (mask & (1 << go.layer())) != 0; }

constexpr const char* kIgnoreTag = "Ignore";

}  // namespace

// ---- Slope classification -------------------------------------------------------------------

bool PlayerMovement::IsFloor(Vector3 v) const { return AngleFromUp(v) < maxSlopeAngle; }

bool PlayerMovement::IsSurf(Vector3 v) const {
  float angle = AngleFromUp(v);
  return angle > maxSlopeAngle && angle < 89.0f;
}

bool PlayerMovement::IsWall(Vector3 v) {
  if (v == Vector3::zero) return false;
  return std::fabs(90.0f - AngleFromUp(v)) < 0.1f;
}

bool PlayerMovement::IsSlideable(Vector3 v) const { return AngleFromUp(v) > slideAngle; }

// ---- Contacts -------------------------------------------------------------------------------

void PlayerMovement::OnCollisionEnter(const engine::Collision& collision) { OnGroundContact(collision, true); }

void PlayerMovement::OnCollisionStay(const engine::Collision& collision) { OnGroundContact(collision, false); }

void PlayerMovement::OnGroundContact(const engine::Collision& collision, bool firstTouch) {
  engine::GameObject* other = collision.gameObject();
  if (!other || !OnLayerMask(*other, whatIsGround) || collision.contactCount() == 0) return;
  engine::Rigidbody* body = rb.get();

  if (firstTouch) {
    // Only the first point, its normal as reported: a landing is judged by where it first touched.
    const engine::ContactPoint& contact = collision.GetContact(0);
    Vector3 n = contact.normal;
    if (!IsFloor(n)) return;
    FrictionModifier* friction = other->GetComponent<FrictionModifier>();
    surface = friction ? friction->frictionSurface : EFrictionSurface::Normal;
    if (!grounded) {
      onRamp = AngleFromUp(n) > 1.0f;
      groundedObject = other;
      StartGrounded();
      normalVector = n;
      if (crouchState == CrouchState::Crouching && onRamp && GetSpeedHorizontal() > slideThresholdSpeed) StartSlide();
      justLandedCounter = 0;
      justLanded = true;
      landedAtTime = MyTime::time;
    }
    CheckLanding(contact.point, n);
    fallSpeed = 0;
    return;
  }

  Vector3 ownPosition = body ? body->position() : transform().position();
  for (const engine::ContactPoint& contact : collision.contacts) {
    // A ceiling's downward normal counts like a floor's.
    Vector3 n(contact.normal.x, std::fabs(contact.normal.y), contact.normal.z);
    if (IsWall(n)) lastTouchedWallTime = MyTime::time;
    if (IsFloor(n)) {
      // A flat point above the body (a ledge at head height, a ceiling) never grounds the player.
      if (contact.point.y > ownPosition.y) continue;
      onRamp = AngleFromUp(n) > 1.0f;
      groundedObject = other;
      StartGrounded();
      normalVector = n;
      if (crouchState == CrouchState::Crouching && GetSpeedHorizontal() > slideThresholdSpeed) StartSlide();
    } else if (CanWallClimb(n, collision) && (IsWall(n) || IsSurf(n))) {
      WallClimbing();
    } else if (IsSurf(n)) {
      if (crouchState == CrouchState::Crouching && std::fabs(fallSpeed) > 4) StartSlide();
      surfing = true;
      cancellingSurf = false;
      normalVector = n;
      surfCancel = 0;
    }
  }
}

void PlayerMovement::StartGrounded() {
  groundCancel = 0;
  grounded = true;
  cancellingGrounded = false;
  ResetAerialJumps();
  A_Grounded.Raise(true);
}

void PlayerMovement::StopGrounded() {
  if (grounded) leftGroundAtTime = MyTime::time;
  grounded = false;
  groundedObject.Reset();
  A_Grounded.Raise(false);
}

void PlayerMovement::UpdateCollisionChecks() {
  if (cancellingGrounded) {
    groundCancel += 1;
    if (groundCancel > surfaceDelay) StopGrounded();
  } else {
    cancellingGrounded = true;
  }
  if (climbCancel < climbCancelTicks) climbCancel += 1;
  if (cancellingSurf) {
    surfCancel += 1;
    if (surfCancel > surfaceDelay) surfing = false;
  } else {
    cancellingSurf = true;
    surfCancel = 1;
  }
}

// ---- Ground probes --------------------------------------------------------------------------

bool PlayerMovement::IsTouchingGround() const {
  engine::Rigidbody* body = rb.get();
  Vector3 origin = body ? body->position() : transform().position();
  engine::RaycastHit hit;
  if (engine::Physics::SphereCast(origin, playerRadius, Vector3::down, hit, playerHeight * 0.5f + playerRadius + 0.1f,
                                  whatIsGroundOnly))
    return true;
  return engine::Physics::Raycast(origin, Vector3::down, playerHeight * 0.5f + playerRadius, whatIsGround);
}

namespace {
// A player at rest has its feet point exactly on the ground, and a ray that starts on a surface does
// not hit it. The footing rays therefore start a little higher and reach the same depth.
constexpr float kFootingLift = 0.05f;

bool FootingRay(const PlayerMovement& m, float length) {
  engine::Transform* f = m.feet.get();
  Vector3 origin = (f ? f->position() : m.GetRbFeetPosition()) + Vector3::up * kFootingLift;
  return engine::Physics::Raycast(origin, Vector3::down, length + kFootingLift, m.whatIsGround);
}
}  // namespace

bool PlayerMovement::HasFooting() const { return FootingRay(*this, 1.0f); }

bool PlayerMovement::AreFeetTouchingFloor() const { return FootingRay(*this, 0.1f); }

bool PlayerMovement::CanFloat() const {
  return !IsTouchingGround() && GetVelocity().y < -0.5f && resetJumpCounter > 3 && !jumping;
}

// ---- End-of-step checks ---------------------------------------------------------------------

void PlayerMovement::VerifyPosition() {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  if (grounded) {
    // Only a point with ground right under the feet is safe. Grounded outlasts the last contact by
    // a few steps, and the positions of those steps hang in the air past a ledge; returning there
    // would drop the player again, and again.
    engine::GameObject* ground = groundedObject.get();
    if (ground && !HasTag(*ground, kIgnoreTag) && HasFooting()) lastGroundedPosition = body->position();
    return;
  }
  if (body->position().y < MapInfo::mapBoundsLower.y - 10.0f) {
    transform().SetPosition(lastGroundedPosition);
    body->SetPosition(lastGroundedPosition);
    body->SetVelocity(Vector3::zero);
    CheckLanding(lastGroundedPosition - Vector3::up * playerHeight, Vector3::up);
  }
}

void PlayerMovement::CheckStuck() {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  if (GetSpeed() > 0.5f || IsTouchingGround() || body->isKinematic() || !body->useGravity()) {
    stuckTimer = 0;
    return;
  }
  stuckTimer += MyTime::fixedDeltaTime;
  if (stuckTimer > stuckTimerMax) {
    stuckTimer = 0;
    body->AddForce(Vector3::up * unstuckForce * body->mass());
  }
}

void PlayerMovement::CheckFallDamageBug() {
  if (lastFallSpeed < -25 && fallSpeed > -5 && !(IsCrouching() && onRamp) &&
      MyTime::time - lastTouchedWallTime <= 0.1f) {
    MyPlayer* player = MyPlayer::Instance.get();
    PlayerHealth* health = player && player->inventory ? RunState::InventoryHealth(*player->inventory) : nullptr;
    if (health && MyTime::time - health->fallDamageTakenAtTime > 0.15f) MyStats::AddValue(EMyStat::wallhugs, 1);
  }
  lastFallSpeed = fallSpeed;
}
