#include "core/input/my_input_manager.h"

#include "engine/text/text.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "progression/saves/save_manager.h"

namespace {

class DeviceInputBackend final : public InputActionBackend {
 public:
  bool GetButtonDown(std::string_view action) override { return AndroidNativeInput::GetButtonDown(action); }
  bool GetButton(std::string_view action) override { return AndroidNativeInput::GetButton(action); }
  bool GetButtonUp(std::string_view action) override { return AndroidNativeInput::GetButtonUp(action); }
  float GetAxis(std::string_view action) override { return AndroidNativeInput::GetAxis(action); }
  bool TryGetBinding(std::string_view action, int& button) override {
    return AndroidControllerBindings::TryGet(action, button);
  }
  void RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) override {
    AndroidNativeInput::RefreshChestHorizontalNavigation(chestOpen, allowAD);
  }
};

}  // namespace

InputActionBackend& MyInputManager::DeviceBackend() {
  static DeviceInputBackend device;
  return device;
}

void MyInputManager::SetBackend(InputActionBackend* backend) { backend_ = backend; }

InputActionBackend& MyInputManager::backend() { return backend_ ? *backend_ : DeviceBackend(); }

bool MyInputManager::GetButtonDown(std::string_view action) { return backend().GetButtonDown(action); }
bool MyInputManager::GetButton(std::string_view action) { return backend().GetButton(action); }
bool MyInputManager::GetButtonUp(std::string_view action) { return backend().GetButtonUp(action); }
float MyInputManager::GetAxis(std::string_view action) { return backend().GetAxis(action); }

bool MyInputManager::IsActionBound(std::string_view action) {
  if (!engine::EqualsIgnoreCase(action, Wallrun)) return false;
  int button = -1;
  return backend().TryGetBinding(action, button) && button >= 0;
}

void MyInputManager::RefreshHorizontalNavigationForChests(bool isChestWindowOpen) {
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return;
  bool allowAD = saves->config->cfControlSettings.horizontal_navigation == 1;
  backend().RefreshChestHorizontalNavigation(isChestWindowOpen, allowAD);
}
