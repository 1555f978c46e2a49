#pragma once
// The rows of the settings window: each is bound to one field of one section of the settings file,
// shows its value, turns left/right steps into changes and writes them through its save action
// (the applier's BetterUpdateCfSettings).
//
// Index: [Services] [BetterSetting] [EnumSetting] [BetterDropdownSetting] [SliderSetting]
//        [InputSetting] [Companions]
#include <any>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/core.h"
#include "engine/localization/localization.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"

class CFSettings;
class Settings;
class KeyDisplay;

// ---- [Services] ---------------------------------------------------------------------------------
// The controller bindings store and its texts live in the platform layer; the run layer installs
// these at boot (process scope). Unset, no capture runs and the rows show the action's name.
struct SettingsBindings {
  static inline std::function<bool()> isListening;
  static inline std::function<void(bool)> setListening;
  static inline std::function<bool(std::string_view action, int button)> set;
  static inline std::function<void()> reset;
  static inline std::function<std::string(std::string_view action)> displayForAction;
  static inline std::function<std::string()> fixedText;        // a keyboard row's label
  static inline std::function<std::string()> pressButtonText;  // shown while capturing
  static bool IsListening() { return isListening && isListening(); }
  static bool Installed() {
    return isListening && setListening && set && reset && displayForAction && fixedText && pressButtonText;
  }
};

// ---- [BetterSetting] ----------------------------------------------------------------------------
class BetterSetting : public engine::Component {
 public:
  using SaveAction = std::function<void(const std::string& key, const std::any& value, CFSettings& section)>;

  std::string _settingName;
  std::any _settingValue;            // the field's own type: int32_t, float or std::string
  CFSettings* cfSettings = nullptr;  // the section holding the field; re-pointed by RebindConfig
  SaveAction saveAction;
  engine::Handle<Settings> settings;
  std::vector<std::string> options;
  std::string description;
  engine::Handle<engine::Label> settingName;           // the row's label
  engine::Handle<engine::GameObject> disabledOverlay;  // may be absent
  engine::Handle<engine::Label> t_disabledText;        // may be absent
  bool subscribed = false, hasSubscribed = false;

  static const std::set<std::string, std::less<>>& hiddenSettings();
  static const std::set<std::string, std::less<>>& advancedSettings();

  virtual void SetSetting(SaveAction action, const std::string& key, std::any currentValue, Settings* window,
                          CFSettings* section);
  virtual void ControllerInputDir(int dir, float multiplier) = 0;
  virtual void OnSetting() {}
  virtual void ShowValue() = 0;

  void UpdateValue();
  void SaveValue();
  void RebindConfig(const std::vector<CFSettings*>& categories);
  void CheckExtraScripts();
  void CheckVisibility();
  void Disable(const std::string& disableText);
  void Enable();
  bool IsDisabled() const;
  void RefreshLanguage();
  void OnDestroy() override;

 private:
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
  void OnLocaleChanged(const engine::Locale&);
  // The section's class, kept apart: a replaced model frees the section cfSettings points at.
  const std::type_info* sectionType_ = nullptr;
};

// ---- [EnumSetting] ------------------------------------------------------------------------------
// A choice: "<" and ">" step through the options without wrapping.
class EnumSetting : public BetterSetting {
 public:
  engine::Handle<engine::Label> valueText;
  engine::Handle<engine::Button> leftButton, rightButton;  // "<" and ">"
  void Awake() override;
  int GetValue() const;
  void UpdateValue(int dir);
  using BetterSetting::UpdateValue;
  void ControllerInputDir(int dir, float) override { UpdateValue(dir); }
  void ShowValue() override;
};

// ---- [BetterDropdownSetting] --------------------------------------------------------------------
// "resolution" and "language": the value's name, and a button that opens the window to choose in.
class BetterDropdownSetting : public BetterSetting {
 public:
  engine::Handle<engine::Label> title;
  engine::Handle<engine::Button> resButton;
  void Awake() override;
  // Opens the window the row's key chooses in: the resolution list or the language window.
  void OpenChooser();
  int GetValue() const;
  void ShowValue() override;
  void ControllerInputDir(int dir, float multiplier) override;
  void ValueChanged() { SaveValue(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnResolutionChanged(int);
  bool listening_ = false;
};

// ---- [SliderSetting] ----------------------------------------------------------------------------
class SliderSetting : public BetterSetting {
 public:
  engine::Handle<engine::InputField> valueText;
  engine::Handle<engine::Slider> slider;
  engine::Handle<engine::Image> fill;            // the track's filled part
  engine::Handle<engine::RectTransform> handle;  // moved along the track
  bool useWholeNumbers = false;

  void Awake() override;
  void SetSetting(SaveAction action, const std::string& key, std::any currentValue, Settings* window,
                  CFSettings* section) override;
  void UpdateValueSlider();
  void UpdateValueInputField();
  void ControllerInputDir(int dir, float multiplier) override;
  float GetValue() const;
  void ShowValue() override;
};

// ---- [InputSetting] -----------------------------------------------------------------------------
// A binding: keyboard rows say the key is fixed; controller rows show the bound button and, when
// activated, capture the next controller button or trigger as the action's binding.
class InputSetting : public BetterSetting {
 public:
  engine::Handle<engine::Label> keyLabel;  // the display slot's text
  bool nativeListening = false;
  int nativeListenGeneration = 0;
  engine::Handle<engine::EventSystem> nativeEventSystem;
  bool previousNavigation = true;
  bool nativeSubscribed = false;

  bool IsNativeControllerRow() const;
  void Awake() override;
  void OnSetting() override;
  void ShowValue() override;
  void SetNativeLabel(const std::string& label);
  void StartListening(int slot = 0);
  void EndNativeListening();
  void ControllerInputDir(int, float) override {}
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine ListenForNativeButton();
};

// ---- [Companions] -------------------------------------------------------------------------------
// Keeps the frame-rate row enabled (no vSync lock on it here).
class FpsLimitSetting : public engine::Component {
 public:
  engine::Handle<BetterSetting> betterSetting;
  void Start() override;
  void OnDestroy() override;
  void Refresh();

 private:
  void OnSettingUpdated(const std::string& key, const std::any&, const std::any&);
  void OnLocaleChanged(const engine::Locale&) { Refresh(); }
  bool subscribed_ = false;
};

// The inverted-controls challenge locks the inversion rows, with a teasing reason.
class InvertedSettingTroll : public engine::Component {
 public:
  engine::Handle<BetterSetting> betterSetting;
  float startedTrollingTime = 0;  // engine time of the stage text
  float trollCooldownSeconds = 20;
  static inline int trollStage = 0;  // process scope: 1 once the stage text was shown
  void Start() override;
  void OnDestroy() override;
  void Refresh();

 private:
  void OnSettingUpdated(const std::string& key, const std::any&, const std::any&);
  bool subscribed_ = false;
};
