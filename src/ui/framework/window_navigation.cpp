/*
 * Builds explicit up, down, left and right links for the buttons under a tab, as a grid or as a
 * single column, and restores a lost selection on a mouse press. Both Set methods collect the
 * active direct children in order and link the first row, or the first button, up to the tab
 * button. The links are a snapshot, so Set has to run again after buttons are added, removed,
 * hidden or rearranged.
 */
#include "ui/framework/window_navigation.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace window_navigation {
std::vector<engine::Button*> ActiveChildButtons(engine::Transform& parent) {
  std::vector<engine::Button*> out;
  for (int i = 0; i < parent.childCount(); ++i) {
    engine::GameObject& child = parent.GetChild(i)->gameObject();
    // Hidden buttons are left out, so no link leads to them.
    if (!child.activeSelf()) continue;
    if (engine::Button* b = child.GetComponent<engine::Button>()) out.push_back(b);
  }
  return out;
}

void SetExplicit(engine::Selectable& s, engine::Selectable* up, engine::Selectable* down, engine::Selectable* left,
                 engine::Selectable* right) {
  engine::Navigation n;
  n.mode = engine::Navigation::Mode::Explicit;
  n.wrapAround = false;
  n.selectOnUp = up;
  n.selectOnDown = down;
  n.selectOnLeft = left;
  n.selectOnRight = right;
  s.navigation = n;
}
}  // namespace window_navigation

namespace {
bool SameRow(float a, float b) {
  float scale = std::max(std::fabs(a), std::fabs(b));
  // The tolerance grows with the values: near 200 it is 0.0002, and it never falls below 0.00001.
  return std::fabs(a - b) <= std::max(scale * 1e-6f, 1e-5f);
}
}  // namespace

int TabGridNavigation::RowLength(const std::vector<engine::Button*>& buttons) {
  engine::GameObject* parent = buttonsParent.get();
  if (!parent || buttons.empty()) return 0;
  // A fixed column count is the row length as it stands, even when fewer buttons exist.
  if (auto* grid = parent->GetComponent<engine::GridLayoutGroup>();
      grid && grid->constraint == engine::GridLayoutGroup::Constraint::FixedColumnCount)
    return grid->constraintCount;
  // The count below reads positions, so the layout has to be current first.
  if (auto* rect = parent->GetComponent<engine::RectTransform>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
  std::vector<float> heights;
  heights.reserve(buttons.size());
  for (engine::Button* b : buttons) {
    if (auto* r = b->GetComponent<engine::RectTransform>()) r->Apply();
    float y = b->transform().localPosition().y;
    heights.push_back(std::nearbyint(y));  // the default rounding mode: halves to even
  }
  // The largest y is the top row: heights 0, 0, 0, -110, -110 give a length of 3.
  float top = *std::max_element(heights.begin(), heights.end());
  return static_cast<int>(std::count_if(heights.begin(), heights.end(), [&](float h) { return SameRow(h, top); }));
}

void TabGridNavigation::Set(engine::Button* tabButton) {
  engine::GameObject* parent = buttonsParent.get();
  if (!parent) return;
  std::vector<engine::Button*> buttons = window_navigation::ActiveChildButtons(parent->transform());
  if (buttons.empty()) return;
  const int n = static_cast<int>(buttons.size());
  const int L = RowLength(buttons);
  // A width of at least 1 keeps the divisions below valid and turns an unknown row length into a
  // single column.
  const int W = L >= 2 ? L : 1;
  // Rounds up, so 7 buttons in rows of 3 make 3 rows.
  const int rows = (n + W - 1) / W;
  const int lastRight = L < 2 ? 0 : L - 1;
  for (int i = 0; i < n; ++i) {
    engine::Selectable* up = i < W ? tabButton : buttons[i - W];
    engine::Selectable* down = nullptr;
    // With no button straight below, the row before last leads to the final button. For 7 buttons
    // in rows of 3, index 4 finds no index 7 and goes to 6; the last row gets no link down.
    if (i + W < n) down = buttons[i + W];
    else if (i / W == rows - 2) down = buttons[n - 1];
    engine::Selectable* left = i % W != 0 ? buttons[i - 1] : nullptr;
    // The second test stops a short last row from linking past the end of the list.
    engine::Selectable* right = (i % W < lastRight && i + 1 < n) ? buttons[i + 1] : nullptr;
    window_navigation::SetExplicit(*buttons[i], up, down, left, right);
  }
}

void TabVerticalNavigation::Set(engine::Button* tabButton) {
  engine::GameObject* parent = buttonsParent.get();
  if (!parent) return;
  std::vector<engine::Button*> buttons = window_navigation::ActiveChildButtons(parent->transform());
  for (size_t i = 0; i < buttons.size(); ++i) {
    engine::Selectable* up = i == 0 ? tabButton : buttons[i - 1];
    engine::Selectable* down = i + 1 < buttons.size() ? buttons[i + 1] : nullptr;
    window_navigation::SetExplicit(*buttons[i], up, down, nullptr, nullptr);
  }
}

void UiFocusManager::Update() {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return;
  if (engine::GameObject* sel = es->currentSelectedGameObject()) {
    // Refreshed on every frame with a selection, so it holds the latest one when the selection is
    // lost.
    lastSelected = sel;
    return;
  }
  engine::GameObject* last = lastSelected.get();
  // Nothing is restored if no object was ever selected or the last one was destroyed.
  if (!last) return;
  engine::StandaloneInputModule* module = es->inputModule();
  // The input module's own source is preferred, with the global mouse state as fallback.
  bool pressed = module ? module->input()->GetMouseButtonDown(0) : engine::Input::GetMouseButtonDown(0);
  if (pressed) es->SetSelectedGameObject(last);
}
