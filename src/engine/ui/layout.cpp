// Layout: element sizes, horizontal/vertical/grid groups, the content size fitter, and the
// rebuilder that lays marked roots out after LateUpdate.
// Index: [Marking] [Sizes] [Linear groups] [Grid] [Fitter] [Rebuild]
#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/log/log.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

// Only the object's own components count. A group or fitter that is switched off ends the climb in
// MarkLayoutForRebuild just as a plain parent does.
bool HasController(const GameObject& go) {
  if (auto* g = go.GetComponent<LayoutGroup>(); g && g->enabled()) return true;
  if (auto* f = go.GetComponent<ContentSizeFitter>(); f && f->enabled()) return true;
  return false;
}

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// The rebuild pass in progress: sizes measured within one axis pass stay valid for the pass, since
// a pass only writes sizes along its axis after measuring them (a label's height reads the width
// the horizontal pass set before).
uint64_t g_pass = 0;
uint64_t g_passCounter = 0;
// A fresh number per scope makes everything stamped in an earlier pass stale, so it is measured
// again. The destructor puts the former number back, which lets one pass run inside another.
// Outside any scope the number is 0, and the readers below take that as "do not cache".
struct PassScope {
  uint64_t saved;
  PassScope() : saved(g_pass) { g_pass = ++g_passCounter; }
  ~PassScope() { g_pass = saved; }
};

}  // namespace

uint64_t LayoutUtility::currentPass() { return g_pass; }

namespace {
// The object's rect without a cast per component: the rect type has no subclasses.
RectTransform* RectOf(const GameObject& go) {
  for (int i = 1; i < go.componentCount(); ++i)
    if (Component* c = go.GetComponentAt(i); c && c->IsExactly<RectTransform>()) return static_cast<RectTransform*>(c);
  return nullptr;
}
}  // namespace

// The pointers are stored in the rect and reused while the pass number matches; with no pass
// running the search repeats on every call. The first component of each kind wins and is stored
// even when disabled, so callers test enabled() themselves.
const RectTransform::LayoutParts& LayoutUtility::Parts(RectTransform& rect) {
  RectTransform::LayoutParts& p = rect.parts_;
  if (g_pass != 0 && p.pass == g_pass) return p;
  const GameObject& go = rect.gameObject();
  p = {};
  p.pass = g_pass;
  for (int i = 1; i < go.componentCount(); ++i) {
    Component* c = go.GetComponentAt(i);
    if (!c || c == &rect) continue;  // destroyed ones read null
    if (!p.group) p.group = dynamic_cast<LayoutGroup*>(c);
    if (!p.fitter) p.fitter = dynamic_cast<ContentSizeFitter*>(c);
    if (!p.label) p.label = dynamic_cast<Label*>(c);
    if (!p.image) p.image = dynamic_cast<Image*>(c);
    if (!p.element) p.element = dynamic_cast<LayoutElement*>(c);
  }
  return p;
}

// ---- [Marking] -----------------------------------------------------------------------------------
void ui::detail::MarkLayoutOf(const GameObject& object) {
  if (RectTransform* rt = object.GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

// Climbs as long as the direct parent controls layout, because a changed child can resize each
// group above it. For a label in a vertical group inside a horizontal group on a plain panel, the
// horizontal group is queued. The first parent without a controller ends the climb, even if
// another group sits higher up.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect) return;
  RectTransform* root = rect;
  for (RectTransform* p = rect->parentRect(); p && HasController(p->gameObject()); p = p->parentRect()) root = p;
  // Nothing to lay out: neither the rect nor any parent controls sizes.
  if (!HasController(root->gameObject())) return;
  auto& dirty = ui::detail::S().dirtyLayouts;
  // One entry per root is enough: ten labels changed under the same group cost one rebuild, not
  // ten.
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

// The early return lets a caller write the same value every frame without queuing a rebuild. A
// negative value counts as not set in GetSizes, which then keeps the size of the content.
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
// GetSizes and Children pass over a disabled element, so its overrides and its ignoreLayout flag
// come and go with the enabled state. Both switches therefore need a new layout.
void LayoutElement::OnEnable() { ui::detail::MarkLayoutOf(gameObject()); }
void LayoutElement::OnDisable() { ui::detail::MarkLayoutOf(gameObject()); }

// ---- [Sizes] -------------------------------------------------------------------------------------
LayoutSizes LayoutUtility::GroupSizes(LayoutGroup& group, RectTransform& rect, int axis) {
  // These slots are apart from the ones GetSizes fills. GetSizes may replace a group's numbers
  // with those of a LayoutElement on the same object, while the group needs its own totals to
  // share out space among its children.
  RectTransform::CachedSizes& c = rect.cachedSizes_[axis];
  if (g_pass != 0 && c.groupPass == g_pass) return {c.groupMin, c.groupPreferred, c.groupFlexible};
  LayoutSizes s = group.CalculateAxis(rect, axis);
  if (g_pass != 0) {
    c.groupPass = g_pass;
    c.groupMin = s.min;
    c.groupPreferred = s.preferred;
    c.groupFlexible = s.flexible;
  }
  return s;
}

// Picks one source for the base size: an enabled group first, then an enabled label, then an image
// with a sprite. A LayoutElement is applied on top. For a group this recurses through
// CalculateAxis into the children, and the cache keeps nested groups from being measured again by
// each level above.
LayoutSizes LayoutUtility::GetSizes(RectTransform& rect, int axis) {
  RectTransform::CachedSizes& c = rect.cachedSizes_[axis];
  if (g_pass != 0 && c.pass == g_pass) return {c.min, c.preferred, c.flexible};
  LayoutSizes s;
  const RectTransform::LayoutParts& parts = Parts(rect);
  if (auto* g = parts.group; g && g->enabled()) {
    s = GroupSizes(*g, rect, axis);
  } else if (auto* label = parts.label; label && label->enabled()) {
    // The height is measured at the width the rect has now, since wrapping decides the number of
    // lines. A vertical measurement made before the horizontal pass would use the old width.
    Vector2 p = axis == 0 ? label->GetPreferredValues() : label->MeasureAt(rect.rect().width);
    s.preferred = Axis(p, axis);
  } else if (auto* image = parts.image; image && image->enabled() && image->sprite) {
    s.preferred = Axis(image->sprite->rect.size(), axis);
  }
  if (auto* e = parts.element; e && e->enabled()) {
    float mn = axis == 0 ? e->minWidth : e->minHeight;
    float pr = axis == 0 ? e->preferredWidth : e->preferredHeight;
    float fl = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    // Each field overrides on its own, and zero is a real value here. A label that prefers 80 with
    // an element of minWidth 100 and preferredWidth -1 gets min 100, and the line after this block
    // lifts preferred to 100 as well.
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  s.preferred = std::max(s.preferred, s.min);
  if (g_pass != 0) {
    c.pass = g_pass;
    c.min = s.min;
    c.preferred = s.preferred;
    c.flexible = s.flexible;
  }
  return s;
}

// Measuring and placing both take their children from here, so the two agree on who takes part.
// Inactive children, children without a rect and those whose enabled element ignores layout are
// left out and take up no space or spacing.
void LayoutGroup::Children(RectTransform& self, std::vector<RectTransform*>& out) const {
  out.clear();
  Transform& t = self.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    GameObject& c = t.GetChild(i)->gameObject();
    if (!c.activeSelf()) continue;
    RectTransform* rt = RectOf(c);
    if (!rt) continue;
    if (auto* e = LayoutUtility::Parts(*rt).element; e && e->enabled() && e->ignoreLayout) continue;
    out.push_back(rt);
  }
}

namespace {
// Expects required without padding and returns the distance from the left or top edge. The
// alignment value is read as a 3 by 3 table: remainder for the column, quotient for the row, each
// giving 0, 0.5 or 1. With 200 available, padding 10 + 10, required 100 and a centred column, the
// surplus is 80 and the start is 10 + 40 = 50. Content that is too large gives a negative surplus,
// so a centred start moves back past the padding.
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
  // The size is read before the call below moves both anchors to one edge, so a child stretched
  // between its anchors keeps its present extent.
  float size = Axis(child.rect().size(), axis);
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, size);
}

// Scratch: one children list per nesting depth, kept between rebuilds. A deque, so a list handed
// out stays where it is while a deeper one is added.
std::vector<RectTransform*>& ChildScratch(int depth) {
  static std::deque<std::vector<RectTransform*>> lists;
  if (lists.size() <= static_cast<std::size_t>(depth)) lists.resize(static_cast<std::size_t>(depth) + 1);
  return lists[static_cast<std::size_t>(depth)];
}
int g_depth = 0;
// Measuring a child can enter that child's own group, which calls Children again. The raised depth
// gives that inner call a different list, so the one the outer loop is walking stays intact.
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
  // True when the axis runs across the group's direction: width for a vertical group, height for a
  // horizontal one.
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
      // Spacing goes between children only, so three children of 50 with spacing 10 need 170 plus
      // padding.
      float gap = i > 0 ? spacing : 0;
      total.min += cs.min + gap;
      total.preferred += cs.preferred + gap;
      total.flexible += cs.flexible;
    }
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

// Needs the group's own size on this axis to be final, because the space handed out comes from its
// rect. LayoutAxis sees to that by running the fitter first and going from parent to child.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(RectTransform& self, int axis) {
  ++ui::detail::S().rebuilds;
  LayoutSizes totals = LayoutUtility::GroupSizes(*this, self, axis);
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
  // Across the direction, each child is sized and aligned by itself. In a group of 200 with
  // padding 20, a child that prefers 120 gets 120, while a flexible one gets the inner 180.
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
  // With room beyond the preferred total, flexible children share the surplus by weight: 60 left
  // over and a total weight of 3 give 20 per unit. If nothing is flexible, the children keep their
  // preferred sizes and the row moves as a block. The padding is taken off there because
  // StartOffset adds it itself.
  if (surplus > 0) {
    if (totals.flexible == 0) pos = StartOffset(*this, self, axis, totals.preferred - pad);
    else flexMul = surplus / totals.flexible;
  }
  // Between min and preferred, all children grow by the same fraction: totals of 100 and 200 in a
  // size of 150 give 0.5, so each child lands halfway between its own two sizes. The test avoids
  // dividing by zero when the totals are equal.
  if (totals.min != totals.preferred) minMaxLerp = Mathf::Clamp01((size - totals.min) / (totals.preferred - totals.min));
  for (RectTransform* c : kids) {
    LayoutSizes cs = control ? LayoutUtility::GetSizes(*c, axis) : LayoutSizes{Axis(c->sizeDelta, axis), Axis(c->sizeDelta, axis), 0};
    if (expand) cs.flexible = std::max(cs.flexible, 1.0f);
    float childSize = Mathf::Lerp(cs.min, cs.preferred, minMaxLerp) + cs.flexible * flexMul;
    if (control) {
      SetChildAlongAxis(*c, axis, pos, childSize);
    } else {
      // A child whose size is not controlled keeps it and is aligned inside its slot: a 40 wide
      // child in a 100 wide slot, centred, moves 30 in. The next child still starts after the
      // whole slot.
      float offset = (childSize - Axis(c->sizeDelta, axis)) * alignOnAxis;
      SetChildPositionAlongAxis(*c, axis, pos + offset);
    }
    pos += childSize + spacing;
  }
}

// ---- [Grid] --------------------------------------------------------------------------------------
namespace {
// Returns at least 1, as the callers divide by it. A fixed row count is turned into columns by
// rounding up: 7 children in 2 rows need 4 columns.
int GridColumns(const GridLayoutGroup& g, RectTransform& self, int count) {
  if (count <= 0) return 1;
  if (g.constraint == GridLayoutGroup::Constraint::FixedColumnCount) return std::max(1, g.constraintCount);
  if (g.constraint == GridLayoutGroup::Constraint::FixedRowCount)
    return std::max(1, (count + std::max(1, g.constraintCount) - 1) / std::max(1, g.constraintCount));
  // One spacing is added because the last column has none after it. Width 320 with cells of 100
  // and spacing 10 gives 330 / 110 = 3 columns; the small extra keeps such an exact fit from
  // rounding down to 2.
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
    // A flexible grid can shrink to a single column, so that is its minimum. It prefers a roughly
    // square shape: 10 children ask for 4 columns.
    int c = constraint == Constraint::Flexible ? std::min(n, 1) : cols;
    s.min = static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(c) - (c > 0 ? spacing.x : 0);
    int pc = constraint == Constraint::Flexible ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))) : cols;
    s.preferred = static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(pc) - (pc > 0 ? spacing.x : 0);
  } else {
    // The row count follows from the columns, which for a flexible grid depend on the current
    // width, so the height is right only once the horizontal pass has set that width.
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
  // Aligns the block of columns in use, not the room for all of them: 3 children in a grid with
  // space for 5 are centred as 3.
  int usedCols = std::min(cols, n);
  float requiredX = (cellSize.x + spacing.x) * static_cast<float>(usedCols) - (usedCols > 0 ? spacing.x : 0);
  float requiredY = (cellSize.y + spacing.y) * static_cast<float>(rows) - (rows > 0 ? spacing.y : 0);
  float start = StartOffset(*this, self, axis, axis == 0 ? requiredX : requiredY);
  for (int i = 0; i < n; ++i) {
    // Fills row by row: with 3 columns, child 7 goes to column 1 of row 2, both counted from 0.
    int col = i % cols, row = i / cols;
    if (axis == 0) SetChildAlongAxis(*kids[static_cast<std::size_t>(i)], 0, start + (cellSize.x + spacing.x) * static_cast<float>(col), cellSize.x);
    else SetChildAlongAxis(*kids[static_cast<std::size_t>(i)], 1, start + (cellSize.y + spacing.y) * static_cast<float>(row), cellSize.y);
  }
}

// ---- [Rebuild] -----------------------------------------------------------------------------------
namespace {
// The order matters: the fitter settles this rect's size, the group then divides that size among
// the children, and only then are the children visited with their new sizes. An inactive object
// ends the walk for everything below it.
void LayoutAxis(RectTransform& rt, int axis) {
  GameObject& go = rt.gameObject();
  if (!go.activeInHierarchy()) return;
  const auto& parts = LayoutUtility::Parts(rt);
  if (auto* f = parts.fitter; f && f->enabled()) {
    auto mode = axis == 0 ? f->horizontalFit : f->verticalFit;
    if (mode != ContentSizeFitter::FitMode::Unconstrained) {
      LayoutSizes s = LayoutUtility::GetSizes(rt, axis);
      rt.SetSizeWithCurrentAnchors(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical,
                                   mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.preferred);
    }
  }
  if (auto* g = parts.group; g && g->enabled()) g->SetChildrenAlongAxis(rt, axis);
  Transform& t = rt.transform();
  // Visits every child with a rect, also those the group left out, so a group nested below a plain
  // rect is reached too.
  for (int i = 0; i < t.childCount(); ++i)
    if (RectTransform* c = RectOf(t.GetChild(i)->gameObject())) LayoutAxis(*c, axis);
}
}  // namespace

// Runs at once, without using the marked list. Width comes before height because label heights and
// flexible grid rows depend on it, and the second scope keeps the vertical pass from reusing parts
// found in the first.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  {
    PassScope pass;
    LayoutAxis(*root, 0);
  }
  PassScope pass;
  LayoutAxis(*root, 1);
}

void LayoutRebuilder::RebuildMarked() {
  auto& dirty = ui::detail::S().dirtyLayouts;
  if (dirty.empty()) return;
  static std::vector<Handle<RectTransform>> work;
  // Marks made while the layouts run go into the emptied list and wait for the next call, so the
  // loop below does not walk a vector that is growing. A root destroyed since it was marked reads
  // null and is skipped.
  work.swap(dirty);
  for (const auto& h : work)
    if (RectTransform* rt = h.get()) ForceRebuildLayoutImmediate(rt);
  work.clear();
}

// Counts each group once per axis, so rebuilding a single group adds 2.
int64_t LayoutRebuilder::rebuildCount() { return ui::detail::S().rebuilds; }

}  // namespace engine
