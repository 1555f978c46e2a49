// The ways of moving that leave ordinary running: climbing walls (with the wall-climb passive),
// ladder volumes, and grind rails ridden kinematically along their spline.
#include <cmath>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_movement.h"
#include "world/rail.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// ---- Wall climbing --------------------------------------------------------------------------

bool PlayerMovement::CanWallClimb(Vector3 normal, const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  // Two cheap refusals come first: the cooldown that StopWallClimbing sets, and surfaces tagged
  // "Ignore".
  if (MyTime::time < canWallClimbAtTime || (other && HasTag(*other, "Ignore"))) return false;
  // Stored before the passive and input checks, so wallNormal changes even when the answer is
  // false. WallClimbing reads it to press the body into the wall.
  wallNormal = normal;
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player || !player->inventory || !RunState::InventoryHasPassive(*player->inventory, EPassive::WallClimb)) return false;
  return CheckIfPlayerWantsToWallClimb(normal);
}

// The normal points away from the wall, so pushing straight in gives 180 degrees and moving along
// the wall gives 90. Taking the absolute value makes left and right approaches count alike.
bool PlayerMovement::CheckIfPlayerWantsToWallClimb(Vector3 normal) const {
  return std::fabs(RelativeToLook(normal)) > wallrunAttachAngle && inputState.holdingWallrun;
}

float PlayerMovement::RelativeToLook(Vector3 normal) const {
  Vector3 d = InputVectorRelativeToLook();
  Vector3 v = GetVelocity();
  // With real input and a horizontal speed above 3, the direction of travel nudges the wish by a
  // fifth of a unit, so momentum helps decide a glancing approach.
  if (d.magnitude() > 0.1f && Vector2(v.x, v.z).magnitude() > 3)
    d += Vector3::Normalize(Vector3(v.x, 0, v.z)) * 0.2f;
  // No input or no normal leaves no angle to measure. The 0 returned reads as "not pushing into
  // the wall" for any attach angle of zero or more.
  if (d == Vector3::zero || normal == Vector3::zero) return 0.0f;
  return Vector3::SignedAngle(d, normal, Vector3::up);
}

void PlayerMovement::WallClimbing() {
  if (!IsWallClimbing()) A_StartedWallClimb.Raise();
  climbCancel = 0;
  engine::Rigidbody* body = rb.get();
  float speed = GetWallClimbSpeed();
  if (body) {
    // A body already rising at the climb speed or faster keeps its velocity untouched. Below that
    // speed, the vertical part is replaced, while the horizontal part keeps its value and gains 4
    // units towards the wall on each call.
    Vector3 v = body->velocity();
    // Rise at the climb speed, pressed into the wall.
    if (v.y < speed)
      body->SetVelocity(Vector3(v.x - wallNormal.x * 4, speed - wallNormal.y * 4, v.z - wallNormal.z * 4));
  }
  // Letting go only starts the cooldown. CanWallClimb then refuses until it has run out.
  if (!inputState.holdingWallrun) StopWallClimbing();
}

void PlayerMovement::StopWallClimbing() { canWallClimbAtTime = MyTime::time + wallClimbCooldown; }

// One and a half times the current speed cap, but never under the minimum: a cap of 10 climbs at
// 15 unless minWallClimbSpeed is higher.
float PlayerMovement::GetWallClimbSpeed() const { return Mathf::Max(minWallClimbSpeed, currentMaxSpeed * 1.5f); }

// ---- Ladders --------------------------------------------------------------------------------

namespace {
// Zero, or within 50 degrees of the ladder's outward normal: not pushing into the ladder.
bool NotPushingIntoLadder(Vector3 wish, Vector3 ladderNormal) {
  return wish == Vector3::zero || Vector3::Angle(wish, ladderNormal) < 50.0f;
}
}  // namespace

void PlayerMovement::RefreshLadder(engine::Transform& ladderTransform) {
  // Set first and withdrawn below when the player is leaving. In that case ladder and ladderNormal
  // stay filled in, but TryLadderMovement ignores them because onLadder is false.
  onLadder = true;
  ladderNormal = ladderTransform.forward();
  ladder = &ladderTransform;
  engine::Transform* frame = orientation.get();
  ladderWishDir = frame ? frame->right() * x + frame->forward() * y : Vector3(x, 0, y);
  // Just jumped off, or standing at its foot and not pushing into it.
  if (resetJumpCounter < 2 || (ladderTransform.position().y > GetRbFeetPosition().y && grounded &&
                               NotPushingIntoLadder(ladderWishDir, ladderNormal))) {
    onLadder = onLadderLastFrame = false;
    return;
  }
  ladderRefreshCount = 0;
}

// Returns true only when the ladder has set the velocity for this step. False means no ladder
// movement was applied, either because there is no live ladder or because the player stands on its
// top.
bool PlayerMovement::TryLadderMovement() {
  engine::Transform* ladderTransform = ladder.get();
  if (!onLadder || !ladderTransform) return false;
  // Standing on top of the ladder: walk on, and come back to ladder mode next step.
  if (IsTouchingGround() && GetRbFeetPosition().y > ladderTransform->position().y && std::fabs(GetVelocity().y) < 0.1f) {
    onLadderLastFrame = true;
    return false;
  }
  LadderMovementTick(x, y);
  onLadderLastFrame = false;
  return true;
}

void PlayerMovement::LadderMovementTick(float inputX, float inputY) {
  engine::Transform* frame = orientation.get();
  ladderWishDir = frame ? frame->right() * inputX + frame->forward() * inputY : Vector3(inputX, 0, inputY);
  // A quarter turn about the ladder's right axis, in the sense that turns the way into the ladder
  // into the ladder's up: pushing toward it climbs, pulling away descends, sideways stays sideways.
  // (A tilted ladder climbs along its own up.)
  engine::Transform* ladderTransform = ladder.get();
  // If the ladder's transform is gone, the axis is rebuilt from the stored normal and world up,
  // which gives the horizontal line across the ladder.
  Vector3 axis = ladderTransform ? ladderTransform->right() : Vector3::Cross(Vector3::up, ladderNormal);
  Vector3 ladderUp = ladderTransform ? ladderTransform->up() : Vector3::up;
  Quaternion turn = Quaternion::AngleAxis(90, axis);
  // Example: normal (0,0,1), axis (1,0,0), up (0,1,0). The way in, (0,0,-1), turns to (0,1,0); the
  // dot product is 1 and the turn stays. Were it negative, pushing in would climb down, so the
  // opposite turn is used.
  if (Vector3::Dot(turn * -ladderNormal, ladderUp) < 0) turn = Quaternion::AngleAxis(-90, axis);
  ladderWallVec = turn * ladderWishDir;
  // The whole velocity is replaced, so no input writes zero and nothing carries over from running
  // or falling. Crouching halves the climb.
  if (engine::Rigidbody* body = rb.get()) body->SetVelocity(ladderWallVec * ladderSpeed * (IsCrouching() ? 0.5f : 1.0f));
  // Checked after the velocity is set, so this step still moves by the ladder. The next
  // TryLadderMovement returns false unless RefreshLadder has set onLadder again.
  if (grounded && NotPushingIntoLadder(ladderWishDir, ladderNormal)) onLadder = false;
}

void PlayerMovement::StopLadder() { onLadder = onLadderLastFrame = false; }

// ---- Rails ----------------------------------------------------------------------------------

float PlayerMovement::FindClosestPointOnSpline(const engine::Spline& spline, Vector3 position) {
  float best = 0;
  float bestDistance = Mathf::Infinity;
  // Tests 101 evenly spaced values of t, so the answer is a multiple of 0.01. On a tie the lower t
  // wins, so a closed spline's seam gives 0, not 1.
  for (int i = 0; i <= 100; ++i) {
    float t = static_cast<float>(i) / 100.0f;
    float d = (spline.EvaluatePosition(t) - position).sqrMagnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  return best;
}

Vector3 PlayerMovement::GetRailPosition() const {
  // The height is added along world up, not the rail's own up vector, so a banked rail does not
  // shift the body sideways.
  return railSpline_.EvaluatePosition(progress) + Vector3::up * feetHeight.y;
}

Vector3 PlayerMovement::GetGrindNormal() const { return railSpline_.EvaluateUpVector(progress); }

Vector3 PlayerMovement::GetGrindDirection() const {
  return railSpline_.EvaluateTangent(progress) * railDirectionMultiplier;
}

void PlayerMovement::StartRail(Rail& newRail) {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  rail = &newRail;
  // The spline and then progress must be set before the direction and offset below, since
  // GetRailPosition reads both.
  railSpline_ = newRail.WorldSpline();
  // Blocks jumping off for one physics step, so a jump held while landing does not end the grind
  // at once.
  canJumpOffRailTime = MyTime::time + engine::Time::fixedDeltaTime();
  railSpeed = Mathf::Max(GetSpeed(), currentMaxSpeed * 1.5f);
  progress = FindClosestPointOnSpline(railSpline_, transform().position());
  // Rides the way the body was already moving. A velocity square to the rail, or none, gives a dot
  // product of 0 and counts as forward.
  railDirectionMultiplier = Vector3::Dot(railSpline_.EvaluateTangent(progress), body->velocity()) < 0 ? -1.0f : 1.0f;
  // The gap between body and rail at the moment of landing. RailMovement fades it out, so the body
  // glides onto the rail instead of snapping to it.
  railOffsetPosition = railOffsetPositionStart = body->position() - GetRailPosition();
  railOffsetPositionTimer = 0;
  body->SetIsKinematic(true);
  if (MyPlayer* player = MyPlayer::Instance.get(); player && player->playerSfxs) player->playerSfxs->StartGrind();
  A_ToggleGrind.Raise(true);
}

void PlayerMovement::RailMovement() {
  engine::Rigidbody* body = rb.get();
  float length = railSpline_.GetLength();
  if (!body || length <= 0) {
    StopRail();
    return;
  }
  // Dividing by the length turns units per second into a share of the rail: speed 20 on a rail of
  // length 40 over a step of 0.02 moves progress by 0.01.
  float next = progress + engine::Time::fixedDeltaTime() * railDirectionMultiplier * (railSpeed / length);
  bool forward = railDirectionMultiplier > 0;
  if (next < 0) {
    progress = 0;
    if (!forward) {
      StopRail();
      return;
    }
  } else if (next > 1) {
    progress = 1;
    // Only the end being ridden towards finishes the grind; passing the other end just clamps.
    // Returning here keeps MovePosition from acting on a body StopRail has just released.
    if (forward) {
      StopRail();
      return;
    }
  } else {
    progress = next;
    if ((forward && progress >= 1) || (!forward && progress <= 0)) {
      StopRail();
      return;
    }
  }
  // The timer runs from 0 to 1 over railLerpTime seconds: at 0.5 half the landing gap is left, at
  // 1 the body sits on the rail.
  if (railOffsetPositionTimer < 1) {
    railOffsetPositionTimer = Mathf::Clamp01(railOffsetPositionTimer + MyTime::fixedDeltaTime / railLerpTime);
    railOffsetPosition = Vector3::Lerp(railOffsetPositionStart, Vector3::zero, railOffsetPositionTimer);
  }
  body->MovePosition(GetRailPosition() + railOffsetPosition);
  if (MyTime::time > canJumpOffRailTime && jumping) Jump();
}

void PlayerMovement::StopRail() {
  Rail* current = rail.get();
  // A repeated call ends here because the first one resets rail, so the cooldown, the launch and
  // the event happen once per grind.
  if (rail.IsNull()) return;
  engine::Rigidbody* body = rb.get();
  // Handed back to the physics before the launch velocity is set further down.
  if (body) body->SetIsKinematic(false);
  if (current && playerCollider.get()) current->Cooldown(*playerCollider.get());
  StopGrounded();
  // Sampled just inside the ends, since a spline's tangent can shrink to zero at its last point
  // and would leave no launch direction.
  float p = progress >= 1 ? 0.99f : (progress <= 0 ? 0.01f : progress);
  if (body) {
    Vector3 along = Vector3::Normalize(railSpline_.EvaluateTangent(p) * railDirectionMultiplier) * railSpeed;
    body->SetVelocity(along + Vector3::up * 5.0f);
  }
  // Cleared only after the cooldown and launch are done, and before the event, so listeners
  // already see no rail.
  rail.Reset();
  if (MyPlayer* player = MyPlayer::Instance.get(); player && player->playerSfxs) player->playerSfxs->StopGrind();
  A_ToggleGrind.Raise(false);
}
