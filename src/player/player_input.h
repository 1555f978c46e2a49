#pragma once
// The glue between the input actions and the player's movement and camera. Every frame it samples
// the movement axes, the jump, slide, interact, aim and wall-run actions and the look input, and
// turns the look input into the camera's yaw and pitch (sensitivity, inversion, smoothing). Every
// physics step it copies the sampled state into the movement, runs the movement step, performs a
// buffered interaction and counts down the jump buffer.
//
// Two challenge modifiers act here: "inverted_controls" negates the movement and look input, and
// "no_movement" keeps the input from reaching the movement (the camera still turns).
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "player/player_movement.h"

class DetectInteractables;
class CFControlSettings;

class PlayerInput : public engine::Component {
 public:
  engine::Handle<DetectInteractables> detectInteractables;  // configured
  float moveHorizontal = 0;
  float moveVertical = 0;
  bool jumping = false;      // requested; stays set for the jump buffer
  bool interacting = false;  // pressed since the last physics step
  bool sliding = false;      // crouch/slide input, held or toggled
  bool aiming = false;       // held or toggled
  bool holdingJump = false;
  bool holdingWallrun = false;  // always true when the wall-run action has no button of its own
  engine::Vector3 cameraRotation;         // smoothed, degrees: x pitch, y yaw, z roll (always 0)
  engine::Vector3 desiredCameraRotation;  // target, degrees
  float cameraSmoothingMin = 0.25f;
  float cameraSmoothingMax = 0.75f;
  bool hasWallrunActionBound = false;
  std::string stringMouseX = "Mouse X";
  std::string stringMouseY = "Mouse Y";
  int jumpBufferTicks = 4;
  int currentJumpBufferTick = 0;

  static constexpr float minPitch = -40;
  static constexpr float maxPitch = 75;

  // The movement step runs before the player root ticks the run's inventory in the same physics
  // step, whatever order the components sit on the player object.
  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(-100); }

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // A stage with a player, a camera that follows it.
  bool CanInput() const;
  InputState GetInputState() const;
  bool IsMovementDisabled() const;
  void OnPlayerDied();
  void OnInputMappingChanged();
  // Faces the camera along `direction` (yaw made 0..360) at `pitch`, at once.
  void SetSpawnDirection(engine::Vector3 direction, float pitch);
  // The movement input turned by the camera yaw alone; zero without input.
  engine::Vector3 GetWishDir() const;
  float MovementInputMagnitude() const;
  bool IsHoldingJump() const;
  bool IsAiming() const { return aiming; }
  float GetCameraSmoothing() const;
  static bool IsConsoleOpen();

  // The look step of one frame, from raw mouse, look-axis and arrow-key input.
  void ApplyRotationDelta(float mouseX, float mouseY, float lookX, float lookY, float keyX, float keyY, float dt);

  void TestInput() {}
  void AbilityInput() {}
  void AutoRotation() {}

 private:
  void MovementInput();
  void RotationInput();
  void ManualRotation();
  static const CFControlSettings& Controls();
};
