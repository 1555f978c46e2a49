// The event system: one current selection, raycasts through canvases, masks and groups, and the
// input module (pointer, held-direction repeats, submit and cancel).
// Index: [Input object] [Selection] [Raycasts] [Input module]
#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui_internal.h"

namespace engine {

GameObject* BaseEventData::selectedObject() const {
  return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
}

// ---- [Input object] ------------------------------------------------------------------------------
bool BaseInput::GetButtonDown(std::string_view buttonName) const { return Input::GetButtonDown(buttonName); }
float BaseInput::GetAxisRaw(std::string_view axisName) const { return Input::GetAxisRaw(axisName); }
Vector2 BaseInput::mousePosition() const {
  Vector3 p = Input::mousePosition();
  return {p.x, p.y};
}
bool BaseInput::GetMouseButtonDown(int button) const { return Input::GetMouseButtonDown(button); }
bool BaseInput::GetMouseButtonUp(int button) const { return Input::GetMouseButtonUp(button); }
bool BaseInput::GetMouseButton(int button) const { return Input::GetMouseButton(button); }
bool BaseInput::mousePresent() const { return Input::mousePresent(); }
Vector2 BaseInput::mouseScrollDelta() const { return Input::mouseScrollDelta(); }
std::span<const Touch> BaseInput::touches() const {
  return Input::touches();
}

// ---- [Selection] ---------------------------------------------------------------------------------
EventSystem* EventSystem::current() {
  // Systems are appended when enabled and erased when disabled, so the front is the one enabled
  // longest. When it is disabled, the next takes over.
  auto& list = ui::detail::S().eventSystems;
  return list.empty() ? nullptr : list.front();
}

void EventSystem::Awake() {
  ui::InstallLoopHooks();
  if (!GetComponent<StandaloneInputModule>()) gameObject().AddComponent<StandaloneInputModule>();
}

void EventSystem::OnEnable() {
  auto& list = ui::detail::S().eventSystems;
  list.push_back(this);
  // Raised only when this system entered an empty list. One that reaches the front later, because
  // those before it were disabled, raises nothing.
  if (list.front() == this) A_Created.Raise(this);
}

void EventSystem::OnDisable() { ui::detail::Erase(ui::detail::S().eventSystems, this); }

void EventSystem::Start() {
  if (GameObject* first = firstSelectedGameObject.get()) SetSelectedGameObject(first);
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
  BaseEventData data;
  data.eventSystem = this;
  SetSelectedGameObject(selected, data);
}

// Replaces the selection in a fixed order: the old object hears OnDeselect while it is still the
// selection, then selected_ changes, then the new object hears OnSelect. A handler that tries to
// select meanwhile is turned down with a warning, since selecting_ stays set throughout. Selecting
// the current object again sends nothing.
void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData& data) {
  if (selecting_) {
    Log::Warning("Attempting to select {0} while already selecting an object.", selected ? selected->name() : std::string("nothing"));
    return;
  }
  if (selected == selected_.get()) return;
  selecting_ = true;
  data.eventSystem = this;
  GameObject* old = selected_.get();
  ExecuteEvents::Execute<IDeselectHandler>(old, data, &IDeselectHandler::OnDeselect);
  selected_ = selected;
  ExecuteEvents::Execute<ISelectHandler>(selected, data, &ISelectHandler::OnSelect);
  selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject() const {
  StandaloneInputModule* m = inputModule();
  BaseInput* in = m ? m->input() : nullptr;
  return in && RaycastTop(in->mousePosition()) != nullptr;
}

void EventSystem::Tick() {
  if (current() != this) return;
  if (StandaloneInputModule* m = inputModule(); m && m->isActiveAndEnabled()) m->Process(*this);
}

// ---- [Raycasts] ----------------------------------------------------------------------------------
namespace {
// Walks a canvas depth first, a parent before its children. A later hit lies over the earlier
// ones, so top ends as the last graphic drawn, while all, when given, collects the hits from
// bottom to top. An early return in Visit drops the object with its whole subtree.
struct RaycastWalk {
  Vector2 point;
  const Camera* camera = nullptr;
  std::vector<Graphic*>* all = nullptr;
  Graphic* top = nullptr;

  void Visit(Transform& t) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    // An enabled group that does not block raycasts also hides nested groups that do.
    if (auto* g = go.GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts) return;
    RectTransform* rt = go.GetComponent<RectTransform>();
    bool masks = (go.GetComponent<RectMask2D>() && go.GetComponent<RectMask2D>()->enabled()) ||
                 (go.GetComponent<Mask>() && go.GetComponent<Mask>()->enabled());
    // A mask is tested by its rectangle alone. Outside it, children are skipped even where their
    // own rectangles contain the point.
    if (masks && rt && !RectTransformUtility::RectangleContainsScreenPoint(*rt, point, camera)) return;
    if (Graphic* g = go.GetComponent<Graphic>(); g && g->isActiveAndEnabled() && g->raycastTarget &&
                                                  g->IsRaycastLocationValid(point, camera)) {
      top = g;
      if (all) all->push_back(g);
    }
    for (int i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i));
  }
};

// Root canvases in drawing order: sorting order, then creation.
void SortedRoots(std::vector<Canvas*>& out) {
  out.clear();
  // Nested canvases are left out because the walk from their root reaches them as children.
  for (Canvas* c : ui::detail::S().canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  ui::detail::SortBySortingOrder(out);
}
}  // namespace

bool Graphic::IsRaycastLocationValid(Vector2 screenPoint, const Camera* camera) const {
  RectTransform* rt = rectTransform();
  return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, camera);
}

// Canvases and their hits are both read backwards. With canvas A below B, and graphics a1, a2 and
// b1, b2 under the point, the result is b2, b1, a2, a1.
void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& hits) const {
  hits.clear();
  static std::vector<Canvas*> roots;
  SortedRoots(roots);
  // Topmost first: the last canvas drawn, and within it the last graphic drawn.
  std::vector<Graphic*> perCanvas;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    perCanvas.clear();
    RaycastWalk w{screenPoint, (*it)->eventCamera(), &perCanvas, nullptr};
    w.Visit((*it)->transform());
    hits.insert(hits.end(), perCanvas.rbegin(), perCanvas.rend());
  }
}

// Stops at the first canvas from the top that has a hit. The result is the graphic's own object,
// from which callers look up a handler.
GameObject* EventSystem::RaycastTop(Vector2 screenPoint) const {
  static std::vector<Canvas*> roots;
  SortedRoots(roots);
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    RaycastWalk w{screenPoint, (*it)->eventCamera(), nullptr, nullptr};
    w.Visit((*it)->transform());
    if (w.top) return &w.top->gameObject();
  }
  return nullptr;
}

// ---- [Input module] ------------------------------------------------------------------------------
BaseInput* StandaloneInputModule::input() {
  // The override wins while it is alive, then the remembered default, then a BaseInput already on
  // this object, and last a new one. A destroyed default is looked up again.
  if (BaseInput* o = inputOverride.get(); o && o->IsAlive()) return o;
  if (BaseInput* d = defaultInput_.get()) return d;
  BaseInput* own = GetComponent<BaseInput>();
  if (!own) own = gameObject().AddComponent<BaseInput>();
  defaultInput_ = own;
  return own;
}

namespace {
// With a dead zone of 0.6, (0.5, 0.3) gives 0.34 against 0.36 and is None, while (0.8, 0.2) is
// Right. Equal sizes go to the vertical: (0.7, 0.7) is Up.
MoveDirection DetermineMoveDirection(float x, float y, float deadZone) {
  if (x * x + y * y < deadZone * deadZone) return MoveDirection::None;
  if (std::fabs(x) > std::fabs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// The chain from an object up to its root, as handles would be too costly: raw for this call only.
bool InChain(GameObject* chainStart, GameObject* object) {
  for (Transform* t = chainStart ? &chainStart->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == object) return true;
  return false;
}
}  // namespace

// Sends at most one move per call and paces a held direction. True means a handler used the event,
// which makes Process skip submit and cancel for that frame.
bool StandaloneInputModule::SendMoveEvent(EventSystem& system) {
  BaseInput* in = input();
  float time = Time::unscaledTime();
  Vector2 move{in->GetAxisRaw(horizontalAxis), in->GetAxisRaw(verticalAxis)};
  // On the frame of the press the axis snaps to its full value, so 0.3 becomes 1 and passes the
  // dead zone.
  if (in->GetButtonDown(horizontalAxis)) move.x = move.x < 0 ? -1.0f : move.x > 0 ? 1.0f : move.x;
  if (in->GetButtonDown(verticalAxis)) move.y = move.y < 0 ? -1.0f : move.y > 0 ? 1.0f : move.y;
  if (Mathf::Approximately(move.x, 0) && Mathf::Approximately(move.y, 0)) {
    consecutiveMoveCount_ = 0;
    return false;
  }
  // Similar means less than 90 degrees from the last move sent: after (1, 0), a push of (0.7, 0.7)
  // gives 0.7 and is a repeat, while (0, 1) gives 0 and is not.
  bool similar = Vector2::Dot(move, lastMoveVector_) > 0;
  // The first repeat waits the delay; later ones come at the action rate.
  if (similar && consecutiveMoveCount_ == 1) {
    // With a repeatDelay of 0.5 and 10 actions per second, a direction held from time 0 moves at
    // 0, just after 0.5 and then about every 0.1 seconds.
    if (time <= prevActionTime_ + repeatDelay) return false;
  } else {
    if (time <= prevActionTime_ + 1.0f / inputActionsPerSecond) return false;
  }
  AxisEventData e;
  e.eventSystem = &system;
  e.moveVector = move;
  e.moveDir = DetermineMoveDirection(move.x, move.y, 0.6f);
  if (e.moveDir == MoveDirection::None) {
    consecutiveMoveCount_ = 0;
    return false;
  }
  ExecuteEvents::Execute<IMoveHandler>(system.currentSelectedGameObject(), e, &IMoveHandler::OnMove);
  // A turn restarts the count, so the increment leaves 1 and the new direction waits the full
  // delay before its first repeat. This happens whether or not a handler used the event.
  if (!similar) consecutiveMoveCount_ = 0;
  ++consecutiveMoveCount_;
  prevActionTime_ = time;
  lastMoveVector_ = move;
  return e.used;
}

namespace {
// The camera screen points of the canvas holding `object` go through (null for an overlay).
const Camera* EventCameraOf(GameObject* object) {
  if (!object) return nullptr;
  Graphic* graphic = object->GetComponent<Graphic>();
  Canvas* canvas = graphic ? graphic->canvas() : nullptr;
  if (!canvas) canvas = object->GetComponentInParent<Canvas>();
  Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  return root ? root->eventCamera() : nullptr;
}
}  // namespace

// Starts a press for one pointer, the mouse or a finger. It clears an old selection but does not
// select the new object itself. The two handles outlive the call and are what Drag and Release
// work from.
void StandaloneInputModule::Press(EventSystem& system, PointerEventData& pointer, GameObject* over,
                                  Handle<GameObject>& pressed, Handle<GameObject>& dragged) {
  // Pressing anything that is not the selection (or nothing) drops the selection first.
  GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
  if (selectHandler != system.currentSelectedGameObject()) system.SetSelectedGameObject(nullptr, pointer);
  pointer.pressEventCamera = EventCameraOf(over);
  // The drag candidate is known before the press handler runs, which may ask for drags without
  // the threshold.
  pointer.pressPosition = pointer.position;
  pointer.dragging = false;
  // The same event data serves press after press, so an earlier handler's choice to skip the
  // threshold is undone here.
  pointer.useDragThreshold = true;
  GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  dragged = drag;
  pointer.pointerDrag = drag;
  GameObject* target = ExecuteEvents::GetEventHandler<IPointerDownHandler>(over);
  // Without a press handler the click handler becomes the target but gets no OnPointerDown.
  // Release can then still match it and send the click.
  if (target)
    ExecuteEvents::Execute<IPointerDownHandler>(target, pointer, &IPointerDownHandler::OnPointerDown);
  else
    target = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  pressed = target;
  pointer.pointerPress = target;
}

void StandaloneInputModule::Drag(EventSystem& system, PointerEventData& pointer,
                                 Handle<GameObject>& dragged) {
  // A held pointer drags what it pressed, wherever it goes.
  GameObject* drag = dragged.get();
  if (!drag) return;
  pointer.pointerDrag = drag;
  const float threshold = static_cast<float>(system.pixelDragThreshold);
  // The distance is measured from where the press began, in squares: with a threshold of 10, an
  // offset of (6, 8) gives 100 and starts the drag.
  if (!pointer.dragging &&
      (!pointer.useDragThreshold ||
       (pointer.position - pointer.pressPosition).sqrMagnitude() >= threshold * threshold)) {
    pointer.dragging = true;
    ExecuteEvents::Execute<IBeginDragHandler>(drag, pointer, &IBeginDragHandler::OnBeginDrag);
  }
  // The handle is read again because OnBeginDrag may have destroyed the object, leaving the raw
  // pointer unusable.
  if (pointer.dragging && dragged.get())
    ExecuteEvents::Execute<IDragHandler>(drag, pointer, &IDragHandler::OnDrag);
}

// Ends a press in a fixed order: a last OnDrag if the pointer moved, OnEndDrag, OnPointerUp, then
// the click. With click false, as for a cancelled touch, OnEndDrag and OnPointerUp are still sent
// where due.
void StandaloneInputModule::Release(PointerEventData& pointer, Handle<GameObject>& pressed,
                                    Handle<GameObject>& dragged, GameObject* over, bool click, bool moved) {
  if (GameObject* drag = dragged.get(); drag && pointer.dragging) {
    if (moved) ExecuteEvents::Execute<IDragHandler>(drag, pointer, &IDragHandler::OnDrag);
    if (dragged.get()) ExecuteEvents::Execute<IEndDragHandler>(drag, pointer, &IEndDragHandler::OnEndDrag);
  }
  dragged = Handle<GameObject>();
  pointer.pointerDrag = nullptr;
  pointer.dragging = false;
  GameObject* target = pressed.get();
  if (target) ExecuteEvents::Execute<IPointerUpHandler>(target, pointer, &IPointerUpHandler::OnPointerUp);
  GameObject* clickHandler = click ? ExecuteEvents::GetEventHandler<IPointerClickHandler>(over) : nullptr;
  // The press target must also be the click handler under the release point. Pressing A and
  // letting go over B sends no click.
  if (target && target == clickHandler) {
    pointer.clickTime = Time::unscaledTime();
    ++pointer.clickCount;
    ExecuteEvents::Execute<IPointerClickHandler>(target, pointer, &IPointerClickHandler::OnPointerClick);
  }
  pressed = Handle<GameObject>();
  pointer.pointerPress = nullptr;
}

void StandaloneInputModule::ProcessMouse(EventSystem& system) {
  BaseInput* in = input();
  Vector2 pos = in->mousePosition();
  bool down = in->GetMouseButtonDown(0), up = in->GetMouseButtonUp(0);
  bool moved = pos != lastMouse_;
  // A hovered object that has been destroyed counts as a change: its handle is still set but
  // yields null, so the raycast runs again even under a still mouse.
  if (!moved && !down && !up && !(hovered_.get() == nullptr && hovered_)) return;
  const Vector2 delta = lastMouse_.x < -1e8f ? Vector2::zero : pos - lastMouse_;
  lastMouse_ = pos;
  GameObject* over = system.RaycastTop(pos);
  pointer_.eventSystem = &system;
  pointer_.pointerId = -1;
  pointer_.position = pos;
  pointer_.delta = delta;
  pointer_.button = 0;
  pointer_.used = false;

  // Enter and exit along the parts of the two chains that differ.
  GameObject* old = hovered_.get();
  if (old != over) {
    // Moving from A/B/C to A/B/D sends an exit to C and an enter to D; A and B lie in both chains
    // and hear nothing. Both loops run from the deepest object upwards.
    for (Transform* t = old ? &old->transform() : nullptr; t; t = t->parent())
      if (!InChain(over, &t->gameObject()))
        ExecuteEvents::Execute<IPointerExitHandler>(&t->gameObject(), pointer_,
                                                    &IPointerExitHandler::OnPointerExit);
    for (Transform* t = over ? &over->transform() : nullptr; t; t = t->parent())
      if (!InChain(old, &t->gameObject()))
        ExecuteEvents::Execute<IPointerEnterHandler>(&t->gameObject(), pointer_,
                                                     &IPointerEnterHandler::OnPointerEnter);
    hovered_ = over;
    pointer_.pointerEnter = over;
  }

  if (down)
    Press(system, pointer_, over, pressed_, dragged_);
  else if (moved && !up && in->GetMouseButton(0))
    Drag(system, pointer_, dragged_);
  // Tested apart from the press, so a button that goes down and up within one frame gets both
  // Press and Release. Release also passes on the last movement of a drag.
  if (up) Release(pointer_, pressed_, dragged_, over, true, moved);
  Vector2 scroll = in->mouseScrollDelta();
  if (scroll != Vector2::zero && over) {
    if (GameObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(over))
      ExecuteEvents::Execute<IScrollHandler>(target, pointer_, &IScrollHandler::OnScroll);
  }
}

// Keeps one TouchPointer per finger between frames, found by finger id. A touch still held sets
// seen; what is left unseen at the end lets go of anything it holds and is removed.
void StandaloneInputModule::ProcessTouches(EventSystem& system) {
  std::span<const Touch> touches = input()->touches();
  if (touches.empty() && touchPointers_.empty()) return;
  for (TouchPointer& p : touchPointers_) p.seen = false;
  for (const Touch& touch : touches) {
    auto it = std::find_if(touchPointers_.begin(), touchPointers_.end(),
                           [&](const TouchPointer& p) { return p.data.pointerId == touch.fingerId; });
    if (touch.phase == TouchPhase::Began) {
      if (it == touchPointers_.end()) {
        touchPointers_.push_back(TouchPointer{});
        // push_back may move the vector's storage, so the iterator is taken anew.
        it = touchPointers_.end() - 1;
      } else if (it->pressed || it->dragged) {
        // The same finger down again without its end: the old press lets go first.
        Release(it->data, it->pressed, it->dragged, nullptr, false, false);
      }
      TouchPointer& p = *it;
      p.seen = true;
      p.data.eventSystem = &system;
      p.data.pointerId = touch.fingerId;
      p.data.position = touch.position;
      p.data.delta = Vector2::zero;
      p.data.button = 0;
      p.data.used = false;
      GameObject* over = system.RaycastTop(touch.position);
      p.data.pointerEnter = over;
      Press(system, p.data, over, p.pressed, p.dragged);
      continue;
    }
    if (it == touchPointers_.end()) continue;  // a finger that went down before this module ran
    TouchPointer& p = *it;
    p.seen = true;
    const bool moved = touch.position != p.data.position;
    p.data.delta = touch.position - p.data.position;
    p.data.position = touch.position;
    p.data.used = false;
    if (touch.phase == TouchPhase::Moved) {
      if (moved) Drag(system, p.data, p.dragged);
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      const bool ended = touch.phase == TouchPhase::Ended;
      // A cancelled touch gets no raycast, no final drag and no click.
      GameObject* over = ended ? system.RaycastTop(touch.position) : nullptr;
      Release(p.data, p.pressed, p.dragged, over, ended, moved && ended);
      // Marks the lifted finger for removal. Release has emptied its handles, so the loop below
      // does not release it twice.
      p.seen = false;
    }
  }
  // Lifted fingers, and any the input no longer reports (a device reset), let go of what they held.
  for (TouchPointer& p : touchPointers_)
    if (!p.seen && (p.pressed || p.dragged)) Release(p.data, p.pressed, p.dragged, nullptr, false, false);
  // Removal waits until both loops are done, when no iterator or reference into the vector is in
  // use.
  std::erase_if(touchPointers_, [](const TouchPointer& p) { return !p.seen; });
}

// Pointer input comes first, so a press can change the selection before navigation uses it.
// sendNavigationEvents switches off only moves, submit and cancel.
void StandaloneInputModule::Process(EventSystem& system) {
  BaseInput* in = input();
  if (in->mousePresent()) ProcessMouse(system);
  ProcessTouches(system);
  if (!system.sendNavigationEvents) return;
  bool used = SendMoveEvent(system);
  if (used) return;
  // Read after the move, whose handler may have changed the selection.
  GameObject* selected = system.currentSelectedGameObject();
  if (!selected) {
    // Submit and cancel still reach nothing; the presses are read so a held key does not pile up.
    (void)in->GetButtonDown(submitButton);
    (void)in->GetButtonDown(cancelButton);
    return;
  }
  BaseEventData data;
  data.eventSystem = &system;
  if (in->GetButtonDown(submitButton)) ExecuteEvents::Execute<ISubmitHandler>(selected, data, &ISubmitHandler::OnSubmit);
  if (in->GetButtonDown(cancelButton)) ExecuteEvents::Execute<ICancelHandler>(selected, data, &ICancelHandler::OnCancel);
}

}  // namespace engine
