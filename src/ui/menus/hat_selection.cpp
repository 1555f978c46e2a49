/*
 * Keeps the hat shown in the row, the popup's buttons and the stored preference in step. Selecting
 * a character loads its stored hat; a popup click or a step goes through SelectHat, which stores
 * the hat, updates popup and row, and then announces the change. Hovering raises a preview event
 * and stores nothing. A null hat means no hat throughout, and it is the first entry of the offered
 * list, which CheckInit must have built before it is used.
 */
#include "ui/menus/hat_selection.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "engine/input/input.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/menus/progress_buttons.h"

void RefreshHatRowWrapper(const engine::Handle<ButtonTextWrapper>& wrapper);  // hat_row_wrapper.cpp

namespace {
// Null until the save manager and its config exist. OnSelectCharacter then shows no hat, and
// SelectHat updates the display without storing.
Preferences* SavedPreferences() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? &saves->config->preferences : nullptr;
}
}  // namespace

// ---- popup ----
void HatSelectionPopupWindow::RefreshHatButtons(const std::vector<std::shared_ptr<const HatData>>& availableHats,
                                                const std::shared_ptr<const HatData>& selectedHat) {
  engine::GameObject* prefab = hatButtonPrefab.get();
  if (!hatButtonsBuilt) {
    hatButtonsBuilt = true;
    hatButtons.clear();
    // The prefab's own button becomes entry 0 and copies follow on demand: four hats on the first
    // call use it plus three copies, and a fifth hat later adds one more.
    if (MyButtonHat* own = prefab ? prefab->GetComponent<MyButtonHat>() : nullptr) hatButtons.push_back(own);
  }
  for (std::size_t i = 0; i < availableHats.size(); ++i) {
    if (i >= hatButtons.size()) {
      if (!prefab) break;
      engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent());
      // A copy without the component is still pushed, as null, so that button i keeps matching hat
      // i.
      hatButtons.push_back(copy ? copy->GetComponent<MyButtonHat>() : nullptr);
    }
    MyButtonHat* b = hatButtons[i].get();
    if (!b) continue;
    b->hatSelectionPopupWindow = this;
    b->Set(availableHats[i]);
    // Pointers are compared, and two nulls are equal, so the no-hat button is selected when no hat
    // is chosen.
    const bool selected = availableHats[i] == selectedHat;
    if (selected) startBtn = b;
    b->SetSelected(selected);
  }
  // Comes after the loop because the copies made there do not exist earlier.
  FindAllButtonsInWindow();
}

// Starts from the first button in case nothing matches, then takes the first match. The loop runs
// on after it to clear the other marks: with no hat, A and B listed and B chosen, the marks become
// false, false, true.
void HatSelectionPopupWindow::FindStartButton(const std::shared_ptr<const HatData>& hatData) {
  if (hatButtons.empty()) return;
  startBtn = hatButtons[0].get();
  bool found = false;
  for (const auto& h : hatButtons) {
    MyButtonHat* b = h.get();
    if (!b) continue;
    const bool match = b->hatData == hatData;
    if (match && !found) {
      startBtn = b;
      found = true;
    }
    b->SetSelected(match);
  }
}

void HatSelectionPopupWindow::HoverButton(std::shared_ptr<const HatData> hatData) {
  hatDataHover = hatData;
  HatSelection::HoverHat(hatData);
}

void HatSelectionPopupWindow::StopHoverButton(const std::shared_ptr<const HatData>& hatData) {
  // When the pointer moves from hat A to B, B's hover may arrive before A's stop. A no longer
  // equals the hovered hat then, so B's preview stays.
  if (hatDataHover != hatData) return;
  hatDataHover = nullptr;
  HatSelection::HoverHat(selectedHatBeforeOpenWindow);
}

void HatSelectionPopupWindow::ClickButton(std::shared_ptr<const HatData> hatData) {
  // Must be set before the popup is hidden, since OnDisable previews this hat; otherwise the
  // preview would jump back to the earlier one.
  selectedHatBeforeOpenWindow = hatData;
  if (HatSelection* s = hatSelection.get()) s->SelectHat(hatData);
  gameObject().SetActive(false);
}

void HatSelectionPopupWindow::CloseWindow() { gameObject().SetActive(false); }

void HatSelectionPopupWindow::Update() {
  Window::Update();
  if (!engine::Input::GetMouseButtonDown(0)) return;
  engine::RectTransform* area = windowRect.get();
  if (!area) return;
  const engine::Vector3 p = engine::Input::mousePosition();
  if (!engine::RectTransformUtility::RectangleContainsScreenPoint(*area, {p.x, p.y}, nullptr)) CloseWindow();
}

// Runs however the popup gets hidden, so a click, a close and a press outside all end with the
// preview settled and the hover back on the row's button.
void HatSelectionPopupWindow::OnDisable() {
  Window::OnDisable();
  HatSelection::HoverHat(selectedHatBeforeOpenWindow);
  ButtonManager::ForceHoverButton(b_hats.get());
}

// ---- hat row ----
void HatSelection::Awake() { MyButtonCharacter::A_Select.Add(this, &HatSelection::OnSelectCharacter); }

// The event is static and outlives this component, so the same pair added in Awake has to be
// removed.
void HatSelection::OnDestroy() { MyButtonCharacter::A_Select.Remove(this, &HatSelection::OnSelectCharacter); }

void HatSelection::OnEnable() {
  // Forced, so that hats bought since the last time are offered; the popup reads the list next and
  // needs it rebuilt first.
  CheckInit(true);
  if (HatSelectionPopupWindow* popup = hatSelectionPopupWindow.get()) popup->RefreshHatButtons(availableHats, selectedHatData);
}

void HatSelection::CheckInit(bool force) {
  if (!force && availableHatsBuilt) return;
  availableHatsBuilt = true;
  availableHats.assign(1, nullptr);
  if (DataManager* data = DataManager::Instance)
    for (const auto& hat : data->unsortedHats)
      if (hat && MyAchievements::IsPurchased(hat.get())) availableHats.push_back(hat);
  // No hat sorts before every hat.
  std::stable_sort(availableHats.begin(), availableHats.end(), [](const auto& a, const auto& b) {
    // Two nulls give false both ways, which the sort's strict ordering requires.
    if (!a || !b) return !a && b;
    return a->CompareTo(b.get()) < 0;
  });
}

// Reads the preference without writing it, and raises no A_HatChanged. The character kept here is
// the one SelectHat stores for.
void HatSelection::OnSelectCharacter(MyButtonCharacter* characterButton) {
  if (!characterButton || !characterButton->characterData) return;
  CheckInit(false);
  character = characterButton->characterData->eCharacter;
  Preferences* prefs = SavedPreferences();
  DataManager* data = DataManager::Instance;
  selectedHatData = prefs && data ? data->GetHat(prefs->GetCharacterHat(character)) : nullptr;
  if (HatSelectionPopupWindow* popup = hatSelectionPopupWindow.get()) popup->FindStartButton(selectedHatData);
  UpdateHatText();
}

void HatSelection::HoverHat(const std::shared_ptr<const HatData>& hatData) {
  if (A_HatHover.Count() > 0) A_HatHover.Raise(hatData.get());
}

void HatSelection::SelectHat(std::shared_ptr<const HatData> hatData) {
  CheckInit(false);
  selectedHatData = std::move(hatData);
  if (Preferences* prefs = SavedPreferences()) prefs->SetCharacterHat(character, selectedHatData ? selectedHatData->eHat : EHat::None);
  if (HatSelectionPopupWindow* popup = hatSelectionPopupWindow.get()) popup->FindStartButton(selectedHatData);
  UpdateHatText();
  // Raised last, so listeners already find the new hat in the field and in the preferences.
  A_HatChanged.Raise();
}

void HatSelection::StepHat(int dir) {
  CheckInit(false);
  const int n = static_cast<int>(availableHats.size());
  if (n == 0 || dir == 0) return;
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (availableHats[static_cast<std::size_t>(i)] && selectedHatData &&
        availableHats[static_cast<std::size_t>(i)]->eHat == selectedHatData->eHat)
      at = i;
  // C++ remainders can be negative, hence the added n: with four entries, stepping -1 from 0 gives
  // -1, then 3, the last entry. Stepping +1 from 3 gives 0.
  const int next = ((at + dir) % n + n) % n;
  SelectHat(availableHats[static_cast<std::size_t>(next)]);
}

void HatSelection::UpdateHatText() {
  CheckInit(false);
  if (engine::Label* name = t_hatName.get())
    name->SetText(selectedHatData ? selectedHatData->GetName()
                                  : LocalizationUtility::TryGetEntry(localizedNoHat.table, localizedNoHat.key).value_or(""));
  if (engine::Image* icon = i_hatIcon.get()) icon->sprite = selectedHatData ? FindMenuIcon(selectedHatData->GetIcon()) : noHatTexture;
  if (TextSizer* sizer = textSizer.get()) {
    // The sizer and then the wrapper run after the text is set, because they have to work from the
    // new name.
    sizer->Recalculate();
    sizer->Refresh();
  }
  RefreshHatRowWrapper(textWrapper);
}
