/*
 * Builds the on-screen sticks and buttons and shows them only while the run can be played. Update
 * compares ShouldShow with `visible`, creates the overlay on first need and switches it on or off.
 * The widgets write into AndroidTouchInput, from where AndroidNativeInput picks the values up.
 * Each widget follows one finger, remembered in `pointer`. Hiding, suspending and destroying the
 * overlay each call ReleaseAll, so that a touch cut short does not go on steering the game.
 */
#include "platform/android/input/android_touch_controls.h"

#include <cmath>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "platform/android/input/android_control_text.h"
#include "platform/android/input/android_touch_input.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

using engine::Color;
using engine::Vector2;

constexpr Color kStickFill{0.08f, 0.12f, 0.14f, 0.46f};
constexpr Color kButtonFill{0.1f, 0.15f, 0.17f, 0.64f};
constexpr Color kInteractFill{0.2f, 0.41f, 0.45f, 0.72f};
constexpr Color kKnobColor{0.88f, 0.94f, 0.82f, 0.48f};
constexpr Color kLabelColor{0.96f, 0.97f, 0.9f, 1};
constexpr float kKnobSize = 100;
// Full deflection is reached at this share of the stick's width: 0.35 * 245 = 85.75 units from the
// centre.
constexpr float kStickRadiusShare = 0.35f;
constexpr int kCircleSize = 64;

// The element name decides the widget: these two become sticks, any other name in the layout
// becomes a button.
bool IsStick(const AndroidTouchControls::Element& e) {
  return std::string_view(e.name) == "Move" || std::string_view(e.name) == "Look";
}

}  // namespace

// ---- [AndroidTouchStick] ------------------------------------------------------------------------

void AndroidTouchStick::OnPointerDown(engine::PointerEventData& e) {
  if (pointer != kNoPointer) return;  // a second finger on a held stick is ignored
  pointer = e.pointerId;
  e.useDragThreshold = false;  // the knob follows from the first move
  // The press itself already deflects the stick; touching it off-centre needs no drag to take
  // effect.
  UpdatePosition(e);
}

void AndroidTouchStick::OnDrag(engine::PointerEventData& e) {
  // Other fingers can send drags here too; only the one that pressed first moves the knob.
  if (e.pointerId == pointer) UpdatePosition(e);
}

void AndroidTouchStick::OnPointerUp(engine::PointerEventData& e) {
  if (e.pointerId == pointer) Release();
}

void AndroidTouchStick::UpdatePosition(const engine::PointerEventData& e) {
  engine::RectTransform* rect = GetComponent<engine::RectTransform>();
  if (!rect) return;
  Vector2 local;
  // When the point cannot be converted, the stick keeps its last value. The local point is
  // relative to the pivot, which CreateImage puts in the middle, so it is already the offset from
  // the centre.
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, e.position, e.pressEventCamera,
                                                                        local))
    return;
  // The lower bound of 1 keeps the division below valid for a rect that has no width.
  const float radius = std::max(1.0f, kStickRadiusShare * rect->rect().width);
  Vector2 v = local / radius;
  const float length = v.magnitude();
  // Limits the value to the unit circle and keeps its direction: a touch 171.5 units to the right
  // of centre gives 2 and becomes 1, while one at 42.875 stays 0.5.
  if (length > 1) v = v / length;
  (look ? AndroidTouchInput::Look : AndroidTouchInput::Move) = v;
  // Placed from the limited value, so the knob stops at the radius while the finger may go
  // further.
  if (engine::RectTransform* k = knob.get()) k->anchoredPosition = v * radius;
}

void AndroidTouchStick::Release() {
  // Freeing the pointer lets the next finger take the stick; only this stick's own vector is
  // zeroed.
  pointer = kNoPointer;
  (look ? AndroidTouchInput::Look : AndroidTouchInput::Move) = Vector2{};
  if (engine::RectTransform* k = knob.get()) k->anchoredPosition = Vector2{};
}

// ---- [AndroidTouchButton] -----------------------------------------------------------------------

void AndroidTouchButton::OnPointerDown(engine::PointerEventData& e) {
  if (pointer != AndroidTouchStick::kNoPointer) return;
  // Stored before the Pause branch, so a second finger cannot trigger Pause again while the first
  // still rests on it.
  pointer = e.pointerId;
  if (action == "Pause") {
    // The pause window waits inactive until it is opened.
    if (PauseUi* pause = engine::FindObjectOfType<PauseUi>(true)) pause->Pause();
    return;
  }
  AndroidTouchInput::SetButton(action, true);
}

void AndroidTouchButton::OnPointerUp(engine::PointerEventData& e) {
  if (e.pointerId == pointer) Release();
}

void AndroidTouchButton::Release() {
  // A release without a press does nothing, so no button-up is reported for a button that was not
  // down.
  if (pointer == AndroidTouchStick::kNoPointer) return;
  pointer = AndroidTouchStick::kNoPointer;
  // Pause never set a button on press, so there is none to clear.
  if (action != "Pause") AndroidTouchInput::SetButton(action, false);
}

void AndroidTouchButton::RefreshLabel() {
  engine::Label* text = label.get();
  if (!text) return;
  // The pause sign is the same in any language; an action without a text gets an empty label.
  if (action == "Pause")
    text->SetText("II");
  else
    text->SetText(AndroidControlText::TouchAction(action).value_or(std::string()));
}

// ---- [AndroidTouchControls] ---------------------------------------------------------------------

const std::array<AndroidTouchControls::Element, 8>& AndroidTouchControls::Layout() {
  // Positions are offsets of the element's centre from its screen corner, so right-hand elements
  // have negative x and Pause, at the top, negative y. The six entries that are not sticks fill
  // `buttons` in this order.
  static const std::array<Element, 8> layout = {{
      {"Move", false, false, {190, 175}, 245, kStickFill},
      {"Look", true, false, {-390, 175}, 245, kStickFill},
      {"Jump", true, false, {-105, 155}, 150, kButtonFill},
      {"Slide", true, false, {-105, 325}, 135, kButtonFill},
      {"Interact", true, false, {-260, 400}, 135, kInteractFill},
      {"Aim", true, false, {-105, 475}, 125, kButtonFill},
      {"MapOverlay", true, false, {-420, 400}, 110, kButtonFill},
      {"Pause", true, true, {-700, -75}, 90, kButtonFill},
  }};
  return layout;
}

AndroidTouchControls* AndroidTouchControls::Install() {
  if (AndroidTouchControls* live = installed_.get()) return live;
  engine::GameObject* go = engine::GameObject::Create(kObjectName);
  engine::DontDestroyOnLoad(go);
  AndroidTouchControls* controls = go->AddComponent<AndroidTouchControls>();
  installed_ = controls;
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  // A failure here only leaves the probe switch unread; the component is returned and still
  // follows the player's setting.
  if (engine::Status intent = bridge.GetIntent(); !intent) {
    engine::Log::Warning("Touch controls probe switch not read: {0}", intent.message());
    return controls;
  }
  auto probe = bridge.GetBooleanExtra(kProbeExtra, false);
  if (!probe)
    engine::Log::Warning("Touch controls probe switch not read: {0}", probe.message());
  else
    controls->forceTest = *probe;
  return controls;
}

bool AndroidTouchControls::OverlayShown() {
  AndroidTouchControls* controls = installed_.get();
  // False before Install and after the component is gone, as the handle then gives null.
  return controls && controls->visible;
}

bool AndroidTouchControls::ShouldShow() const {
  SaveManager* saves = SaveManager::Instance;
  // `forceTest` replaces the setting only; the run and focus conditions below still apply.
  const bool wanted =
      forceTest || (saves && saves->config && saves->config->cfControlSettings.touch_controls != 0);
  if (!wanted || !appFocused || appPaused) return false;
  if (!RunState::HasStage() || !RunState::IsPlaying() || RunState::IsCutscene()) return false;
  if (!RunState::PlayerStartedAlive() || MyTime::paused) return false;
  UiManager* hud = UiManager::Instance.get();
  EncounterWindows* windows = hud ? hud->encounterWindows.get() : nullptr;
  // A missing HUD or missing windows count as a reason to hide, so the overlay waits until both
  // exist.
  return windows && !windows->HasEncounter();
}

void AndroidTouchControls::Update() {
  if (ShouldShow()) {
    // Built lazily, so a player who never enables touch controls pays for no canvas or texture.
    if (!overlay.get()) CreateOverlay();
    if (!visible) {
      visible = true;
      if (engine::GameObject* o = overlay.get()) o->SetActive(true);
    }
  } else if (visible) {
    visible = false;
    // Done before the overlay is switched off, without relying on the widgets to receive a
    // pointer-up once they are inactive.
    AndroidTouchInput::ReleaseAll();
    if (engine::GameObject* o = overlay.get()) o->SetActive(false);
  }
  if (!overlay.get()) return;
  // English stands in when there is no language hook, when it fails or when it returns an empty
  // code.
  std::string code = "en";
  if (AndroidControlText::selectedLanguageCode)
    if (auto selected = AndroidControlText::selectedLanguageCode(); selected && !selected->empty())
      code = *selected;
  // CreateOverlay resets `locale`, so the first pass after building always differs and fills in
  // the labels.
  if (locale != code) {
    locale = code;
    for (auto& button : buttons)
      if (AndroidTouchButton* b = button.get()) b->RefreshLabel();
  }
}

void AndroidTouchControls::SuspendOverlay() {
  // Acts at once instead of waiting for the next Update, which may not come while the app is in
  // the background. Coming back only sets the flag; Update shows the overlay again if ShouldShow
  // agrees.
  AndroidTouchInput::ReleaseAll();
  visible = false;
  if (engine::GameObject* o = overlay.get()) o->SetActive(false);
}

void AndroidTouchControls::OnApplicationPause(bool paused) {
  appPaused = paused;
  if (paused) SuspendOverlay();
}

void AndroidTouchControls::OnApplicationFocus(bool focused) {
  appFocused = focused;
  if (!focused) SuspendOverlay();
}

void AndroidTouchControls::OnDestroy() {
  AndroidTouchInput::ReleaseAll();
  if (engine::Texture2D* t = circleTexture_.get()) engine::Destroy(t);
  circleTexture_ = {};
  // `circle` points into the sprite owned by `circleSprite_`, so the two are cleared together.
  circle = nullptr;
  circleSprite_.reset();
}

const engine::Sprite* AndroidTouchControls::MakeCircle() {
  auto texture = engine::Texture2D::Create(kCircleSize, kCircleSize, engine::TextureFormat::RGBA32, false);
  if (!texture) {
    engine::Log::Warning("Touch controls: no disc texture: {0}", texture.message());
    // The overlay is still built in this case, with null as the sprite of its images.
    return nullptr;
  }
  engine::Texture2D* t = *texture;
  t->SetName("Touch circle");
  t->SetFilterMode(engine::FilterMode::Bilinear);
  const float centre = kCircleSize / 2.0f;
  for (int y = 0; y < kCircleSize; ++y)
    for (int x = 0; x < kCircleSize; ++x) {
      // The half pixel measures from pixel centres, which makes the disc symmetric. With centre
      // 32, pixel (63, 32) lies 31.504 away and gets alpha 126/255, while the corner pixel (0, 0)
      // lies about 44.5 away and gets 0.
      const float dx = x + 0.5f - centre, dy = y + 0.5f - centre;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Opaque inside radius 31, a one-pixel soft edge, clear outside 32.
      const float alpha = std::nearbyint(255.0f * std::clamp(centre - d, 0.0f, 1.0f)) / 255.0f;
      t->SetPixel(x, y, Color(1, 1, 1, alpha));
    }
  t->Apply(false, false);  // kept readable: 16 KiB, and the pixels can be checked
  circleTexture_ = t;
  circleSprite_ = std::make_unique<engine::Sprite>();
  circleSprite_->name = "Touch circle";
  circleSprite_->texture = t;
  circleSprite_->rect = engine::Rect(0, 0, kCircleSize, kCircleSize);
  circleSprite_->pivot = {0.5f, 0.5f};
  return circleSprite_.get();
}

engine::RectTransform* AndroidTouchControls::CreateImage(engine::RectTransform& parent, const Element& e) {
  auto* image = engine::ui::CreateChild<engine::Image>(parent.transform(), e.name);
  image->sprite = circle;
  image->color = e.fill;
  engine::RectTransform* rect = image->rectTransform();
  const Vector2 corner{e.right ? 1.0f : 0.0f, e.top ? 1.0f : 0.0f};
  // With both anchors on one point, `sizeDelta` is the actual size and `anchoredPosition` the
  // offset from that corner: Jump sits 105 units left of and 155 above the bottom right.
  rect->anchorMin = rect->anchorMax = corner;
  rect->pivot = {0.5f, 0.5f};
  rect->anchoredPosition = e.position;
  rect->sizeDelta = {e.size, e.size};
  return rect;
}

void AndroidTouchControls::CreateStick(engine::RectTransform& parent, const Element& e) {
  engine::RectTransform* rect = CreateImage(parent, e);
  auto* knob = engine::ui::CreateChild<engine::Image>(rect->transform(), "Knob");
  knob->sprite = circle;
  knob->color = kKnobColor;
  // Touches must reach the stick's own image underneath, which carries the pointer handlers.
  knob->raycastTarget = false;
  engine::RectTransform* k = knob->rectTransform();
  // Anchored to the middle, so a zero position is the rest position that Release returns to.
  k->anchorMin = k->anchorMax = k->pivot = {0.5f, 0.5f};
  k->anchoredPosition = {};
  k->sizeDelta = {kKnobSize, kKnobSize};
  AndroidTouchStick* stick = rect->gameObject().AddComponent<AndroidTouchStick>();
  stick->look = std::string_view(e.name) == "Look";
  stick->knob = k;
}

AndroidTouchButton* AndroidTouchControls::CreateButton(engine::RectTransform& parent, const Element& e) {
  engine::RectTransform* rect = CreateImage(parent, e);
  auto* label = engine::ui::CreateChild<engine::Label>(rect->transform(), "Label");
  label->rectTransform()->Stretch();
  const float size = std::string_view(e.name) == "Interact" ? 25.0f : 29.0f;
  label->fontSize = size;
  // Long translated words shrink from the full size down to 16 instead of wrapping.
  label->enableAutoSizing = true;
  label->fontSizeMin = 16;
  label->fontSizeMax = size;
  label->alignment = engine::TextAlignment::Center;
  label->enableWordWrapping = false;
  label->color = kLabelColor;
  label->raycastTarget = false;
  AndroidTouchButton* button = rect->gameObject().AddComponent<AndroidTouchButton>();
  // The layout name doubles as the action name passed to AndroidTouchInput and to the label text,
  // so renaming an element changes what it presses.
  button->action = e.name;
  button->label = label;
  return button;
}

void AndroidTouchControls::CreateOverlay() {
  circle = MakeCircle();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Touch overlay", 500);
  canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  engine::GameObject& root = canvas->gameObject();
  // As a child of the persistent object, the overlay outlives scene changes.
  root.transform().SetParent(&transform(), false);
  engine::CanvasScaler* scaler = root.GetComponent<engine::CanvasScaler>();
  if (!scaler) scaler = root.AddComponent<engine::CanvasScaler>();
  scaler->referenceResolution = {kReferenceWidth, kReferenceHeight};
  // Halfway between matching the width and the height, so neither alone sets the scale.
  scaler->matchWidthOrHeight = 0.5f;
  overlay = &root;

  // The safe area as it is now, clamped to the screen; a later rotation is not followed.
  const float w = static_cast<float>(std::max(1, engine::Screen::width()));
  const float h = static_cast<float>(std::max(1, engine::Screen::height()));
  const engine::Rect safe = engine::Screen::safeArea();
  const float x0 = std::clamp(safe.x, 0.0f, w), y0 = std::clamp(safe.y, 0.0f, h);
  // The lower bound x0 keeps the right edge from falling left of the left edge. On a 2400-pixel
  // width, a safe area at 100 that is 2200 wide gives anchors 100/2400 and 2300/2400.
  const float x1 = std::clamp(safe.x + safe.width, x0, w), y1 = std::clamp(safe.y + safe.height, y0, h);
  auto* area = engine::ui::CreateChild<engine::RectTransform>(root.transform(), "Safe area");
  area->anchorMin = {x0 / w, y0 / h};
  area->anchorMax = {x1 / w, y1 / h};
  area->pivot = {0.5f, 0.5f};
  area->anchoredPosition = {};
  // With the anchors spread apart, a zero `sizeDelta` makes the rect fill exactly the space
  // between them.
  area->sizeDelta = {};

  int b = 0;
  for (const Element& e : Layout()) {
    if (IsStick(e))
      CreateStick(*area, e);
    else
      buttons[b++] = CreateButton(*area, e);
  }
  locale.reset();
  // Left inactive for Update, which turns it on right after building when `visible` is still
  // false.
  root.SetActive(false);
}
