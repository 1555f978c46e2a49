/*
 * Turns input devices into movement and camera state in two phases. Each rendered frame Update
 * samples axes and buttons into member fields and turns the camera; each physics step FixedUpdate
 * packs those fields into an InputState, hands it to the player's movement and runs the movement
 * tick. The two run at different rates, so one-frame presses are latched: a jump stays set for a
 * number of steps, an interaction until the next step. The camera keeps a desired rotation, which
 * input changes at once, and a smoothed one, which the camera, the movement and the wish direction
 * use.
 */
#include "player/player_input.h"

#include <cmath>

#include "core/input/my_input_manager.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "diagnostics/remnants/debug_console.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "interactables/detect_interactables.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/settings/key_listener.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

bool InvertedControls() {
  static const std::string kName = "inverted_controls";  // made once: the check runs every frame
  return ChallengesTracker::HasChallengeModifier(kName);
}

// Accepts a null player, so callers need to test only the returned movement.
PlayerMovement* PlayerMovementOf(MyPlayer* player) { return player ? player->Movement() : nullptr; }

}  // namespace

// Callers fetch this again on each use instead of keeping it, so a changed setting applies from
// the next frame.
const CFControlSettings& PlayerInput::Controls() {
  // Before the settings load (and in tools without saves) the defaults apply.
  static const CFControlSettings defaults;
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? saves->config->cfControlSettings : defaults;
}

// Both events are static and hold this object's address, so OnDestroy must undo each subscription
// before the object goes away.
void PlayerInput::Awake() {
  PlayerHealth::A_Died.Add(this, &PlayerInput::OnPlayerDied);
  KeyListener::A_MapChanged.Add(this, &PlayerInput::OnInputMappingChanged);
}

void PlayerInput::OnDestroy() {
  PlayerHealth::A_Died.Remove(this, &PlayerInput::OnPlayerDied);
  KeyListener::A_MapChanged.Remove(this, &PlayerInput::OnInputMappingChanged);
}

void PlayerInput::Start() { hasWallrunActionBound = MyInputManager::IsActionBound(MyInputManager::Wallrun); }

// Refreshes the flag Start cached; MovementInput relies on it to decide whether wallrunning needs
// a key.
void PlayerInput::OnInputMappingChanged() {
  hasWallrunActionBound = MyInputManager::IsActionBound(MyInputManager::Wallrun);
}

bool PlayerInput::CanInput() const {
  PlayerCamera* camera = PlayerCamera::Instance.get();
  return RunState::HasStage() && MyPlayer::Instance.get() && camera &&
         camera->GetCameraState() == ECameraState::Player3rd;
}

// ---- Frame sampling -------------------------------------------------------------------------

void PlayerInput::Update() {
  // No input until a physics step has run since the last unpause or stage start.
  if (!CanInput() || MyTime::paused || MyTime::tick <= MyTime::unpauseTick || IsConsoleOpen()) return;
  MovementInput();
  RotationInput();
}

void PlayerInput::MovementInput() {
  const CFControlSettings& controls = Controls();
  moveHorizontal = MyInputManager::GetAxis(MyInputManager::MoveHorizontal);
  moveVertical = MyInputManager::GetAxis(MyInputManager::MoveVertical);
  // Negated before storing, so the InputState and GetWishDir both see the inverted axes.
  if (InvertedControls()) {
    moveHorizontal = -moveHorizontal;
    moveVertical = -moveVertical;
  }

  PlayerMovement* movement = PlayerMovementOf(MyPlayer::Instance.get());
  // The bunny-hop action never spends an air jump.
  if (MyInputManager::GetButtonDown(MyInputManager::Jump) ||
      (MyInputManager::GetButtonDown(MyInputManager::JumpBhop) && movement && movement->CanJump(true))) {
    // A new press restarts the buffer count, even while an earlier press is still pending.
    jumping = true;
    currentJumpBufferTick = 0;
  }
  holdingJump = MyInputManager::GetButton(MyInputManager::Jump);

  // With hold the flag follows the button; otherwise each press flips it and it keeps its value
  // between frames.
  if (controls.hold_crouch == 1) {
    sliding = MyInputManager::GetButton(MyInputManager::Slide);
  } else if (MyInputManager::GetButtonDown(MyInputManager::Slide)) {
    sliding = !sliding;
  }

  // Only ever set here, never cleared: a frame can pass without a physics step, and assigning the
  // button state would lose the press. FixedUpdate clears it.
  if (MyInputManager::GetButtonDown(MyInputManager::Interact)) interacting = true;

  MyPlayer* player = MyPlayer::Instance.get();
  bool canAim = player && player->inventory && RunState::InventoryHasAimableWeapon(*player->inventory);
  // Losing the last aimable weapon also resets a toggled aim, so it does not come back by itself
  // with the next such weapon.
  if (!canAim) {
    aiming = false;
  } else if (controls.hold_aim == 1) {
    aiming = MyInputManager::GetButton(MyInputManager::Aim);
  } else if (MyInputManager::GetButtonDown(MyInputManager::Aim)) {
    aiming = !aiming;
  }

  // With no key bound, wallrun counts as always held, so the move stays available.
  holdingWallrun = hasWallrunActionBound ? MyInputManager::GetButton(MyInputManager::Wallrun) : true;
}

void PlayerInput::RotationInput() {
  ManualRotation();
  PlayerCamera* camera = PlayerCamera::Instance.get();
  if (camera && camera->GetCameraState() == ECameraState::Player3rd) camera->PlayerCam(cameraRotation);
}

void PlayerInput::ManualRotation() {
  // Desktop inputs; without a mouse or arrow keys they read 0.
  float mouseX = engine::Input::HasAxis(stringMouseX) ? engine::Input::GetAxis(stringMouseX) : 0.0f;
  float mouseY = engine::Input::HasAxis(stringMouseY) ? engine::Input::GetAxis(stringMouseY) : 0.0f;
  float lookX = MyInputManager::GetAxis(MyInputManager::LookHorizontal);
  float lookY = MyInputManager::GetAxis(MyInputManager::LookVertical);
  float keyX = 0, keyY = 0;
  // When opposite keys are held together, left wins over right and up over down.
  if (Controls().rotate_camera_with_arrow_keys == 1) {
    if (engine::Input::GetKey(engine::KeyCode::LeftArrow)) {
      keyX = -3;
    } else if (engine::Input::GetKey(engine::KeyCode::RightArrow)) {
      keyX = 3;
    }
    if (engine::Input::GetKey(engine::KeyCode::UpArrow)) {
      keyY = 3;
    } else if (engine::Input::GetKey(engine::KeyCode::DownArrow)) {
      keyY = -3;
    }
  }
  ApplyRotationDelta(mouseX, mouseY, lookX, lookY, keyX, keyY, engine::Time::deltaTime());
}

void PlayerInput::ApplyRotationDelta(float mouseX, float mouseY, float lookX, float lookY, float keyX, float keyY,
                                     float dt) {
  const CFControlSettings& controls = Controls();
  // Mouse movement is already a per-frame distance, so only the stick is scaled by time. The
  // factor 50 makes dt = 0.02 neutral: sensitivity 2 at full tilt turns by 2 in that frame, and by
  // 1 in a frame of 0.01.
  float yaw = controls.sensitivity * mouseX + controls.controller_sensitivity * lookX * dt * 50.0f + keyX;
  if (controls.inverted_horizontal_axis == 1) yaw = -yaw;
  float pitch = controls.controller_sensitivity * lookY * dt * 50.0f - controls.sensitivity * mouseY + keyY;
  if (controls.inverted_vertical_axis == 1) pitch = -pitch;
  // Applied on top of the settings' inversion, so an axis inverted in both places turns the normal
  // way.
  if (InvertedControls()) {
    yaw = -yaw;
    pitch = -pitch;
  }

  desiredCameraRotation.x = Mathf::Clamp(desiredCameraRotation.x + pitch, minPitch, maxPitch);
  // Wrapping would make the smoothing below take the long way round: from 359 to 1 it would sweep
  // back through 180.
  desiredCameraRotation.y += yaw;  // not wrapped
  desiredCameraRotation.z = 0;

  float s = controls.look_smoothing;
  if (s > 0) {
    // More smoothing gives a smaller step: s = 1 uses cameraSmoothingMin, s near 0 approaches
    // cameraSmoothingMax, each times dt * 20. The clamp matters because the lerp itself is
    // unclamped and a long frame would overshoot the target.
    float t = Mathf::Clamp((cameraSmoothingMin + (1 - s) * (cameraSmoothingMax - cameraSmoothingMin)) * dt * 20.0f,
                           0.0f, 1.0f);
    cameraRotation = Vector3::LerpUnclamped(cameraRotation, desiredCameraRotation, t);
  } else {
    cameraRotation = desiredCameraRotation;
  }
}

// ---- Physics step ---------------------------------------------------------------------------

void PlayerInput::FixedUpdate() {
  MyPlayer* player = MyPlayer::Instance.get();
  // A movement implies a player, which is why player is used below without its own null test.
  PlayerMovement* movement = PlayerMovementOf(player);
  if (!RunState::IsPlaying() || !movement || MyTime::paused) return;

  if (!player->IsDead() && !IsMovementDisabled()) {
    movement->SetBetterInput(GetInputState());
  }
  // Also without the copy: a dead or immobilised player still falls and settles.
  movement->MovementTick();

  if (interacting) {
    if (DetectInteractables* detector = detectInteractables.get()) detector->TryInteract();
  }
  // Counted after the movement tick, so a press reaches exactly jumpBufferTicks steps: with 3, the
  // steps that raise the count to 1, 2 and 3 all still see it.
  if (currentJumpBufferTick < jumpBufferTicks) {
    currentJumpBufferTick += 1;
    if (currentJumpBufferTick == jumpBufferTicks) jumping = false;
  }
  interacting = false;
}

// Yaw (y) goes before pitch (x), both from the smoothed rotation, so movement follows the view the
// camera is given.
InputState PlayerInput::GetInputState() const {
  return InputState(moveHorizontal, moveVertical, cameraRotation.y, cameraRotation.x, jumping, sliding, holdingJump,
                    holdingWallrun);
}

bool PlayerInput::IsMovementDisabled() const { return ChallengesTracker::HasChallengeModifier("no_movement"); }

// Clears what movement last received. FixedUpdate stops copying input for a dead player but keeps
// ticking movement, so old input would otherwise stay in place.
void PlayerInput::OnPlayerDied() {
  PlayerMovement* movement = PlayerMovementOf(MyPlayer::Instance.get());
  if (!movement) return;
  movement->x = movement->y = 0;
  movement->jumping = movement->crouching = false;
  movement->inputState = InputState();
}

void PlayerInput::SetSpawnDirection(Vector3 direction, float pitch) {
  float yaw = Quaternion::LookRotation(direction).eulerAngles().y;
  if (yaw < 0) yaw += 360.0f;
  // Both rotations are set, so smoothing does not swing the view from the old heading after a
  // spawn.
  desiredCameraRotation = cameraRotation = Vector3(pitch, yaw, 0);
}

// Only yaw is applied, so looking up or down does not tilt the direction. Its length carries no
// stick strength; MovementInputMagnitude gives that.
Vector3 PlayerInput::GetWishDir() const {
  Quaternion r = Quaternion::Euler(0, cameraRotation.y, 0);
  return Vector3::Normalize(r * Vector3::forward * moveVertical + r * Vector3::right * moveHorizontal);
}

// A half-tilted stick gives 0.5; a full diagonal of (1, 1) would give about 1.41 and is capped at
// 1.
float PlayerInput::MovementInputMagnitude() const {
  return Mathf::Min(1.0f, Vector2(moveHorizontal, moveVertical).magnitude());
}

bool PlayerInput::IsHoldingJump() const { return MyInputManager::GetButton(MyInputManager::Jump); }

float PlayerInput::GetCameraSmoothing() const { return Controls().look_smoothing; }

bool PlayerInput::IsConsoleOpen() { return DebugConsole::IsActive(); }
