/*
 * Turns one step of copied input into forces and velocity changes on the player's body.
 * SetBetterInput supplies the input; MovementTick then advances the timers, settles the crouch
 * state, takes a snapshot of the velocity and applies braking, ramp holding, jumping and drive in
 * that order, leaving early when paused, frozen, dashing, grinding or handled by a ladder. The
 * braking, ramp and drive stages share that snapshot, even after one of them has set a new
 * velocity. Until ResetState has found the body and filled in the tuning, a tick does nothing
 * useful. The tuning includes the mass, so mass does not change the resulting acceleration.
 */
#include "player/player_movement.h"

#include <cmath>

#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "world/world_volumes.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

// A bare controller (a probe, a menu preview) has no run stats; it moves with the stats' base values.
float MoveSpeedStat() {
  return PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::MoveSpeedMultiplier)
                                 : PlayerStatsNew::GetBaseValue(EStat::MoveSpeedMultiplier);
}

constexpr float kDriveConstant = 0.02f;  // tuning factor of every drive and brake force

}  // namespace

// ---- PlayerMovementValues -------------------------------------------------------------------

void PlayerMovementValues::Init(const engine::Rigidbody& rb) {
  slideForce *= rb.mass();
  inited = true;
}

// The inited test matters because currentCharacter starts as Fox: without it a first call for Fox
// would return early and leave moveSpeed at 0. Values are rebuilt from the defaults, so switching
// characters does not compound the mass. A mass changed later is not picked up until the character
// changes.
void PlayerMovementValues::CreateMovement(const engine::Rigidbody& rb, ECharacter character) {
  if (!inited) {
    Init(rb);
  } else if (character == currentCharacter) {
    return;
  }
  currentCharacter = character;
  float mass = rb.mass();
  moveSpeed = mass * defaultMoveSpeed;
  slideForce = mass * defaultSlideForce;
  maxRunSpeed = defaultMaxSpeed;
  airDeceleration = defaultAirDeceleration;
  counterMovement = GetCounterMovementMultiplier(character);
  swimSpeed = mass * defaultSwimSpeed;
  extraGravity = GetGravity(rb, character);
}

// The caller applies this along down, so the negative Spaceman value pushes up, by 11 x 0.75 =
// 8.25 per unit of mass.
float PlayerMovementValues::GetGravity(const engine::Rigidbody& rb, ECharacter character) {
  switch (character) {
    case ECharacter::Spaceman: return rb.mass() * -defaultExtraGravity * 0.75f;
    case ECharacter::Vlad: return 0.0f;
    default: return rb.mass() * defaultExtraGravity;
  }
}

float PlayerMovementValues::GetCounterMovementMultiplier(EFrictionSurface surface) const {
  return (surface == EFrictionSurface::Ice ? 0.75f : 1.0f) * counterMovement;
}

float PlayerMovementValues::GetCounterMovementMultiplier(ECharacter character) {
  switch (character) {
    case ECharacter::Zoraziv: return 0.2f;
    case ECharacter::DodaVeVove: return 0.15f;
    default: return 1.0f;
  }
}

// The character is tested before the surface, so ice makes no difference to Zoraziv or DodaVeVove.
float PlayerMovementValues::GetSlowdownMultiplier(EFrictionSurface surface, ECharacter character) {
  if (character == ECharacter::Zoraziv) return 0.06f;
  if (character == ECharacter::DodaVeVove) return 0.0f;
  return surface == EFrictionSurface::Ice ? 0.4f : 1.0f;
}

float PlayerMovementValues::GetMoveSpeed(EFrictionSurface surface, bool grounded) const {
  (void)grounded;
  float s = MoveSpeedStat();
  // The lower clamp means a stat below 1.5 does not weaken the drive: 1.0 would give 0.875 and is
  // raised to 1. A stat of 3.5 gives 1.5, and the upper limit is reached at 13.5.
  float factor = Mathf::Clamp(1.0f + (s - 1.5f) * 0.25f, 1.0f, 4.0f);
  return (surface == EFrictionSurface::Ice ? 0.4f : 1.0f) * moveSpeed * factor;
}

// The cap grows in direct proportion to the stat while the drive force grows slowly: a stat of 2
// doubles the cap to 20 but raises the drive by just 12.5%.
float PlayerMovementValues::GetMaxSpeed() const { return maxRunSpeed * MoveSpeedStat(); }

float PlayerMovementValues::GetMoveSpeedMultiplier(ECharacter character) {
  (void)character;
  return 1.0f;
}

// ---- Lifecycle and set-up -------------------------------------------------------------------

void PlayerMovement::Awake() {
  Water::A_PlayerEnterWater.Add(this, &PlayerMovement::OnWaterEnter);
  Water::A_PlayerExitWater.Add(this, &PlayerMovement::OnWaterExit);
  Lava::A_PlayerEnterWater.Add(this, &PlayerMovement::OnLavaEnter);
  Lava::A_PlayerExitWater.Add(this, &PlayerMovement::OnLavaExit);
  JumpPad::A_PlayerEntered.Add(this, &PlayerMovement::OnJumpPad);
  Ladder::A_PlayerStay.Add(this, &PlayerMovement::OnLadderStay);
}

void PlayerMovement::OnDestroy() {
  // Mirrors Awake pair by pair. The events belong to the volume classes and outlive this
  // component, so a handler added there needs its removal here.
  Water::A_PlayerEnterWater.Remove(this, &PlayerMovement::OnWaterEnter);
  Water::A_PlayerExitWater.Remove(this, &PlayerMovement::OnWaterExit);
  Lava::A_PlayerEnterWater.Remove(this, &PlayerMovement::OnLavaEnter);
  Lava::A_PlayerExitWater.Remove(this, &PlayerMovement::OnLavaExit);
  JumpPad::A_PlayerEntered.Remove(this, &PlayerMovement::OnJumpPad);
  Ladder::A_PlayerStay.Remove(this, &PlayerMovement::OnLadderStay);
}

void PlayerMovement::Initialize() {
  // Later calls return here while an instance exists, which lets ResetState call this every time
  // without measuring the body again.
  if (Instance.get()) return;
  Instance = this;
  movementValues = PlayerMovementValues();

  UpdateTickRate(Mathf::RoundToInt(1.0f / engine::Time::fixedDeltaTime()));

  rb = GetComponent<engine::Rigidbody>();
  playerCollider = GetComponent<engine::CapsuleCollider>();
  playerScale = crouchScale = transform().localScale();
  if (engine::CapsuleCollider* capsule = playerCollider.get()) {
    playerHeight = capsule->height();
    playerRadius = capsule->radius();
  }
  if (engine::Rigidbody* body = rb.get()) body->SetSleepThreshold(0.0f);
  inputState = InputState();

  Vector3 position = transform().position();
  // The two offsets have opposite signs: the head is added to the body position, the feet are
  // subtracted from it. A body at height 1 with feet at 0 gives a feetHeight of 1.
  if (engine::Transform* h = head.get()) headHeight = h->position() - position;
  crouchHeadHeight = headHeight;
  if (engine::Transform* f = feet.get()) feetHeight = position - f->position();
  standingFeetOffset = crouchingFeetOffset = feetHeight;
}

void PlayerMovement::UpdateTickRate(int tickRate) {
  // r is 1 at 50 steps per second and 2 at 100, where the jump counter becomes 20 steps and still
  // lasts 0.2 s. The counters start from literals, so a repeated call does not scale them twice.
  float r = static_cast<float>(tickRate) * 0.02f;
  jumpCounterResetTime = Mathf::RoundToInt(10.0f * r);
  surfaceDelay = Mathf::RoundToInt(5.0f * r);
  pushResetSpeed = r;
  crouchCooldownCounterMax = Mathf::RoundToInt(20.0f * r);
  slideCooldownCounterMax = Mathf::RoundToInt(25.0f * r);
  justLandedCounterMax = Mathf::RoundToInt(15.0f * r);
}

void PlayerMovement::ResetState(ECharacter character, Vector3 dir) {
  // Must come first: the scale and the counter limits used below are set there.
  Initialize();
  currentCharacter = character;
  surface = EFrictionSurface::Normal;
  isUnderwater = false;
  engine::Rigidbody* body = rb.get();
  if (body) {
    body->SetVelocity(Vector3::zero);
    body->SetAngularVelocity(Vector3::zero);
  }
  crouchState = CrouchState::None;
  transform().SetLocalScale(playerScale);
  pushMultiplier = 1;
  // Counters are put at their limits, meaning "already elapsed", so no cooldown from the previous
  // life carries over.
  resetJumpCounter = jumpCounterResetTime;
  readyToJump = readyToCrouch = readyToSlide = true;
  justLandedCounter = justLandedCounterMax;
  justUncrouchedCounter = justUncrouchedCounterMax;
  slideCooldownCounter = slideCooldownCounterMax;
  crouchCooldownCounter = crouchCooldownCounterMax;
  fallSpeed = 0;
  onLadder = pushed = onLadderLastFrame = false;
  inputState = InputState();
  // At its limit this counter makes IsWallClimbing false.
  climbCancel = climbCancelTicks;
  x = y = 0;
  resetPushCounter = resetPushCounterValue;
  jumping = crouching = false;
  if (body) movementValues.CreateMovement(*body, character);
  // This facing lasts until a tick rebuilds the orientation from the input's camera yaw, so the
  // camera has to be turned to match.
  if (engine::Transform* o = orientation.get()) o->SetRotation(engine::Quaternion::LookRotation(dir));
}

// ---- The physics step -----------------------------------------------------------------------

void PlayerMovement::MovementTick() {
  if (MyTime::paused) return;
  if (frozen) {
    x = y = 0;
    jumping = false;
    return;
  }
  engine::Rigidbody* body = rb.get();
  engine::Transform* frame = orientation.get();
  if (!body || !frame) return;

  // The frame is turned before anything else because local velocity, drive and braking are all
  // measured along its axes.
  frame->SetLocalRotation(engine::Quaternion::Euler(0, inputState.rotationHorizontal, 0));
  if (isNoclipping) return;

  // Timers advance before the checks that read them, so an ability whose cooldown ends in this
  // step can be used in this step.
  UpdateCooldowns();

  if (crouching && crouchState == CrouchState::None) {
    StartCrouch();
  } else if (!crouching && crouchState != CrouchState::None && CanStopCrouching()) {
    // Leaving a slide starts the slide cooldown; standing up from a plain crouch does not.
    if (crouchState == CrouchState::Sliding) {
      readyToSlide = false;
      slideCooldownCounter = 0;
    }
    crouchState = CrouchState::None;
    justUncrouched = true;
    justUncrouchedCounter = 0;
  }

  // A plain crouch halves the cap, for example from 10 to 5. A slide keeps the full value.
  currentMaxSpeed = movementValues.GetMaxSpeed();
  if (crouchState == CrouchState::Crouching) currentMaxSpeed *= 0.5f;

  Vector3 velocity = body->velocity();
  // Captured before this step changes anything. Contact handlers run after the step and judge a
  // landing by these values, not by the velocity left after the impact.
  fallSpeed = velocity.y;
  lastVelocity = velocity;
  currentMoveSpeed = movementValues.GetMoveSpeed(surface, grounded) * pushMultiplier;
  Vector2 mag = GetLocalVelocity();

  // Dashing and grinding leave here, after the timers and the velocity snapshot, so cooldowns keep
  // running and lastVelocity stays current.
  if (isDashing) return;
  if (IsGrinding()) {
    RailMovement();
    return;
  }

  float mass = body->mass();
  if (isUnderwater) {
    // As a multiple of gravity, 0.85 leaves the player sinking at 0.15 g, while holding jump gives
    // a net rise of about 0.91 g.
    float k = inputState.holdingJump ? 1.9125f : 0.85f;
    body->AddForce(Vector3::up * mass * -engine::Physics::gravity().y * k);
  }
  if (body->drag() > 0) body->SetDrag(0);
  if (!grounded && !body->isKinematic() && !isUnderwater) body->AddForce(Vector3::down * movementValues.extraGravity);

  // RampMovement comes after CounterMovement because both switch gravity and the later choice
  // stands. Jump follows both and turns gravity on again, so a jump does not start weightless.
  CounterMovement(x, y, mag);
  UpdateCrouchState();
  RampMovement(mag);
  if (jumping) Jump();
  if (!onLadder && onLadderLastFrame) onLadder = true;
  // A step handled by the ladder also skips the state event, the average speed and the recovery
  // checks below.
  if (TryLadderMovement()) return;

  // Presses a downhill slide onto the slope so it does not lift off. Jump clears readyToJump
  // above, so this does not fight a jump made in the same step.
  if (IsSliding() && grounded && readyToJump && body->velocity().y < 0)
    body->AddForce(Vector3::down * 50.0f * mass);

  // DriveForce returns the input left after the speed cap, and AirDeceleration works from that, so
  // an axis cut by the cap causes no deceleration.
  float driveX = 0, driveY = 0;
  DriveForce(mag, driveX, driveY);
  AirDeceleration(mag, driveX, driveY);

  EMovementState state = GetMovementState();
  if (state != lastMovementState) {
    lastMovementState = state;
    A_MovementState.Raise(this);
  }
  // A running average in which the current step weighs half: from 10, standing still gives 5, then
  // 2.5.
  avgVelocity = (avgVelocity + GetSpeed()) * 0.5f;

  VerifyPosition();
  CheckStuck();
  CheckFallDamageBug();
}

// Needs a body and an orientation, which MovementTick has checked. The cap is tested per axis and
// in the held direction alone, so input against an over-fast motion still works. A diagonal can
// therefore reach about 14 with a cap of 10; on the ground CounterMovement brakes that excess.
void PlayerMovement::DriveForce(Vector2 mag, float& driveX, float& driveY) {
  engine::Rigidbody& body = *rb.get();
  engine::Transform& frame = *orientation.get();
  driveX = x;
  driveY = y;
  if ((x > 0 && mag.x > currentMaxSpeed) || (x < 0 && mag.x < -currentMaxSpeed)) driveX = 0;
  if ((y > 0 && mag.y > currentMaxSpeed) || (y < 0 && mag.y < -currentMaxSpeed)) driveY = 0;
  bool holdingAgainst = (y > 0 && mag.y < -threshold) || (y < 0 && mag.y > threshold);

  float forward = 1, sideways = 1;
  if (grounded) {
    // A slide gives no forward drive. Holding against it gives a quarter of the force, and
    // steering sideways 15%.
    if (IsSliding()) {
      forward = holdingAgainst ? 0.25f : 0.0f;
      sideways = 0.15f;
    }
  } else {
    // In the air, holding against the motion becomes stronger above a speed of 20: at 10 the
    // factor is 0.5, at 30 it is 0.75.
    forward = holdingAgainst ? Mathf::Max(std::fabs(mag.y) * 0.025f, 0.5f) : 0.45f;
    sideways = 0.45f;
  }
  // With no bonuses on normal ground this is 2700 x 0.02 = 54 of acceleration at full input, and
  // 45% of that in normal air steering.
  body.AddForce(frame.forward() * driveY * currentMoveSpeed * kDriveConstant * forward);
  body.AddForce(frame.right() * driveX * currentMoveSpeed * kDriveConstant * sideways);
}

void PlayerMovement::AirDeceleration(Vector2 mag, float driveX, float driveY) {
  float deceleration = GetAirDeceleration();
  if (grounded || deceleration <= 0) return;
  engine::Rigidbody& body = *rb.get();
  engine::Transform& frame = *orientation.get();
  // Steering on one axis bleeds speed on the other.
  if (driveX != 0) body.AddForce(frame.forward() * mag.y * currentMoveSpeed * -kDriveConstant * deceleration);
  if (driveY != 0) body.AddForce(frame.right() * mag.x * currentMoveSpeed * -kDriveConstant * deceleration);
}

// Zero makes AirDeceleration return at once, so in the crypt steering costs no speed.
float PlayerMovement::GetAirDeceleration() const {
  if (RunState::IsCrypt()) return 0.0f;
  return movementValues.airDeceleration;
}

void PlayerMovement::CounterMovement(float inputX, float inputY, Vector2 mag) {
  engine::Rigidbody& body = *rb.get();
  engine::Transform& frame = *orientation.get();
  bool noX = std::fabs(inputX) < 0.05f;
  bool noY = std::fabs(inputY) < 0.05f;

  // Brings a nearly still player to a full stop instead of letting it creep. The jump, push and
  // resetJumpCounter conditions keep a player who has just been launched, and is still slow, from
  // being pinned to the floor.
  if (noX && noY && GetSpeed() < 1 && grounded && !jumping && !pushed && resetJumpCounter >= 3 && HasFooting()) {
    body.SetVelocity(Vector3::zero);
    groundCancel = 0;
    if (!body.isKinematic()) {
      body.SetVelocity(Vector3::zero);
      body.SetUseGravity(false);
    }
    return;
  }
  if (body.isKinematic()) body.SetUseGravity(true);
  // No braking in the air, during the jump cooldown or after a push, so the speed of a hop or
  // knockback survives brief ground contact.
  if (!grounded || !readyToJump || pushed) return;

  counterMovement = defaultCounterMovement * movementValues.GetCounterMovementMultiplier(surface);

  // Slide friction has the same strength at every speed: 54 x 0.1 = 5.4 of deceleration with no
  // bonuses on normal ground.
  if (IsSliding()) {
    body.AddForce(-Vector3::Normalize(body.velocity()) * currentMoveSpeed * kDriveConstant * slideCounterMovement);
    return;
  }
  // For the first steps after a landing nothing brakes, so a quick follow-up jump keeps its speed.
  if (justLandedCounter < 3) return;

  Vector3 v = body.velocity();
  float horizontal = Vector2(v.x, v.z).magnitude();
  // The force would remove the whole excess in one step, but is limited. At 50 steps per second
  // and a base drive of 2700, an excess of 2 needs 100 per unit of mass and gets it; an excess of
  // 8 needs 400 and is held to 270. While the drive recovers from a push the limit is ten times
  // lower, so knockback fades gently.
  if (horizontal > currentMaxSpeed) {
    slowDownSpeed = pushMultiplier < 1 ? 0.01f : 0.1f;
    // Over-speed is bled off against the real step length, so it takes the same time at any rate.
    float f = Mathf::Clamp((horizontal - currentMaxSpeed) / engine::Time::fixedDeltaTime() * body.mass(), 0.0f,
                           slowDownSpeed * currentMoveSpeed);
    float speed = v.magnitude();
    // The small-speed test avoids a division by zero, and the vertical part is left out so that
    // braking does not alter a fall or climb.
    Vector3 direction = speed > 1e-5f ? Vector3(-v.x / speed, 0, -v.z / speed) : Vector3::zero;
    body.AddForce(direction * f * PlayerMovementValues::GetSlowdownMultiplier(surface, currentCharacter));
  }

  // The braking below is proportional to speed. With base values c is 54 x 0.25 = 13.5 per unit of
  // mass, so at 50 steps per second a released axis loses 27% of its speed per step: 10 becomes
  // 7.3.
  float c = currentMoveSpeed * kDriveConstant * counterMovement;
  // Braking waits one released step (the counter is 0 on the first), so tapping a direction
  // does not stop the player dead.
  if (std::fabs(mag.x) > threshold && noX && readyToCounterX >= 1) body.AddForce(frame.right() * c * -mag.x);
  if (noY && std::fabs(mag.y) > threshold && readyToCounterY >= 1) body.AddForce(frame.forward() * c * -mag.y);

  // Reversing direction brakes at twice the strength without waiting for a released step, and adds
  // to the drive force.
  if ((mag.x < -threshold && inputX > 0) || (mag.x > threshold && inputX < 0))
    body.AddForce(frame.right() * 2.0f * c * -mag.x);
  if ((mag.y < -threshold && inputY > 0) || (mag.y > threshold && inputY < 0))
    body.AddForce(frame.forward() * 2.0f * c * -mag.y);

  // Updated after use, so the braking above sees the count from the previous step.
  readyToCounterX = noX ? readyToCounterX + 1 : 0;
  readyToCounterY = noY ? readyToCounterY + 1 : 0;
}

void PlayerMovement::RampMovement(Vector2 mag) {
  engine::Rigidbody& body = *rb.get();
  if (grounded && onRamp && !surfing && !crouching && !jumping && resetJumpCounter >= jumpCounterResetTime &&
      std::fabs(x) < 0.05f && std::fabs(y) < 0.05f && !pushed && HasFooting()) {
    // With gravity off an idle player does not slide down the ramp. Upward speed is removed so the
    // player does not drift off the surface, and a slow slip is stopped completely.
    body.SetUseGravity(false);
    Vector3 v = body.velocity();
    if (v.y > 0) {
      v.y = 0;
      body.SetVelocity(v);
    } else if (mag.magnitude() < 1) {
      body.SetVelocity(Vector3::zero);
    }
    return;
  }
  // Needed whenever the hold does not apply; otherwise a player who walks off a ramp would keep
  // floating.
  body.SetUseGravity(true);
}

// Whoever clears a ready flag, or sets a temporary one, also zeroes its counter; this method
// counts up and flips the flag back at the limit. After that the counter rests at the limit, which
// other methods read as "long enough ago".
void PlayerMovement::UpdateCooldowns() {
  if (!readyToJump) {
    resetJumpCounter += 1;
    if (resetJumpCounter >= jumpCounterResetTime) readyToJump = true;
  }
  // At 50 steps per second a full push takes 50 steps to restore the drive. The pushed flag ends
  // after 25, when the drive is back to half.
  if (pushMultiplier < 1) pushMultiplier = Mathf::Min(1.0f, pushMultiplier + pushResetSpeed * 0.02f);
  if (pushed) {
    resetPushCounter += 1;
    if (resetPushCounter >= resetPushCounterValue) pushed = false;
  }
  if (onLadder || onLadderLastFrame) {
    ladderRefreshCount += 1;
    if (ladderRefreshCount >= ladderRefreshCountMax) onLadder = onLadderLastFrame = false;
  }
  if (!readyToSlide) {
    slideCooldownCounter += 1;
    if (slideCooldownCounter >= slideCooldownCounterMax) readyToSlide = true;
  }
  if (!readyToCrouch) {
    crouchCooldownCounter += 1;
    if (crouchCooldownCounter >= crouchCooldownCounterMax) readyToCrouch = true;
  }
  if (justLanded) {
    justLandedCounter += 1;
    if (justLandedCounter >= justLandedCounterMax) justLanded = false;
  }
  if (justUncrouched) {
    justUncrouchedCounter += 1;
    if (justUncrouchedCounter >= justUncrouchedCounterMax) justUncrouched = false;
  }
  // This timer runs on game time: each touch renews it, and the flag drops three seconds after the
  // last one.
  if (isTouchingTornado && MyTime::time >= lastTouchedTornadoTime + 3.0f) isTouchingTornado = false;
  UpdateCollisionChecks();
}

// Call it before MovementTick. The tick may zero x and y on its own, while inputState keeps the
// input as received; GetMovementState reads the latter.
void PlayerMovement::SetBetterInput(const InputState& input) {
  inputState = input;
  x = input.moveHorizontal;
  y = input.moveVertical;
  jumping = input.jumping;
  crouching = input.crouching;
}

// A kinematic body is not moved by forces, and the frozen flag makes MovementTick drop the input,
// so both are switched together.
void PlayerMovement::Freeze(bool b) {
  frozen = b;
  if (engine::Rigidbody* body = rb.get()) body->SetIsKinematic(b);
}

// Leaves the body's kinematic flag alone: it stops the body and turns gravity off. A running
// MovementTick can turn gravity on again.
void PlayerMovement::SetKinematic(bool b) {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  if (b) body->SetVelocity(Vector3::zero);
  body->SetUseGravity(!b);
}

// pos is the point under the feet, so the body goes half a height above it: 1 for a height of 2.
// Transform and body are both set so that they agree before the next simulation.
void PlayerMovement::TeleportPlayer(Vector3 pos) {
  engine::Rigidbody* body = rb.get();
  Vector3 target = pos + Vector3::up * (playerHeight * 0.5f);
  transform().SetPosition(target);
  if (body) {
    body->SetPosition(target);
    body->SetVelocity(Vector3::zero);
  }
}

void PlayerMovement::TouchingTornado() {
  isTouchingTornado = true;
  lastTouchedTornadoTime = MyTime::time;
}

namespace {
// Softens a fall and leaves upward speed alone: with 0.75, -20 becomes -15.
void DampFall(engine::Rigidbody* body, float factor) {
  if (!body) return;
  Vector3 v = body->velocity();
  if (v.y < 0) {
    v.y *= factor;
    body->SetVelocity(v);
  }
}
}  // namespace

void PlayerMovement::OnWaterEnter(Water* water) {
  (void)water;
  isUnderwater = true;
  DampFall(rb.get(), 0.75f);
}

void PlayerMovement::OnWaterExit(Water* water) {
  (void)water;
  isUnderwater = false;
}

// Lava shares the isUnderwater flag, so floating and the stronger jump apply in it too, but it
// slows a fall less than water does.
void PlayerMovement::OnLavaEnter() {
  isUnderwater = true;
  DampFall(rb.get(), 0.9f);
}

void PlayerMovement::OnLavaExit() { isUnderwater = false; }

void PlayerMovement::OnJumpPad(::JumpPad* pad) {
  if (pad) JumpPad(*pad);
}

void PlayerMovement::OnLadderStay(Ladder* ladderVolume) {
  if (ladderVolume) RefreshLadder(ladderVolume->transform());
}

// ---- Queries --------------------------------------------------------------------------------

Vector3 PlayerMovement::GetVelocity() const {
  engine::Rigidbody* body = rb.get();
  return body ? body->velocity() : Vector3::zero;
}

float PlayerMovement::GetSpeed() const { return GetVelocity().magnitude(); }

float PlayerMovement::GetSpeedHorizontal() const {
  Vector3 v = GetVelocity();
  return Vector2(v.x, v.z).magnitude();
}

// The y of the result is forward speed, not height. Without an orientation the world axes are
// used.
Vector2 PlayerMovement::GetLocalVelocity() const {
  engine::Transform* frame = orientation.get();
  Vector3 v = GetVelocity();
  if (!frame) return Vector2(v.x, v.z);
  Vector3 local = frame->InverseTransformDirection(v);
  return Vector2(local.x, local.z);
}

// Not normalised: full input on both axes gives a length of about 1.41. GetWishDir discards the
// length, so a half-tilted stick counts as a full direction there.
Vector3 PlayerMovement::InputVectorRelativeToLook() const {
  engine::Transform* frame = orientation.get();
  if (!frame) return Vector3(x, 0, y);
  return frame->forward() * y + frame->right() * x;
}

Vector3 PlayerMovement::GetWishDir() const { return Vector3::Normalize(InputVectorRelativeToLook()); }

bool PlayerMovement::IsHoldingAgainstHorizontalVel(Vector2 v) const {
  return (v.x < -threshold && x > 0) || (v.x > threshold && x < 0);
}

// "Vertical" is the forward axis of the local velocity here, not up and down.
bool PlayerMovement::IsHoldingAgainstVerticalVel(Vector2 v) const {
  return (v.y < -threshold && y > 0) || (v.y > threshold && y < 0);
}

namespace {
// The body's position, or the transform's while the object is inactive (its body is out of the world).
Vector3 BodyPosition(const PlayerMovement& m) {
  engine::Rigidbody* body = m.rb.get();
  if (body && m.gameObject().activeInHierarchy()) return body->position();
  return m.transform().position();
}
}  // namespace

Vector3 PlayerMovement::GetRbFeetPosition() const {
  return BodyPosition(*this) - (IsCrouching() ? crouchingFeetOffset : standingFeetOffset);
}

Vector3 PlayerMovement::GetRbHeadPosition() const {
  return BodyPosition(*this) + (IsCrouching() ? crouchHeadHeight : headHeight);
}

// The inverse of GetRbFeetPosition. One offset serves both stances because Initialize makes the
// standing and crouching offsets equal.
Vector3 PlayerMovement::FeetPositionToRb(Vector3 feetPos, bool wasCrouching) const {
  (void)wasCrouching;
  return feetPos + feetHeight;
}

EMovementState PlayerMovement::GetMovementState() const {
  if (grounded) {
    if (crouchState == CrouchState::Crouching) return EMovementState::Crouching;
    if (crouchState == CrouchState::Sliding) return EMovementState::Sliding;
    // Idle needs input of exactly zero as well as low speed, so a player coasting to a stop counts
    // as walking until below 3.
    if (inputState.moveHorizontal == 0 && inputState.moveVertical == 0 && GetSpeedHorizontal() < 3)
      return EMovementState::Idle;
    return EMovementState::Walking;
  }
  if (crouchState == CrouchState::Crouching) return EMovementState::Airborne | EMovementState::Crouching;
  if (crouchState == CrouchState::Sliding) return EMovementState::Airborne | EMovementState::Sliding;
  return EMovementState::Airborne;
}

// For a unit normal this accepts surfaces facing down within about 22 degrees of vertical.
bool PlayerMovement::IsRoof(Vector3 v) { return std::fabs(v.y + 1) < 0.075f; }

// Returns the velocity to add, not the new velocity, and expects wishdir to have unit length.
// Speed along wishdir alone counts against the cap, so sideways motion does not block the gain.
// With wishspeed 10, airCap 3, a current 1 along wishdir and gain 1, 2 is missing; accel 5 over
// 0.02 s allows 1, so 1 is added.
Vector3 PlayerMovement::AirAccelerate(Vector3 velocity, Vector3 wishdir, float wishspeed, float accel, float airCap,
                                      float deltaTime, float gainMultiplier) {
  float add = (Mathf::Min(wishspeed, airCap) - Vector3::Dot(velocity, wishdir)) * gainMultiplier;
  if (add <= 0) return Vector3::zero;
  return wishdir * Mathf::Min(add, wishspeed * accel * deltaTime);
}
