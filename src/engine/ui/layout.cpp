// Layout: element sizes, horizontal/vertical/grid groups, the content size fitter, and the
// rebuilder that lays marked roots out after LateUpdate.
// Index: [Marking] [Sizes] [Linear groups] [Grid] [Fitter] [Rebuild]
#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

bool HasController(const GameObject& go) {
  if (auto* g = go.GetComponent<LayoutGroup>(); g && g->enabled()) return true;
  if (auto* f = go.GetComponent<ContentSizeFitter>(); f && f->enabled()) return true;
  return false;
}

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// ---- [Marking] -----------------------------------------------------------------------------------
void ui::detail::MarkLayoutOf(const GameObject& object) {
  if (RectTransform* rt = object.GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect) return;
  RectTransform* root = rect;
  for (RectTransform* p = rect->parentRect(); p && HasController(p->gameObject()); p = p->parentRect()) root = p;
  // Nothing to lay out: neither the rect nor any parent controls sizes.
  if (!HasController(root->gameObject())) return;
  auto& dirty = ui::detail::S().dirtyLayouts;
  for (const auto& h : dirty)
    if (h.get() == root) return;
  dirty.push_back(root);
}

void LayoutGroup::SetDirty() {
  if (RectTransform* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}
void ContentSizeFitter::SetDirty() {
  if (RectTransform* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void LayoutElement::SetPreferredHeight(float value) {
  if (preferredHeight == value) return;
  preferredHeight = value;
  ui::detail::MarkLayoutOf(gameObject());
}
void LayoutElement::SetPreferredWidth(float value) {
  if (preferredWidth == value) return;
  preferredWidth = value;
  ui::detail::MarkLayoutOf(gameObject());
}
void LayoutElement::SetIgnoreLayout(bool value) {
  if (ignoreLayout == value) return;
  ignoreLayout = value;
  ui::detail::MarkLayoutOf(gameObject());
}
void LayoutElement::OnEnable() { ui::detail::MarkLayoutOf(gameObject()); }
void LayoutElement::OnDisable() { ui::detail::MarkLayoutOf(gameObject()); }

// ---- [Sizes] -------------------------------------------------------------------------------------
LayoutSizes LayoutUtility::GetSizes(RectTransform& rect, int axis) {
  LayoutSizes s;
  GameObject& go = rect.gameObject();
  if (auto* g = go.GetComponent<LayoutGroup>(); g && g->enabled()) {
    s = g->CalculateAxis(rect, axis);
  } else if (auto* label = go.GetComponent<Label>(); label && label->enabled()) {
    Vector2 p = axis == 0 ? label->GetPreferredValues() : label->MeasureAt(rect.rect().width);
    s.preferred = Axis(p, axis);
  } else if (auto* image = go.GetComponent<Image>(); image && image->enabled() && image->sprite) {
    s.preferred = Axis(image->sprite->rect.size(), axis);
  }
  if (auto* e = go.GetComponent<LayoutElement>(); e && e->enabled()) {
    float mn = axis == 0 ? e->minWidth : e->minHeight;
    float pr = axis == 0 ? e->preferredWidth : e->preferredHeight;
    float fl = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

void LayoutGroup::Children(RectTransform& self, std::vector<RectTransform*>& out) const {
  out.clear();
  Transform& t = self.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    GameObject& c = t.GetChild(i)->gameObject();
    if (!c.activeSelf()) continue;
    RectTransform* rt = c.GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* e = c.GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
    out.push_back(rt);
  }
}

namespace {
float StartOffset(const LayoutGroup& g, RectTransform& self, int axis, float required) {
  float available = Axis(self.rect().size(), axis);
  float pad = axis == 0 ? static_cast<float>(g.padding.horizontal()) : static_cast<float>(g.padding.vertical());
  float surplus = available - (required + pad);
  int a = static_cast<int>(g.childAlignment);
  float align = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
  return (axis == 0 ? static_cast<float>(g.padding.left) : static_cast<float>(g.padding.top)) + surplus * align;
}

// Children sit on the left or top edge of their parent on the axis.
void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, size);
}
void SetChildPositionAlongAxis(RectTransform& child, int axis, float pos) {
  float size = Axis(child.rect().size(), axis);
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, size);
}

// Scratch: one children list per nesting depth, kept between rebuilds.
std::vector<RectTransform*>& ChildScratch(int depth) {
  static std::vector<std::vector<RectTransform*>> lists;
  if (lists.size() <= static_cast<std::size_t>(depth)) lists.resize(static_cast<std::size_t>(depth) + 1);
  return lists[static_cast<std::size_t>(depth)];
}
int g_depth = 0;
struct DepthScope {
  DepthScope() { ++g_depth; }
  ~DepthScope() { --g_depth; }
};
}  // namespace

// ---- [Linear groups] -----------------------------------------------------------------------------
LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateAxis(RectTransform& self, int axis) {
  DepthScope scope;
  std::vector<RectTransform*>& kids = ChildScratch(g_depth);
  Children(self, kids);
  bool alongOther = (axis == 0) == vertical_;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float pad = axis == 0 ? static_cast<float>(padding.horizontal()) : static_cast<float>(padding.vertical());
  LayoutSizes total{pad, pad, 0};
  for (std::size_t i = 0; i < kids.size(); ++i) {
    RectTransform* c = kids[i];
    LayoutSizes cs;
    if (control) {
      cs = LayoutUtility::GetSizes(*c, axis);
    } else {
      cs.min = cs.preferred = Axis(c->sizeDelta, axis);
    }
    if (expand) cs.flexible = std::max(cs.flexible, 1.0f);
    if (alongOther) {
      total.min = std::max(cs.min + pad, total.min);
      total.preferred = std::max(cs.preferred + pad, total.preferred);
      total.flexible = std::max(cs.flexible, total.flexible);
    } else {
      float gap = i > 0 ? spacing : 0;
      total.min += cs.min + gap;
      total.preferred += cs.preferred + gap;
      total.flexible += cs.flexible;
    }
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(RectTransform& self, int axis) {
  ++ui::detail::S().rebuilds;
  LayoutSizes totals = CalculateAxis(self, axis);
  DepthScope scope;
  std::vector<RectTransform*>& kids = ChildScratch(g_depth);
  Children(self, kids);
  float size = Axis(self.rect().size(), axis);
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float pad = axis == 0 ? static_cast<float>(padding.horizontal()) : static_cast<float>(padding.vertical());
  bool alongOther = (axis == 0) == vertical_;
  int a = static_cast<int>(childAlignment);
  float alignOnAxis = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
  if (alongOther) {
    float inner = size - pad;
    for (RectTransform* c : kids) {
      LayoutSizes cs = control ? LayoutUtility::GetSizes(*c, axis) : LayoutSizes{Axis(c->sizeDelta, axis), Axis(c->sizeDelta, axis), 0};
      if (expand) cs.flexible = std::max(cs.flexible, 1.0f);
      float required = std::clamp(inner, cs.min, cs.flexible > 0 ? size : cs.preferred);
      float start = StartOffset(*this, self, axis, required);
      if (control) {
        SetChildAlongAxis(*c, axis, start, required);
      } else {
        float offset = (required - Axis(c->sizeDelta, axis)) * alignOnAxis;
        SetChildPositionAlongAxis(*c, axis, start + offset);
      }
    }
    return;
  }
  float pos = axis == 0 ? static_cast<float>(padding.left) : static_cast<float>(padding.top);
  float flexMul = 0, minMaxLerp = 0;
  float surplus = size - totals.preferred;
  if (surplus > 0) {
    if (totals.flexible == 0) pos = StartOffset(*this, self, axis, totals.preferred - pad);
    else flexMul = surplus / totals.flexible;
  }
  if (totals.min != totals.preferred) minMaxLerp = Mathf::Clamp01((size - totals.min) / (totals.preferred - totals.min));
  for (RectTransform* c : kids) {
    LayoutSizes cs = control ? LayoutUtility::GetSizes(*c, axis) : LayoutSizes{Axis(c->sizeDelta, axis), Axis(c->sizeDelta, axis), 0};
    if (expand) cs.flexible = std::max(cs.flexible, 1.0f);
    float childSize = Mathf::Lerp(cs.min, cs.preferred, minMaxLerp) + cs.flexible * flexMul;
    if (control) {
      SetChildAlongAxis(*c, axis, pos, childSize);
    } else {
      float offset = (childSize - Axis(c->sizeDelta, axis)) * alignOnAxis;
      SetChildPositionAlongAxis(*c, axis, pos + offset);
    }
    pos += childSize + spacing;
  }
}

// ---- [Grid] --------------------------------------------------------------------------------------
namespace {
int GridColumns(const GridLayoutGroup& g, RectTransform& self, int count) {
  if (count <= 0) return 1;
  if (g.constraint == GridLayoutGroup::Constraint::FixedColumnCount) return std::max(1, g.constraintCount);
  if (g.constraint == GridLayoutGroup::Constraint::FixedRowCount)
    return std::max(1, (count + std::max(1, g.constraintCount) - 1) / std::max(1, g.constraintCount));
  float width = self.rect().width - static_cast<float>(g.padding.horizontal()) + g.spacing.x + 0.001f;
  return std::max(1, static_cast<int>(std::floor(width / (g.cellSize.x + g.spacing.x))));
}
}  // namespace

LayoutSizes GridLayoutGroup::CalculateAxis(RectTransform& self, int axis) {
  DepthScope scope;
  std::vector<RectTransform*>& kids = ChildScratch(g_depth);
  Children(self, kids);
  int n = static_cast<int>(kids.size());
  int cols = GridColumns(*this, self, n);
  int rows = n > 0 ? (n + cols - 1) / cols : 0;
  LayoutSizes s;
  if (axis == 0) {
    int c = constraint == Constraint::Flexible ? std::min(n, 1) : cols;
    s.min = static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(c) - (c > 0 ? spacing.x : 0);
    int pc = constraint == Constraint::Flexible ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))) : cols;
    s.preferred = static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(pc) - (pc > 0 ? spacing.x : 0);
  } else {
    s.min = s.preferred = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(rows) - (rows > 0 ? spacing.y : 0);
  }
  s.preferred = std::max(s.min, s.preferred);
  return s;
}

void GridLayoutGroup::SetChildrenAlongAxis(RectTransform& self, int axis) {
  ++ui::detail::S().rebuilds;
  DepthScope scope;
  std::vector<RectTransform*>& kids = ChildScratch(g_depth);
  Children(self, kids);
  int n = static_cast<int>(kids.size());
  int cols = GridColumns(*this, self, n);
  int rows = n > 0 ? (n + cols - 1) / cols : 0;
  int usedCols = std::min(cols, n);
  float requiredX = (cellSize.x + spacing.x) * static_cast<float>(usedCols) - (usedCols > 0 ? spacing.x : 0);
  float requiredY = (cellSize.y + spacing.y) * static_cast<float>(rows) - (rows > 0 ? spacing.y : 0);
  float start = StartOffset(*this, self, axis, axis == 0 ? requiredX : requiredY);
  for (int i = 0; i < n; ++i) {
    int col = i % cols, row = i / cols;
    if (axis == 0) SetChildAlongAxis(*kids[static_cast<std::size_t>(i)], 0, start + (cellSize.x + spacing.x) * static_cast<float>(col), cellSize.x);
    else SetChildAlongAxis(*kids[static_cast<std::size_t>(i)], 1, start + (cellSize.y + spacing.y) * static_cast<float>(row), cellSize.y);
  }
}

// ---- [Rebuild] -----------------------------------------------------------------------------------
namespace {
void LayoutAxis(RectTransform& rt, int axis) {
  GameObject& go = rt.gameObject();
  if (!go.activeInHierarchy()) return;
  if (auto* f = go.GetComponent<ContentSizeFitter>(); f && f->enabled()) {
    auto mode = axis == 0 ? f->horizontalFit : f->verticalFit;
    if (mode != ContentSizeFitter::FitMode::Unconstrained) {
      LayoutSizes s = LayoutUtility::GetSizes(rt, axis);
      rt.SetSizeWithCurrentAnchors(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical,
                                   mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.preferred);
    }
  }
  if (auto* g = go.GetComponent<LayoutGroup>(); g && g->enabled()) g->SetChildrenAlongAxis(rt, axis);
  Transform& t = rt.transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (RectTransform* c = t.GetChild(i)->gameObject().GetComponent<RectTransform>()) LayoutAxis(*c, axis);
}
}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  LayoutAxis(*root, 0);
  LayoutAxis(*root, 1);
}

void LayoutRebuilder::RebuildMarked() {
  auto& dirty = ui::detail::S().dirtyLayouts;
  if (dirty.empty()) return;
  static std::vector<Handle<RectTransform>> work;
  work.swap(dirty);
  for (const auto& h : work)
    if (RectTransform* rt = h.get()) ForceRebuildLayoutImmediate(rt);
  work.clear();
}

int64_t LayoutRebuilder::rebuildCount() { return ui::detail::S().rebuilds; }

}  // namespace engine
