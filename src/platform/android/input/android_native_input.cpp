#include "platform/android/input/android_native_input.h"

#include <cmath>

#include "engine/input/input.h"
#include "platform/android/input/android_controller_bindings.h"

namespace {

float Largest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

float Axis(std::string_view name) { return engine::Input::HasAxis(name) ? engine::Input::GetAxis(name) : 0.0f; }
float AxisRaw(std::string_view name) {
  return engine::Input::HasAxis(name) ? engine::Input::GetAxisRaw(name) : 0.0f;
}

bool IsUiAction(std::string_view action) {
  return action == "UISubmit" || action == "UICancel" || action == "UIAbort" || action == "UIShoulderLeft" ||
         action == "UIShoulderRight";
}

}  // namespace

float AndroidNativeInput::GetAxis(std::string_view action) {
  if (action == "Move Horizontal")
    return Largest(Largest(Axis("NativeMoveHorizontal"), Axis("NativeStickMoveHorizontal")), touchMoveX);
  if (action == "Move Vertical")
    return Largest(Largest(Axis("NativeMoveVertical"), Axis("NativeStickMoveVertical")), touchMoveY);
  if (action == "UIHorizontal") return AxisRaw(chestRestricted_ ? "NativeChestHorizontal" : "Horizontal");
  if (action == "UIVertical") return AxisRaw("Vertical");
  if (action == "Look Horizontal") return Largest(Axis("ControllerLookHorizontal"), touchLookX);
  if (action == "Look Vertical") return Largest(Axis("ControllerLookVertical"), -touchLookY);
  return 0.0f;
}

bool AndroidNativeInput::Read(std::string_view action, Phase phase) {
  if (isRecordingBinding && IsUiAction(action)) return false;
  auto read = [phase](engine::KeyCode key) {
    switch (phase) {
      case Phase::Down: return engine::Input::GetKeyDown(key);
      case Phase::Held: return engine::Input::GetKey(key);
      case Phase::Up: return engine::Input::GetKeyUp(key);
    }
    return false;
  };
  // Button 10 confirms controller dialogs of its own; it must not also submit the UI.
  if (action == "UISubmit" && read(engine::JoystickButton(10))) return false;
  int button = -1;
  if (AndroidControllerBindings::TryGet(action, button) && read(engine::JoystickButton(button))) return true;
  return false;
}

bool AndroidNativeInput::GetButtonDown(std::string_view action) { return Read(action, Phase::Down); }
bool AndroidNativeInput::GetButton(std::string_view action) { return Read(action, Phase::Held); }
bool AndroidNativeInput::GetButtonUp(std::string_view action) { return Read(action, Phase::Up); }

void AndroidNativeInput::RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) {
  chestRestricted_ = chestOpen && !allowAD;
}
