#pragma once
// The one door through which gameplay and menu code read input: every query names an action by its
// fixed text and is answered by the input backend (by default the device backend in
// platform/android/input/, which merges keys, controller buttons with the player's bindings, the
// touch overlay and the engine's axes, and which the boot installs). The facade keeps no state of
// its own.
//
//   if (MyInputManager::GetButtonDown(MyInputManager::Jump)) ...
//   float x = MyInputManager::GetAxis(MyInputManager::MoveHorizontal);
//
// Tests swap the backend for a ScriptedInputBackend (core/input/scripted_input_backend.h):
//
//   ScriptedInputBackend input;            // installs itself; restores the device backend when gone
//   input.Press(MyInputManager::Jump);     // seen from the next frame's input phase (or input.Sample())
#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/core.h"

// What the facade forwards to. Names reach the backend exactly as the caller gave them.
class InputActionBackend {
 public:
  virtual ~InputActionBackend() = default;
  virtual bool GetButtonDown(std::string_view action) = 0;  // pressed in this frame
  virtual bool GetButton(std::string_view action) = 0;      // held
  virtual bool GetButtonUp(std::string_view action) = 0;    // released in this frame
  virtual float GetAxis(std::string_view action) = 0;       // 0 for a name that is no axis
  // The player's stored controller binding of an action: false (and -1) when none is stored; a
  // stored -2 means the action was deliberately left without a controller button.
  virtual bool TryGetBinding(std::string_view action, int& button) = 0;
  virtual void RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) = 0;
};

class MyInputManager : public engine::Component {
 public:
  // Action names. The backend and the stored controller bindings use the same texts.
  static constexpr std::string_view Jump = "Jump";
  static constexpr std::string_view JumpBhop = "Jump Bhop";
  static constexpr std::string_view Slide = "Slide";
  static constexpr std::string_view Aim = "Aim";
  static constexpr std::string_view Interact = "Interact";
  static constexpr std::string_view QuickReset = "QuickReset";
  static constexpr std::string_view MapOverlay = "MapOverlay";
  static constexpr std::string_view Wallrun = "Wallrun";
  static constexpr std::string_view MoveHorizontal = "Move Horizontal";
  static constexpr std::string_view MoveVertical = "Move Vertical";
  static constexpr std::string_view LookHorizontal = "Look Horizontal";
  static constexpr std::string_view LookVertical = "Look Vertical";
  static constexpr std::string_view UIHorizontal = "UIHorizontal";
  static constexpr std::string_view UIVertical = "UIVertical";
  static constexpr std::string_view UISubmit = "UISubmit";
  static constexpr std::string_view UICancel = "UICancel";
  static constexpr std::string_view UIAbort = "UIAbort";
  static constexpr std::string_view UIShoulderLeft = "UIShoulderLeft";
  static constexpr std::string_view UIShoulderRight = "UIShoulderRight";

  // Exactly what the backend answers for the same text.
  static bool GetButtonDown(std::string_view action);
  static bool GetButton(std::string_view action);
  static bool GetButtonUp(std::string_view action);
  static float GetAxis(std::string_view action);

  // Whether wall running has a controller button of its own: true only for "Wallrun" (any case)
  // with a stored binding of 0 or more. Every other action answers false, bound or not.
  static bool IsActionBound(std::string_view action);

  // Tells the backend whether a chest window is open and whether the `horizontal_navigation`
  // control setting (== 1) still allows horizontal keys in it. Does nothing before the settings
  // are loaded.
  static void RefreshHorizontalNavigationForChests(bool isChestWindowOpen);

  static bool IsUsingController() { return false; }
  static void RefreshSpaceNavigation() {}

  // The backend queries go to; null puts the device backend back. Not owned.
  static void SetBackend(InputActionBackend* backend);
  static InputActionBackend& backend();
  // The device backend, installed by the run layer at boot (the platform layer sits above this
  // facade); until then an inert one that answers nothing.
  static InputActionBackend& DeviceBackend();
  static void SetDeviceBackend(InputActionBackend* backend);

  // The stored `horizontal_navigation` control setting; none before the settings are loaded. The
  // saves sit above this facade: the run layer installs it at boot.
  static inline std::function<std::optional<int>()> horizontalNavigationSetting;

  // Scene hooks the menus and settings call; input needs none of them.
  void OnSavesLoaded() {}
  void OnSettingUpdated() {}
  void OnWindowOpened() {}
  void WindowUpdate() {}
  void ChangeVerticalUI() {}
  void CheckCurrentController() {}

 private:
  static inline InputActionBackend* backend_ = nullptr;
  static inline InputActionBackend* deviceBackend_ = nullptr;
};
