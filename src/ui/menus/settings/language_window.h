#pragma once
// The language window: a toggle button per offered locale with a code, labelled with the
// language's own name, the stored choice preselected; choosing one writes "language". The buttons
// and labels around it open the window and follow the choice.
#include <any>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/localization/localization.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"
#include "ui/framework/selection_group.h"
#include "ui/framework/window_manager.h"

class BetterSetting;

class LanguageWindow : public Window {
 public:
  engine::Handle<engine::GameObject> languageButtonPrefab;  // the first button, also the template
  engine::Handle<SelectionGroupToggleSingle> selectionGroup;
  std::vector<engine::Handle<SelectionGroupToggleSingleButton>> buttons;  // display order
  std::vector<int> localeIndices;  // button i shows available locale localeIndices[i]

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void Refresh();
  void OnLanguageSelected(SelectionGroupToggleSingleButton* btn);

 private:
  bool subscribed_ = false;
};

// On a button: its click opens the language window.
class LanguageButton : public engine::Component {
 public:
  void Awake() override;
  void OpenLanguages();
};

// The settings row's chooser button does the same.
class MyButtonSettingLanguage : public MyButton {
 public:
  void StartHover() override { isHovering = true; }
  void StopHover() override { isHovering = false; }
  void OnClick() override;
};

class TextSizer;
class ButtonTextWrapper;

// A main-menu label with the current language's name; its button is re-sized to the new name a
// frame after a change.
class LanguageButtonMenu : public engine::Component {
 public:
  engine::Handle<engine::Label> languageText;
  engine::Handle<TextSizer> textSizer;                  // may be absent
  engine::Handle<ButtonTextWrapper> buttonTextWrapper;  // may be absent
  static void Declare(engine::TypeBuilder& t) {
    t.Method("DelayedRefresh", &LanguageButtonMenu::DelayedRefresh);
  }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnLocaleChanged(const engine::Locale& locale);
  void DelayedRefresh();

 private:
  bool subscribed_ = false;
};

// The language row re-reads its value when "language" is written.
class LanguageSettingButton : public engine::Component {
 public:
  engine::Handle<BetterSetting> betterSetting;
  void Awake() override;
  void OnDestroy() override;
  void OnSettingUpdated(const std::string& settingName, const std::any& oldValue, const std::any& newValue);

 private:
  bool subscribed_ = false;
};

// No language is chosen automatically beyond what the settings applier adopts at the first start.
class LanguageStartup : public engine::Component {};

// The language window under `parent` (inactive until opened).
LanguageWindow* BuildLanguageWindow(engine::Transform& parent);
// The resolution list under `parent` (inactive until opened).
engine::GameObject* BuildResolutionWindow(engine::Transform& parent);
