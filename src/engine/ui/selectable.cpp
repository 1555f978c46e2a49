// Selectables: interactability, colour transitions, explicit and automatic navigation, buttons.
// Index: [State] [Navigation] [Handlers] [Button]
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine {

// ---- [State] -------------------------------------------------------------------------------------
const std::vector<Selectable*>& Selectable::allSelectables() { return ui::detail::S().selectables; }

void Selectable::Awake() {
  // A graphic assigned beforehand is kept. If the object has no Graphic either, the handle stays
  // null and ApplyTransition does nothing.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  // Being in this list is what makes the object a candidate for FindSelectable. Re-enabling
  // appends at the end, and list order settles ties there.
  ui::detail::S().selectables.push_back(this);
  ApplyTransition();
}

void Selectable::OnDisable() {
  ui::detail::Erase(ui::detail::S().selectables, this);
  // ExecuteEvents skips disabled components, so a pointer exit or release would not reach this
  // one; without the reset it could come back still highlighted or pressed.
  isPointerInside_ = isPointerDown_ = false;
  ApplyTransition();
}

void Selectable::OnDestroy() { ui::detail::Erase(ui::detail::S().selectables, this); }

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  // Drops a press in progress, so that turning interaction back on while the button is held does
  // not show Pressed.
  if (!value) isPointerDown_ = false;
  ApplyTransition();
}

// Enabled state is not tested here; callers that need it check isActiveAndEnabled() as well, as
// Press does.
bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

// The order of the tests is the priority. A left press usually selects the object too, so Pressed
// must come before Selected to be seen; after the release the state falls back to Selected.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (isPointerDown_) return State::Pressed;
  if (hasSelection_) return State::Selected;
  if (isPointerInside_) return State::Highlighted;
  return State::Normal;
}

// The state is worked out afresh and not stored, so a change to any flag behind currentState must
// be followed by this call. Only the graphic's tint is written, leaving its authored colour alone.
void Selectable::ApplyTransition() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c;
  switch (currentState()) {
    case State::Normal: c = colors.normalColor; break;
    case State::Highlighted: c = colors.highlightedColor; break;
    case State::Pressed: c = colors.pressedColor; break;
    case State::Selected: c = colors.selectedColor; break;
    case State::Disabled: c = colors.disabledColor; break;
  }
  g->CrossFadeColor(c * colors.colorMultiplier);
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // SetSelectedGameObject refuses nested calls with a warning; this test gives up silently
  // instead.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(&gameObject());
}

// ---- [Navigation] --------------------------------------------------------------------------------
namespace {
// Resolves an explicit link. An inactive target gives null, with no search for a substitute, while
// a target that is merely not interactable is still returned.
Selectable* Usable(const Handle<Selectable>& h) {
  Selectable* s = h.get();
  return s && s->isActiveAndEnabled() ? s : nullptr;
}

Vector2 PointOnRectEdge(const Rect& rect, Vector2 dir) {
  if (dir == Vector2::zero) return rect.center();
  // Dividing by the larger component puts the point on the rect's border. For a 100x40 rect
  // centred on 0, (0.6, 0.8) becomes (0.75, 1) and gives (37.5, 20), on the top edge.
  float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
  dir = dir / m;
  return rect.center() + rect.size() * dir * 0.5f;
}

Vector3 WorldCenter(const Selectable& s) {
  RectTransform* rt = s.GetComponent<RectTransform>();
  if (!rt) return s.transform().position();
  Vector3 c[4];
  rt->GetWorldCorners(c);
  // Corners 0 and 2 are bottom-left and top-right, so their midpoint is the centre wherever the
  // pivot lies.
  return (c[0] + c[2]) * 0.5f;
}
}  // namespace

Selectable* Selectable::FindSelectable(Vector3 direction) {
  direction = direction.normalized();
  RectTransform* rt = GetComponent<RectTransform>();
  Vector3 origin = transform().position();
  if (rt) {
    // The Transform is read directly below, so positions along the parent chain must first be
    // written from the anchors.
    for (const RectTransform* r = rt; r; r = r->parentRect()) r->Apply();
    // rect() is in local space, so the world direction is rotated back before the edge point is
    // found.
    Vector3 localDir = Quaternion::Inverse(transform().rotation()) * direction;
    Vector2 edge = PointOnRectEdge(rt->rect(), {localDir.x, localDir.y});
    origin = transform().TransformPoint({edge.x, edge.y, 0});
  }
  Selectable* best = nullptr;
  float bestScore = -HUGE_VALF;
  Selectable* farthest = nullptr;
  float farthestDot = HUGE_VALF;
  for (Selectable* sel : ui::detail::S().selectables) {
    if (sel == this || !sel->IsInteractable() || sel->navigation.mode == Navigation::Mode::None) continue;
    Vector3 v = WorldCenter(*sel) - origin;
    float dot = Vector3::Dot(direction, v);
    // Candidates behind or exactly sideways can only serve wrapping. A centre exactly at the
    // origin also lands here, which keeps the division below from being by zero.
    if (dot <= 0) {
      if (dot < farthestDot) {
        farthestDot = dot;
        farthest = sel;
      }
      continue;
    }
    // This is the cosine of the angle over the distance, favouring near and well-aligned
    // candidates. Going right, offsets (100, 0) and (50, 50) both score 0.01; the strict
    // comparison then keeps the one earlier in the list.
    float score = dot / v.sqrMagnitude();
    if (score > bestScore) {
      bestScore = score;
      best = sel;
    }
  }
  // Wrapping searches from the opposite edge: the candidate farthest the other way comes next.
  if (!best && navigation.wrapAround) return farthest;
  return best;
}

Selectable* Selectable::FindSelectableOnLeft() {
  // Explicit mode never falls back to the search: an unset or unusable link means no move.
  if (navigation.mode == Navigation::Mode::Explicit) return Usable(navigation.selectOnLeft);
  // Left is taken in the object's own rotation, so a turned canvas navigates along its own axes.
  // Vertical mode yields null here.
  if (navigation.mode == Navigation::Mode::Horizontal || navigation.mode == Navigation::Mode::Automatic)
    return FindSelectable(transform().rotation() * Vector3::left);
  return nullptr;
}
Selectable* Selectable::FindSelectableOnRight() {
  if (navigation.mode == Navigation::Mode::Explicit) return Usable(navigation.selectOnRight);
  if (navigation.mode == Navigation::Mode::Horizontal || navigation.mode == Navigation::Mode::Automatic)
    return FindSelectable(transform().rotation() * Vector3::right);
  return nullptr;
}
Selectable* Selectable::FindSelectableOnUp() {
  if (navigation.mode == Navigation::Mode::Explicit) return Usable(navigation.selectOnUp);
  // The vertical pair answers to Vertical and Automatic, so Horizontal mode ignores up and down.
  if (navigation.mode == Navigation::Mode::Vertical || navigation.mode == Navigation::Mode::Automatic)
    return FindSelectable(transform().rotation() * Vector3::up);
  return nullptr;
}
Selectable* Selectable::FindSelectableOnDown() {
  if (navigation.mode == Navigation::Mode::Explicit) return Usable(navigation.selectOnDown);
  if (navigation.mode == Navigation::Mode::Vertical || navigation.mode == Navigation::Mode::Automatic)
    return FindSelectable(transform().rotation() * Vector3::down);
  return nullptr;
}

void Selectable::Navigate(AxisEventData& e, Selectable* target) {
  // With no usable target the current selection stays as it is.
  if (target && target->isActiveAndEnabled() && e.eventSystem) e.eventSystem->SetSelectedGameObject(&target->gameObject(), e);
}

// ---- [Handlers] ----------------------------------------------------------------------------------
void Selectable::OnMove(AxisEventData& e) {
  switch (e.moveDir) {
    case MoveDirection::Right: Navigate(e, FindSelectableOnRight()); break;
    case MoveDirection::Up: Navigate(e, FindSelectableOnUp()); break;
    case MoveDirection::Left: Navigate(e, FindSelectableOnLeft()); break;
    case MoveDirection::Down: Navigate(e, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
  }
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  ApplyTransition();
}
void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  ApplyTransition();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
  ApplyTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
  isPointerInside_ = false;
  ApplyTransition();
}
void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != 0) return;
  // Selecting comes before the pressed flag is set, and the final ApplyTransition then shows
  // Pressed over Selected. With mode None the press still tints but does not take the selection.
  if (IsInteractable() && navigation.mode != Navigation::Mode::None && e.eventSystem)
    e.eventSystem->SetSelectedGameObject(&gameObject(), e);
  isPointerDown_ = true;
  ApplyTransition();
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != 0) return;
  isPointerDown_ = false;
  ApplyTransition();
}

// ---- [Button] ------------------------------------------------------------------------------------
void Button::Press() {
  // Clicks, submits and direct calls all pass this test, so listeners do not run for a disabled or
  // non-interactable button.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  // A listener may change the list (or destroy the button): call a copy.
  std::vector<std::function<void()>> calls = onClick;
  // Empty functions are skipped, since calling one would throw std::bad_function_call.
  for (auto& c : calls)
    if (c) c();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != 0) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace engine
