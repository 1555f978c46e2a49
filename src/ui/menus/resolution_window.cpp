/*
 * Shows the display modes as buttons and applies the one clicked. Each time the window is enabled
 * it reads the modes again and hands every mode's index to a button. A click sends that index to
 * the settings applier and marks nothing itself; the marker moves when A_ResolutionChanged reports
 * an index, which each button compares with its own.
 */
#include "ui/menus/resolution_window.h"

#include "engine/text/text.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/config_settings_utility.h"
#include "ui/menus/current_settings.h"

// ---- MyButtonResolution ----
void MyButtonResolution::Awake() {
  MyButton::Awake();
  CurrentSettings::A_ResolutionChanged.Add(this, &MyButtonResolution::OnResolutionChanged);
  if (engine::Button* b = GetButton()) {
    // The listener holds a handle instead of this, so a click after the component is gone does
    // nothing.
    engine::Handle<MyButtonResolution> self = this;
    b->AddListener([self] {
      if (MyButtonResolution* r = self.get()) r->ClickButton();
    });
  }
}

void MyButtonResolution::OnDestroy() {
  CurrentSettings::A_ResolutionChanged.Remove(this, &MyButtonResolution::OnResolutionChanged);
}

void MyButtonResolution::Mark(bool on) {
  if (engine::GameObject* m = selected.get()) m->SetActive(on);
}

void MyButtonResolution::SetResolution(const engine::Resolution& mode, bool isSelected, int index) {
  value = index;
  if (engine::Label* l = t_resolution.get()) l->SetText(engine::Format("{0}x{1}", mode.width, mode.height));
  Mark(isSelected);
}

void MyButtonResolution::ClickButton() {
  CurrentSettings* applier = CurrentSettings::Instance.get();
  SaveManager* saves = SaveManager::Instance;
  if (!applier || !saves || !saves->config) return;
  // std::any keeps the exact type, so whoever unpacks the value has to ask for int32_t.
  applier->BetterUpdateCfSettings("resolution", std::any(static_cast<int32_t>(value)), saves->config->cfVideoSettings);
}

// ---- ResolutionWindow ----
void ResolutionWindow::OnEnable() {
  // Refresh comes first because savedBtn is taken from the buttons it fills; with no modes the
  // first button is hidden and savedBtn is null.
  Refresh();
  MyButtonResolution* first = resolutionButtons.empty() ? nullptr : resolutionButtons.front().get();
  savedBtn = first && first->gameObject().activeSelf() ? first : nullptr;
  Window::OnEnable();
}

void ResolutionWindow::Refresh() {
  int configured = -1;
  if (SaveManager* saves = SaveManager::Instance; saves && saves->config) configured = saves->config->cfVideoSettings.resolution;
  std::vector<engine::Resolution> modes = ConfigSettingsUtility::GetMyResolutions();
  const int current =
      ConfigSettingsUtility::GetCurrentResolutionIndex(&modes, configured, engine::Screen::width(), engine::Screen::height());
  RefreshChoices(&modes, current);
}

void ResolutionWindow::RefreshChoices(const std::vector<engine::Resolution>* modes, int current) {
  engine::GameObject* prefab = resolutionButtonPrefab.get();
  if (!modes || !prefab) return;
  // Buttons may have been destroyed since the last refresh; the loops below dereference each
  // handle unchecked.
  std::erase_if(resolutionButtons, [](const auto& h) { return !h; });
  if (resolutionButtons.empty()) {
    // The template is itself choice 0, so clones are made only from index 1 on.
    MyButtonResolution* own = prefab->GetComponent<MyButtonResolution>();
    if (!own) return;
    resolutionButtons.push_back(own);
  }
  // Buttons are reused, not destroyed: with 5 buttons and 3 modes, indices 3 and 4 stay hidden.
  for (const auto& h : resolutionButtons) h->gameObject().SetActive(false);
  for (int i = 0; i < static_cast<int>(modes->size()); ++i) {
    if (i >= static_cast<int>(resolutionButtons.size())) {
      engine::GameObject* clone = engine::Instantiate(*prefab, prefab->transform().parent());
      MyButtonResolution* b = clone->GetComponent<MyButtonResolution>();
      if (!b) {
        engine::Destroy(clone);
        return;
      }
      resolutionButtons.push_back(b);
    }
    MyButtonResolution* b = resolutionButtons[i].get();
    b->gameObject().SetActive(true);
    b->SetResolution((*modes)[i], i == current, i);
  }
}
