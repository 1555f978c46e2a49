/*
 * Declares a toggle button that stores its own selected and selectable flags, and the group that
 * changes them. Clicks reach the group through listeners it adds to each button, so OnClick stays
 * empty. Outside code listens to the group's event and reads the result from the buttons.
 */
#pragma once
// Toggle groups: a parent component that wires the toggle buttons below it and keeps one (or
// several) chosen, with an event after every accepted click or forced choice.
#include <unordered_set>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "ui/framework/my_button.h"

class SelectionGroupToggleSingleButton : public MyButton {
 public:
  std::vector<engine::Handle<engine::GameObject>> enableOnSelect;
  engine::Handle<engine::GameObject> unselectableOverlay;
  bool canSelect() const { return canSelect_; }
  bool isSelected() const { return isSelected_; }
  virtual void Select();
  virtual void Deselect();
  // Blocks or allows later choices only; a button already selected stays selected.
  void CanSelect(bool b);
  void StartHover() override { isHovering = true; }
  void StopHover() override { isHovering = false; }
  void OnClick() override {}

 private:
  bool canSelect_ = true;
  bool isSelected_ = false;
};

class SelectionGroupToggleSingle : public engine::Component {
 public:
  // The button passed may just have been deselected, so read isSelected() on it.
  engine::Event<SelectionGroupToggleSingleButton*> A_ButtonSelected;
  int startIndex = 0;
  bool canSelectMultiple = false;
  bool canSelectNothing = false;
  bool selectDefaultOnAwake = false;
  // The most recently selected button, which single mode deselects before choosing another.
  engine::Handle<SelectionGroupToggleSingleButton> lastButton;
  std::vector<engine::Handle<SelectionGroupToggleSingleButton>> buttons;
  std::vector<engine::Handle<SelectionGroupToggleSingleButton>> selectedButtons;

  void Awake() override;
  void OnTransformChildrenChanged() override { FindButtons(); }
  void FindButtons();
  void ForceSelect(int index);
  SelectionGroupToggleSingleButton* GetButton(int index) const;
  int GetSelectedIndex() const;
  void SetNone();
  void OnButtonSelect(SelectionGroupToggleSingleButton* newBtn);

 private:
  void SelectButton(SelectionGroupToggleSingleButton* b);
  void DeselectButton(SelectionGroupToggleSingleButton* b);
  bool built_ = false;
  // Buttons that already have the group's listener, so a repeated FindButtons does not add a
  // second one.
  std::unordered_set<const SelectionGroupToggleSingleButton*> registered_;
};
