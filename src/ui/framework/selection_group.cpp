/*
 * Collects the toggle buttons below a group and routes their clicks, and forced choices, through
 * OnButtonSelect. That method applies the single, multiple and empty-choice rules, updates the
 * buttons and the selected list, then raises the event. The buttons only store their flags and
 * show or hide objects; the group decides who is chosen.
 */
#include "ui/framework/selection_group.h"

#include <algorithm>

void SelectionGroupToggleSingleButton::Select() {
  isSelected_ = true;
  for (const auto& h : enableOnSelect)
    if (engine::GameObject* o = h.get()) o->SetActive(true);
}

void SelectionGroupToggleSingleButton::Deselect() {
  isSelected_ = false;
  for (const auto& h : enableOnSelect)
    if (engine::GameObject* o = h.get()) o->SetActive(false);
}

void SelectionGroupToggleSingleButton::CanSelect(bool b) {
  canSelect_ = b;
  if (engine::GameObject* o = unselectableOverlay.get()) o->SetActive(!b);
}

void SelectionGroupToggleSingle::Awake() {
  FindButtons();
  // A choice made before Awake is kept. The index is clamped, so 5 with three buttons picks index
  // 2.
  if (!canSelectNothing && selectDefaultOnAwake && !buttons.empty() && !lastButton)
    ForceSelect(std::clamp(startIndex, 0, static_cast<int>(buttons.size()) - 1));
}

void SelectionGroupToggleSingle::FindButtons() {
  buttons.clear();
  for (SelectionGroupToggleSingleButton* b : GetComponentsInChildren<SelectionGroupToggleSingleButton>(true)) {
    buttons.push_back(b);
    // This runs again whenever the children change. Known buttons keep their selection and their
    // single listener; only new ones are wired and start deselected.
    if (registered_.count(b)) continue;
    registered_.insert(b);
    if (engine::Button* ui = b->GetButton()) {
      engine::Handle<SelectionGroupToggleSingle> self = this;
      engine::Handle<SelectionGroupToggleSingleButton> button = b;
      ui->AddListener([self, button] {
        if (SelectionGroupToggleSingle* g = self.get()) g->OnButtonSelect(button.get());
      });
    }
    b->Deselect();
  }
  built_ = true;
}

SelectionGroupToggleSingleButton* SelectionGroupToggleSingle::GetButton(int index) const {
  if (index < 0 || !built_ || index >= static_cast<int>(buttons.size())) return nullptr;
  return buttons[static_cast<std::size_t>(index)].get();
}

// Returns 0 when nothing matches as well as for the first button, so check lastButton to tell them
// apart.
int SelectionGroupToggleSingle::GetSelectedIndex() const {
  if (!built_) return 0;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] && buttons[i].get() == lastButton.get()) return static_cast<int>(i);
  return 0;
}

void SelectionGroupToggleSingle::ForceSelect(int index) {
  if (!built_) FindButtons();
  if (SelectionGroupToggleSingleButton* b = GetButton(index)) OnButtonSelect(b);
}

void SelectionGroupToggleSingle::SetNone() {
  // DeselectButton erases from selectedButtons, so the loop walks a copy. No event is raised here.
  std::vector<engine::Handle<SelectionGroupToggleSingleButton>> copy = selectedButtons;
  for (const auto& h : copy)
    if (SelectionGroupToggleSingleButton* b = h.get()) DeselectButton(b);
  selectedButtons.clear();
  lastButton = engine::Handle<SelectionGroupToggleSingleButton>();
}

void SelectionGroupToggleSingle::SelectButton(SelectionGroupToggleSingleButton* b) {
  b->Select();
  if (std::none_of(selectedButtons.begin(), selectedButtons.end(), [&](const auto& h) { return h.get() == b; }))
    selectedButtons.push_back(b);
  lastButton = b;
}

void SelectionGroupToggleSingle::DeselectButton(SelectionGroupToggleSingleButton* b) {
  b->Deselect();
  std::erase_if(selectedButtons, [&](const auto& h) { return h.get() == b; });
}

void SelectionGroupToggleSingle::OnButtonSelect(SelectionGroupToggleSingleButton* newBtn) {
  if (!newBtn || !newBtn->canSelect()) return;
  if (canSelectMultiple) {
    if (!newBtn->isSelected()) SelectButton(newBtn);
    else if (canSelectNothing || selectedButtons.size() > 1) DeselectButton(newBtn);
  } else if (!newBtn->isSelected()) {
    if (SelectionGroupToggleSingleButton* last = lastButton.get()) DeselectButton(last);
    SelectButton(newBtn);
  } else if (canSelectNothing) {
    DeselectButton(newBtn);
  }
  // Raised for each accepted click, including one that deselects the button or changes nothing.
  A_ButtonSelected.Raise(newBtn);
}
