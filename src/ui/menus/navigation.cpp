/*
 * Turns polled input and the event system's current selection into menu actions: a click on the
 * back button, a scroll offset, a tab switch, a hover colour. Tab changes by click and by shoulder
 * button both run through ButtonNavigationSelectionOnly::ButtonPressed, so they share one cooldown
 * and one event. When the advanced settings are toggled, the list is relinked first and then
 * scrolled back to the last selected row, because rows that appear or vanish move it. Other
 * components are reached through handles that are resolved and checked for null at the moment of
 * use.
 */
#include "ui/menus/navigation.h"

#include <algorithm>
#include <cassert>

#include "core/input/my_input_manager.h"
#include "engine/loop/loop.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/selection_arrow.h"

namespace {
float Now() { return engine::Time::time(); }
}  // namespace

// ---- UiUtility ----
// ---- BackEscape ----
void BackEscape::Update() {
  if (bindingCaptured && bindingCaptured()) return;
  // Escape while typing into a field ends the typing, not the window.
  if (engine::InputField::ownsKeysThisFrame()) return;
  if (!MyInputManager::GetButtonDown(MyInputManager::UICancel)) return;
  if (gameplayInputProbeActive && gameplayInputProbeActive())
    engine::Log::Info("Gameplay input probe back action: object={0}, frame={1}, start={2}, escape={3}",
                      gameObject().name(), engine::Time::frameCount(),
                      engine::Input::GetKeyDown(engine::KeyCode::JoystickButton10) ? "True" : "False",
                      engine::Input::GetKeyDown(engine::KeyCode::Escape) ? "True" : "False");
  engine::Button* b = GetComponent<engine::Button>();
  // Returning before handled_ is written matters: a missing, disabled or non-interactable button
  // does not use up the frame's one back, so another BackEscape can still take the press.
  if (!b || !b->enabled() || !b->interactable()) return;
  // The reset count is part of the key so that the same frame number after an engine reset is not
  // mistaken for a press already handled.
  const std::pair<int64_t, int> now{engine::Engine::resetCount(), engine::Time::frameCount()};
  if (handled_ == now) return;
  handled_ = now;
  // The loop runs over a copy, so a listener that changes onClick or closes the window cannot
  // invalidate the iteration.
  for (const auto& listener : std::vector<std::function<void()>>(b->onClick))
    if (listener) listener();
}

// ---- AutoScrollRect ----
void AutoScrollRect::Update() {
  engine::EventSystem* es = engine::EventSystem::current();
  engine::RectTransform* c = content.get();
  if (!es || !c) return;
  engine::GameObject* sel = es->currentSelectedGameObject();
  if (!sel || sel == &c->gameObject() || !sel->transform().IsChildOf(c->transform())) return;
  // Each new selection is scrolled to once. Without this check the list would be pulled back every
  // frame and could not be scrolled away from the selected row.
  if (sel == lastSelected.get()) return;
  EnsureVisible(sel->GetComponent<engine::RectTransform>(), 20);
  lastSelected = sel;
}

// Moves the content just far enough to bring the target inside the viewport, shrunk by padding at
// the top and bottom. Edges are compared in the viewport's local space. With a viewport from -300
// to 0, padding 20 and an unscaled row from -330 to -290, the bottom limit is -280, shift is -50,
// and the content rises by 50, which puts the row at -280 to -240.
void AutoScrollRect::EnsureVisible(engine::RectTransform* target, float padding) {
  engine::RectTransform* view = viewport.get();
  engine::RectTransform* c = content.get();
  if (!target || !view || !c) return;
  // Rows may have been shown or resized since the last layout pass; corners read before a rebuild
  // would give a shift for outdated positions.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(c);
  engine::Vector3 vc[4], tc[4];
  view->GetWorldCorners(vc);
  target->GetWorldCorners(tc);
  auto localY = [&](engine::Vector3 world) { return view->transform().InverseTransformPoint(world).y; };
  const float viewBottom = localY(vc[0]), viewTop = localY(vc[1]);
  const float targetBottom = localY(tc[0]), targetTop = localY(tc[1]);
  float shift = 0;
  // If the target sticks out at both ends, the top edge decides. A target already inside leaves
  // shift at 0.
  if (targetTop > viewTop - padding) shift = targetTop - (viewTop - padding);
  else if (targetBottom < viewBottom + padding) shift = targetBottom - (viewBottom + padding);
  c->anchoredPosition.y -= shift;
  c->MarkChanged();
  if (SelectionArrow* arrow = SelectionArrow::Instance.get()) arrow->Refresh();
}

// Update ignores a selection it has already handled, so this scrolls to the same row again after
// the rows around it have moved.
void AutoScrollRect::ManualRefresh() {
  if (engine::GameObject* last = lastSelected.get()) EnsureVisible(last->GetComponent<engine::RectTransform>(), 20);
}

// ---- TabsExplicitNavigation ----
void TabsExplicitNavigation::SetNavigation(engine::Selectable* parent, engine::Selectable* toButton,
                                           NavDirection direction) {
  if (!parent) return;
  // A null toButton clears the parent's link in that direction but leaves the former neighbour's
  // link back as it was. Left and Right are one-way, so a return path needs a second call.
  switch (direction) {
    case NavDirection::Up:
      parent->navigation.selectOnUp = toButton;
      if (toButton) toButton->navigation.selectOnDown = parent;
      break;
    case NavDirection::Down:
      parent->navigation.selectOnDown = toButton;
      if (toButton) toButton->navigation.selectOnUp = parent;
      break;
    case NavDirection::Left: parent->navigation.selectOnLeft = toButton; break;
    case NavDirection::Right: parent->navigation.selectOnRight = toButton; break;
  }
}

void TabsExplicitNavigation::Start() {
  if (!manualRefresh) Refresh();
}

// Chains the active rows in child order. With a top button T and rows A, B and C, the pairs T-A,
// A-B and B-C are linked both ways, and C then leads down to the bottom buttons. Hidden children
// are skipped so that navigation cannot land on them; call this again whenever rows are shown,
// hidden or reordered.
void TabsExplicitNavigation::Refresh() {
  engine::Transform* parent = content.get();
  if (!parent) return;
  std::vector<engine::Selectable*> rows;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::GameObject& child = parent->GetChild(i)->gameObject();
    if (!child.activeSelf()) continue;
    if (auto* s = child.GetComponent<engine::Selectable>()) rows.push_back(s);
  }
  if (rows.empty()) return;
  if (engine::Selectable* top = topButton.get()) SetNavigation(top, rows.front(), NavDirection::Down);
  for (size_t i = 0; i + 1 < rows.size(); ++i) SetNavigation(rows[i], rows[i + 1], NavDirection::Down);
  // Drops the down link an earlier Refresh may have left when this row was not yet the last. Each
  // active bottom button then gets an up link to this row, while the row's single down link ends
  // at the last active one in bottomButtons.
  rows.back()->navigation.selectOnDown = engine::Handle<engine::Selectable>();
  for (const auto& h : bottomButtons)
    if (engine::Selectable* b = h.get(); b && b->gameObject().activeInHierarchy())
      SetNavigation(rows.back(), b, NavDirection::Down);
}

// ---- UpdateNavOnSettingChanged ----
void UpdateNavOnSettingChanged::Awake() {
  CurrentSettings::A_SettingUpdated.Add(this, &UpdateNavOnSettingChanged::OnSettingUpdated);
}

void UpdateNavOnSettingChanged::OnDestroy() {
  CurrentSettings::A_SettingUpdated.Remove(this, &UpdateNavOnSettingChanged::OnSettingUpdated);
}

void UpdateNavOnSettingChanged::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  // Refresh reads which rows are active, so it is deferred to let the other listeners of this
  // event show or hide theirs first. The string has to match the name registered in Declare.
  if (key == "show_advanced_settings") Invoke("Refresh", 0);
}

void UpdateNavOnSettingChanged::Refresh() {
  if (TabsExplicitNavigation* n = navigation.get()) n->Refresh();
  if (AutoScrollRect* a = autoScrollRect.get()) a->ManualRefresh();
}

// ---- ButtonNavigationSelectionOnly ----
void ButtonNavigationSelectionOnly::Start() {
  // A row already built, for instance by an early ButtonPressed, keeps the tab chosen there
  // instead of jumping to startButton.
  if (inited_) return;
  Init();
  ButtonPressed(startButton, false);
}

void ButtonNavigationSelectionOnly::Init() {
  if (inited_) return;
  inited_ = true;
  // Puts the last press one full cooldown in the past so the first press is accepted: at time 0
  // with a cooldown of 0.2, the difference is 0.2, which is not below the cooldown.
  lastPressedTime = -cooldown;
  buttons.clear();
  std::vector<MyButtonTabs*> found = GetComponentsInChildren<MyButtonTabs>(true);
  for (size_t i = 0; i < found.size(); ++i) {
    buttons.push_back(found[i]);
    if (engine::Button* b = found[i]->GetButton()) {
      // The listener holds a handle instead of a raw pointer because the button's listener list
      // may outlive this row.
      engine::Handle<ButtonNavigationSelectionOnly> self = this;
      b->AddListener([self, i] {
        if (ButtonNavigationSelectionOnly* row = self.get()) row->ButtonPressed(static_cast<int>(i), false);
      });
    }
  }
}

// Switches the selected tab, building the row first if Start has not run yet. force skips both the
// cooldown and the check for the tab already selected. The old tab is deselected before the new
// one is selected, and current is updated before A_ButtonSelected is raised, so listeners that
// read it see the new tab. Refused presses leave lastPressedTime alone and do not extend the
// cooldown.
void ButtonNavigationSelectionOnly::ButtonPressed(int index, bool force) {
  if (!inited_) Init();
  const bool inRange = index >= 0 && index < static_cast<int>(buttons.size());
  assert(inRange && "tab index outside the row");
  if (!inRange) return;
  if (!force) {
    if (Now() - lastPressedTime < cooldown) return;
    if (index == current) return;
  }
  MyButtonTabs* next = buttons[index].get();
  if (!next) return;
  if (current >= 0 && current < static_cast<int>(buttons.size()))
    if (MyButtonTabs* old = buttons[current].get()) old->Deselect(next);
  current = index;
  next->Select();
  lastPressedTime = Now();
  A_ButtonSelected.Raise(index);
}

bool ButtonNavigationSelectionOnly::CanPress() const { return Now() - lastPressedTime >= cooldown; }

engine::Button* ButtonNavigationSelectionOnly::GetSelectedButton() {
  if (current < 0 || current >= static_cast<int>(buttons.size())) return nullptr;
  MyButtonTabs* t = buttons[current].get();
  return t ? t->GetButton() : nullptr;
}

// ---- ControllerShoulderTabs ----
void ControllerShoulderTabs::Start() {
  if (!parentWindow) parentWindow = GetComponentInParent<Window>(true);
}

void ControllerShoulderTabs::Update() {
  Window* w = parentWindow.get();
  if (!w || WindowManager::activeWindow.get() != w) return;
  if (MyInputManager::GetButtonDown(MyInputManager::UIShoulderLeft)) ShoulderNav(-1);
  else if (MyInputManager::GetButtonDown(MyInputManager::UIShoulderRight)) ShoulderNav(1);
}

void ControllerShoulderTabs::ShoulderNav(int dir) {
  ButtonNavigationSelectionOnly* row = tabs.get();
  if (!row || row->current < 0 || dir == 0) return;
  if (dir < 0 && row->current == 0) return;
  if (dir > 0 && row->current >= row->GetNumButtons() - 1) return;
  // The cooldown may refuse this press. In that case current has not moved, and the hover below
  // goes to the tab that is still selected.
  row->ButtonPressed(row->current + dir, false);
  if (row->current >= 0)
    if (MyButtonTabs* t = row->buttons[row->current].get()) ButtonManager::ForceHoverButton(t);
}

// ---- HoverHighlight ----
void HoverHighlight::Awake() {
  graphic = GetComponent<engine::Graphic>();
  rectTransform = GetComponent<engine::RectTransform>();
}

engine::Vector2 HoverHighlight::PointerPosition() {
  if (engine::EventSystem* es = engine::EventSystem::current())
    if (engine::StandaloneInputModule* m = es->inputModule()) return m->input()->mousePosition();
  engine::Vector3 p = engine::Input::mousePosition();
  return {p.x, p.y};
}

void HoverHighlight::OnPointerEnter() {
  mouseOver = true;
  if (engine::Graphic* g = graphic.get()) g->color = highlightColor;
}

void HoverHighlight::OnPointerExit() {
  mouseOver = false;
  if (engine::Graphic* g = graphic.get()) g->color = defaultColor;
}

// Derives enter and exit from the polled pointer position and acts only when the state changes, so
// the colour is written once per crossing. A failed projection leaves over false and therefore
// ends a hover.
void HoverHighlight::CustomPointerHandler() {
  engine::RectTransform* r = rectTransform.get();
  if (!r) return;
  engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
  const engine::Camera* camera = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
  engine::Vector2 local;
  bool over = false;
  if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, PointerPosition(), camera, local)) {
    engine::Rect rect = r->rect();
    // The lower edges belong to the rect and the upper ones do not, so a pointer on the border
    // shared by two adjacent rects is over only one of them.
    over = rect.xMin() <= local.x && local.x < rect.xMin() + rect.width && rect.yMin() <= local.y &&
           local.y < rect.yMin() + rect.height;
  }
  if (over && !mouseOver) OnPointerEnter();
  else if (!over && mouseOver) OnPointerExit();
}

// ---- ButtonTextWrapper ----
void ButtonTextWrapper::Configure() {
  if (!t_text) t_text = GetComponentInChildren<engine::Label>(true);
  if (!rect) rect = GetComponent<engine::RectTransform>();
  Refresh();
}

// Fits the label's rect to its preferred size, then the button's rect to that size plus padding on
// both sides: a text of 120 by 30 with paddingX 10 and paddingY 5 gives a button of 140 by 40. The
// text is not watched, so call this again after changing it.
void ButtonTextWrapper::Refresh() {
  engine::Label* text = t_text.get();
  engine::RectTransform* own = rect.get();
  if (!text || !own) return;
  engine::Vector2 size = text->GetPreferredValues();
  if (auto* tr = text->GetComponent<engine::RectTransform>()) {
    tr->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, size.x);
    tr->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, size.y);
    tr->anchoredPosition = {offsetLeftX, size.y * yOffsetRatio};
    tr->MarkChanged();
  }
  own->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, size.x + 2.0f * paddingX);
  own->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, size.y + 2.0f * paddingY);
}
