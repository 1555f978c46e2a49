/*
 * Routes each input query to one backend, chosen anew on every call: the override if one is set,
 * else the device backend, else an inert one. Callers therefore get an answer at any time, and a
 * swapped backend takes effect with the next query.
 */
#include "core/input/my_input_manager.h"

#include "engine/text/text.h"

namespace {

// Before the boot installs the device backend nothing is pressed, bound or moved.
class InertInputBackend final : public InputActionBackend {
 public:
  bool GetButtonDown(std::string_view) override { return false; }
  bool GetButton(std::string_view) override { return false; }
  bool GetButtonUp(std::string_view) override { return false; }
  float GetAxis(std::string_view) override { return 0.0f; }
  bool TryGetBinding(std::string_view, int& button) override {
    button = -1;
    return false;
  }
  void RefreshChestHorizontalNavigation(bool, bool) override {}
};

}  // namespace

InputActionBackend& MyInputManager::DeviceBackend() {
  // Built on the first call and shared from then on, so the returned reference stays valid after
  // this call.
  static InertInputBackend inert;
  return deviceBackend_ ? *deviceBackend_ : inert;
}

void MyInputManager::SetDeviceBackend(InputActionBackend* backend) { deviceBackend_ = backend; }

void MyInputManager::SetBackend(InputActionBackend* backend) { backend_ = backend; }

InputActionBackend& MyInputManager::backend() { return backend_ ? *backend_ : DeviceBackend(); }

bool MyInputManager::GetButtonDown(std::string_view action) { return backend().GetButtonDown(action); }
bool MyInputManager::GetButton(std::string_view action) { return backend().GetButton(action); }
bool MyInputManager::GetButtonUp(std::string_view action) { return backend().GetButtonUp(action); }
float MyInputManager::GetAxis(std::string_view action) { return backend().GetAxis(action); }

bool MyInputManager::IsActionBound(std::string_view action) {
  if (!engine::EqualsIgnoreCase(action, Wallrun)) return false;
  int button = -1;
  // Both tests are needed: a stored -2 is found but is no button, while 0 is a real one.
  return backend().TryGetBinding(action, button) && button >= 0;
}

void MyInputManager::RefreshHorizontalNavigationForChests(bool isChestWindowOpen) {
  // An empty std::function throws when called, so a hook that is not installed is treated like
  // settings that are not loaded.
  std::optional<int> setting = horizontalNavigationSetting ? horizontalNavigationSetting() : std::nullopt;
  if (!setting) return;
  backend().RefreshChestHorizontalNavigation(isChestWindowOpen, *setting == 1);
}
