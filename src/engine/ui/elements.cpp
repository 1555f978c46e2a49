// Graphics and the small elements: images, raw images, sprites, scroll views, sliders, input fields.
// Index: [Graphic] [Sprites] [Images] [Scroll] [Slider] [Input field]
#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "engine/ui/ui_internal.h"

namespace engine {

// ---- [Graphic] -----------------------------------------------------------------------------------
RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

// Looks on this object first and then up through its parents, so under nested canvases it gives
// the nearest one, not the root. Null when no canvas is found.
Canvas* Graphic::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

// Adds one quad over the whole rect, in the rect's own local space. The colour stays white because
// Emit multiplies each quad by the graphic's colour and tint; using the colour here would apply it
// twice.
void Graphic::Populate(std::vector<UiVertexQuad>& out) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  UiVertexQuad q;
  q.min = r.min();
  q.max = r.max();
  q.color = Color::white;
  out.push_back(q);
}

// ---- [Sprites] -----------------------------------------------------------------------------------
Rect Sprite::uv() const {
  Texture2D* t = texture.get();
  // Without a usable texture the answer is the full 0..1 range, which also avoids dividing by
  // zero.
  if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 1, 1};
  float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  // A 64x32 rect at (64, 32) in a 256x128 texture gives (0.25, 0.25, 0.25, 0.25).
  return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

// Fits each pair of opposite insets into the sprite's size. Insets of 30 and 50 in a width of 40
// are scaled by 0.5 to 15 and 25. The result is true only when a pair was scaled down this way;
// raising a negative inset to zero is not reported.
bool Sprite::ClampBorder() {
  bool clamped = false;
  auto fit = [&](float& a, float& b, float size) {
    a = std::max(0.0f, a);
    b = std::max(0.0f, b);
    if (a + b <= size) return;
    const float k = a + b > 0 ? size / (a + b) : 0;
    a *= k;
    b *= k;
    clamped = true;
  };
  fit(borderLeft, borderRight, rect.width);
  fit(borderBottom, borderTop, rect.height);
  return clamped;
}

// The first match wins when names repeat, and Load does not reject repeats. The pointer leads into
// the asset's own list, so it must not be kept longer than the asset.
const Sprite* SpriteAsset::Find(std::string_view spriteName) const {
  for (const Sprite& s : sprites)
    if (s.name == spriteName) return &s;
  return nullptr;
}

namespace {
std::unique_ptr<SpriteAsset>& DefaultSprites() {
  static std::unique_ptr<SpriteAsset> a;
  return a;
}
}  // namespace

SpriteAsset* SpriteAsset::defaultAsset() { return DefaultSprites().get(); }
// The previous default is destroyed here, so pointers from defaultAsset() or from its Find() end
// with this call. Passing null leaves no default.
void SpriteAsset::SetDefault(std::unique_ptr<SpriteAsset> asset) { DefaultSprites() = std::move(asset); }

// All or nothing: one malformed entry fails the whole load. Only an oversized border is tolerated,
// with a warning.
Result<std::unique_ptr<SpriteAsset>> SpriteAsset::Load(const std::string& jsonPath) {
  using R = Result<std::unique_ptr<SpriteAsset>>;
  auto text = FileSystem::Current().ReadText(jsonPath);
  if (!text) return R::Fail(Format("sprites: {0}", text.message()));
  auto doc = json::Parse(*text, jsonPath);
  if (!doc) return R::Fail(Format("sprites: {0}", doc.message()));
  const json::Value* tex = doc->Find("texture");
  const json::Value* list = doc->Find("sprites");
  if (!tex || tex->type() != json::Value::Type::String || !list || list->type() != json::Value::Type::Array)
    return R::Fail(Format("sprites: {0} needs \"texture\" and a \"sprites\" list", jsonPath));
  std::string folder = jsonPath.substr(0, jsonPath.find_last_of('/'));
  auto imagePath = FileSystem::JoinUnder(folder, tex->AsString());
  if (!imagePath) return R::Fail(Format("sprites: {0}: texture {1}: {2}", jsonPath, tex->AsString(), imagePath.message()));
  auto texture = ui::LoadPngTexture(*imagePath);
  if (!texture) return R::Fail(Format("sprites: {0}", texture.message()));
  auto asset = std::make_unique<SpriteAsset>();
  // With no slash in the path, find_last_of gives npos, npos + 1 wraps to 0, and the whole path
  // becomes the name.
  asset->name = jsonPath.substr(jsonPath.find_last_of('/') + 1);
  for (std::size_t i = 0; i < list->Size(); ++i) {
    const json::Value& e = list->At(i);
    const json::Value* n = e.Find("name");
    // A missing or non-numeric field becomes -1, so the range check below rejects it together with
    // real negatives. x and y may be 0; w and h may not.
    auto num = [&](std::string_view k) {
      const json::Value* v = e.Find(k);
      return v && v->IsNumber() ? static_cast<float>(v->AsDouble()) : -1.0f;
    };
    float x = num("x"), y = num("y"), w = num("w"), h = num("h");
    if (!n || n->type() != json::Value::Type::String || x < 0 || y < 0 || w <= 0 || h <= 0)
      return R::Fail(Format("sprites: {0}: entry {1} needs a name and x, y, w, h", jsonPath, i));
    Sprite s;
    s.name = n->AsString();
    s.texture = *texture;
    // Sheets list rows from the top, as image editors show them.
    s.rect = Rect(x, static_cast<float>((*texture)->height()) - y - h, w, h);
    if (const json::Value* border = e.Find("border")) {
      if (border->type() != json::Value::Type::Array || border->Size() != 4)
        return R::Fail(Format("sprites: {0}: {1}: \"border\" is [left, bottom, right, top]", jsonPath, s.name));
      // The order matches the JSON list: left, bottom, right, top. An item that is not a number
      // counts as 0.
      float* insets[] = {&s.borderLeft, &s.borderBottom, &s.borderRight, &s.borderTop};
      for (std::size_t k = 0; k < 4; ++k)
        *insets[k] = border->At(k).IsNumber() ? static_cast<float>(border->At(k).AsDouble()) : 0.0f;
      // ClampBorder measures against s.rect, so the rect has to be set before this point.
      if (s.ClampBorder())
        Log::Warning("sprites: {0}: the border of {1} is larger than the sprite; clamped to it", jsonPath, s.name);
    }
    asset->sprites.push_back(std::move(s));
  }
  return asset;
}

// ---- [Images] ------------------------------------------------------------------------------------
const Texture* Image::mainTexture() const { return sprite ? sprite->texture.get() : nullptr; }

// The rect is fitted to the sprite's aspect first, and the sliced and filled forms then work on
// the fitted rect. A sliced image whose sprite has no border falls through to one plain quad.
void Image::Populate(std::vector<UiVertexQuad>& out) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  Rect uv = sprite ? sprite->uv() : Rect(0, 0, 1, 1);
  if (preserveAspect && sprite && sprite->rect.height > 0 && r.height > 0) {
    float aspect = sprite->rect.width / sprite->rect.height;
    // The rect is wider than the sprite, so width is given up and the pivot shares out the spare
    // room. A square sprite in a 200x100 rect with pivot 0.5 becomes 100 wide and moves right by
    // 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = Rect(r.x + (r.width - w) * rt->pivot.x, r.y, w, r.height);
    } else {
      // The rect is too tall, so height is given up instead. With a pivot y of 0 the picture sits
      // at the bottom, with 1 at the top.
      float h = r.width / aspect;
      r = Rect(r.x, r.y + (r.height - h) * rt->pivot.y, r.width, h);
    }
  }
  if (type == ImageType::Sliced && sprite && sprite->HasBorder() && sprite->rect.width > 0 && sprite->rect.height > 0) {
    PopulateSliced(r, uv, out);
    return;
  }
  UiVertexQuad q;
  q.min = r.min();
  q.max = r.max();
  q.uvMin = uv.min();
  q.uvMax = uv.max();
  if (type == ImageType::Filled) {
    // The quad and its uv are cut by the same fraction, so the picture is cropped from the right
    // and not squeezed. At 0.25 a 200 wide rect draws its left 50 units with the left quarter of
    // the sprite. At zero no quad is added.
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0) return;
    q.max.x = r.x + r.width * f;
    q.uvMax.x = uv.x + uv.width * f;
  }
  out.push_back(q);
}

// Nine quads: the corners at their size, the edges stretched along one axis, the middle along
// both. A rect smaller than the two borders together shrinks them in proportion.
void Image::PopulateSliced(Rect r, Rect uv, std::vector<UiVertexQuad>& out) const {
  // The sprite must be set and its rect must have a positive size, since the uv cuts divide by it.
  // Populate checks both before calling.
  const Sprite& s = *sprite;
  const float scale = std::max(0.0f, borderScale);
  // Borders of 20 and 20 in a size of 30 are scaled by 0.75 to 15 each, which leaves no middle.
  // Without this the inner cuts would cross.
  auto edges = [](float a, float b, float size) {
    const float sum = a + b;
    const float k = sum > size && sum > 0 ? size / sum : 1.0f;
    return std::pair<float, float>{a * k, b * k};
  };
  const auto [left, right] = edges(s.borderLeft * scale, s.borderRight * scale, r.width);
  const auto [bottom, top] = edges(s.borderBottom * scale, s.borderTop * scale, r.height);
  const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
  const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
  // The uv cuts use the unscaled borders: borderScale changes how large the corners are drawn, not
  // which pixels they show. A border of 16 in a sprite 64 wide cuts at a quarter of its uv width.
  const float us[4] = {uv.x, uv.x + uv.width * s.borderLeft / s.rect.width,
                       uv.x + uv.width * (1 - s.borderRight / s.rect.width), uv.x + uv.width};
  const float vs[4] = {uv.y, uv.y + uv.height * s.borderBottom / s.rect.height,
                       uv.y + uv.height * (1 - s.borderTop / s.rect.height), uv.y + uv.height};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      // Columns and rows without size are skipped, as happens where a border is zero or where
      // shrunken borders use up the middle.
      if (xs[column + 1] - xs[column] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
      UiVertexQuad q;
      q.min = {xs[column], ys[row]};
      q.max = {xs[column + 1], ys[row + 1]};
      q.uvMin = {us[column], vs[row]};
      q.uvMax = {us[column + 1], vs[row + 1]};
      out.push_back(q);
    }
}

void RawImage::Populate(std::vector<UiVertexQuad>& out) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  UiVertexQuad q;
  q.min = r.min();
  q.max = r.max();
  q.uvMin = uvRect.min();
  q.uvMax = uvRect.max();
  out.push_back(q);
}

// ---- [Scroll] ------------------------------------------------------------------------------------
RectTransform* ScrollRect::viewRect() const {
  // Without a viewport the scroll view's own rect serves as the window.
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

namespace {
// The content's scrollable range along an axis and where it sits in it (0 bottom/left .. 1 top/right).
struct ScrollAxis {
  float hidden = 0;  // content size beyond the view
  float offset = 0;  // how far the content's min edge lies below/left of the view's min edge
};
// The content's corners are brought into the view's local space, so both sizes are in the same
// units. For a view 100 high with its bottom at -50 and content from -150 to 150, hidden is 200
// and offset is 100, which is position 0.5. Missing content or view leaves both at zero, which
// callers read as nothing to scroll.
ScrollAxis Measure(const ScrollRect& s, int axis) {
  ScrollAxis a;
  RectTransform* content = s.content.get();
  RectTransform* view = s.viewRect();
  if (!content || !view) return a;
  Vector3 cc[4], vc[4];
  content->GetWorldCorners(cc);
  view->GetWorldCorners(vc);
  Vector3 cmin = view->transform().InverseTransformPoint(cc[0]);
  Vector3 cmax = view->transform().InverseTransformPoint(cc[2]);
  Rect vr = view->rect();
  float csize = axis == 0 ? cmax.x - cmin.x : cmax.y - cmin.y;
  float vsize = axis == 0 ? vr.width : vr.height;
  a.hidden = csize - vsize;
  a.offset = axis == 0 ? vr.xMin() - cmin.x : vr.yMin() - cmin.y;
  return a;
}
void SetNormalized(ScrollRect& s, int axis, float value) {
  RectTransform* content = s.content.get();
  if (!content) return;
  ScrollAxis a = Measure(s, axis);
  // Content that fits the view has no range to place it in, so it stays where it is.
  if (a.hidden <= 0) return;
  float want = Mathf::Clamp01(value) * a.hidden;
  // In Measure's example, a value of 1 wants an offset of 200, so the content moves down by 100
  // and its top meets the view's top at 50.
  float delta = want - a.offset;  // moving the content down/left by delta
  if (axis == 0) content->anchoredPosition.x -= delta;
  else content->anchoredPosition.y -= delta;
  // The position was changed in place, so the change has to be announced separately.
  content->MarkChanged();
}
}  // namespace

float ScrollRect::verticalNormalizedPosition() const {
  ScrollAxis a = Measure(*this, 1);
  // Content outside its range reads as 0 or 1; OnScroll relies on this to pull it back.
  return a.hidden <= 0 ? 0.0f : Mathf::Clamp01(a.offset / a.hidden);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalized(*this, 1, value); }
float ScrollRect::horizontalNormalizedPosition() const {
  ScrollAxis a = Measure(*this, 0);
  return a.hidden <= 0 ? 0.0f : Mathf::Clamp01(a.offset / a.hidden);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalized(*this, 0, value); }

// The wheel delta comes from the event system's input module, not from the event. Without a module
// it counts as zero.
void ScrollRect::OnScroll(PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c || !e.eventSystem) return;
  StandaloneInputModule* m = e.eventSystem->inputModule();
  Vector2 d = m ? m->input()->mouseScrollDelta() : Vector2::zero;
  if (vertical) c->anchoredPosition.y -= d.y * scrollSensitivity;
  if (horizontal) c->anchoredPosition.x += d.x * scrollSensitivity;
  // The clamp below measures the content at its new position. If the offset has gone to -20, the
  // position reads as 0, and setting 0 moves the content back by 20.
  c->MarkChanged();
  // Keep the content inside its range.
  if (vertical) SetVerticalNormalizedPosition(verticalNormalizedPosition());
  if (horizontal) SetHorizontalNormalizedPosition(horizontalNormalizedPosition());
}

// ---- [Slider] ------------------------------------------------------------------------------------
float Slider::Clamp(float v) const {
  // The limits may be given in either order, but std::clamp needs the lower one first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}
void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }
void Slider::SetValue(float v) {
  float nv = Clamp(v);
  // The clamped value is compared, so pushing further against an end does not notify again.
  if (nv == value_) return;
  value_ = nv;
  // A copy is walked, so a listener may change onValueChanged while it is being called.
  auto calls = onValueChanged;
  for (auto& c : calls)
    if (c) c(value_);
}
float Slider::normalizedValue() const {
  // This also holds for reversed limits: from 10 to 0, a value of 2 gives 0.8. Equal limits give 0
  // and avoid a division by zero.
  return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}
void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* rt = GetComponent<RectTransform>();
  if (!rt) return;
  Canvas* canvas = GetComponentInParent<Canvas>();
  // BuildDrawList draws through the root canvas's event camera, so the pointer has to be mapped
  // back through the same one.
  Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, e.position,
                                                                root ? root->eventCamera() : nullptr, local))
    return;
  const Rect r = rt->rect();
  if (r.width <= 0) return;
  // In a rect 200 wide starting at -100, a local x of 50 gives 0.75, which is 7.5 on a range of 0
  // to 10. Beyond the ends the value stays at the limit.
  const float t = Mathf::Clamp01((local.x - r.xMin()) / r.width);
  SetValue(Mathf::Lerp(minValue, maxValue, t));
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != 0 || !IsInteractable()) return;
  e.useDragThreshold = false;  // the value follows the pointer from its first move
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button != 0 || !IsInteractable()) return;
  UpdateDrag(e);
}

// Left and right change the value and are used up here; other directions go on to Selectable. A
// range of 0 to 50 moves by 5 a step.
void Slider::OnMove(AxisEventData& e) {
  if (!IsInteractable()) return Selectable::OnMove(e);
  float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
  if (e.moveDir == MoveDirection::Left) SetValue(value_ - step);
  else if (e.moveDir == MoveDirection::Right) SetValue(value_ + step);
  else Selectable::OnMove(e);
}

// ---- [Input field] -------------------------------------------------------------------------------
void InputField::SetText(std::string_view value) {
  // The new text goes through Type, so the length limit and the content filter hold for it too.
  text_.clear();
  Type(value);
}

void InputField::ShowText() {
  if (Label* l = textComponent.get()) l->SetText(text_);
}

// Characters that do not fit the content type are dropped and the rest go on: "1.5.2" in a decimal
// field becomes "1.52". A minus is taken only while the text is empty. A limit of zero or less
// means no limit.
void InputField::Type(std::string_view characters) {
  for (char c : characters) {
    if (characterLimit > 0 && static_cast<int>(text_.size()) >= characterLimit) break;
    bool ok = true;
    if (contentType == ContentType::IntegerNumber) ok = (c >= '0' && c <= '9') || (c == '-' && text_.empty());
    else if (contentType == ContentType::DecimalNumber)
      ok = (c >= '0' && c <= '9') || (c == '-' && text_.empty()) || (c == '.' && text_.find('.') == std::string::npos);
    if (ok) text_ += c;
  }
  ShowText();
}

InputField* InputField::editing() {
  return ui::detail::S().editingField.get();
}

// Stays true for the rest of the frame in which an edit ended, so other code can leave the closing
// key alone. The reset count is compared as well, so an equal frame number from before a reset
// does not match.
bool InputField::ownsKeysThisFrame() {
  const ui::detail::State& s = ui::detail::S();
  return s.editingField || s.editEnded == std::pair<int64_t, int>{Engine::resetCount(), Time::frameCount()};
}

void InputField::ActivateInputField() {
  if (editing_ || !isActiveAndEnabled() || !IsInteractable()) return;
  ui::detail::State& s = ui::detail::S();
  // The other field is ended before this one is recorded, so its end-of-edit listeners run first
  // and only one field is held as editing.
  if (InputField* other = s.editingField.get(); other && other != this) other->DeactivateInputField();
  editing_ = true;
  // Kept for a cancelled edit, which puts this text back.
  original_ = text_;
  startFrame_ = Time::frameCount();
  s.editingField = this;
}

// Does nothing unless the field is editing, so deselecting, disabling and submitting can all call
// it freely. Listeners are called on a revert too, with the restored text.
void InputField::DeactivateInputField(bool revert) {
  if (!editing_) return;
  // Cleared before the listeners run, so one that ends the edit again returns at once.
  editing_ = false;
  ui::detail::State& s = ui::detail::S();
  if (s.editingField.get() == this) s.editingField = Handle<InputField>();
  s.editEnded = {Engine::resetCount(), Time::frameCount()};
  if (revert) {
    text_ = original_;
    ShowText();
  }
  auto calls = onEndEdit;
  for (auto& c : calls)
    if (c) c(text_);
}

void InputField::OnSubmit(BaseEventData&) {
  if (editing_)
    DeactivateInputField();
  else
    ActivateInputField();
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  Selectable::OnDeselect(e);
  DeactivateInputField();
}

void InputField::OnDisable() {
  // A disabled field must not remain the one being edited. The typed text is kept and the
  // listeners are told.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Update() {
  // The keys of the frame that started editing were the start's own (the submit, the click).
  if (!editing_ || Time::frameCount() == startFrame_) return;
  // Checked before the typed text, so whatever else was typed in this frame is discarded with the
  // edit.
  if (Input::GetKeyDown(KeyCode::Escape)) return DeactivateInputField(true);
  const std::string& typed = Input::inputString();
  std::size_t start = 0;
  // Plain characters are collected into runs and handed to Type at each control character. The
  // extra pass at i == size hands over the last run. Typing "ab", a backspace and "c" in one frame
  // leaves "ac".
  for (std::size_t i = 0; i <= typed.size(); ++i) {
    const bool control = i < typed.size() && (typed[i] == '\b' || typed[i] == '\n' || typed[i] == '\r');
    if (i < typed.size() && !control) continue;
    if (i > start) Type(std::string_view(typed).substr(start, i - start));
    start = i + 1;
    if (i == typed.size()) break;
    if (typed[i] == '\b') {
      // One character back, with its UTF-8 continuation bytes.
      while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80) text_.pop_back();
      // Removes the lead byte or a plain ASCII character. For "é", bytes C3 A9, the loop above
      // drops A9 and this drops C3.
      if (!text_.empty()) text_.pop_back();
      ShowText();
    } else {
      // A line break ends the edit and keeps the text before it; anything typed after it in the
      // same frame is dropped.
      return DeactivateInputField();
    }
  }
  // A press anywhere but on the field ends the edit.
  if (Input::GetMouseButtonDown(0)) {
    EventSystem* es = EventSystem::current();
    const Vector3 p = Input::mousePosition();
    GameObject* over = es ? es->RaycastTop({p.x, p.y}) : nullptr;
    bool inside = false;
    // Walks up from the topmost object hit, so a press on a child of the field, such as its label,
    // counts as inside. With nothing hit, or no event system, the press counts as outside.
    for (Transform* t = over ? &over->transform() : nullptr; t && !inside; t = t->parent())
      inside = &t->gameObject() == &gameObject();
    if (!inside) DeactivateInputField();
  }
}

}  // namespace engine
