#pragma once
// The device input behind MyInputManager: turns an action name into keyboard keys, joystick
// buttons of any connected controller (with the player's stored bindings), the engine's named
// axes and the touch overlay's buttons and sticks.
//
// The seven gameplay button actions are sampled once per frame by AndroidNativeTriggerSampler,
// before any other per-frame call, so every reader in a frame (and the physics steps until the
// next frame) sees the same pressed/down/up states, and the analog triggers act as buttons.
// Names compare ignoring case; unknown names answer false and 0.
//
// Index: [Actions and axes] [Sampled states] [Binding table] [Menu buttons]
#include <span>
#include <string_view>

#include "engine/input/input.h"
#include "engine/math/math.h"

// The sampled state of one gameplay button action.
struct AndroidTriggerState {
  bool held = false;        // counted as pressed at the last sample
  bool down = false;        // became pressed at the last sample
  bool up = false;          // became released at the last sample
  bool analogHeld = false;  // the analog trigger feeding this action counted as pressed

  // Presses at 0.5, releases at 0.4 or below, so a trigger resting near the threshold does not
  // chatter.
  void Sample(bool digital, float analog);
};

class AndroidNativeInput {
 public:
  using KeyQuery = bool (*)(engine::KeyCode);

  // ---- [Actions and axes] ----------------------------------------------------------------------
  static constexpr std::string_view HorizontalAxis = "Horizontal";
  static constexpr std::string_view ChestHorizontalAxis = "NativeChestHorizontal";

  static bool GetButton(std::string_view action);      // held
  static bool GetButtonDown(std::string_view action);  // went down this frame
  static bool GetButtonUp(std::string_view action);    // went up this frame
  // "Move Horizontal"/"Move Vertical": of the smoothed key axis, the dead-zoned stick and the touch
  // Move stick, the one largest in magnitude. "Look Horizontal"/"Look Vertical": the controller's
  // camera stick or the touch Look stick (its y negated, dragging up looks up). "UIHorizontal",
  // "UIVertical": menu navigation. Anything else 0.
  static float GetAxis(std::string_view action);

  // A chest window is open and horizontal keys are not allowed in it: menu navigation then reads
  // the chest axis, which leaves out the keys the setting controls.
  static void RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD);
  static inline bool restrictChestHorizontal = false;

  // The `swap_menu_ab` setting is on; off without loaded settings.
  static bool SwapMenuButtons();

  // Radial dead zone: magnitudes up to 0.25 give zero, the rest is rescaled from [0.25, 1] to
  // [0, 1] keeping the direction.
  static engine::Vector2 ApplyMoveStickDeadZone(engine::Vector2 raw);
  static engine::Vector2 MoveStick();
  // The value of larger magnitude; the first on a tie.
  static float CombineMoveAxis(float keyboard, float stick);

  // ---- [Sampled states] ------------------------------------------------------------------------
  using TriggerState = AndroidTriggerState;

  static inline TriggerState aimTrigger, mapTrigger, jumpButton, interactButton, slideButton, resetButton,
      wallrunButton;

  // Samples the seven actions; the sampler's per-frame call runs it.
  static void SampleTriggers();
  static void SampleAction(TriggerState& state, std::string_view action, float left, float right);
  // The sampled state of "Aim", "MapOverlay", "Jump"/"Jump Bhop", "Interact", "Slide",
  // "QuickReset", "Wallrun"; null for any other action.
  static TriggerState* SampledAction(std::string_view action);
  // The analog trigger value feeding an action: a bound button 6 takes the left trigger and 7 the
  // right; unbound, "Aim" takes the left and "MapOverlay" the right.
  static float BoundAnalog(std::string_view action, float left, float right);
  // All seven released, chest restriction off (tests and a fresh session).
  static void ResetState();

  // ---- [Binding table] -------------------------------------------------------------------------
  static bool Matches(std::string_view action, std::span<const std::string_view> names);
  // The keys and controller buttons of an action under the given tests.
  static bool IsButtonPressed(std::string_view action, KeyQuery keyQuery, KeyQuery joystickQuery);
  // The controller part of an action: only the bound button when a binding is stored (none when
  // it is -2), else any of the defaults.
  static bool Gamepad(std::string_view action, KeyQuery query, std::span<const int> defaults);

  // ---- [Menu buttons] --------------------------------------------------------------------------
  // Submit: E, Space, Return, keypad Enter, joystick button 0 (1 when swapped) or 2.
  // Cancel: Escape or joystick button 1 (0 when swapped).
  static bool MenuButtonPressed(bool submit, bool swap, KeyQuery query);

 private:
  enum class Phase { Held, Down, Up };
  static bool Query(std::string_view action, Phase phase);
};
