#pragma once
// The settings window: a row per field of the six settings sections, under their headers, on six
// tab pages; resets of everything and of the controls; the row button that repeats a held
// direction; the connected controller's name. BuildSettingsWindow makes the whole window (the main
// menu's settings tab and the pause menu's settings page use the same one).
//
// Index: [Settings] [Rows' parts] [Builder]
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/config_settings_utility.h"
#include "ui/menus/settings/settings_rows.h"

class ButtonNavigationSelectionOnly;
class TabsExplicitNavigation;
struct SettingHeader;

// ---- [Settings] ---------------------------------------------------------------------------------
class Settings : public engine::Component {
 public:
  // Process scope: the live window, set when it wakes, cleared when it is destroyed.
  static inline engine::Handle<Settings> Instance;

  // Row templates (inactive), one per row kind, and the header template.
  engine::Handle<engine::GameObject> enumPrefab, sliderPrefab, resolutionPrefab, controlPrefab,
      controlPrefabNew, controllerDisplayPrefab, headerPrefab, languagePrefab;
  engine::Handle<engine::Transform> videoContent, gameContent, audioContent, controlContent, visualsContent,
      otherContent;
  std::vector<engine::Handle<BetterSetting>> settings;
  engine::Handle<engine::GameObject> resolutionWindow;
  engine::Handle<Window> settingsWindow;
  engine::Handle<engine::GameObject> btn_resetSettings, b_resetControls;
  engine::Handle<TabsExplicitNavigation> gameContentNav, settingsNav;
  // The abort sound of the reset (the sound service installs it; process scope).
  static inline std::function<void()> playAbort;

  static void Declare(engine::TypeBuilder& t) { t.Method("RebuildLayout", &Settings::RebuildLayout); }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void UpdateSettings();
  void OpenResolutionWindow();
  void TryResetSaveFile();
  void ResetSaveFile();
  void ResetControls();
  void RefreshSettings();
  void RebuildLayout();
  void SyncSteamAchievements() {}
  void SyncAchievements() {}
  void OnResButtonClicked() {}
  void OnResChanged(int) {}
  // The header and field rows of one section, appended to `page`.
  void BuildSection(CFSettings& section, engine::Transform* page);

 private:
  engine::GameObject* TemplateFor(SettingType type) const;
  bool built_ = false;
};

// ---- [Rows' parts] ------------------------------------------------------------------------------
class SettingsHeaderMonoObject : public engine::Component {
 public:
  int index = 0;
  std::string header;
  void Set(const SettingHeader& h);
  void Awake() override;
  void Start() override { CheckVisibility(); }
  void OnDestroy() override;
  void CheckVisibility();

 private:
  void OnSettingUpdated(const std::string& key, const std::any&, const std::any&);
  bool subscribed_ = false;
};

// The row's own button: hover colour, and a held left or right that steps the row at once, then
// after 0.3 s, 0.18 s, 0.108 s ... down to 0.01 s, each step 1.5 % larger than the last.
class MyButtonSetting : public MyButton {
 public:
  engine::Handle<BetterSetting> betterSetting;
  engine::Handle<engine::Graphic> background;
  engine::Color defaultColor{0, 0, 0, 0};
  engine::Color hoverColor{1, 1, 1, 0.08f};
  engine::Event<> A_StartHover, A_StopHover;
  float nextUpdateTime = 0;
  int holdingDir = 0;  // -1, 0, 1
  float cooldownTimer = 0.3f;
  float multiplier = 1;
  float canUseHorizontalTime = 0;
  // The horizontal menu axis; the input facade's "UIHorizontal" when unset (tests drive it).
  static inline std::function<float()> horizontalAxis;

  MyButtonSetting() = default;
  // A copy (a row made from its template) takes the configuration, not the listeners.
  MyButtonSetting(const MyButtonSetting& o)
      : MyButton(o),
        betterSetting(o.betterSetting),
        background(o.background),
        defaultColor(o.defaultColor),
        hoverColor(o.hoverColor),
        nextUpdateTime(o.nextUpdateTime),
        holdingDir(o.holdingDir),
        cooldownTimer(o.cooldownTimer),
        multiplier(o.multiplier),
        canUseHorizontalTime(o.canUseHorizontalTime) {}

  void StartHover() override;
  void StopHover() override;
  void OnClick() override {}
  void ResetCooldown();
  void ResetCanUseHorizontalTime() { canUseHorizontalTime = engine::Time::time() + 0.2f; }
  void Update() override;
  void ProcessHorizontal(float axis, float now);
};

class MyButtonSettingRes : public MyButton {
 public:
  engine::Handle<engine::Graphic> background;
  engine::Color defaultColor{0, 0, 0, 0};
  engine::Color hoverColor{1, 1, 1, 0.08f};
  static inline engine::Event<> A_Clicked;
  void StartHover() override;
  void StopHover() override;
  void OnClick() override { A_Clicked.Raise(); }
};

// The connected controller's name, checked four times a second.
class SettingsCurrentController : public engine::Component {
 public:
  engine::Handle<engine::Label> t_controller;
  float nextControllerCheck = 0;
  std::string displayedController;
  bool hasDisplayed = false;
  void OnEnable() override;
  void Update() override;
  void Refresh();
};

// ---- [Builder] ----------------------------------------------------------------------------------
// The whole window under `parent` (stretched over it): tab row, six scrolling pages, the row
// templates and the reset buttons. `back` runs on the back button and Escape.
Settings* BuildSettingsWindow(engine::Transform& parent, std::function<void()> back = nullptr);
