#pragma once
// The device input behind the game's input actions: the native axes, the controller and the touch
// overlay, merged per action.
#include <string_view>

class AndroidNativeInput {
 public:
  // While the player records a controller binding, the UI actions read as released.
  static inline bool isRecordingBinding = false;
  // The touch overlay's current values (0 without an overlay).
  static inline float touchMoveX = 0, touchMoveY = 0, touchLookX = 0, touchLookY = 0;

  // "Move Horizontal" / "Move Vertical": of the native move axis, the controller stick and the
  // touch stick, the value largest in magnitude. "UIHorizontal": the raw horizontal axis (the
  // chest-window axis while chest navigation is restricted). "UIVertical": the vertical axis.
  // "Look Horizontal" / "Look Vertical": the larger of the controller look axis and the touch look
  // value (negated for vertical). Anything else: 0.
  static float GetAxis(std::string_view action);

  static bool GetButtonDown(std::string_view action);
  static bool GetButton(std::string_view action);
  static bool GetButtonUp(std::string_view action);

  // Restricts the UI horizontal axis to the chest window's axis while a chest window is open and
  // horizontal navigation is not allowed.
  static void RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD);
  static bool chestNavigationRestricted() { return chestRestricted_; }

 private:
  enum class Phase { Down, Held, Up };
  static bool Read(std::string_view action, Phase phase);
  static inline bool chestRestricted_ = false;
};
