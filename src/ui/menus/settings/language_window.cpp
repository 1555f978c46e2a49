/*
 * Offers the languages as buttons copied from one template and keeps the labels around the window
 * in step. Refresh rebuilds the list each time the window is enabled and pairs buttons with
 * locales through localeIndices; a click comes back through the selection group, is turned into a
 * locale index again and is written through CurrentSettings. The menu label and the settings row
 * do not hear from the window: they listen to the locale-changed and setting-updated events. The
 * two builders at the end put their windows together in an inactive state.
 */
#include "ui/menus/settings/language_window.h"

#include <algorithm>

#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/navigation.h"
#include "ui/menus/resolution_window.h"
#include "ui/menus/settings/settings_rows.h"

// ---- LanguageWindow -----------------------------------------------------------------------------
void LanguageWindow::Awake() {
  Window::Awake();
  if (SelectionGroupToggleSingle* g = selectionGroup.get()) {
    g->A_ButtonSelected.Add(this, &LanguageWindow::OnLanguageSelected);
    // Remembered so that OnDestroy takes back only a subscription that was really made; the group
    // may have been missing here.
    subscribed_ = true;
  }
}

void LanguageWindow::OnEnable() {
  // Runs ahead of the base class, so the buttons and startBtn are already settled when
  // Window::OnEnable is entered.
  Refresh();
  Window::OnEnable();
}

void LanguageWindow::Start() {
  FindAllButtonsInWindow();
  UiUtility::RebuildUi(&transform());
}

void LanguageWindow::OnDestroy() {
  if (subscribed_)
    if (SelectionGroupToggleSingle* g = selectionGroup.get())
      g->A_ButtonSelected.Remove(this, &LanguageWindow::OnLanguageSelected);
  subscribed_ = false;
  Window::OnDestroy();
}

void LanguageWindow::Refresh() {
  engine::GameObject* prefab = languageButtonPrefab.get();
  SelectionGroupToggleSingle* group = selectionGroup.get();
  if (!prefab || !group) return;
  // The template itself serves as button 0, so copies are needed only from the second language on.
  if (buttons.empty())
    if (auto* first = prefab->GetComponent<SelectionGroupToggleSingleButton>()) buttons.push_back(first);
  if (buttons.empty()) return;
  const std::vector<engine::Locale>& locales = engine::Localization::AvailableLocales();
  localeIndices.clear();
  // Locales without a code are left out, so a button's place and its locale index can differ: if
  // the second of three locales has no code, the list is 0, 2 and button 1 stands for locale 2.
  for (size_t i = 0; i < locales.size(); ++i)
    if (!locales[i].code.empty()) localeIndices.push_back(static_cast<int>(i));
  // Buttons are added here and not removed, so a later call with the same locales finds enough of
  // them and copies nothing. A copy without the toggle component ends the loop, since the count
  // would otherwise never grow.
  while (buttons.size() < localeIndices.size()) {
    engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent());
    // The template already counts as one, so a template named "Language" gives "Language1" as the
    // first copy.
    copy->SetName(prefab->name() + std::to_string(buttons.size()));
    auto* b = copy->GetComponent<SelectionGroupToggleSingleButton>();
    if (!b) break;
    buttons.push_back(b);
  }
  // Buttons beyond this count, left from a longer list, are hidden rather than destroyed and can
  // be used again.
  const size_t shown = std::min(buttons.size(), localeIndices.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    SelectionGroupToggleSingleButton* b = buttons[i].get();
    if (!b) continue;
    b->gameObject().SetActive(i < shown);
    if (i >= shown) continue;
    if (auto* label = b->GetComponentInChildren<engine::Label>(true))
      label->SetText(LocalizationUtility::GetLanguageName(&locales[localeIndices[i]]));
    if (engine::Button* ui = b->GetButton()) {
      ui->navigation.mode = engine::Navigation::Mode::Explicit;
      // The chain does not wrap: the first button has nothing above it and the last shown one
      // nothing below, so focus cannot move onto a hidden button.
      ui->navigation.selectOnUp = i > 0 && buttons[i - 1] ? buttons[i - 1]->GetButton() : nullptr;
      ui->navigation.selectOnDown = i + 1 < shown && buttons[i + 1] ? buttons[i + 1]->GetButton() : nullptr;
    }
  }
  // Comes after the copying and hiding, and before ForceSelect, which addresses a button by its
  // place in the group.
  group->FindButtons();
  int current = 0;
  SaveManager* saves = SaveManager::Instance;
  // The stored value is an index into the available locales, not a button position, so it is
  // looked up in localeIndices: with the list 0, 2 a stored 2 selects position 1. Without a config
  // the lookup uses 0.
  if (saves && saves->config) current = saves->config->cfGameSettings.language;
  auto at = std::find(localeIndices.begin(), localeIndices.end(), current);
  if (at != localeIndices.end()) {
    const int position = static_cast<int>(at - localeIndices.begin());
    // The group's own order is the hierarchy order, the same as the buttons'.
    group->ForceSelect(position);
    FindAllButtonsInWindow();
    startBtn = buttons[position].get();
  } else {
    FindAllButtonsInWindow();
    // The stored index has no button, so none is named as the start button.
    startBtn = engine::Handle<MyButton>();
  }
}

void LanguageWindow::OnLanguageSelected(SelectionGroupToggleSingleButton* btn) {
  SaveManager* saves = SaveManager::Instance;
  CurrentSettings* applier = CurrentSettings::Instance.get();
  if (!btn || !saves || !saves->config || !applier) return;
  // Finds the button's place by address; the locale index is then read at the same place, which
  // undoes the pairing made in Refresh.
  auto at = std::find_if(buttons.begin(), buttons.end(), [btn](const auto& h) { return h.get() == btn; });
  const size_t position = static_cast<size_t>(at - buttons.begin());
  if (at == buttons.end() || position >= localeIndices.size()) return;
  saves->config->hasSelectedLanguage = true;
  // LanguageSettingButton compares against this same name, so the two strings have to change
  // together.
  applier->BetterUpdateCfSettings("language", int32_t{localeIndices[position]},
                                  saves->config->cfGameSettings);
}

// ---- Buttons and labels -------------------------------------------------------------------------
void LanguageButton::Awake() {
  if (engine::Button* b = GetComponent<engine::Button>()) {
    engine::Handle<LanguageButton> self = this;
    b->AddListener([self] {
      if (LanguageButton* l = self.get()) l->OpenLanguages();
    });
  }
}

void LanguageButton::OpenLanguages() {
  if (AlwaysUi::Instance) AlwaysUi::Instance->OpenLanguageWindow();
}

void MyButtonSettingLanguage::OnClick() {
  if (AlwaysUi::Instance) AlwaysUi::Instance->OpenLanguageWindow();
}

void LanguageButtonMenu::Awake() {
  engine::Localization::SelectedLocaleChanged.Add(this, &LanguageButtonMenu::OnLocaleChanged);
  subscribed_ = true;
}

void LanguageButtonMenu::Start() {
  // The event reports only later changes, so the current locale is passed through the same handler
  // once to fill the label.
  if (const engine::Locale* l = engine::Localization::SelectedLocale()) OnLocaleChanged(*l);
}

void LanguageButtonMenu::OnDestroy() {
  if (subscribed_)
    engine::Localization::SelectedLocaleChanged.Remove(this, &LanguageButtonMenu::OnLocaleChanged);
  subscribed_ = false;
}

void LanguageButtonMenu::OnLocaleChanged(const engine::Locale& locale) {
  if (engine::Label* t = languageText.get()) t->SetText(LocalizationUtility::GetLanguageName(&locale));
  // Invoke finds the method by the name registered in Declare, so the string, the registration and
  // the method must be renamed together. While the object is inactive only the text changes and no
  // resize is scheduled.
  if (isActiveAndEnabled()) Invoke("DelayedRefresh", 0.0f);
}

void LanguageButtonMenu::DelayedRefresh() {
  if (TextSizer* sizer = textSizer.get()) {
    sizer->Refresh();
    sizer->Recalculate();
  }
  if (ButtonTextWrapper* wrapper = buttonTextWrapper.get()) wrapper->Refresh();
}

void LanguageSettingButton::Awake() {
  CurrentSettings::A_SettingUpdated.Add(this, &LanguageSettingButton::OnSettingUpdated);
  subscribed_ = true;
}

void LanguageSettingButton::OnDestroy() {
  if (subscribed_) CurrentSettings::A_SettingUpdated.Remove(this, &LanguageSettingButton::OnSettingUpdated);
  subscribed_ = false;
}

void LanguageSettingButton::OnSettingUpdated(const std::string& settingName, const std::any&,
                                             const std::any&) {
  // The event is shared by the settings, so other names are dropped. The values it carries are
  // ignored, because the row fetches its own.
  if (settingName != "language") return;
  if (BetterSetting* row = betterSetting.get()) row->UpdateValue();
}

// ---- Builder ------------------------------------------------------------------------------------
LanguageWindow* BuildLanguageWindow(engine::Transform& parent) {
  engine::RectTransform* root = engine::ui::CreateChild(parent, "LanguageWindow");
  root->Stretch();
  engine::GameObject& go = root->gameObject();
  // Switched off before components are added, so that the window does not wake until its template
  // and group are assigned below.
  go.SetActive(false);
  engine::Image* dim = go.AddComponent<engine::Image>();
  dim->color = engine::Color(0, 0, 0, 0.6f);
  // The panel is as tall as its languages.
  engine::RectTransform* list = engine::ui::CreateChild(root->transform(), "List");
  list->anchorMin = list->anchorMax = {0.5f, 0.5f};
  // The height starts at 0 and is left to the fitter. Three languages need two paddings of 30,
  // three rows of 52 and two gaps of 6, which makes 228.
  list->sizeDelta = {620, 0};
  list->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.08f, 0.08f, 0.11f, 0.96f);
  auto* layout = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->padding = engine::RectOffset{30, 30, 30, 30};
  layout->spacing = 6;
  // The layout places the rows but leaves their size alone, so each keeps its own 560 by 52; that
  // width is the panel's 620 less both side paddings.
  layout->childControlWidth = false;
  layout->childControlHeight = false;
  layout->childAlignment = engine::TextAlignment::Top;
  list->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit =
      engine::ContentSizeFitter::FitMode::PreferredSize;
  auto* group = list->gameObject().AddComponent<SelectionGroupToggleSingle>();

  engine::RectTransform* first = engine::ui::CreateChild(list->transform(), "Language");
  first->sizeDelta = {560, 52};
  engine::Image* bg = first->gameObject().AddComponent<engine::Image>();
  bg->color = engine::Color(0.22f, 0.22f, 0.3f, 1);
  engine::Button* b = first->gameObject().AddComponent<engine::Button>();
  b->targetGraphic = bg;
  auto* toggle = first->gameObject().AddComponent<SelectionGroupToggleSingleButton>();
  engine::RectTransform* marker = engine::ui::CreateChild(first->transform(), "Selected");
  marker->anchorMin = {0, 0};
  marker->anchorMax = {0, 1};
  marker->pivot = {0, 0.5f};
  // The anchors span the row's height, so a height delta of 0 means as tall as the row, while the
  // width is a plain 10.
  marker->sizeDelta = {10, 0};
  marker->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.95f, 0.7f, 0.25f, 1);
  toggle->enableOnSelect.push_back(&marker->gameObject());
  marker->gameObject().SetActive(false);
  engine::Label* label = engine::ui::CreateChild<engine::Label>(first->transform(), "Text");
  label->rectTransform()->Stretch();
  label->fontSize = 32;
  label->alignment = engine::TextAlignment::Center;
  // The label covers the whole row and would otherwise catch the pointer in place of the button's
  // background.
  label->raycastTarget = false;

  // Escape or a language choice leaves the window.
  engine::RectTransform* back = engine::ui::CreateChild(root->transform(), "Back");
  back->anchorMin = back->anchorMax = {0.5f, 0.5f};
  back->sizeDelta = {1, 1};
  engine::Button* backButton = back->gameObject().AddComponent<engine::Button>();
  back->gameObject().AddComponent<BackEscape>();
  engine::Handle<engine::GameObject> self = &go;
  backButton->AddListener([self] {
    // Closing deactivates the object and keeps it, so the next opening goes through OnEnable and
    // refreshes the list.
    if (engine::GameObject* w = self.get()) w->SetActive(false);
  });

  LanguageWindow* window = go.AddComponent<LanguageWindow>();
  window->languageButtonPrefab = &first->gameObject();
  // Must be set before the object is first activated: Awake subscribes to the group once, and a
  // group assigned later would not be heard.
  window->selectionGroup = group;
  return window;
}

// The display modes as a list of choices; the first is also the template of the others.
engine::GameObject* BuildResolutionWindow(engine::Transform& canvas) {
  engine::RectTransform* root = engine::ui::CreateChild(canvas, "ResolutionWindow");
  root->Stretch();
  engine::GameObject& go = root->gameObject();
  go.SetActive(false);
  go.AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.6f);
  engine::RectTransform* panel = engine::ui::CreateChild(root->transform(), "Panel");
  panel->anchorMin = panel->anchorMax = {0.5f, 0.5f};
  // The height is fixed here, with no fitter: 900 less the list's margins leaves 860, room for
  // fourteen rows of 52 with gaps of 6, which take 806.
  panel->sizeDelta = {620, 900};
  panel->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.08f, 0.08f, 0.11f, 0.96f);
  engine::RectTransform* list = engine::ui::CreateChild(panel->transform(), "List");
  list->anchorMin = {0, 0};
  list->anchorMax = {1, 1};
  // On stretched anchors a delta of -40 leaves a margin of 20 on every side, so the list is 580
  // wide and holds the 560 wide rows.
  list->sizeDelta = {-40, -40};
  auto* layout = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 6;
  layout->childControlWidth = false;
  layout->childControlHeight = false;
  layout->childAlignment = engine::TextAlignment::Top;
  engine::RectTransform* first = engine::ui::CreateChild(list->transform(), "Resolution");
  first->sizeDelta = {560, 52};
  engine::Image* bg = first->gameObject().AddComponent<engine::Image>();
  bg->color = engine::Color(0.22f, 0.22f, 0.3f, 1);
  engine::Button* b = first->gameObject().AddComponent<engine::Button>();
  b->targetGraphic = bg;
  auto* choice = first->gameObject().AddComponent<MyButtonResolution>();
  engine::RectTransform* marker = engine::ui::CreateChild(first->transform(), "Selected");
  marker->anchorMin = {0, 0};
  marker->anchorMax = {0, 1};
  marker->pivot = {0, 0.5f};
  marker->sizeDelta = {10, 0};
  marker->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.95f, 0.7f, 0.25f, 1);
  // No selection group is used in this list; each choice holds its own marker and, below, its own
  // label.
  choice->selected = &marker->gameObject();
  engine::Label* label = engine::ui::CreateChild<engine::Label>(first->transform(), "Text");
  label->rectTransform()->Stretch();
  label->fontSize = 32;
  label->alignment = engine::TextAlignment::Center;
  label->raycastTarget = false;
  choice->t_resolution = label;
  // Escape closes the list.
  engine::RectTransform* back = engine::ui::CreateChild(root->transform(), "Back");
  back->sizeDelta = {1, 1};
  engine::Button* backButton = back->gameObject().AddComponent<engine::Button>();
  back->gameObject().AddComponent<BackEscape>();
  engine::Handle<engine::GameObject> self = &go;
  backButton->AddListener([self] {
    if (engine::GameObject* w = self.get()) w->SetActive(false);
  });
  go.AddComponent<ResolutionWindow>()->resolutionButtonPrefab = &first->gameObject();
  // Handed back still inactive, so opening it is up to the caller.
  return &go;
}
