/*
 * Fills the settings pages with one row per config field, each copied from a template that matches
 * the field's type, and keeps the rows in one list so that a reset can update them all. A row's
 * edit goes through the callback made in BuildSection to CurrentSettings, which is handed the
 * section to change. Building runs once, and the button scan, the placing of the reset buttons and
 * the navigation refresh all have to follow it. The remaining parts serve the rows: a header that
 * hides itself, a button that repeats a held direction, and a label that polls for the
 * controller's name.
 */
#include "ui/menus/settings/settings_window.h"

#include <algorithm>
#include <cctype>

#include "core/input/my_input_manager.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/localized_label.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/config_settings_utility.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/navigation.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;

// A localized text, or `fallback` when it is missing, empty or the lookup says it is missing.
std::string TextOr(std::string_view table, std::string_view key, const std::string& fallback) {
  if (!LocalizationUtility::HasLocalizedString(table, key)) return fallback;
  std::string s = LocalizationUtility::GetLocalizedString(table, key);
  if (s.empty() || s.starts_with("Missing localization")) return fallback;
  return s;
}

// An empty string counts as blank too, because all_of is true on an empty range. The lambda takes
// unsigned char because isspace is undefined for negative char values.
bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// ---- [Settings] ---------------------------------------------------------------------------------
void Settings::Awake() {
  // The first window to wake keeps Instance. A later one destroys its own object and returns
  // before subscribing, which is why Start and OnDestroy also compare Instance with this.
  if (Instance && Instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  MyButtonSettingRes::A_Clicked.Add(this, &Settings::OpenResolutionWindow);
}

void Settings::OnDestroy() {
  if (Instance.get() != this) return;
  MyButtonSettingRes::A_Clicked.Remove(this, &Settings::OpenResolutionWindow);
  Instance = engine::Handle<Settings>();
}

void Settings::Start() {
  if (Instance.get() != this) return;
  UpdateSettings();
  // The button scan comes after UpdateSettings, since the rows and their buttons do not exist
  // before it.
  if (Window* w = settingsWindow.get()) w->FindAllButtonsInWindow();
}

void Settings::OnEnable() {
  // The call goes by name, so the string has to stay equal to the one registered in Declare.
  Invoke("RebuildLayout", 0.01f);
}

void Settings::RebuildLayout() {
  UiUtility::RebuildUi(&transform());
}

void Settings::OnDisable() {
  if (SaveManager* saves = SaveManager::Instance) saves->SaveConfig();
}

void Settings::OpenResolutionWindow() {
  if (GameObject* w = resolutionWindow.get()) w->SetActive(true);
}

GameObject* Settings::TemplateFor(SettingType type) const {
  switch (type) {
    case SettingType::Enum:
      return enumPrefab.get();
    case SettingType::Slider:
      return sliderPrefab.get();
    case SettingType::Resolution:
      return resolutionPrefab.get();
    case SettingType::Control:
      return controlPrefab.get();
    case SettingType::Language:
      return languagePrefab.get();
    case SettingType::ControlNew:
      return controlPrefabNew.get();
    case SettingType::ControllerDisplay:
      return controllerDisplayPrefab.get();
  }
  return nullptr;
}

// Only appends, so a second call for the same section would double its rows. A null page skips the
// whole section.
void Settings::BuildSection(CFSettings& section, Transform* page) {
  if (!page) return;
  const std::vector<SettingHeader> headers = section.GetHeaders();
  const std::span<const SettingFieldInfo> fields = section.Fields();
  CurrentSettings* applier = CurrentSettings::Instance.get();
  // The callback outlives this call inside the rows, so it holds a handle and looks it up on each
  // edit; once CurrentSettings is gone, an edit does nothing.
  engine::Handle<CurrentSettings> applierHandle = applier;
  BetterSetting::SaveAction save = [applierHandle](const std::string& key, const std::any& value,
                                                   CFSettings& s) {
    if (CurrentSettings* c = applierHandle.get()) c->BetterUpdateCfSettings(key, value, s);
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    const SettingFieldInfo& field = fields[i];
    // A header's index is the position of the field it stands above: index 3 puts it right before
    // the fourth field's row.
    auto header = std::find_if(headers.begin(), headers.end(),
                               [i](const SettingHeader& h) { return h.index == static_cast<int>(i); });
    if (header != headers.end() && headerPrefab) {
      GameObject* h = engine::Instantiate(*headerPrefab, page);
      h->SetName("Header_" + header->header);
      h->SetActive(true);
      // Set comes after SetActive(true) because it may hide the header again through
      // CheckVisibility; in the opposite order a hidden header would reappear.
      if (auto* mono = h->GetComponent<SettingsHeaderMonoObject>()) mono->Set(*header);
      if (auto* label = h->GetComponentInChildren<engine::Label>(true))
        LocalizedLabel::Bind(*label, "SettingsHeaders", header->header);
    }
    GameObject* prefab = TemplateFor(ConfigSettingsUtility::GetSettingType(field));
    // A field whose type has no template gets no row, though a header made for its index stays on
    // the page.
    if (!prefab) continue;
    GameObject* row = engine::Instantiate(*prefab, page);
    const std::string key(field.name);
    row->SetName(key);
    row->SetActive(true);
    BetterSetting* setting = row->GetComponent<BetterSetting>();
    if (!setting) continue;
    settings.push_back(setting);
    // The field's type is found by trying int, float and text in turn. If none of them matches,
    // the row receives an empty std::any.
    std::any value;
    if (int32_t* v = section.FindInt(key))
      value = *v;
    else if (float* v = section.FindFloat(key))
      value = *v;
    else if (std::string* v = section.FindText(key))
      value = *v;
    setting->SetSetting(save, key, value, this, &section);
  }
  if (auto* nav = page->GetComponentInParent<TabsExplicitNavigation>(true)) nav->Refresh();
}

void Settings::UpdateSettings() {
  // The guard keeps a repeated call from adding every row again.
  if (built_) return;
  built_ = true;
  SaveManager* saves = SaveManager::Instance;
  if (saves && saves->config) {
    ConfigSaveFile& c = *saves->config;
    BuildSection(c.cfGameSettings, gameContent.get());
    BuildSection(c.cfVideoSettings, videoContent.get());
    BuildSection(c.cfControlSettings, controlContent.get());
    BuildSection(c.cfAudioSettings, audioContent.get());
    BuildSection(c.cfVisualsSettings, visualsContent.get());
    BuildSection(c.cfOtherSettings, otherContent.get());
  }
  // The rows were appended behind whatever the pages already held, so the reset buttons are moved
  // to the end only now.
  if (GameObject* b = btn_resetSettings.get()) {
    b->SetActive(true);
    b->transform().SetAsLastSibling();
  }
  if (GameObject* b = b_resetControls.get()) b->transform().SetAsLastSibling();
  // Navigation is refreshed last, when the rows exist and the reset buttons have their final
  // places.
  for (auto* nav : GetComponentsInChildren<TabsExplicitNavigation>(true)) nav->Refresh();
  if (TabsExplicitNavigation* n = gameContentNav.get()) n->Refresh();
  if (TabsExplicitNavigation* n = settingsNav.get()) n->Refresh();
}

void Settings::TryResetSaveFile() {
  DynamicWindows* windows = AlwaysUi::Instance ? AlwaysUi::Instance->dynamicWindows.get() : nullptr;
  if (!windows) return;
  // The prompt's answer comes later, when this window may be gone, so the callback keeps a handle
  // instead of this.
  engine::Handle<Settings> self = this;
  windows->NewWindowPrompt(
      TextOr("MainMenuOther", "WARNING", "Warning"),
      TextOr("DynamicWindows", "RESET_SAVE_FILE", "Are you sure you want to reset all of your settings?"),
      [self] {
        if (Settings* s = self.get()) s->ResetSaveFile();
      });
}

void Settings::ResetSaveFile() {
  SaveManager* saves = SaveManager::Instance;
  CurrentSettings* applier = CurrentSettings::Instance.get();
  if (!saves || !applier) return;
  saves->NewSaveConfig();
  if (!saves->config) return;
  ConfigSaveFile& c = *saves->config;
  // The rows were built with the addresses of the old config's sections. They are rebound to the
  // new ones before RefreshSettings has them update their values.
  const std::vector<CFSettings*> sections = {&c.cfGameSettings,    &c.cfVideoSettings,   &c.cfAudioSettings,
                                             &c.cfControlSettings, &c.cfVisualsSettings, &c.cfOtherSettings};
  for (auto& h : settings)
    if (BetterSetting* row = h.get()) row->RebindConfig(sections);
  applier->UpdateSave();
  RefreshSettings();
  if (playAbort) playAbort();
}

void Settings::ResetControls() {
  if (SettingsBindings::reset) SettingsBindings::reset();
  SaveManager* saves = SaveManager::Instance;
  CurrentSettings* applier = CurrentSettings::Instance.get();
  if (saves && saves->config && applier) {
    // These two go through the same applier call as a row's edit. The explicit int32_t gives the
    // std::any the type that BuildSection uses for whole-number fields; std::any does not convert
    // between number types.
    applier->BetterUpdateCfSettings("swap_menu_ab", int32_t{0}, saves->config->cfControlSettings);
    applier->BetterUpdateCfSettings("touch_controls", int32_t{0}, saves->config->cfControlSettings);
  }
  RefreshSettings();
}

void Settings::RefreshSettings() {
  for (auto& h : settings)
    if (BetterSetting* row = h.get()) row->UpdateValue();
}

// ---- [Rows' parts] ------------------------------------------------------------------------------
void SettingsHeaderMonoObject::Set(const SettingHeader& h) {
  index = h.index;
  header = h.header;
  // A header made on a page not shown yet wakes only when the page first shows.
  Awake();
  CheckVisibility();
}

void SettingsHeaderMonoObject::Awake() {
  // Set calls Awake directly and the engine may call it again later; the flag keeps the listener
  // from being added twice.
  if (subscribed_) return;
  CurrentSettings::A_SettingUpdated.Add(this, &SettingsHeaderMonoObject::OnSettingUpdated);
  subscribed_ = true;
}

void SettingsHeaderMonoObject::OnDestroy() {
  if (subscribed_)
    CurrentSettings::A_SettingUpdated.Remove(this, &SettingsHeaderMonoObject::OnSettingUpdated);
  subscribed_ = false;
}

void SettingsHeaderMonoObject::CheckVisibility() {
  // Other headers are left as they are. The advanced one is hidden when no config is loaded, and
  // it stays subscribed while hidden, so a later change of the setting can bring it back.
  if (header != "ADVANCED") return;
  SaveManager* saves = SaveManager::Instance;
  const bool show = saves && saves->config && saves->config->cfGameSettings.show_advanced_settings == 1;
  gameObject().SetActive(show);
}

void SettingsHeaderMonoObject::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  if (key == "show_advanced_settings") CheckVisibility();
}

void MyButtonSetting::StartHover() {
  if (engine::Graphic* g = background.get()) g->color = hoverColor;
  isHovering = true;
  ResetCooldown();
  // For the first 0.2 s after hover starts the axis is ignored: a row hovered at 5.0 s takes its
  // first step at 5.2 s at the earliest.
  canUseHorizontalTime = engine::Time::time() + 0.2f;
  A_StartHover.Raise();
}

void MyButtonSetting::StopHover() {
  if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
  A_StopHover.Raise();
}

void MyButtonSetting::ResetCooldown() {
  cooldownTimer = 0.3f;
  multiplier = 1;
  nextUpdateTime = engine::Time::time();
}

void MyButtonSetting::Update() {
  MyButton::Update();
  BetterSetting* row = betterSetting.get();
  if (!row || SettingsBindings::IsListening()) return;
  if (row->IsDisabled()) {
    // Forgetting the direction makes one that is still held count as a new press when the row is
    // enabled again.
    holdingDir = 0;
    return;
  }
  const float now = engine::Time::time();
  if (!isHovering || now < canUseHorizontalTime) return;
  const float axis =
      horizontalAxis ? horizontalAxis() : MyInputManager::GetAxis(MyInputManager::UIHorizontal);
  ProcessHorizontal(axis, now);
}

void MyButtonSetting::ProcessHorizontal(float axis, float now) {
  // Exactly 0.5 or -0.5 still counts as neutral. Any change of direction, a release included,
  // restarts the delay and the multiplier.
  const int dir = axis > 0.5f ? 1 : (axis < -0.5f ? -1 : 0);
  if (dir == holdingDir) {
    if (now < nextUpdateTime) return;
  } else {
    nextUpdateTime = now;
    holdingDir = dir;
    cooldownTimer = 0.3f;
    multiplier = 1;
  }
  nextUpdateTime = now + cooldownTimer;
  cooldownTimer = std::clamp(cooldownTimer * 0.6f, 0.01f, 0.35f);
  // The multiplier grows before it is handed over, so the first step passes 1.015 and the second
  // about 1.030.
  multiplier *= 1.015f;
  // Neutral passes through the timer code as well but steps nothing; the values it leaves are
  // reset by the next press, which is a change of direction.
  if (dir == 0) return;
  if (BetterSetting* row = betterSetting.get()) row->ControllerInputDir(dir, multiplier);
  if (playButtonSelect) playButtonSelect();
}

void MyButtonSettingRes::StartHover() {
  if (engine::Graphic* g = background.get()) g->color = hoverColor;
  isHovering = true;
}

void MyButtonSettingRes::StopHover() {
  if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
}

void SettingsCurrentController::OnEnable() {
  // Clearing the flag makes Refresh write the label again even if the name is the same as before.
  hasDisplayed = false;
  displayedController.clear();
  Refresh();
}

void SettingsCurrentController::Update() {
  // Unscaled time keeps the check running in the pause menu even if game time is stopped.
  const float now = engine::Time::unscaledTime();
  if (now < nextControllerCheck) return;
  nextControllerCheck = now + 0.25f;
  Refresh();
}

void SettingsCurrentController::Refresh() {
  engine::Label* label = t_controller.get();
  if (!label) return;
  std::string name;
  // The first name that is not blank wins: from "", "Pad A", "Pad B" the label gets "Pad A".
  for (const std::string& n : engine::Input::GetJoystickNames())
    if (!IsBlank(n)) {
      name = n;
      break;
    }
  if (name.empty()) name = TextOr("MainMenuOther", "NONE", "None");
  // The comparison comes after the fallback, so the text for no controller is also written just
  // once.
  if (hasDisplayed && name == displayedController) return;
  displayedController = name;
  hasDisplayed = true;
  label->SetText(name);
}
