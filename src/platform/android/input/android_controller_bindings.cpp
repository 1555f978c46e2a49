/*
 * Answers which controller buttons an action uses by looking first at the player's overrides and
 * then at a fixed default table. Queries and changes load the overrides on demand into one static
 * map shared by the whole process. Set and Reset update that map and the preference store
 * together, then raise the change event so listeners see the finished state.
 */
#include "platform/android/input/android_controller_bindings.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "platform/android/input/android_control_text.h"
#include "ui/menus/settings/key_listener.h"

namespace {

// count says how many entries of buttons are real. The rest are padding zeros, which would
// otherwise read as button 0, "A".
struct Defaults {
  std::string_view action;
  std::array<int, 2> buttons;
  int count;
  const char* display;  // null: the unbound text
};

// The primary default is the first listed button; for "Aim" that is the left trigger.
constexpr Defaults kDefaults[] = {
    {"Jump", {0, 5}, 2, "A / RB"},   {"Interact", {2, 0}, 1, "X"},  {"Slide", {1, 4}, 2, "B / LB"},
    {"Aim", {6, 3}, 2, "LT / Y"},    {"QuickReset", {0, 0}, 0, nullptr}, {"MapOverlay", {7, 0}, 1, "RT"},
    {"Wallrun", {0, 0}, 0, nullptr},
};

// Compares exactly, so callers must pass the spelling used in Actions.
const Defaults* DefaultsOf(std::string_view canonical) {
  for (const Defaults& d : kDefaults)
    if (d.action == canonical) return &d;
  return nullptr;
}

// -1 is excluded because Load uses it as the fallback for a missing key.
bool Storable(int value) { return value >= AndroidControllerBindings::kUnbound && value <= 19 && value != -1; }

}  // namespace

std::optional<std::string_view> AndroidControllerBindings::Canonical(std::string_view action) {
  if (engine::EqualsIgnoreCase(action, "Jump Bhop")) return Actions[0];
  for (std::string_view name : Actions)
    if (engine::EqualsIgnoreCase(action, name)) return name;
  return std::nullopt;
}

std::string AndroidControllerBindings::KeyOf(std::string_view canonicalAction) {
  std::string key(Prefix);
  key += canonicalAction;
  return key;
}

void AndroidControllerBindings::Load() {
  if (loaded_) return;
  loaded_ = true;
  overrides_.clear();
  for (std::string_view name : Actions) {
    int value = engine::PlayerPrefs::GetInt(KeyOf(name), -1);
    if (Storable(value)) overrides_[std::string(name)] = value;
  }
}

void AndroidControllerBindings::Unload() {
  loaded_ = false;
  overrides_.clear();
}

bool AndroidControllerBindings::TryGet(std::string_view action, int& button) {
  button = -1;
  Load();
  std::optional<std::string_view> canonical = Canonical(action);
  if (!canonical) return false;
  auto it = overrides_.find(*canonical);
  if (it == overrides_.end()) return false;
  button = it->second;
  return true;
}

std::span<const int> AndroidControllerBindings::DefaultButtons(std::string_view canonicalAction) {
  const Defaults* d = DefaultsOf(canonicalAction);
  if (!d) return {};
  // The span points into the constant table, so it stays valid after the call.
  return std::span<const int>(d->buttons.data(), static_cast<std::size_t>(d->count));
}

int AndroidControllerBindings::DefaultPrimary(std::string_view action) {
  std::span<const int> buttons = DefaultButtons(action);
  return buttons.empty() ? kUnbound : buttons.front();
}

// Expects a canonical name: "Jump Bhop" would match neither the overrides nor the defaults. An
// override hides all defaults, so Jump bound to 2 no longer answers 0 or 5.
bool AndroidControllerBindings::UsesButton(std::string_view action, int button) {
  Load();
  if (auto it = overrides_.find(action); it != overrides_.end()) return it->second == button;
  std::span<const int> buttons = DefaultButtons(action);
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

bool AndroidControllerBindings::Set(std::string_view action, int button) {
  std::optional<std::string_view> canonical = Canonical(action);
  if (!canonical || button < 0 || button > kMaxButton) return false;
  Load();
  // The old button is worked out before the loop changes anything, because it is what the other
  // action receives. With no overrides, Set("Jump", 2) finds previous 0; Interact uses 2 by
  // default, so it is given 0 and Jump takes 2.
  int previous = DefaultPrimary(*canonical);
  if (auto it = overrides_.find(*canonical); it != overrides_.end()) previous = it->second;
  for (std::string_view other : Actions) {
    if (other == *canonical || !UsesButton(other, button)) continue;
    // When the action already had this button, handing it over would leave both actions sharing
    // it, so the other one becomes unbound.
    int given = previous < 0 || previous == button ? kUnbound : previous;
    overrides_[std::string(other)] = given;
    engine::PlayerPrefs::SetInt(KeyOf(other), given);
  }
  overrides_[std::string(*canonical)] = button;
  engine::PlayerPrefs::SetInt(KeyOf(*canonical), button);
  (void)engine::PlayerPrefs::Save();  // a failed write is logged by the store and retried later
  RaiseMapChanged();
  return true;
}

void AndroidControllerBindings::Reset() {
  Load();
  overrides_.clear();
  // Goes through every action rather than the loaded overrides, so stored values that Load skipped
  // are removed too.
  for (std::string_view name : Actions) engine::PlayerPrefs::DeleteKey(KeyOf(name));
  (void)engine::PlayerPrefs::Save();
  RaiseMapChanged();
}

void AndroidControllerBindings::RaiseMapChanged() { KeyListener::A_MapChanged.Raise(); }

std::string AndroidControllerBindings::ButtonName(int button) {
  static constexpr const char* kFaceNames[] = {"A", "B", "X", "Y", "LB", "RB", "LT", "RT"};
  if (button < 0) return AndroidControlText::Unbound();
  if (button < 8) return kFaceNames[button];
  return AndroidControlText::Button(button);
}

// An override of -2 shows the unbound text. Without an override, Aim shows "LT / Y", and
// QuickReset, whose display is null, also shows the unbound text.
std::string AndroidControllerBindings::DisplayForAction(std::string_view action) {
  int button = -1;
  if (TryGet(action, button)) return ButtonName(button);
  std::optional<std::string_view> canonical = Canonical(action);
  if (!canonical) return {};
  const Defaults* d = DefaultsOf(*canonical);
  return d && d->display ? std::string(d->display) : AndroidControlText::Unbound();
}
