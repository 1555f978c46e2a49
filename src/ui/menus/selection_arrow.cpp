/*
 * Draws a pulsing frame around whichever button is hovered. A hover hands the button's rect to
 * PlaceOn, which stores it as the target and has UpdatePosition work out the frame's size and
 * place; Update repeats the placement while the target stays active and adds the pulse on top. The
 * target handle is the state they share: once it is empty, Update switches the image off, so
 * clearing it is how the frame is hidden.
 */
#include "ui/menus/selection_arrow.h"

#include <cmath>

#include "engine/loop/loop.h"
#include "ui/framework/window_manager.h"

void SelectionArrow::Awake() {
  Instance = this;
  if (!rectTransform) rectTransform = GetComponent<engine::RectTransform>();
  if (!renderer) renderer = GetComponent<engine::Image>();
  if (!defaultParent) defaultParent = rectTransform ? rectTransform->parentRect() : nullptr;
  // The listeners capture a handle, so an event that arrives after this component is gone resolves
  // to null and does nothing.
  engine::Handle<SelectionArrow> self = this;
  hoverToken_ = ButtonManager::A_ButtonHover.AddLambda([self](MyButton* b) {
    if (SelectionArrow* a = self.get()) a->OnButtonHover(b);
  });
  closedToken_ = WindowManager::A_AllWindowsClosed.AddLambda([self] {
    if (SelectionArrow* a = self.get()) a->Hide();
  });
  openedToken_ = Window::A_WindowOpenedFirstTime.AddLambda([self] {
    if (SelectionArrow* a = self.get()) a->Refresh();
  });
}

void SelectionArrow::OnDestroy() {
  ButtonManager::A_ButtonHover.RemoveToken(hoverToken_);
  WindowManager::A_AllWindowsClosed.RemoveToken(closedToken_);
  Window::A_WindowOpenedFirstTime.RemoveToken(openedToken_);
  // A newer arrow may have taken the slot, so it is cleared only while it still points here.
  if (Instance.get() == this) Instance = engine::Handle<SelectionArrow>();
}

void SelectionArrow::Hide() {
  selectedRect = engine::Handle<engine::RectTransform>();
  if (engine::Image* i = renderer.get()) i->SetEnabled(false);
}

void SelectionArrow::OnButtonHover(MyButton* btn) {
  if (!btn) return;
  PlaceOn(btn->GetComponent<engine::RectTransform>());
  engine::RectTransform* m = mask.get();
  if (!m) return;
  engine::RectTransform* viewport = nullptr;
  if (engine::ScrollRect* scroll = btn->GetComponentInParent<engine::ScrollRect>()) {
    viewport = scroll->viewRect();
    if (!viewport) return;
    m->transform().SetPositionAndRotation(viewport->transform().position(), viewport->transform().rotation());
  } else {
    viewport = defaultParent.get();
    if (!viewport) return;
    m->anchoredPosition = engine::Vector2::zero;
    m->transform().SetLocalPosition(engine::Vector3::zero);
  }
  engine::Vector2 size = viewport->rect().size();
  // With both anchors on one point sizeDelta is the full size, so the mask becomes as large as the
  // viewport.
  m->anchorMin = m->anchorMax = {0.5f, 0.5f};
  m->sizeDelta = size;
}

void SelectionArrow::PlaceOn(engine::RectTransform* r) {
  if (!r) return;
  selectedRect = r;
  UpdatePosition();
  if (engine::RectTransform* self = rectTransform.get()) self->sizeDelta = newSize;
}

void SelectionArrow::UpdatePosition() {
  engine::RectTransform* r = selectedRect.get();
  engine::RectTransform* self = rectTransform.get();
  if (!r || !self) return;
  engine::Vector3 s = r->transform().localScale();
  // A 200 by 50 button at scale 1 with the default offset of 30 gives a frame of 230 by 80.
  newSize = {sizeOffset + r->sizeDelta.x * s.x, sizeOffset + r->sizeDelta.y * s.y};
  r->Apply();
  engine::Vector3 world = r->transform().TransformPoint({r->rect().center().x, r->rect().center().y, 0});
  self->Apply();
  self->transform().SetPosition(world);
  // Keep the anchors from pulling the arrow back: the world position is the truth here.
  if (engine::RectTransform* p = self->parentRect()) {
    engine::Vector3 local = p->transform().InverseTransformPoint(world);
    engine::Rect pr = p->rect();
    // The anchored position counts from a reference point between the anchors: anchors 0 and 1
    // with pivot 0.5 give 0.5, the middle of the parent.
    engine::Vector2 ref{engine::Mathf::Lerp(self->anchorMin.x, self->anchorMax.x, self->pivot.x),
                        engine::Mathf::Lerp(self->anchorMin.y, self->anchorMax.y, self->pivot.y)};
    engine::Vector2 pivotPos = pr.min() + ref * pr.size();
    self->anchoredPosition = engine::Vector2{local.x, local.y} - pivotPos;
  }
}

void SelectionArrow::Update() {
  // The frame goes with the window of its button: a hidden button is framed no longer.
  if (engine::RectTransform* r = selectedRect.get(); r && !r->gameObject().activeInHierarchy()) {
    ButtonManager::DropHidden();
    selectedRect = engine::Handle<engine::RectTransform>();
  }
  engine::Image* image = renderer.get();
  bool show = static_cast<bool>(selectedRect);
  if (image && image->enabled() != show) image->SetEnabled(show);
  if (!show) return;
  UpdatePosition();
  float now = engine::Time::time();
  engine::RectTransform* self = rectTransform.get();
  if (now >= nextUpdateTime && fps > 0 && self) {
    nextUpdateTime = now + 1.0f / fps;
    // Swings between -4 and 6, and is added to newSize rather than to the current size, so the
    // steps do not pile up.
    float pulse = 5 * std::sin(6 * now) + 1;
    self->sizeDelta = newSize + engine::Vector2{pulse, pulse};
  }
}
