/*
 * Answers action queries from two sources: the gameplay buttons known to SampledAction come from
 * stored states, the other buttons are read live through IsButtonPressed. SampleTriggers fills the
 * stored states by merging keys, bound controller buttons, analog triggers and touch, and Query
 * then only picks the flag for the phase asked. Axes are not stored; GetAxis reads them on
 * request. Sampling therefore has to run before the frame's readers, or they see the previous
 * frame's states.
 */
#include "platform/android/input/android_native_input.h"

#include <algorithm>
#include <cmath>

#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_touch_input.h"
#include "progression/saves/save_manager.h"

using engine::Input;
using engine::KeyCode;

namespace {

bool Is(std::string_view action, std::string_view name) { return engine::EqualsIgnoreCase(action, name); }

// Compares magnitudes but returns the signed value: 0.3 and -0.8 give -0.8.
float Larger(float first, float second) { return std::fabs(second) > std::fabs(first) ? second : first; }

bool AnyKey(AndroidNativeInput::KeyQuery query, std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys)
    if (query(k)) return true;
  return false;
}

bool Joy(AndroidNativeInput::KeyQuery query, int button) { return query(engine::JoystickButton(button)); }

constexpr int kStartButton = 10;

constexpr std::string_view kUiActions[] = {"UISubmit", "UICancel", "UIAbort", "UIShoulderLeft", "UIShoulderRight"};

}  // namespace

// ---- [Actions and axes] ----------------------------------------------------------------------

bool AndroidNativeInput::Query(std::string_view action, Phase phase) {
  // While a binding is being listened for, the menu actions stay mute, so the press meant for the
  // binding does not also operate the menu. Gameplay actions are not affected.
  if (AndroidControllerBindings::IsListening() && Matches(action, kUiActions)) return false;
  KeyQuery query = phase == Phase::Held ? &Input::GetKey : phase == Phase::Down ? &Input::GetKeyDown : &Input::GetKeyUp;
  // Start confirms controller dialogs of its own; it must not also submit the menu under them.
  if (Is(action, "UISubmit") && Joy(query, kStartButton)) return false;
  // A sampled action never falls through to the live table, so a reader cannot see a key state
  // newer than the sample.
  if (TriggerState* state = SampledAction(action))
    return phase == Phase::Held ? state->held : phase == Phase::Down ? state->down : state->up;
  return IsButtonPressed(action, query, query);
}

bool AndroidNativeInput::GetButton(std::string_view action) { return Query(action, Phase::Held); }
bool AndroidNativeInput::GetButtonDown(std::string_view action) { return Query(action, Phase::Down); }
bool AndroidNativeInput::GetButtonUp(std::string_view action) { return Query(action, Phase::Up); }

float AndroidNativeInput::GetAxis(std::string_view action) {
  // Two nested comparisons: keys 0.4, stick -0.6 and touch 0.5 give -0.6 first, which then beats
  // the touch value.
  if (Is(action, "Move Horizontal"))
    return Larger(CombineMoveAxis(Input::GetAxis("NativeMoveHorizontal"), MoveStick().x), AndroidTouchInput::Move.x);
  if (Is(action, "Move Vertical"))
    return Larger(CombineMoveAxis(Input::GetAxis("NativeMoveVertical"), MoveStick().y), AndroidTouchInput::Move.y);
  if (Is(action, "Look Horizontal")) return Larger(Input::GetAxis("ControllerLookHorizontal"), AndroidTouchInput::Look.x);
  if (Is(action, "Look Vertical")) {
    float stick = Input::GetAxis("ControllerLookVertical");
    float touch = AndroidTouchInput::Look.y;
    // Only the touch value changes sign, after the magnitudes were compared: touch 0.6 against
    // stick 0.2 gives -0.6.
    return std::fabs(touch) > std::fabs(stick) ? -touch : stick;
  }
  if (Is(action, "UIHorizontal")) return Input::GetAxisRaw(restrictChestHorizontal ? ChestHorizontalAxis : HorizontalAxis);
  if (Is(action, "UIVertical")) return Input::GetAxis("Vertical");
  return 0.0f;
}

void AndroidNativeInput::RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) {
  restrictChestHorizontal = chestOpen && !allowAD;
  // The menu module navigates through the same axis, so the keys the setting keeps out of the
  // chest window cannot move its selection either.
  engine::EventSystem* es = engine::EventSystem::current();
  // The axis name is written in both directions, so a call with the chest closed is what gives the
  // menu its normal axis back.
  if (engine::StandaloneInputModule* module = es ? es->inputModule() : nullptr)
    module->horizontalAxis = std::string(restrictChestHorizontal ? ChestHorizontalAxis : HorizontalAxis);
}

bool AndroidNativeInput::SwapMenuButtons() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfControlSettings.swap_menu_ab != 0;
}

engine::Vector2 AndroidNativeInput::ApplyMoveStickDeadZone(engine::Vector2 raw) {
  constexpr float kDead = 0.25f;
  float m = std::sqrt(raw.x * raw.x + raw.y * raw.y);
  // Written as a negation so that a NaN magnitude also gives zero; it keeps m = 0 away from the
  // division below as well.
  if (!(m > kDead)) return {};
  // For raw {0.625, 0} the scale is 0.375 / (0.75 * 0.625) = 0.8 and x becomes 0.5. A raw {1, 1}
  // has magnitude 1.41 and would come out near 1.1, hence the clamp.
  float scale = (m - kDead) / ((1.0f - kDead) * m);
  return {std::clamp(raw.x * scale, -1.0f, 1.0f), std::clamp(raw.y * scale, -1.0f, 1.0f)};
}

engine::Vector2 AndroidNativeInput::MoveStick() {
  return ApplyMoveStickDeadZone({Input::GetAxisRaw("NativeStickMoveHorizontal"), Input::GetAxisRaw("NativeStickMoveVertical")});
}

float AndroidNativeInput::CombineMoveAxis(float keyboard, float stick) { return Larger(keyboard, stick); }

// ---- [Sampled states] ------------------------------------------------------------------------

void AndroidTriggerState::Sample(bool digital, float analog) {
  // The previous state picks the threshold: a pull to 0.45 does not start a press, but a trigger
  // that reached 0.5 and fell back to 0.45 keeps it.
  analogHeld = analogHeld ? analog > 0.4f : analog >= 0.5f;
  if (analogHeld || digital) {
    // The edges come from the old `held`, so they must be set before it is overwritten. Letting go
    // of the key while the trigger is still pulled gives no `up`, because the two sources count as
    // one press.
    down = !held;
    up = false;
    held = true;
  } else {
    down = false;
    up = held;
    held = false;
  }
}

AndroidNativeInput::TriggerState* AndroidNativeInput::SampledAction(std::string_view action) {
  if (Is(action, "Aim")) return &aimTrigger;
  if (Is(action, "MapOverlay")) return &mapTrigger;
  // Both names share one state, so they cannot disagree within a frame.
  if (Is(action, "Jump") || Is(action, "Jump Bhop")) return &jumpButton;
  if (Is(action, "Interact")) return &interactButton;
  if (Is(action, "Slide")) return &slideButton;
  if (Is(action, "QuickReset")) return &resetButton;
  if (Is(action, "Wallrun")) return &wallrunButton;
  return nullptr;
}

float AndroidNativeInput::BoundAnalog(std::string_view action, float left, float right) {
  int button = -1;
  // A stored binding replaces the default trigger altogether: "Aim" bound to button 3 gets 0 from
  // the left trigger, while "Jump" bound to 6 is fed by it.
  if (AndroidControllerBindings::TryGet(action, button)) return button == 6 ? left : button == 7 ? right : 0.0f;
  if (Is(action, "Aim")) return left;
  if (Is(action, "MapOverlay")) return right;
  return 0.0f;
}

void AndroidNativeInput::SampleAction(TriggerState& state, std::string_view action, float left, float right) {
  // Taken before Sample overwrites it; the tap check below needs the state of the previous sample.
  bool wasHeld = state.held;
  // Touch joins here and not in IsButtonPressed, so that table stays limited to keys and
  // controller buttons.
  bool digital = IsButtonPressed(action, &Input::GetKey, &Input::GetKey) || AndroidTouchInput::Held(action);
  state.Sample(digital, BoundAnalog(action, left, right));
  // If the action was or is held, Sample has already set the right edges. Only
  // released-to-released can hide a tap.
  if (wasHeld || state.held) return;
  // A press that began and ended between two samples (a quick touch tap, or a key or button
  // tapped within one frame) still shows as one frame that went down and up, never held.
  bool touchTap = AndroidTouchInput::Down(action) && AndroidTouchInput::Up(action);
  bool deviceTap = IsButtonPressed(action, &Input::GetKeyDown, &Input::GetKeyDown);
  // The next sample clears both flags again: with `held` false it sets `down` to false and copies
  // false into `up`.
  if (touchTap || deviceTap) state.down = state.up = true;
}

void AndroidNativeInput::SampleTriggers() {
  // Has to come first, because SampleAction reads the touch Held, Down and Up states.
  AndroidTouchInput::Sample();
  float left = Input::GetAxisRaw("NativeAimTrigger");
  float right = Input::GetAxisRaw("NativeMapTrigger");
  SampleAction(aimTrigger, "Aim", left, right);
  SampleAction(mapTrigger, "MapOverlay", left, right);
  // Sampled under "Jump", so that is the name whose stored binding counts for "Jump Bhop" readers
  // too.
  SampleAction(jumpButton, "Jump", left, right);
  SampleAction(interactButton, "Interact", left, right);
  SampleAction(slideButton, "Slide", left, right);
  SampleAction(resetButton, "QuickReset", left, right);
  SampleAction(wallrunButton, "Wallrun", left, right);
}

void AndroidNativeInput::ResetState() {
  // This clears `analogHeld` as well, so a trigger resting at 0.45 counts as released afterwards.
  for (TriggerState* s : {&aimTrigger, &mapTrigger, &jumpButton, &interactButton, &slideButton, &resetButton, &wallrunButton})
    *s = {};
  restrictChestHorizontal = false;
}

// ---- [Binding table] -------------------------------------------------------------------------

bool AndroidNativeInput::Matches(std::string_view action, std::span<const std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return Is(action, n); });
}

bool AndroidNativeInput::Gamepad(std::string_view action, KeyQuery query, std::span<const int> defaults) {
  int bound = -1;
  // A negative stored value answers false here, without trying the defaults and without being
  // turned into a joystick key.
  if (AndroidControllerBindings::TryGet(action, bound)) return bound >= 0 && Joy(query, bound);
  return std::any_of(defaults.begin(), defaults.end(), [&](int b) { return Joy(query, b); });
}

bool AndroidNativeInput::IsButtonPressed(std::string_view action, KeyQuery keyQuery, KeyQuery joystickQuery) {
  static constexpr int kJump[] = {0, 5}, kInteract[] = {2}, kSlide[] = {1, 4}, kAim[] = {3, 6}, kMap[] = {7};
  if (Is(action, "Jump") || Is(action, "Jump Bhop"))
    return keyQuery(KeyCode::Space) || Gamepad(action, joystickQuery, kJump);
  if (Is(action, "UISubmit")) {
    if (AnyKey(keyQuery, {KeyCode::E, KeyCode::Space, KeyCode::Return, KeyCode::KeypadEnter})) return true;
    // The swap setting trades buttons 0 and 1 between submit and cancel; button 2 submits either
    // way.
    return Joy(joystickQuery, SwapMenuButtons() ? 1 : 0) || Joy(joystickQuery, 2);
  }
  if (Is(action, "Interact")) return keyQuery(KeyCode::E) || Gamepad(action, joystickQuery, kInteract);
  if (Is(action, "Slide")) return keyQuery(KeyCode::LeftControl) || Gamepad(action, joystickQuery, kSlide);
  if (Is(action, "Aim")) return keyQuery(KeyCode::Mouse1) || Gamepad(action, joystickQuery, kAim);
  if (Is(action, "Ability")) return keyQuery(KeyCode::LeftShift);
  // With no default buttons, QuickReset and Wallrun answer to a controller only once a binding is
  // stored.
  if (Is(action, "QuickReset")) return keyQuery(KeyCode::R) || Gamepad(action, joystickQuery, {});
  if (Is(action, "Wallrun")) return Gamepad(action, joystickQuery, {});
  if (Is(action, "MapOverlay")) return keyQuery(KeyCode::Tab) || Gamepad(action, joystickQuery, kMap);
  if (Is(action, "UICancel")) return keyQuery(KeyCode::Escape) || Joy(joystickQuery, SwapMenuButtons() ? 0 : 1);
  if (Is(action, "UIAbort")) return keyQuery(KeyCode::Escape) || Joy(joystickQuery, kStartButton);
  if (Is(action, "UIShoulderLeft")) return Joy(joystickQuery, 4);
  if (Is(action, "UIShoulderRight")) return Joy(joystickQuery, 5);
  return false;
}

// ---- [Menu buttons] --------------------------------------------------------------------------

bool AndroidNativeInput::MenuButtonPressed(bool submit, bool swap, KeyQuery query) {
  // The same keys and buttons as UISubmit and UICancel in IsButtonPressed, so a change to one list
  // belongs in both. The swap is an argument here, and the listening and Start checks of Query do
  // not apply.
  if (submit)
    return AnyKey(query, {KeyCode::E, KeyCode::Space, KeyCode::Return, KeyCode::KeypadEnter}) ||
           Joy(query, swap ? 1 : 0) || Joy(query, 2);
  return query(KeyCode::Escape) || Joy(query, swap ? 0 : 1);
}
