#pragma once
// The touch overlay's state: five buttons and two sticks that the on-screen controls write and the
// input backend reads. Presses and releases are held as pending until the backend samples once per
// frame, so a tap shorter than a frame still shows as one down and one up.
#include <array>
#include <string_view>

#include "engine/math/math.h"

struct AndroidTouchButtonState {
  bool held = false;         // a finger is on the button
  bool pendingDown = false;  // pressed since the last sample
  bool pendingUp = false;    // released since the last sample
  bool down = false;         // the press reported for this frame
  bool up = false;           // the release reported for this frame
};

class AndroidTouchInput {
 public:
  using ButtonState = AndroidTouchButtonState;

  static constexpr std::array<std::string_view, 5> Names = {"Jump", "Interact", "Slide", "Aim", "MapOverlay"};
  static inline std::array<ButtonState, 5> Buttons{};
  static inline engine::Vector2 Move;  // inside the unit circle; zero when released
  static inline engine::Vector2 Look;

  // "Jump Bhop" is the Jump button; -1 for an action without a touch button.
  static int Index(std::string_view action);
  static void SetButton(std::string_view action, bool held);
  // Moves the pending presses and releases into this frame's down/up.
  static void Sample();
  static bool Held(std::string_view action);
  static bool Down(std::string_view action);
  static bool Up(std::string_view action);
  // Sticks to zero; every held button shows one release at the next sample.
  static void ReleaseAll();
  // Everything back to released with nothing pending (tests).
  static void Clear();
};
