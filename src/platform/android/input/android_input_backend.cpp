/*
 * Forwards the facade's calls unchanged to the static Android input classes: actions, axes and
 * chest navigation to AndroidNativeInput, binding lookups to AndroidControllerBindings. It adds no
 * state, so new input rules belong in those classes.
 */
#include "platform/android/input/android_input_backend.h"

#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"

AndroidInputBackend& AndroidInputBackend::Instance() {
  // Built on the first call, so a caller at boot does not depend on the order of static
  // initialisation.
  static AndroidInputBackend device;
  return device;
}

bool AndroidInputBackend::GetButtonDown(std::string_view action) {
  return AndroidNativeInput::GetButtonDown(action);
}
bool AndroidInputBackend::GetButton(std::string_view action) {
  return AndroidNativeInput::GetButton(action);
}
bool AndroidInputBackend::GetButtonUp(std::string_view action) {
  return AndroidNativeInput::GetButtonUp(action);
}
float AndroidInputBackend::GetAxis(std::string_view action) {
  return AndroidNativeInput::GetAxis(action);
}

bool AndroidInputBackend::TryGetBinding(std::string_view action, int& button) {
  return AndroidControllerBindings::TryGet(action, button);
}

void AndroidInputBackend::RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) {
  AndroidNativeInput::RefreshChestHorizontalNavigation(chestOpen, allowAD);
}
