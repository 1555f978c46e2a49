/*
 * Runs the life of a settings row: bind it to a field, draw the value, take input, save.
 * SetSetting stores the key, value and section, then calls OnSetting and ShowValue; steps, drags
 * and typed text change _settingValue, redraw it and pass it on through SaveValue. A captured
 * controller button goes to SettingsBindings instead. In the other direction, UpdateValue rereads
 * the section and redraws without saving. Rows also listen to shared events, so handlers added on
 * binding or enabling must come off on destroy or disable. Two companion components, attached by
 * key, lock or unlock a row through Disable and Enable.
 */
#include "ui/menus/settings/settings_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/run_state/run_state.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "progression/challenge_modifiers.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/config_settings_utility.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/settings/key_listener.h"
#include "ui/menus/settings/settings_window.h"

namespace {

// Before the save manager or its config exists this is false, so advanced rows start out hidden.
bool ShowAdvanced() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfGameSettings.show_advanced_settings == 1;
}

// The field's value as the row keeps it; empty when the section has no such field.
std::any ReadField(CFSettings& section, const std::string& key) {
  // The value is copied out of the section, so the row holds no pointer into a model that may
  // later be replaced.
  if (int32_t* v = section.FindInt(key)) return *v;
  if (float* v = section.FindFloat(key)) return *v;
  if (std::string* v = section.FindText(key)) return *v;
  return {};
}

// Infinity and NaN are caught before formatting and shown as zero, with as many decimals as the
// row's normal format.
std::string FormatSliderValue(float v, bool whole) {
  if (!std::isfinite(v)) return whole ? "0" : "0.00";
  return whole ? engine::Format("{0:N0}", v) : engine::Format("{0:F2}", v);
}

}  // namespace

// ---- [BetterSetting] ----------------------------------------------------------------------------
const std::set<std::string, std::less<>>& BetterSetting::hiddenSettings() {
  static const std::set<std::string, std::less<>> keys = {"krov_mode", "unlock_all", "debug_enemy_scaling",
                                                          "quick_reset_time"};
  return keys;
}

const std::set<std::string, std::less<>>& BetterSetting::advancedSettings() {
  static const std::set<std::string, std::less<>> keys = {"keyboard_jump_ignore_extra_jumps",
                                                          "space_navigation",
                                                          "show_hud",
                                                          "skip_chest_animation",
                                                          "skip_portal_animation",
                                                          "enable_silver_pots",
                                                          "show_item_feed",
                                                          "super_quick_resets",
                                                          "keyboard_hold_to_wallrun",
                                                          "controller_hold_to_wallrun",
                                                          "xp_gold_hud"};
  return keys;
}

void BetterSetting::SetSetting(SaveAction action, const std::string& key, std::any currentValue,
                               Settings* window, CFSettings* section) {
  // The members are filled before OnSetting and ShowValue run, because the overrides read
  // _settingName, _settingValue and options.
  saveAction = std::move(action);
  _settingName = key;
  _settingValue = std::move(currentValue);
  settings = window;
  cfSettings = section;
  sectionType_ = section ? &typeid(*section) : nullptr;
  options = ConfigSettingsUtility::GetSettingValues(key);
  description = ConfigSettingsUtility::GetSettingDescription(key);
  if (engine::Label* label = settingName.get())
    label->SetText(ConfigSettingsUtility::SettingNameToReadable(key, section));
  OnSetting();
  ShowValue();
  CheckExtraScripts();
  // The flags keep a second SetSetting on the same row from adding the handlers twice. The
  // subscriptions last until OnDestroy, not until the row is deactivated: a row hidden by
  // CheckVisibility must still hear show_advanced_settings change in order to come back.
  if (!subscribed) {
    CurrentSettings::A_SettingUpdated.Add(this, &BetterSetting::OnSettingUpdated);
    subscribed = true;
  }
  if (!hasSubscribed) {
    engine::Localization::SelectedLocaleChanged.Add(this, &BetterSetting::OnLocaleChanged);
    hasSubscribed = true;
  }
  CheckVisibility();
}

// Takes over a value that was changed elsewhere. Nothing is saved, and a key the section does not
// have leaves the row as it was. The options are fetched again before ShowValue, which uses the
// value as an index into them.
void BetterSetting::UpdateValue() {
  if (!cfSettings) return;
  std::any v = ReadField(*cfSettings, _settingName);
  if (!v.has_value()) return;
  _settingValue = std::move(v);
  options = ConfigSettingsUtility::GetSettingValues(_settingName);
  OnSetting();
  ShowValue();
}

void BetterSetting::SaveValue() {
  if (saveAction && cfSettings) saveAction(_settingName, _settingValue, *cfSettings);
}

// Finds the new section by class, using the type recorded in SetSetting so that the old pointer is
// not dereferenced. The first match wins, which relies on one section per class. It changes the
// pointer and nothing else: the shown value stays until UpdateValue is called.
void BetterSetting::RebindConfig(const std::vector<CFSettings*>& categories) {
  if (!sectionType_) return;
  for (CFSettings* c : categories)
    if (c && typeid(*c) == *sectionType_) {
      cfSettings = c;
      return;
    }
}

// SetSetting can run more than once on a row, so each companion is added after checking that the
// object does not have one yet.
void BetterSetting::CheckExtraScripts() {
  engine::GameObject& go = gameObject();
  if (_settingName == "fps_limit" && !go.GetComponent<FpsLimitSetting>())
    go.AddComponent<FpsLimitSetting>()->betterSetting = this;
  if ((_settingName == "inverted_horizontal_axis" || _settingName == "inverted_vertical_axis") &&
      !go.GetComponent<InvertedSettingTroll>())
    go.AddComponent<InvertedSettingTroll>()->betterSetting = this;
}

void BetterSetting::CheckVisibility() {
  // Tested before the advanced set, because keyboard_hold_to_wallrun is in that set too and would
  // otherwise appear when advanced settings are on.
  if (_settingName == "vsync" || _settingName == "keyboard_hold_to_wallrun" ||
      hiddenSettings().contains(_settingName)) {
    gameObject().SetActive(false);
    return;
  }
  // A key in neither set is left alone, so its object keeps whatever active state it had.
  if (advancedSettings().contains(_settingName)) gameObject().SetActive(ShowAdvanced());
}

void BetterSetting::Disable(const std::string& disableText) {
  if (engine::GameObject* o = disabledOverlay.get()) o->SetActive(true);
  if (engine::Label* t = t_disabledText.get()) t->SetText(disableText);
}

void BetterSetting::Enable() {
  if (engine::GameObject* o = disabledOverlay.get()) o->SetActive(false);
}

// The overlay's active flag is the lock itself; there is no separate field. A row without an
// overlay therefore reports enabled even after Disable.
bool BetterSetting::IsDisabled() const {
  const engine::GameObject* o = disabledOverlay.get();
  return o && o->activeSelf();
}

// The value is redrawn along with the name, since option texts are localized as well. A row that
// is not bound yet has nothing to translate and returns early.
void BetterSetting::RefreshLanguage() {
  engine::Label* label = settingName.get();
  if (!label || !cfSettings || _settingName.empty()) return;
  label->SetText(ConfigSettingsUtility::SettingNameToReadable(_settingName, cfSettings));
  ShowValue();
}

// The event's values are ignored and CheckVisibility reads the config again, so the config must
// already hold the new value when the event is raised.
void BetterSetting::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  if (key == "show_advanced_settings") CheckVisibility();
}

void BetterSetting::OnLocaleChanged(const engine::Locale&) {
  RefreshLanguage();
}

void BetterSetting::OnDestroy() {
  if (subscribed) CurrentSettings::A_SettingUpdated.Remove(this, &BetterSetting::OnSettingUpdated);
  if (hasSubscribed)
    engine::Localization::SelectedLocaleChanged.Remove(this, &BetterSetting::OnLocaleChanged);
  subscribed = hasSubscribed = false;
}

// ---- [EnumSetting] ------------------------------------------------------------------------------
int EnumSetting::GetValue() const {
  // any_cast matches the exact type, so a float or text value does not convert; it yields 0, the
  // first option.
  if (const int32_t* v = std::any_cast<int32_t>(&_settingValue)) return *v;
  return 0;
}

void EnumSetting::Awake() {
  // The click handlers capture a handle and resolve it on each click, so a click that arrives
  // after the row is gone does nothing.
  engine::Handle<EnumSetting> self = this;
  if (engine::Button* b = leftButton.get())
    b->AddListener([self] {
      if (EnumSetting* row = self.get(); row && !row->IsDisabled()) row->UpdateValue(-1);
    });
  if (engine::Button* b = rightButton.get())
    b->AddListener([self] {
      if (EnumSetting* row = self.get(); row && !row->IsDisabled()) row->UpdateValue(1);
    });
}

// Steps past either end are dropped without a redraw or a save. With three options and value 2, a
// step of 1 gives 3, which equals the size, so the row stays at 2.
void EnumSetting::UpdateValue(int dir) {
  const int v = GetValue() + dir;
  if (v < 0 || v >= static_cast<int>(options.size())) return;
  _settingValue = static_cast<int32_t>(v);
  ShowValue();
  SaveValue();
}

void EnumSetting::ShowValue() {
  const int v = GetValue();
  // An index outside the options, such as one from an edited file, is logged and the previous text
  // stays; going on would index past the end of options.
  if (v < 0 || v >= static_cast<int>(options.size())) {
    engine::Log::Error("Setting {0} has invalid value. Value: {1}, options length: {2}", _settingName, v,
                       static_cast<int>(options.size()));
    return;
  }
  engine::Label* text = valueText.get();
  if (!text) return;
  // The second line is a row of small dots marking the position. Value 1 of three options gives
  // the option's name, then hollow, filled, hollow.
  std::string s = ConfigSettingsUtility::GetSettingEnumLocalized(options[v]) + "\n<size=45%>";
  for (size_t k = 0; k < options.size(); ++k) {
    if (k > 0) s += "  ";
    s += static_cast<int>(k) == v ? "<sprite name=\"CircleFilled\">" : "<sprite name=\"CircleHollow\">";
  }
  text->SetText(s);
}

// ---- [BetterDropdownSetting] --------------------------------------------------------------------
void BetterDropdownSetting::Awake() {
  engine::Handle<BetterDropdownSetting> self = this;
  if (engine::Button* b = resButton.get())
    b->AddListener([self] {
      BetterDropdownSetting* row = self.get();
      if (row && !row->IsDisabled()) row->OpenChooser();
    });
}

// Opening a window changes no value here. A new resolution comes back to the row through
// OnResolutionChanged. Other keys do nothing.
void BetterDropdownSetting::OpenChooser() {
  if (_settingName == "resolution")
    MyButtonSettingRes::A_Clicked.Raise();
  else if (_settingName == "language" && AlwaysUi::Instance)
    AlwaysUi::Instance->OpenLanguageWindow();
}

int BetterDropdownSetting::GetValue() const {
  if (const int32_t* v = std::any_cast<int32_t>(&_settingValue)) return *v;
  // -1 can't be an index, so a value of another type takes the fallback text in ShowValue instead
  // of passing for the first option.
  return -1;
}

void BetterDropdownSetting::ShowValue() {
  engine::Label* t = title.get();
  if (!t) return;
  const int v = GetValue();
  const bool valid = v >= 0 && v < static_cast<int>(options.size());
  if (_settingName == "resolution") {
    // An index that matches no listed resolution shows the current screen size, for example
    // 1920x1080, in place of the dash other keys get.
    if (!valid)
      t->SetText(engine::Format("{0}x{1}", engine::Screen::width(), engine::Screen::height()));
    else
      t->SetText(ConfigSettingsUtility::GetSettingEnumLocalized(options[v]));
    return;
  }
  t->SetText(valid ? ConfigSettingsUtility::GetSettingEnumLocalized(options[v]) : std::string("-"));
}

// Left and right both open the chooser, as there is no stepping through these options. The button
// is not pressed; its presence just marks the row as one that can open something.
void BetterDropdownSetting::ControllerInputDir(int, float) {
  if (IsDisabled() || !resButton) return;
  OpenChooser();
}

void BetterDropdownSetting::OnEnable() {
  if (listening_) return;
  CurrentSettings::A_ResolutionChanged.Add(this, &BetterDropdownSetting::OnResolutionChanged);
  listening_ = true;
}

void BetterDropdownSetting::OnDisable() {
  if (!listening_) return;
  CurrentSettings::A_ResolutionChanged.Remove(this, &BetterDropdownSetting::OnResolutionChanged);
  listening_ = false;
}

// The argument is unused: UpdateValue reads the index from the section, which must be up to date
// before the event is raised.
void BetterDropdownSetting::OnResolutionChanged(int) {
  if (_settingName == "resolution") UpdateValue();
}

// ---- [SliderSetting] ----------------------------------------------------------------------------
void SliderSetting::SetSetting(SaveAction action, const std::string& key, std::any currentValue,
                               Settings* window, CFSettings* section) {
  // The base call already draws the value, but with the slider's earlier range and number format.
  // That is why ShowValue runs again at the end, once both are set for this key.
  BetterSetting::SetSetting(std::move(action), key, std::move(currentValue), window, section);
  useWholeNumbers = ConfigSettingsUtility::GetSliderWholeNumbers(key);
  // 0 to 10 is the range unless GetSliderRange writes another into these references.
  float min = 0, max = 10;
  ConfigSettingsUtility::GetSliderRange(key, min, max);
  if (engine::Slider* s = slider.get()) {
    s->wholeNumbers = useWholeNumbers;
    s->minValue = min;
    s->maxValue = max;
  }
  if (engine::InputField* f = valueText.get())
    f->contentType = useWholeNumbers ? engine::InputField::ContentType::IntegerNumber
                                     : engine::InputField::ContentType::DecimalNumber;
  ShowValue();
}

void SliderSetting::Awake() {
  engine::Handle<SliderSetting> self = this;
  if (engine::Slider* s = slider.get())
    s->onValueChanged.push_back([self](float) {
      if (SliderSetting* row = self.get()) row->UpdateValueSlider();
    });
  if (engine::InputField* f = valueText.get())
    f->onEndEdit.push_back([self](const std::string&) {
      if (SliderSetting* row = self.get()) row->UpdateValueInputField();
    });
}

// Both types occur: a whole-number field is read from the section as int32_t, while a drag or
// typed number leaves a float in _settingValue.
float SliderSetting::GetValue() const {
  if (const float* v = std::any_cast<float>(&_settingValue)) return *v;
  if (const int32_t* v = std::any_cast<int32_t>(&_settingValue)) return static_cast<float>(*v);
  return 0;
}

void SliderSetting::UpdateValueSlider() {
  engine::Slider* s = slider.get();
  if (!s) return;
  _settingValue = s->value();
  if (engine::InputField* f = valueText.get()) f->SetText(engine::Format("{0}", s->value()));
  ShowValue();
  SaveValue();
}

void SliderSetting::UpdateValueInputField() {
  engine::InputField* f = valueText.get();
  engine::Slider* s = slider.get();
  if (!f || !s) return;
  const std::string& text = f->text();
  float v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars ignores the locale and stops at the first character it can't use, so the end check
  // is what rejects "12abc", which parses as 12. It also accepts "inf" and "nan", hence the
  // isfinite test.
  auto [end, ec] = std::from_chars(first, last, v);
  if (text.empty() || ec != std::errc() || end != last || !std::isfinite(v)) {
    ShowValue();  // the field goes back to the value it stood for
    return;
  }
  // Typed numbers can lie outside the track: with a range of 0 to 10, 25 becomes 10. std::clamp
  // needs minValue to be no greater than maxValue.
  v = std::clamp(v, s->minValue, s->maxValue);
  _settingValue = v;
  s->SetValueWithoutNotify(v);
  ShowValue();
  SaveValue();
}

void SliderSetting::ControllerInputDir(int dir, float multiplier) {
  if (IsDisabled()) return;
  engine::Slider* s = slider.get();
  if (!s) return;
  // Whole-number sliders move by 1 and ignore the multiplier.
  float step = 1;
  if (!useWholeNumbers) {
    step = ConfigSettingsUtility::GetSliderIncrement(_settingName);
    // -1 means the key has no increment of its own, and a hundredth of the range is used. For 0 to
    // 10 that is 0.1, and a multiplier of 2 makes it 0.2.
    if (step == -1.0f) step = (s->maxValue - s->minValue) / 100.0f;
    step *= multiplier;
  }
  float current = s->value();
  // std::clamp passes NaN through unchanged, so a bad position has to be replaced before the step
  // is added.
  if (!std::isfinite(current)) current = s->minValue;
  // Set without notifying, then handled by the direct call below; a notification would run
  // UpdateValueSlider a second time and save twice.
  s->SetValueWithoutNotify(std::clamp(current + step * static_cast<float>(dir), s->minValue, s->maxValue));
  UpdateValueSlider();
}

void SliderSetting::ShowValue() {
  float v = GetValue();
  engine::Slider* s = slider.get();
  if (!std::isfinite(v)) v = s ? s->minValue : 0;  // an edited file's NaN shows as the minimum
  if (engine::InputField* f = valueText.get()) f->SetText(FormatSliderValue(v, useWholeNumbers));
  if (!s) return;
  // Notifying here would call UpdateValueSlider, which calls ShowValue again and saves a value
  // that was merely being displayed.
  s->SetValueWithoutNotify(v);
  // Read after the slider has the new value. On a range of 0 to 10, 2.5 gives 0.25: a quarter of
  // the track is filled and the handle is anchored at that point, centred vertically.
  const float t = s->normalizedValue();
  if (engine::Image* i = fill.get()) i->fillAmount = t;
  if (engine::RectTransform* h = handle.get()) h->anchorMin = h->anchorMax = {t, 0.5f};
}

// ---- [InputSetting] -----------------------------------------------------------------------------
bool InputSetting::IsNativeControllerRow() const {
  // The type test matters as much as the prefix: ShowValue dereferences the string pointer on the
  // strength of this result.
  return _settingName.starts_with("controller_") && std::any_cast<std::string>(&_settingValue);
}

void InputSetting::Awake() {
  engine::Handle<InputSetting> self = this;
  if (engine::Button* b = GetComponent<engine::Button>())
    b->AddListener([self] {
      if (InputSetting* row = self.get(); row && !row->IsDisabled()) row->StartListening(0);
    });
}

void InputSetting::OnSetting() {
  // OnSetting runs on each SetSetting and each successful UpdateValue, so the flag keeps the
  // handler from being added again.
  if (nativeSubscribed) return;
  KeyListener::A_MapChanged.Add(this, &InputSetting::ShowValue);
  nativeSubscribed = true;
}

void InputSetting::ShowValue() {
  if (!keyLabel) return;
  const std::string* action = std::any_cast<std::string>(&_settingValue);
  std::string label;
  if (IsNativeControllerRow()) {
    label = SettingsBindings::displayForAction ? SettingsBindings::displayForAction(*action) : *action;
  } else {
    label = SettingsBindings::fixedText ? SettingsBindings::fixedText() : std::string("Fixed");
  }
  SetNativeLabel(label);
}

void InputSetting::SetNativeLabel(const std::string& label) {
  engine::Label* t = keyLabel.get();
  if (!t) return;
  t->gameObject().SetActive(true);
  t->color = engine::Color::white;
  t->SetText(label);
}

void InputSetting::StartListening(int) {
  // A capture is refused while this row or any other is listening, since the listening state is
  // shared. The next check covers the two hooks that the routine calls without testing them.
  if (!IsNativeControllerRow() || nativeListening || SettingsBindings::IsListening()) return;
  if (!SettingsBindings::setListening || !SettingsBindings::set) return;
  StartRoutine(ListenForNativeButton());
}

// Ends a capture from inside or outside the routine; a second call does nothing. Raising the
// generation is what stops a routine still waiting for a frame: it started with, say, 3, wakes to
// find 4, and leaves without touching the row.
void InputSetting::EndNativeListening() {
  if (!nativeListening) return;
  nativeListening = false;
  ++nativeListenGeneration;
  if (SettingsBindings::setListening) SettingsBindings::setListening(false);
  if (engine::EventSystem* es = nativeEventSystem.get()) es->sendNavigationEvents = previousNavigation;
  nativeEventSystem = engine::Handle<engine::EventSystem>();
}

engine::Routine InputSetting::ListenForNativeButton() {
  const int g = ++nativeListenGeneration;
  nativeListening = true;
  SettingsBindings::setListening(true);
  nativeEventSystem = engine::EventSystem::current();
  // The old navigation state is kept so that it can be restored, then navigation is turned off so
  // the captured press does not also move the selection.
  if (engine::EventSystem* es = nativeEventSystem.get()) {
    previousNavigation = es->sendNavigationEvents;
    es->sendNavigationEvents = false;
  }
  SetNativeLabel(SettingsBindings::pressButtonText ? SettingsBindings::pressButtonText()
                                                   : std::string("..."));
  // Both limits count from the start in real time, so they run on while game time is paused. For
  // the first 0.4 seconds presses are ignored, which keeps the press that opened the capture from
  // becoming the binding.
  const float ready = engine::Time::realtimeSinceStartup() + 0.4f;
  const float timeout = engine::Time::realtimeSinceStartup() + 10.0f;
  bool triggersReady = false;
  auto aim = [] {
    return engine::Input::HasAxis("NativeAimTrigger") ? engine::Input::GetAxisRaw("NativeAimTrigger") : 0.0f;
  };
  auto map = [] {
    return engine::Input::HasAxis("NativeMapTrigger") ? engine::Input::GetAxisRaw("NativeMapTrigger") : 0.0f;
  };
  while (nativeListenGeneration == g && engine::Time::realtimeSinceStartup() < timeout) {
    // Triggers count once both have been seen near rest, even during the opening delay. One
    // already held when the capture starts must be let go first.
    if (aim() < 0.2f && map() < 0.2f) triggersReady = true;
    if (engine::Time::realtimeSinceStartup() < ready) {
      co_await engine::NextFrame();
      continue;
    }
    // Escape leaves the binding as it was and goes through the same cleanup as a timeout.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) break;
    int choice = -1;
    // Button b is read as key code 330 + b, so code 333 gives choice 3. If several go down in one
    // frame, the lowest number wins.
    for (int b = 0; b <= 19 && choice < 0; ++b)
      if (engine::Input::GetKeyDown(static_cast<engine::KeyCode>(330 + b))) choice = b;
    // Triggers are axes without a key-down event, so a pull past 0.65 stands for the press. They
    // are reported as 6 and 7, the same numbers that codes 336 and 337 give.
    if (choice < 0 && triggersReady) {
      if (aim() >= 0.65f)
        choice = 6;
      else if (map() >= 0.65f)
        choice = 7;
    }
    if (choice < 0) {
      co_await engine::NextFrame();
      continue;
    }
    // The action is read again because the row's value may have been replaced during the awaited
    // frames.
    if (const std::string* action = std::any_cast<std::string>(&_settingValue))
      SettingsBindings::set(*action, choice);
    // Wait for the release, so the press does not also act on the menu.
    while (nativeListenGeneration == g) {
      bool held = engine::Input::GetKey(static_cast<engine::KeyCode>(330 + choice));
      // Choices 6 and 7 can come from a key code or an axis, so both are watched. The release
      // level of 0.4 lies below the press level of 0.65, so a slight easing of the trigger does
      // not count as letting go.
      if (choice == 6) held = held || aim() > 0.4f;
      if (choice == 7) held = held || map() > 0.4f;
      if (!held) break;
      co_await engine::NextFrame();
    }
    break;
  }
  // Listening stays on for one more frame, so the input that ended the capture is over before the
  // menu responds again.
  co_await engine::NextFrame();
  // Tested before EndNativeListening, which raises the generation itself. A mismatch means the
  // capture was ended elsewhere and the shared state has already been restored.
  if (nativeListenGeneration != g) co_return;
  EndNativeListening();
  ShowValue();
}

void InputSetting::OnEnable() {
  // During a capture the label holds the prompt, which ShowValue would overwrite.
  if (!nativeListening) ShowValue();
}

// A row hidden in mid-capture must give back the listening flag and menu navigation, because both
// reach beyond this row.
void InputSetting::OnDisable() {
  EndNativeListening();
}

void InputSetting::OnDestroy() {
  EndNativeListening();
  if (nativeSubscribed) KeyListener::A_MapChanged.Remove(this, &InputSetting::ShowValue);
  nativeSubscribed = false;
  // This override replaces the base one, so the base must be called to drop the setting and locale
  // handlers.
  BetterSetting::OnDestroy();
}

// ---- [Companions] -------------------------------------------------------------------------------
void FpsLimitSetting::Start() {
  // CheckExtraScripts normally fills this in; the lookup serves a component that was added to the
  // row's object some other way.
  if (!betterSetting) betterSetting = gameObject().GetComponent<BetterSetting>();
  Refresh();
  if (subscribed_) return;
  CurrentSettings::A_SettingUpdated.Add(this, &FpsLimitSetting::OnSettingUpdated);
  engine::Localization::SelectedLocaleChanged.Add(this, &FpsLimitSetting::OnLocaleChanged);
  subscribed_ = true;
}

void FpsLimitSetting::OnDestroy() {
  // A component destroyed before its Start ran has added no handlers and has none to remove.
  if (!subscribed_) return;
  CurrentSettings::A_SettingUpdated.Remove(this, &FpsLimitSetting::OnSettingUpdated);
  engine::Localization::SelectedLocaleChanged.Remove(this, &FpsLimitSetting::OnLocaleChanged);
  subscribed_ = false;
}

void FpsLimitSetting::Refresh() {
  SaveManager* saves = SaveManager::Instance;
  BetterSetting* row = betterSetting.get();
  if (saves && saves->config && row) row->Enable();
}

void FpsLimitSetting::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  if (key == "vsync") Refresh();
}

void InvertedSettingTroll::Start() {
  if (!betterSetting) betterSetting = gameObject().GetComponent<BetterSetting>();
  Refresh();
  if (subscribed_) return;
  CurrentSettings::A_SettingUpdated.Add(this, &InvertedSettingTroll::OnSettingUpdated);
  subscribed_ = true;
}

void InvertedSettingTroll::OnDestroy() {
  if (!subscribed_) return;
  CurrentSettings::A_SettingUpdated.Remove(this, &InvertedSettingTroll::OnSettingUpdated);
  subscribed_ = false;
}

void InvertedSettingTroll::Refresh() {
  SaveManager* saves = SaveManager::Instance;
  BetterSetting* row = betterSetting.get();
  if (!saves || !saves->config || !row) return;
  if (!ChallengeModifierInvertedControls::disableInvertedControlsOptions) {
    row->Enable();
    return;
  }
  // With the stage text shown at time 100 and a cooldown of 20, a refresh at 110 leaves a locked
  // row's text alone. One at 121 picks again: inside a stage the first text returns and the timer
  // restarts, outside one the second text appears and the timer is untouched.
  const float now = engine::Time::time();
  // Within the cooldown a row already showing the stage text keeps it; a row not locked yet (the
  // other inversion row, a page built after the first) is locked all the same.
  if (trollStage != 0 && row->IsDisabled() && now - startedTrollingTime <= trollCooldownSeconds) return;
  const char* key = "TROLL_INVERTED_CONTROLS_2";
  if (RunState::HasStage()) {
    startedTrollingTime = now;
    trollStage = 1;
    key = "TROLL_INVERTED_CONTROLS";
  }
  // A missing translation gives an empty reason, but the row is locked all the same.
  row->Disable(LocalizationUtility::TryGetEntry("Other", key).value_or(std::string()));
}

void InvertedSettingTroll::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  if (key == "vsync") Refresh();
}
