/*
 * Carries tooltips from marked-up text to the screen and sizes text boxes to their content.
 * Tooltip writes link tags; ToolTipsText finds the link under the mouse or chosen by controller
 * and raises static open and close events, which ToolTipMouse answers by showing the description.
 * Separately, ToolTipObject waits out a hover delay and then fills the one shared ToolTip.
 * TextSizer fits a rectangle to its label, and ResizeOnLocalization triggers that and a layout
 * rebuild when a localized string changes.
 */
#include "ui/framework/tooltip.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "engine/text/text.h"
#include "ui/framework/localization_utility.h"

// ---- [Tooltip] ----
std::string Tooltip::GetTooltipString(EStat stat, const std::string& color) {
  // The id is the enum name, not the translated one, so GetIdInfo can parse it back in any
  // language.
  return engine::Format("<link=\"{0}\"><color={1}>{2}</color></link>", engine::EnumName(stat), color,
                        LocalizationUtility::GetStatName(stat));
}

std::string Tooltip::GetTooltipString(const std::string& s, const std::string& forceColor) {
  return engine::Format("<link=\"{0}\"><color={1}>{0}</color></link>", s, forceColor.empty() ? tooltipColorOther : forceColor);
}

std::string Tooltip::GetIdInfo(const std::string& keyword) {
  std::optional<EStat> stat = engine::ParseEnumExact<EStat>(keyword);
  if (!stat)
    if (auto n = engine::ParseInt32Strict(keyword)) stat = static_cast<EStat>(*n);
  if (stat) return LocalizationUtility::GetStatDesc(*stat);
  return "???: " + keyword;
}

// ---- [ToolTipsText] ----
void ToolTipsText::Awake() {
  tmpTextBox = GetComponent<engine::Label>();
  textBoxRectTransform = GetComponent<engine::RectTransform>();
  if (engine::Label* l = tmpTextBox.get()) {
    engine::Canvas* c = l->canvas();
    canvas = c;
    camera = c ? c->eventCamera() : nullptr;
  }
}

// Links ignore the mouse for the first second after the text appears.
void ToolTipsText::OnEnable() { readyTime = engine::Time::time() + 1.0f; }

void ToolTipsText::Update() {
  if (controllerLinkOpen) return;
  engine::Vector3 mouse = engine::Input::mousePosition();
  if (engine::Time::time() < readyTime) {
    // Tracking the mouse during the wait means a pointer at rest opens nothing when the second is
    // over; it has to move first.
    lastPos = {mouse.x, mouse.y, 0};
    return;
  }
  CheckForLink(mouse);
}

void ToolTipsText::OnDisable() {
  // Clearing the flag lets Update follow the mouse again once the text is re-enabled.
  controllerLinkOpen = false;
  CloseCurrentLink();
}

void ToolTipsText::CheckForLinkAtMousePosition() { CheckForLink(engine::Input::mousePosition()); }

void ToolTipsText::CheckForLink(engine::Vector3 mouse) {
  engine::Vector3 d = lastPos - mouse;
  // The distance is squared, so moves under about 0.32 units are skipped. lastPos is not updated
  // then, so slow drift adds up: two steps of 0.2 make 0.4, and 0.16 passes the test.
  if (d.x * d.x + d.y * d.y < 0.1f) return;
  engine::Label* text = tmpTextBox.get();
  engine::RectTransform* rect = textBoxRectTransform.get();
  if (!text || !rect) return;
  lastPos = {mouse.x, mouse.y, 0};
  int found = -1;
  if (engine::RectTransformUtility::RectangleContainsScreenPoint(*rect, {mouse.x, mouse.y}, camera))
    found = engine::Label::FindIntersectingLink(*text, mouse, camera);
  // Staying on the same link, or on none, raises nothing. Moving straight from one link to another
  // closes the first before opening the second.
  if (found == currentlyActiveLinkedElement) return;
  CloseCurrentLink();
  const engine::TextInfo& info = text->textInfo();
  if (found >= 0 && found < info.linkCount) {
    currentlyActiveLinkedElement = found;
    const engine::LinkInfo& link = info.linkInfo[static_cast<std::size_t>(found)];
    A_OpenTooltip.Raise(link.linkId, GetLinkPosition(link, 10));
  }
}

void ToolTipsText::CloseCurrentLink() {
  int previous = currentlyActiveLinkedElement;
  // The index is reset before the event, so a handler that calls back in finds no link open and
  // cannot close it twice.
  currentlyActiveLinkedElement = -1;
  engine::Label* text = tmpTextBox.get();
  if (!text || previous < 0) return;
  const engine::TextInfo& info = text->textInfo();
  // The text may have changed since the link opened, so the old index is checked against the
  // current links.
  if (previous < info.linkCount) A_CloseTooltip.Raise(info.linkInfo[static_cast<std::size_t>(previous)].linkId);
}

// Gives the screen point above the middle of a link, or {0, 0} when the label, the rectangle or
// the character range is missing.
engine::Vector2 ToolTipsText::GetLinkPosition(const engine::LinkInfo& link, float verticalOffset) {
  engine::Label* text = tmpTextBox.get();
  engine::RectTransform* rect = textBoxRectTransform.get();
  if (!text || !rect) return {0, 0};
  const engine::TextInfo& info = text->textInfo();
  // A link starting at character 10 with length 4 ends at 13.
  int first = link.linkTextfirstCharacterIndex, last = first + link.linkTextLength - 1;
  if (first < 0 || link.linkTextLength < 1 || last >= info.characterCount) return {0, 0};
  engine::Vector3 a = info.characterInfo[static_cast<std::size_t>(first)].topLeft;
  engine::Vector3 b = info.characterInfo[static_cast<std::size_t>(last)].topRight;
  // The offset is added in the label's local space, before the transform. Corners at (0, 20) and
  // (60, 20) with an offset of 10 give (30, 30).
  engine::Vector3 local = (a + b) * 0.5f + engine::Vector3{0, verticalOffset, 0};
  rect->Apply();
  return engine::RectTransformUtility::WorldToScreenPoint(camera, text->transform().TransformPoint(local));
}

bool ToolTipsText::OpenControllerLink(int index) {
  if (!tmpTextBox) tmpTextBox = GetComponent<engine::Label>();
  engine::Label* text = tmpTextBox.get();
  if (!text || !isActiveAndEnabled()) return false;
  // Link data comes from the generated text, so it is brought up to date before the index is
  // checked against it.
  text->ForceMeshUpdate();
  const engine::TextInfo& info = text->textInfo();
  if (index < 0 || index >= info.linkCount) return false;
  // The index has already been checked, so a bad one returns false and leaves an open tooltip
  // alone.
  CloseCurrentLink();
  // While this is set, Update stops polling the mouse, which would otherwise close the link the
  // controller opened.
  controllerLinkOpen = true;
  currentlyActiveLinkedElement = index;
  const engine::LinkInfo& link = info.linkInfo[static_cast<std::size_t>(index)];
  A_OpenTooltip.Raise(link.linkId, GetLinkPosition(link, 10));
  return true;
}

void ToolTipsText::CloseControllerLink() {
  if (!controllerLinkOpen) return;
  controllerLinkOpen = false;
  CloseCurrentLink();
  engine::Vector3 m = engine::Input::mousePosition();
  // The mouse must move from where it is now before it can open a link again.
  lastPos = {m.x, m.y, 0};
}

// ---- [ToolTip] ----
void ToolTip::Awake() {
  // The first box to wake stays the shared one; a later one destroys its own object.
  if (ToolTip* other = Instance.get(); other && other != this) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
}

void ToolTip::OnDestroy() {
  // A duplicate being destroyed must not clear the handle to the box still in use.
  if (Instance.get() == this) Instance = engine::Handle<ToolTip>();
}

void ToolTip::SetTip(const std::string& text) {
  if (engine::Label* l = t_tip.get()) l->SetText(text);
  visible = true;
  useMouse = true;
}

void ToolTip::SetTip(const std::string& text, engine::RectTransform& uiElement) {
  if (engine::Label* l = t_tip.get()) l->SetText(text);
  visible = true;
  // Update would otherwise move the box back to the mouse on the next frame.
  useMouse = false;
  engine::Vector3 c[4];
  uiElement.GetWorldCorners(c);
  // Corners 1 and 2 are the top ones, so the box goes 5 units above the middle of the element's
  // top edge.
  transform().SetPosition((c[1] + c[2]) * 0.5f + engine::Vector3::up * 5.0f);
  KeepOnScreen();
}

void ToolTip::KeepOnScreen() {
  engine::RectTransform* back = backDrop.get();
  if (!back) return;
  engine::Vector3 c[4];
  back->GetWorldCorners(c);
  float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  // dx is the signed overshoot, subtracted below. On a 1920 wide screen a right edge at 1950 gives
  // 30 and moves the box left; a left edge at -12 moves it right by 12. The right side is tested
  // first, so it wins for a box wider than the screen.
  float dx = c[2].x > w ? c[2].x - w : c[0].x < 0 ? c[0].x : 0;
  float dy = c[2].y > h ? c[2].y - h : c[0].y < 0 ? c[0].y : 0;
  if (dx != 0 || dy != 0) transform().SetPosition(transform().position() - engine::Vector3{dx, dy, 0});
}

void ToolTip::Update() {
  float dt = engine::Time::deltaTime();
  x = engine::Mathf::Clamp01(x + (visible ? dt : -dt) * speed);
  // Eases the scale in and out while alpha stays linear: x of 0.25 gives 0.125, 0.75 gives 0.875,
  // and both halves meet at 0.5.
  float e = x < 0.5f ? 2 * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) / 2;
  if (engine::CanvasGroup* g = group.get()) {
    g->alpha = x;
    g->transform().SetLocalScale({e, e, e});
  }
  // useMouse stays set after HideTip, so the box keeps following the mouse while it fades out.
  if (useMouse) {
    engine::Canvas* c = parentCanvas.get();
    engine::RectTransform* cr = c ? c->GetComponent<engine::RectTransform>() : nullptr;
    engine::Vector3 m = engine::Input::mousePosition();
    engine::Vector2 local;
    if (cr && engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*cr, {m.x, m.y}, c->eventCamera(), local)) {
      engine::Vector3 world = cr->transform().TransformPoint({local.x, local.y, 0});
      // The offset grows with the canvas: 4 at a scale factor of 2 moves the box 8 units right and
      // up.
      transform().SetPosition(world + engine::Vector3{1, 1, 0} * offset * c->scaleFactor);
    }
  }
  KeepOnScreen();
}

// ---- [ToolTipObject] ----
void ToolTipObject::OnPointerEnter(engine::PointerEventData&) {
  // Blank text shows no box, and a second enter during a hover does not restart the delay.
  if (engine::TrimWhite(text).empty() || hovering) return;
  hovering = true;
  showed = false;
  startedHoveringTime = engine::Time::time();
}

void ToolTipObject::Update() {
  if (!hovering || showed || engine::Time::time() - startedHoveringTime <= hoverTimeForShow) return;
  showed = true;
  if (ToolTip* t = ToolTip::Instance.get()) t->SetTip(text);
}

void ToolTipObject::OnPointerExit(engine::PointerEventData&) {
  // An object that was not hovered must not hide the box, which another object may be using.
  if (!hovering && !showed) return;
  hovering = showed = false;
  if (ToolTip* t = ToolTip::Instance.get()) t->HideTip();
}

void ToolTipObject::OnDisable() {
  // A disabled object stops running its own Update, so the hover is ended here as if the pointer
  // had left.
  engine::PointerEventData e;
  OnPointerExit(e);
}

// ---- [ToolTipMouse] ----
void ToolTipMouse::Awake() {
  engine::Handle<ToolTipMouse> self = this;
  // The events are static and can outlive this component. The lambdas hold a handle, and the
  // tokens let OnDestroy remove them.
  openToken_ = ToolTipsText::A_OpenTooltip.AddLambda([self](const std::string& id, engine::Vector2 p) {
    if (ToolTipMouse* m = self.get()) m->OpenTooltip(id, p);
  });
  closeToken_ = ToolTipsText::A_CloseTooltip.AddLambda([self](const std::string& id) {
    if (ToolTipMouse* m = self.get()) m->CloseTooltip(id);
  });
  if (engine::GameObject* p = parent.get()) p->transform().SetLocalScale(engine::Vector3::zero);
}

void ToolTipMouse::OnDestroy() {
  ToolTipsText::A_OpenTooltip.RemoveToken(openToken_);
  ToolTipsText::A_CloseTooltip.RemoveToken(closeToken_);
}

void ToolTipMouse::OpenTooltip(const std::string& linkID, engine::Vector2 position) {
  // With scaleTime at 0.1 this is -10, which the next Update clamps to -1, the start of the hidden
  // delay.
  lerpValue = -1.0f / scaleTime;
  engine::GameObject* p = parent.get();
  if (!p) return;
  // The scale is zeroed before activation so the box does not appear at its old size.
  p->transform().SetLocalScale(engine::Vector3::zero);
  if (engine::Label* l = t_tooltip.get()) l->SetText(Tooltip::GetIdInfo(linkID));
  p->SetActive(true);
  opening = true;
  p->transform().SetLocalScale(engine::Vector3::zero);
  p->transform().SetPosition({position.x, position.y, 0});
}

// The id is ignored because there is one box, and ToolTipsText closes its old link before opening
// the next.
void ToolTipMouse::CloseTooltip(const std::string&) { opening = false; }

void ToolTipMouse::Update() {
  float dt = engine::Time::deltaTime();
  // Values from -1 to 0 are the delay and 0 to 1 the growth. With scaleTime 0.1 and frames of 0.02
  // s each step is 0.2, so five frames pass hidden and five more reach full size.
  lerpValue = std::clamp(lerpValue + (opening ? dt : -dt) / scaleTime, -1.0f, 1.0f);
  engine::GameObject* p = parent.get();
  if (!p) return;
  float s = engine::Mathf::Clamp01(lerpValue);
  p->transform().SetLocalScale({s, s, s});
  // Closing switches the object off only once it has shrunk to nothing.
  if (!opening && lerpValue <= 0 && p->activeSelf()) p->SetActive(false);
}

// ---- [TextSizer] ----
float TextSizer::MinX() {
  engine::RectTransform* r = selfRect_.get();
  // Limits exclude padding. An axis that is not controlled uses its current size instead: width
  // 200 with padding 20 gives 180.
  return Has(Mode::Horizontal) ? MinSize.x : (r ? r->rect().width : 0) - Padding.x;
}
float TextSizer::MaxX() {
  engine::RectTransform* r = selfRect_.get();
  return Has(Mode::Horizontal) ? MaxSize.x : (r ? r->rect().width : 0) - Padding.x;
}
float TextSizer::MinY() {
  engine::RectTransform* r = selfRect_.get();
  return Has(Mode::Vertical) ? MinSize.y : (r ? r->rect().height : 0) - Padding.y;
}
float TextSizer::MaxY() {
  engine::RectTransform* r = selfRect_.get();
  return Has(Mode::Vertical) ? MaxSize.y : (r ? r->rect().height : 0) - Padding.y;
}

// Must run after Text is assigned or replaced, since it caches both rectangles and Recalculate
// does nothing before it. It also forces the next Recalculate.
void TextSizer::Refresh() {
  forceRefresh_ = true;
  isTextNull_ = !Text;
  textRect_ = Text ? Text->GetComponent<engine::RectTransform>() : nullptr;
  selfRect_ = GetComponent<engine::RectTransform>();
}

void TextSizer::Recalculate() {
  engine::Label* label = Text.get();
  engine::RectTransform* self = selfRect_.get();
  if (isTextNull_ || !label || !self) return;
  engine::Vector2 size = self->rect().size();
  engine::Vector2 d = size - lastSize_;
  // Runs each frame, so unchanged text, size and axes end it here. A change to Padding, MinSize or
  // MaxSize alone is not noticed; call Refresh for that.
  if (label->text() == lastText_ && d.x * d.x + d.y * d.y < 1e-10f && !forceRefresh_ && ControlAxes == lastControlAxes_) return;
  float minX = MinX(), maxX = MaxX(), minY = MinY(), maxY = MaxY();
  engine::Vector2 preferred = label->GetPreferredValues(label->text(), maxX, maxY);
  engine::RectTransform* textRect = textRect_.get();
  if (Has(Mode::Horizontal)) {
    // The inner max keeps the clamp's bounds in order, so a minimum of 200 beats a maximum of 100.
    // Padding is added afterwards: a preferred 340 with padding 20 gives 360, and a maximum of
    // 1000 can reach 1020.
    float w = std::clamp(preferred.x, minX, std::max(minX, maxX)) + Padding.x;
    self->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, w);
    if (ResizeTextObject && textRect && textRect != self) textRect->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, w);
  }
  if (Has(Mode::Vertical)) {
    // An unbounded maximum keeps the preferred height; it never turns into NaN.
    float h = std::clamp(preferred.y, minY, std::max(minY, maxY)) + Padding.y;
    self->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, h);
    if (ResizeTextObject && textRect && textRect != self) textRect->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, h);
  }
  lastText_ = label->text();
  // Read after resizing, so the sizer's own change does not count as a new size next frame.
  lastSize_ = self->rect().size();
  lastControlAxes_ = ControlAxes;
  forceRefresh_ = false;
}

// ---- [ResizeOnLocalization] ----
void ResizeOnLocalization::Start() {
  if (!localizeStringEvent) return;
  engine::Handle<ResizeOnLocalization> self = this;
  token_ = localizeStringEvent->StringChanged.AddLambda([self](const std::string&) {
    if (ResizeOnLocalization* r = self.get()) r->OnStringChanged();
  });
}

void ResizeOnLocalization::OnDestroy() {
  // A token of 0 means Start never subscribed.
  if (localizeStringEvent && token_) localizeStringEvent->StringChanged.RemoveToken(token_);
}

void ResizeOnLocalization::OnStringChanged() {
  // An inactive object only notes the request, and OnEnable carries it out. The names given to
  // Invoke must match those registered in Declare.
  if (gameObject().activeInHierarchy()) Invoke("DelayedRefresh", 0);
  else expectingRefresh = true;
}

void ResizeOnLocalization::OnEnable() {
  if (expectingRebuild) Invoke("Rebuild", 0);
  if (expectingRefresh) Invoke("DelayedRefresh", 0);
}

void ResizeOnLocalization::DelayedRefresh() {
  expectingRefresh = false;
  if (TextSizer* s = textSizer.get()) {
    // Refresh comes first so that Recalculate cannot skip the work.
    s->Refresh();
    s->Recalculate();
  }
  // The layout is rebuilt after the text box has its new size, as the groups depend on it.
  if (rebuildTransform) {
    if (gameObject().activeInHierarchy()) Invoke("Rebuild", 0);
    else expectingRebuild = true;
  }
}

void ResizeOnLocalization::Rebuild() {
  expectingRebuild = false;
  UiUtility::RebuildUi(rebuildTransform.get());
}

void UiUtility::RebuildUi(engine::RectTransform* root) {
  if (!root) return;
  // Innermost groups first, then the root: each group sizes from children already laid out.
  std::vector<engine::LayoutGroup*> groups = root->GetComponentsInChildren<engine::LayoutGroup>(false);
  // Walking backwards reaches inner groups first because the list holds parents before their
  // children.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    if (!(*it)->enabled()) continue;
    if (auto* rt = (*it)->GetComponent<engine::RectTransform>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  }
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(root);
}

void UiUtility::RebuildUi(engine::Transform* root) {
  if (!root) return;
  // A root with a rectangle takes the other overload, which also lays out the root; otherwise only
  // the groups below are done.
  if (auto* rect = root->GetComponent<engine::RectTransform>()) return RebuildUi(rect);
  std::vector<engine::LayoutGroup*> groups = root->gameObject().GetComponentsInChildren<engine::LayoutGroup>(false);
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    if (!(*it)->enabled()) continue;
    if (auto* rt = (*it)->GetComponent<engine::RectTransform>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  }
}
