#include "platform/android/input/android_controller_bindings.h"

#include "engine/prefs/prefs.h"

namespace {

// Every action the game reads by name.
constexpr std::string_view kActions[] = {"Jump",       "Slide",     "Aim",        "Interact",       "QuickReset",
                                         "MapOverlay", "Wallrun",   "Pause",      "UISubmit",       "UICancel",
                                         "UIAbort",    "UIShoulderLeft", "UIShoulderRight"};

std::string KeyOf(std::string_view action) {
  std::string key = AndroidControllerBindings::keyPrefix;
  key += action;
  return key;
}

}  // namespace

void AndroidControllerBindings::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  bindings_.clear();
  for (std::string_view action : kActions) {
    std::string key = KeyOf(action);
    if (engine::PlayerPrefs::HasKey(key)) bindings_[std::string(action)] = engine::PlayerPrefs::GetInt(key, -1);
  }
}

bool AndroidControllerBindings::TryGet(std::string_view action, int& button) {
  button = -1;
  EnsureLoaded();
  auto it = bindings_.find(action);
  if (it == bindings_.end()) {
    // An action outside the known list may still have a stored binding.
    std::string key = KeyOf(action);
    if (!engine::PlayerPrefs::HasKey(key)) return false;
    it = bindings_.emplace(std::string(action), engine::PlayerPrefs::GetInt(key, -1)).first;
  }
  if (it->second < 0) return false;
  button = it->second;
  return true;
}

void AndroidControllerBindings::Set(std::string_view action, int button) {
  EnsureLoaded();
  bindings_[std::string(action)] = button;
  engine::PlayerPrefs::SetInt(KeyOf(action), button);
}
