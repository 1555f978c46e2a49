// Rect transforms, canvases, the scaler and canvas groups.
// Index: [Rects] [Screen conversion] [Canvas] [Scaler] [Groups]
#include <cmath>

#include "engine/render/render.h"
#include "engine/ui/ui_internal.h"

namespace engine {

// ---- [Rects] -------------------------------------------------------------------------------------
RectTransform* RectTransform::parentRect() const {
  // Looks at the direct parent only. A plain transform in between ends the chain, and the rect
  // below it is treated as having no parent rect.
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// The origin is the pivot, so the minimum corner is usually negative. Anchors 0 to 1 in a parent
// 400 wide with sizeDelta -20 give 380, and a pivot of 0.5 puts the left edge at -190. Nothing is
// cached: each call works its way up the parents. A canvas root takes sizeDelta as its full size.
Rect RectTransform::rect() const {
  Vector2 size = sizeDelta;
  if (RectTransform* p = parentRect(); p && !isCanvasRoot_) size = (anchorMax - anchorMin) * p->rect().size() + sizeDelta;
  return Rect(Vector2{-pivot.x * size.x, -pivot.y * size.y}, size);
}

// Turns anchors and anchoredPosition into the transform's local position. In a parent 400 wide
// with a centred pivot, an anchor at 0 and an offset of 30 give -200 + 30 = -170. The position is
// written only when it differs, and z is kept. A canvas root is left alone, as UpdateRootRect
// places it.
void RectTransform::Apply() const {
  if (isCanvasRoot_) return;
  RectTransform* p = parentRect();
  if (!p) return;
  Rect pr = p->rect();
  Vector2 ref{Mathf::Lerp(anchorMin.x, anchorMax.x, pivot.x), Mathf::Lerp(anchorMin.y, anchorMax.y, pivot.y)};
  Vector2 pos = pr.min() + ref * pr.size() + anchoredPosition;
  Vector3 lp = transform().localPosition();
  if (lp.x != pos.x || lp.y != pos.y) transform().SetLocalPosition({pos.x, pos.y, lp.z});
}

// Order: bottom left, top left, top right, bottom right, relative to the pivot.
void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  // The chain's local positions follow their anchors before the matrix is read.
  for (const RectTransform* r = this; r; r = r->parentRect()) r->Apply();
  GetLocalCorners(corners);
  Matrix4x4 m = transform().localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

// Solves the size formula of rect() for sizeDelta, leaving the anchors as they are. In a parent of
// 400 with anchors 0.25 to 0.75, a size of 250 needs a sizeDelta of 50. Without a parent rect,
// sizeDelta is the size itself.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  int a = static_cast<int>(axis);
  RectTransform* p = parentRect();
  float parentSize = p ? (a == 0 ? p->rect().width : p->rect().height) : 0;
  float anchorSpan = a == 0 ? anchorMax.x - anchorMin.x : anchorMax.y - anchorMin.y;
  float delta = size - parentSize * anchorSpan;
  if (a == 0) sizeDelta.x = delta;
  else sizeDelta.y = delta;
  ++revision_;
}

// Edges are 0 left, 1 right, 2 top and 3 bottom. Both anchors on the axis move to that edge, so
// later parent resizes no longer change the size. From the top, inset 10 and size 40 with a
// centred pivot give -10 - 20 = -30. The other axis is untouched, which lets the layout passes
// work on one axis at a time.
void RectTransform::SetInsetAndSizeFromParentEdge(int edge, float inset, float size) {
  int axis = (edge == 2 || edge == 3) ? 1 : 0;
  bool end = edge == 1 || edge == 2;  // right and top measure from the max side
  float anchor = end ? 1.0f : 0.0f;
  if (axis == 0) {
    anchorMin.x = anchorMax.x = anchor;
    sizeDelta.x = size;
    anchoredPosition.x = end ? -inset - size * (1 - pivot.x) : inset + size * pivot.x;
  } else {
    anchorMin.y = anchorMax.y = anchor;
    sizeDelta.y = size;
    anchoredPosition.y = end ? -inset - size * (1 - pivot.y) : inset + size * pivot.y;
  }
  ++revision_;
}

void RectTransform::Stretch() {
  anchorMin = Vector2::zero;
  anchorMax = Vector2::one;
  sizeDelta = Vector2::zero;
  anchoredPosition = Vector2::zero;
  ++revision_;
}

// ---- [Screen conversion] -------------------------------------------------------------------------
Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
  // Without a camera, world units are taken as pixels. This fits an overlay canvas, whose root
  // UpdateRootRect centres on the screen and scales to pixel size.
  if (!camera) return {world.x, world.y};
  Vector3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// Gives the upright box around the four projected corners, so a rotated rect yields a box larger
// than itself.
Rect RectTransformUtility::ScreenRect(const RectTransform& rect, const Camera* camera) {
  Vector3 c[4];
  rect.GetWorldCorners(c);
  Vector2 mn{HUGE_VALF, HUGE_VALF}, mx{-HUGE_VALF, -HUGE_VALF};
  for (auto& w : c) {
    Vector2 s = WorldToScreenPoint(camera, w);
    mn = Vector2::Min(mn, s);
    mx = Vector2::Max(mx, s);
  }
  return Rect::MinMaxRect(mn.x, mn.y, mx.x, mx.y);
}

// A true result means the rect's plane was hit, not that the point lies inside the rect;
// RectangleContainsScreenPoint adds that test. On false, localPoint is left unwritten.
bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
  for (const RectTransform* r = &rect; r; r = r->parentRect()) r->Apply();
  if (!camera) {
    Vector3 l = rect.transform().InverseTransformPoint({screenPoint.x, screenPoint.y, rect.transform().position().z});
    localPoint = {l.x, l.y};
    return true;
  }
  Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  Vector3 n = rect.transform().forward();
  float denom = Vector3::Dot(ray.direction, n);
  // A ray nearly parallel to the plane has no usable hit, and dividing by such a small value would
  // blow up t. A negative t below means the plane lies behind the ray's origin.
  if (std::fabs(denom) < 1e-6f) return false;
  float t = Vector3::Dot(rect.transform().position() - ray.origin, n) / denom;
  if (t < 0) return false;
  Vector3 l = rect.transform().InverseTransformPoint(ray.GetPoint(t));
  localPoint = {l.x, l.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  Rect r = rect.rect();
  // Half-open: a point on the max edges lies outside, so neighbouring rects never both contain it.
  return local.x >= r.xMin() && local.x < r.xMax() && local.y >= r.yMin() && local.y < r.yMax();
}

// ---- [Canvas] ------------------------------------------------------------------------------------
bool Canvas::isRootCanvas() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

// Keeps overwriting the result on the way up, so the outermost canvas wins, not the nearest.
Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (Canvas* c = p->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

// The root's mode decides, also for nested canvases. Null means screen pixels to the functions
// above; a canvas that is neither overlay nor world space gets null too while it has no camera
// set.
const Camera* Canvas::eventCamera() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  if (Camera* c = root->worldCamera.get()) return c;
  return root->renderMode == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

void Canvas::Awake() {
  // The rect has to exist before UpdateRootRect, which returns early without one.
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  ui::InstallLoopHooks();
  ui::detail::S().canvases.push_back(this);
  UpdateRootRect();
}

void Canvas::OnEnable() { UpdateRootRect(); }
void Canvas::OnDisable() {}
// The list holds plain pointers, so the canvas must leave it before it goes away.
void Canvas::OnDestroy() { ui::detail::Erase(ui::detail::S().canvases, this); }

// Makes one canvas unit cover s pixels: a 1920 x 1080 screen at scale 1.5 gives a rect of 1280 x
// 720, scaled by 1.5 and centred at (960, 540). Nested and world space canvases keep their own
// values.
void Canvas::UpdateRootRect() {
  RectTransform* rt = GetComponent<RectTransform>();
  if (!rt || !isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  rt->isCanvasRoot_ = true;
  float s = scaleFactor > 0 ? scaleFactor : 1;
  Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  Vector2 size = screen / s;
  // The screen is compared as well as the size, because the two can change separately: 1920 at
  // scale 1.5 and 2560 at scale 2 both give 1280. An unchanged canvas queues no layout.
  if (rt->sizeDelta != size || rt->pivot != Vector2{0.5f, 0.5f} || rt->screenSize_ != screen) {
    rt->sizeDelta = size;
    rt->pivot = {0.5f, 0.5f};
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->anchoredPosition = Vector2::zero;
    rt->screenSize_ = screen;
    rt->MarkChanged();
    LayoutRebuilder::MarkLayoutForRebuild(rt);
  }
  Vector3 pos{screen.x / 2, screen.y / 2, 0};
  Vector3 scale{s, s, s};
  if (transform().localPosition() != pos) transform().SetLocalPosition(pos);
  if (transform().localScale() != scale) transform().SetLocalScale(scale);
}

// ---- [Scaler] ------------------------------------------------------------------------------------
float CanvasScaler::ScaleFactor(Vector2 screen, Vector2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
  return std::pow(2.0f, Mathf::Lerp(lw, lh, match));
}

void CanvasScaler::Update() {
  Canvas* c = GetComponent<Canvas>();
  if (!c || !c->isRootCanvas() || c->renderMode == RenderMode::WorldSpace) return;
  Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  float s = ScaleFactor(screen, referenceResolution, matchWidthOrHeight);
  if (s != c->scaleFactor) c->scaleFactor = s;
  // Called even when the factor is the same: with match 0, a change in height alone leaves the
  // factor as it was but still alters the root rect.
  c->UpdateRootRect();
}

// ---- [Groups] ------------------------------------------------------------------------------------
float CanvasGroup::GetAlpha(const GameObject& object) {
  float a = 1;
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    a *= g->alpha;
    if (g->ignoreParentGroups) break;
  }
  return a;
}

// One enabled group that does not block is enough for false, unless a nearer group has already cut
// off its parents. With no group at all the answer is true.
bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->blocksRaycasts) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

// Follows the same walk and cut-off as BlocksRaycasts, so a child cannot turn interaction back on
// under a parent that forbids it unless its group ignores parents.
bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

}  // namespace engine
