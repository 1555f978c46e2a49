#pragma once
// The player's rigid-body character controller. Once per physics step the player input copies its
// state in and calls MovementTick, which turns it into forces and velocity changes on the body:
// running with a per-axis speed cap and a counter-force that stops the player quickly, extra
// gravity in the air, floating in water, holding still on ramps, jumps, crouches and slides,
// wall climbs, ladders and rails, and the recovery of a lost or stuck player.
//
// Timing the rest of the game relies on:
//  - forces and impulses added here take effect when the engine simulates the step (after every
//    script of the step); a velocity set here takes effect at once, so a velocity read later in the
//    same step sees direct sets but not the forces added before it;
//  - contacts are reported after the step; their handlers update grounded, surfing, wall and
//    landing state for the next MovementTick;
//  - most timers count physics steps. Their values are written for 50 steps per second and are
//    rescaled once, at initialisation, to the engine's actual step rate. The literal 0.02 in the
//    force formulas is a tuning constant, not the step length.
//
// Index: [Types] [Tuning] [Component: state] [Component: operations] (the operations live in
// player_movement.cpp, player_ground_contact.cpp, player_jumping.cpp, player_crouching.cpp and
// player_climbing.cpp).
#include <array>
#include <cstdint>
#include <string_view>

#include "core/enums/character.h"
#include "diagnostics/remnants/friction_modifier.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/text/enum.h"
#include "items/item_player.h"

class Water;
class Rail;
class JumpPad;
class Ladder;

// A stage's content defines its tags; a tag it does not define is on no object, and asking for it
// would only log an error every step.
inline bool HasTag(const engine::GameObject& go, std::string_view tag) {
  return engine::Tags::Exists(tag) && go.CompareTag(tag);
}

// ---- [Types] --------------------------------------------------------------------------------

// What the movement reports to footsteps and animations. Airborne crouching and sliding read 20
// and 24; Wallrunning is never produced.
#define QR_EMOVEMENTSTATE(X)                                                                        \
  X(Idle, 1) X(Walking, 2) X(Crouching, 4) X(Sliding, 8) X(Airborne, 16) X(Wallrunning, 32)        \
  X(CategoryCrouched, 12) X(CategoryFootstepNoise, 34)
QR_ENUM(EMovementState, int32_t, QR_EMOVEMENTSTATE)
QR_ENUM_FLAGS(EMovementState)

// The input of one physics step, copied whole from the player input.
struct InputState {
  float moveHorizontal = 0;
  float moveVertical = 0;
  float rotationHorizontal = 0;  // camera yaw, degrees
  float rotationVertical = 0;    // camera pitch, degrees
  bool jumping = false;
  bool crouching = false;
  bool holdingJump = false;
  bool holdingWallrun = false;

  InputState() = default;
  InputState(float moveHorizontal_, float moveVertical_, float rotationHorizontal_, float rotationVertical_,
             bool jumping_, bool crouching_, bool holdingJump_, bool holdingWallrun_)
      : moveHorizontal(moveHorizontal_),
        moveVertical(moveVertical_),
        rotationHorizontal(rotationHorizontal_),
        rotationVertical(rotationVertical_),
        jumping(jumping_),
        crouching(crouching_),
        holdingJump(holdingJump_),
        holdingWallrun(holdingWallrun_) {}
};

// ---- [Tuning] -------------------------------------------------------------------------------

// Per-character tuning. Forces are stored in mass units: moveSpeed, slideForce, swimSpeed and
// extraGravity already include the body's mass.
class PlayerMovementValues {
 public:
  static constexpr float defaultMoveSpeed = 2700;
  static constexpr float defaultSwimSpeed = 10;
  static constexpr float defaultMaxSpeed = 10;
  static constexpr float defaultSlideForce = 200;
  static constexpr float defaultAirDeceleration = 0.003f;
  static constexpr float defaultExtraGravity = 11;

  bool inited = false;
  ECharacter currentCharacter = ECharacter::Fox;
  float counterMovement = 0;
  float moveSpeed = 0;
  float maxRunSpeed = 0;
  float airDeceleration = 0;
  float slideForce = defaultSlideForce;
  float extraGravity = defaultExtraGravity;
  float swimSpeed = defaultSwimSpeed;

  void Init(const engine::Rigidbody& rb);
  // Recomputes the tuning for a character; does nothing when the character did not change (after
  // the first call).
  void CreateMovement(const engine::Rigidbody& rb, ECharacter character);
  // Extra gravity in mass units: Spaceman floats (a net upward push), Vlad has none.
  static float GetGravity(const engine::Rigidbody& rb, ECharacter character);
  float GetCounterMovementMultiplier(EFrictionSurface surface) const;
  static float GetCounterMovementMultiplier(ECharacter character);
  // How hard over-speed is braked: Zoraziv barely, DodaVeVove never, ice less than normal ground.
  static float GetSlowdownMultiplier(EFrictionSurface surface, ECharacter character);
  // The drive force: moveSpeed scaled by the surface and by the MoveSpeedMultiplier stat through
  // clamp(1 + (S - 1.5) x 0.25, 1, 4). `grounded` is not used.
  float GetMoveSpeed(EFrictionSurface surface, bool grounded) const;
  // maxRunSpeed x the MoveSpeedMultiplier stat.
  float GetMaxSpeed() const;
  float GetMaxSpeedNoMultiplier() const { return maxRunSpeed; }
  static float GetMoveSpeedMultiplier(ECharacter character);
};

// ---- [Component: state] ---------------------------------------------------------------------

class PlayerMovement : public engine::Component {
 public:
  enum class CrouchState : int32_t { None = 0, Crouching = 1, Sliding = 2 };

  // ---- Configured (player template) ----
  engine::Handle<engine::Transform> playerCam;
  engine::Handle<engine::Transform> orientation;  // yaw-only frame for the movement input
  engine::Handle<engine::Transform> feet;
  engine::Handle<engine::Transform> head;
  int whatIsGround = 0;      // contacts, rays and the stand-up test
  int whatIsGroundOnly = 0;  // the ground sphere cast

  // ---- Found at initialisation ----
  engine::Handle<engine::Rigidbody> rb;

  // ---- Speeds and counter-movement ----
  float currentMoveSpeed = 0;
  float currentMaxSpeed = 0;
  float counterMovement = 0.25f;
  float defaultCounterMovement = 0.25f;
  float threshold = 0.01f;
  int readyToCounterX = 0;
  int readyToCounterY = 0;
  float slowDownSpeed = 0.01f;
  float pushMultiplier = 1;
  float pushResetSpeed = 1;
  float resetPushCounter = 0;
  float resetPushCounterValue = 25;
  float maxSlopeAngle = 45;
  float slideAngle = 30;
  float minBreakFallAngle = 12;
  float maxBreakFallAngle = 85;
  int surfaceDelay = 5;
  int groundCancel = 0;
  int surfCancel = 0;
  int climbCancel = 0;

  // ---- Ladders ----
  engine::Vector3 ladderNormal;
  engine::Handle<engine::Transform> ladder;
  float ladderSpeed = 11;
  bool onLadderLastFrame = false;
  float ladderRefreshTime = 0.1f;  // not used
  engine::Vector3 ladderWishDir;
  engine::Vector3 ladderWallVec;

  // ---- State flags ----
  bool onRamp = false;
  bool onLadder = false;
  bool pushed = false;
  bool grounded = false;
  bool isUnderwater = false;
  bool onGround = false;  // not used
  bool surfing = false;
  bool cancellingGrounded = false;
  bool cancellingSurf = false;
  engine::Vector3 playerScale{1, 1, 1};
  engine::Vector3 crouchScale{1, 1, 1};
  float slideCounterMovement = 0.1f;
  static constexpr float crouchRatio = 1.0f;  // crouching changes no height
  float playerHeight = 2;
  float slideThresholdSpeed = 8;
  bool readyToCrouch = true;
  bool readyToSlide = true;
  bool readyToJump = true;
  bool justLanded = false;
  bool justUncrouched = false;
  int aerialJumps = 1;

  // ---- Input of this step ----
  float x = 0;  // sideways, right positive
  float y = 0;  // forward
  float mouseDeltaX = 0, mouseDeltaY = 0;  // not used
  bool jumping = false;
  bool crouching = false;

  engine::Vector3 normalVector;  // last floor or surf normal, vertical part made positive
  engine::Handle<engine::CapsuleCollider> playerCollider;
  float fallSpeed = 0;           // velocity.y at the start of the step; 0 after a floor contact
  engine::Vector3 lastVelocity;  // velocity at the start of the step

  // ---- Step counters (those marked scaled follow the step rate) ----
  int ladderRefreshCount = 0;
  int ladderRefreshCountMax = 5;
  int resetJumpCounter = 12;
  int jumpCounterResetTime = 12;  // scaled
  int crouchCooldownCounter = 0;
  int crouchCooldownCounterMax = 20;  // scaled
  int slideCooldownCounter = 0;
  int slideCooldownCounterMax = 25;  // scaled
  int justLandedCounter = 0;
  int justLandedCounterMax = 15;  // scaled
  int justUncrouchedCounter = 0;
  int justUncrouchedCounterMax = 5;

  engine::Vector3 headHeight;        // head point relative to the body position
  engine::Vector3 crouchHeadHeight;  // equals headHeight
  engine::Vector3 feetHeight;        // body position relative to the feet point
  PlayerMovementValues movementValues;
  ECharacter currentCharacter = ECharacter::Fox;
  EMovementState lastMovementState = static_cast<EMovementState>(0);
  InputState inputState;
  bool frozen = false;
  bool isDashing = false;  // the dash ability moves the player; the tick applies no forces
  float leftGroundAtTime = 0;

  // ---- Rails ----
  engine::Handle<Rail> rail;
  float railSpeed = 0;
  float progress = 0;  // spline parameter 0..1
  float railDirectionMultiplier = 1;
  float canJumpOffRailTime = 0;
  float canJumpOffRailAtTime = 0;  // not used
  engine::Vector3 railOffsetPosition;
  engine::Vector3 railOffsetPositionStart;
  float railOffsetPositionTimer = 0;
  float railLerpTime = 0.15f;

  // ---- Wall climbing ----
  float minWallClimbSpeed = 10;
  float wallClimbCooldown = 0.4f;
  float canWallClimbAtTime = 0;
  float wallrunAttachAngle = 60;

  bool isNoclipping = false;  // never set
  EFrictionSurface surface = EFrictionSurface::Normal;
  engine::Handle<engine::GameObject> groundedObject;
  float unstuckForce = 2000;
  float stuckTimer = 0;
  float stuckTimerMax = 1;
  float lastFallSpeed = 0;
  float lastTouchedWallTime = 0;
  bool wallClimbing = false;  // not used
  float jumpAnimationCooldownSlide = 0.4f;
  int usedJumps = 0;
  float jumpedTime = 0;
  float landedAtTime = 0;
  float landingJumpCooldownKrovMode = 0.15f;
  int climbCancelTicks = 5;
  float avgVelocity = 0;
  engine::Vector3 standingFeetOffset;
  engine::Vector3 crouchingFeetOffset;
  float lastTouchedTornadoTime = 0;

  CrouchState crouchState = CrouchState::None;
  float playerRadius = 0.5f;
  engine::Vector3 wallNormal;
  engine::Vector3 lastGroundedPosition;
  bool isTouchingTornado = false;

  static inline engine::Handle<PlayerMovement> Instance;

  // ---- Static events ----
  static inline engine::Event<PlayerMovement*>& A_Jumped = ItemPlayer::A_Jumped;
  static inline engine::Event<PlayerMovement*> A_Crouched;
  static inline engine::Event<PlayerMovement*> A_MovementState;
  static inline engine::Event<bool> A_ToggleGrind;
  static inline engine::Event<> A_StartedWallClimb;
  static inline engine::Event<engine::Vector3> CameraBob;
  static inline engine::Event<float> A_Landed;
  static inline engine::Event<engine::Vector3, float> A_LandedSmoke;
  static inline engine::Event<float> Shake;
  // true on every floor-contact step; false when grounded ends and on every later airborne step.
  static inline engine::Event<bool>& A_Grounded = ItemPlayer::A_Grounded;
  static inline engine::Event<PlayerMovement*> A_SlideStart;
  static inline engine::Event<PlayerMovement*> A_Wallrun;  // declared, never raised

  // ---- [Component: operations] --------------------------------------------------------------

  // -- Lifecycle and set-up (player_movement.cpp) --
  void Awake() override;
  void OnDestroy() override;
  void Initialize();
  bool IsInitialized() const { return Instance.get() != nullptr; }
  // Rescales the step counters from their 50-steps-per-second values.
  void UpdateTickRate(int tickRate);
  void ResetState(ECharacter character, engine::Vector3 dir);

  // -- The physics step (player_movement.cpp) --
  void MovementTick();
  void SetBetterInput(const InputState& input);
  void Freeze(bool b);
  void SetKinematic(bool b);
  void TeleportPlayer(engine::Vector3 pos);
  void TouchingTornado();
  void StopSurf() { surfing = false; }
  void OnWaterEnter(Water* water);
  void OnWaterExit(Water* water);
  void OnLavaEnter();
  void OnLavaExit();
  // A jump pad's trigger was entered; a ladder volume holds the player (every step inside it).
  void OnJumpPad(::JumpPad* pad);
  void OnLadderStay(Ladder* ladderVolume);

  // -- Queries (player_movement.cpp) --
  bool HasRigidbody() const { return rb.get() != nullptr; }
  engine::Vector3 GetVelocity() const;
  engine::Rigidbody* GetRb() const { return rb.get(); }
  engine::CapsuleCollider* GetPlayerCollider() const { return playerCollider.get(); }
  engine::Transform* GetPlayerCamTransform() const { return playerCam.get(); }
  engine::Vector3 GetNormal() const { return normalVector; }
  engine::Vector3 DashSurfaceNormal() const { return normalVector; }
  float GetSpeed() const;
  float GetSpeedHorizontal() const;
  // The velocity in the orientation frame as (sideways, forward).
  engine::Vector2 GetLocalVelocity() const;
  engine::Vector2 VelRelativeToLook() const { return GetLocalVelocity(); }
  float GetAverageVelocity() const { return avgVelocity; }
  float GetFallSpeed() const { return fallSpeed; }
  float HoarderFallSpeed() const { return fallSpeed; }
  engine::Vector3 GetWishDir() const;
  engine::Vector3 InputVectorRelativeToLook() const;
  bool IsHoldingMovement() const { return x != 0 || y != 0; }
  bool IsHoldingAgainstHorizontalVel(engine::Vector2 v) const;
  bool IsHoldingAgainstVerticalVel(engine::Vector2 v) const;
  engine::Vector3 GetRbFeetPosition() const;
  engine::Vector3 GetRbHeadPosition() const;
  engine::Vector3 FeetPositionToRb(engine::Vector3 feetPos, bool wasCrouching) const;
  float GetFeetOffset() const { return feetHeight.y; }
  float GetPlayerRadius() const { return playerRadius; }
  bool IsUnderwater() const { return isUnderwater; }
  EMovementState GetMovementState() const;
  static bool IsRoof(engine::Vector3 v);
  static engine::Vector3 AirAccelerate(engine::Vector3 velocity, engine::Vector3 wishdir, float wishspeed,
                                       float accel, float airCap, float deltaTime, float gainMultiplier);
  float GetAirDeceleration() const;

  // -- Ground contact and recovery (player_ground_contact.cpp) --
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  bool IsFloor(engine::Vector3 v) const;
  bool IsSurf(engine::Vector3 v) const;
  static bool IsWall(engine::Vector3 v);
  bool IsSlideable(engine::Vector3 v) const;
  void StartGrounded();
  void StopGrounded();
  void UpdateCollisionChecks();
  bool IsTouchingGround() const;
  bool HasFooting() const;
  bool AreFeetTouchingFloor() const;
  bool CanFloat() const;
  void VerifyPosition();
  void CheckStuck();
  void CheckFallDamageBug();

  // -- Jumping, landing and pushes (player_jumping.cpp) --
  void Jump();
  bool CanJump(bool ignoreAerialJumps) const;
  bool CanBhopJump() const { return CanJump(true); }
  float GetJumpForce() const;
  void ResetAerialJumps();
  bool RecentlyJumped() const { return resetJumpCounter < 4; }
  bool RendererJumping() const { return RecentlyJumped(); }
  void CheckLanding(engine::Vector3 point, engine::Vector3 normal);
  void TeleportPlayerBackToBounds(engine::Vector3 pos);
  void PushPlayer(engine::Vector3 pushForce);
  void RocketJump(engine::Vector3 pushForce) { PushPlayer(pushForce); }
  void BouncePlayer(engine::Vector3 pushForce);
  void PushPlayerButKeepMovement();
  void StopFallVelocity();
  void JumpPad(const ::JumpPad& pad);
  // The limited movement mode (game setting krov_mode = 1).
  static bool UseLimitedMovement();

  // -- Crouching and sliding (player_crouching.cpp) --
  void StartCrouch();
  void StartSlide();
  void UpdateCrouchState();
  bool CanStopCrouching();
  void StopCrouch();
  void StopSlide();
  bool IsCrouching() const { return crouchState != CrouchState::None; }
  bool IsSliding() const { return crouchState == CrouchState::Sliding; }
  bool IsSlidingAnimation() const;
  bool RendererGrindingPose() const { return IsGrinding() || IsSlidingAnimation(); }
  bool RendererSurfing() const { return surfing; }
  bool IsBreakingFall(engine::Vector3 normal) const;
  bool CanTakeFallDamage(engine::Vector3 normal) const;

  // -- Walls, ladders and rails (player_climbing.cpp) --
  bool CanWallClimb(engine::Vector3 normal, const engine::Collision& collision);
  void WallClimbing();
  bool IsWallClimbing() const { return climbCancel < climbCancelTicks; }
  void StopWallClimbing();
  float GetWallClimbSpeed() const;
  float RelativeToLook(engine::Vector3 normal) const;
  bool CheckIfPlayerWantsToWallClimb(engine::Vector3 normal) const;
  void RefreshLadder(engine::Transform& ladderTransform);
  bool TryLadderMovement();
  void LadderMovementTick(float inputX, float inputY);
  void StopLadder();
  void StartRail(Rail& newRail);
  void RailMovement();
  void StopRail();
  bool CanStartGrind() const { return rail.IsNull(); }
  bool IsGrinding() const { return !rail.IsNull(); }
  engine::Vector3 GetRailPosition() const;
  engine::Vector3 GetGrindNormal() const;
  engine::Vector3 GetGrindDirection() const;
  static float FindClosestPointOnSpline(const engine::Spline& spline, engine::Vector3 position);

 private:
  void UpdateCooldowns();
  void CounterMovement(float inputX, float inputY, engine::Vector2 mag);
  void RampMovement(engine::Vector2 mag);
  void DriveForce(engine::Vector2 mag, float& driveX, float& driveY);
  void AirDeceleration(engine::Vector2 mag, float driveX, float driveY);
  void OnGroundContact(const engine::Collision& collision, bool firstTouch);

  // The stand-up test's overlaps; a fixed buffer so the step allocates nothing.
  std::array<engine::RaycastHit, 16> standUpHits_{};
  // The ridden rail's spline in world space, taken when the ride starts.
  engine::Spline railSpline_;
};
