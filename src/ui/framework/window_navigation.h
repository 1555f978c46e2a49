#pragma once
// Controller links of generated buttons below a tab button (a grid, a vertical list), and the
// guard that gives the controller selection back after a click on empty space.
#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace window_navigation {
// The direct children of `parent` that carry a button and are active themselves, in child order.
std::vector<engine::Button*> ActiveChildButtons(engine::Transform& parent);
// Explicit navigation, no wrap-around, with the four links.
void SetExplicit(engine::Selectable& s, engine::Selectable* up, engine::Selectable* down, engine::Selectable* left,
                 engine::Selectable* right);
}  // namespace window_navigation

// Rows of a grid link up to the row above (the first row to the tab), down to the row below; a
// button of the row before a short last row goes down to the last button.
class TabGridNavigation : public engine::Component {
 public:
  engine::Handle<engine::GameObject> buttonsParent;
  void Set(engine::Button* tabButton);
  // The row length: a fixed column count when the grid has one, else the buttons in the top row.
  int RowLength(const std::vector<engine::Button*>& buttons);
};

// A list links each button to its neighbours; the first goes up to the tab.
class TabVerticalNavigation : public engine::Component {
 public:
  engine::Handle<engine::GameObject> buttonsParent;
  void Set(engine::Button* tabButton);
};

// A pointer press that cleared the selection selects the last selected object again.
class UiFocusManager : public engine::Component {
 public:
  engine::Handle<engine::GameObject> lastSelected;
  void Update() override;
};
