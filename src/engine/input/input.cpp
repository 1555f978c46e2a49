// Index: [State] [Sink: applying raw events] [Frame advance] [Axes] [Queries] [Driving]
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/log/log.h"

namespace engine {
namespace {

// ---- [State] -------------------------------------------------------------------------------------
struct KeySlot {
  // State of one key code. held lasts from press to release, while down and up mark changes and
  // last until the next BeginFrame. A tap pressed and released within one sample ends with held
  // false but both down and up true, so it is not lost.
  bool held = false;
  bool down = false;
  bool up = false;
  int holders = 0;  // joystick button n is held by any of several pads
};

// One connected controller. device is the source's handle and finds the pad when events arrive;
// joystick is the number players and axis definitions use, and indexes joystickNames after
// subtracting 1.
struct Pad {
  int device = 0;
  int joystick = 0;  // 1..8
  std::string name;
  bool canRumble = false;
  std::array<bool, kJoystickButtonCount> buttons{};
  std::array<float, kPadAxisCount> axes{};
};

// Working record of one finger between samples. Readers don't see it directly: EndFrame copies the
// touch part into touchView.
struct TouchSlot {
  engine::Touch touch;
  bool moved = false;       // position changed since the last sample
  bool endPending = false;  // ended inside the frame it began in: shown as Began, ended next frame
  TouchPhase pendingPhase = TouchPhase::Ended;
};

// Runs parallel to the axes list, one per definition at the same index. Entries for mouse and
// controller axes exist but stay 0.
struct AxisState {
  float value = 0;  // smoothed value of key axes
};

// is_transparent, together with std::equal_to<>, lets the maps be searched with a string_view
// without building a std::string per query.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Holds the input state and is also the sink that the source writes raw events into during Poll.
// Event methods change the working fields at once; BeginFrame clears what belongs to a single
// frame, and EndFrame and AdvanceAxes derive what the queries read.
class InputState final : public InputSink {
 public:
  std::unique_ptr<InputSource> source;
  CursorLockMode cursorLock = CursorLockMode::None;
  bool cursorVisible = true;
  bool cursorDirty = false;  // the source has not seen the current cursor state
  std::array<KeySlot, kKeyCodeCount> keys{};
  std::vector<Pad> pads;                 // connected, sorted by joystick number
  // An empty string marks a free number, so a connected pad must not have an empty name here. The
  // list keeps its length when pads leave, which keeps the other numbers stable.
  std::vector<std::string> joystickNames;  // by joystick number - 1; "" when unplugged
  std::vector<ControllerInfo> controllerInfos;
  std::vector<TouchSlot> touchSlots;
  // The type is qualified because the Touch method of this class hides the plain name.
  std::vector<engine::Touch> touchView;
  Vector2 mouse{};
  Vector2 mouseDelta{};
  Vector2 wheel{};
  bool mouseSeen = false;
  std::string text;
  bool focused = true;
  bool background = false;
  bool releaseAllPending = false;

  std::vector<AxisDefinition> axes;
  std::vector<AxisState> axisStates;
  // Maps a name to indices into axes. One name may have several entries, for instance keys and a
  // stick, and the queries combine them.
  std::unordered_map<std::string, std::vector<int>, StringHash, std::equal_to<>> axisIndex;
  std::unordered_set<std::string, StringHash, std::equal_to<>> warnedUnknown;

  // Queued rather than raised at once because Focus and Background can be called in the middle of
  // Poll, when the frame is still half built.
  std::vector<std::pair<bool, bool>> focusEvents;  // (isFocus, value) to raise after the sample

  InputState() {
    pads.reserve(kMaxControllers);
    touchSlots.reserve(16);
    touchView.reserve(16);
    text.reserve(64);
  }

  // ---- [Sink: applying raw events] ----
  void Press(int code) {
    // Code 0 is KeyCode::None's slot and must stay unused, since the lookups treat it as no key.
    if (code <= 0 || code >= kKeyCodeCount) return;
    KeySlot& k = keys[static_cast<std::size_t>(code)];
    if (k.held) return;
    k.held = true;
    k.down = true;
  }
  // The counterpart of Press: a release without a matching press leaves up false, so readers don't
  // see a release for a key that was not held.
  void Lift(int code) {
    if (code <= 0 || code >= kKeyCodeCount) return;
    KeySlot& k = keys[static_cast<std::size_t>(code)];
    if (!k.held) return;
    k.held = false;
    k.up = true;
  }
  // Shared codes (joystick button n of any pad) count their holders.
  void PressShared(int code) {
    // Only the first holder presses the shared code. If pads 1 and 2 both hold button 0, holders
    // goes 0, 1, 2 and code 330 goes down once; it lifts when the second of them lets go.
    KeySlot& k = keys[static_cast<std::size_t>(code)];
    if (k.holders++ == 0) Press(code);
  }
  void LiftShared(int code) {
    KeySlot& k = keys[static_cast<std::size_t>(code)];
    // Guards against the count going negative, for example when a release arrives after the count
    // was zeroed.
    if (k.holders == 0) return;
    if (--k.holders == 0) Lift(code);
  }

  // Codes 323 to 329 are forwarded as mouse buttons 0 to 6. The text characters are added outside
  // Press, so a repeated key-down for a held Backspace still adds another '\b' although the key
  // state does not change.
  void Key(KeyCode key, bool pressed) override {
    int code = static_cast<int>(key);
    if (code >= 323 && code <= 329) return MouseButton(code - 323, pressed);
    if (code >= 330) return;  // joystick codes come only from controllers
    if (pressed) {
      Press(code);
      if (key == KeyCode::Backspace) text.push_back('\b');
      if (key == KeyCode::Return || key == KeyCode::KeypadEnter) text.push_back('\n');
    } else {
      Lift(code);
    }
  }

  void MouseButton(int button, bool pressed) override {
    if (button < 0 || button > 6) return;
    if (pressed) Press(323 + button);
    else Lift(323 + button);
  }

  // The position is replaced but the deltas are summed, because several moves can arrive in one
  // sample: deltas of 3 and 4 read as 7.
  void MouseMoved(Vector2 position, Vector2 delta) override {
    mouse = position;
    mouseDelta.x += delta.x;
    mouseDelta.y += delta.y;
    mouseSeen = true;
  }

  void MouseWheel(Vector2 delta) override {
    wheel.x += delta.x;
    wheel.y += delta.y;
  }

  // The pointer leads into the pads vector, so it must not be kept across adding, sorting or
  // removing pads.
  Pad* FindPad(int device) {
    for (Pad& p : pads)
      if (p.device == device) return &p;
    return nullptr;
  }

  // A second announcement of the same device is ignored, which keeps device handles unique in
  // pads. Numbers freed earlier are filled before new ones are handed out: with names "A", "", "C"
  // the next pad becomes joystick 2. Once all numbers are taken, the pad is logged and left out,
  // and its later events are ignored because FindPad returns null.
  void ControllerAdded(int device, std::string_view name, bool canRumble) override {
    if (FindPad(device)) return;
    // Reuse the first free joystick number so a replugged pad gets its old number back.
    int joystick = 0;
    for (std::size_t i = 0; i < joystickNames.size(); ++i) {
      if (joystickNames[i].empty()) {
        joystick = static_cast<int>(i) + 1;
        break;
      }
    }
    if (joystick == 0) {
      if (joystickNames.size() >= static_cast<std::size_t>(kMaxControllers)) {
        Log::Warning("Input: ignoring controller \"{0}\": {1} controllers are connected already", name,
                     kMaxControllers);
        return;
      }
      joystickNames.emplace_back();
      joystick = static_cast<int>(joystickNames.size());
    }
    // A nameless pad needs some text, since an empty entry in joystickNames would make its number
    // look free and give it to the next pad.
    std::string nameText(name.empty() ? std::string_view("Controller") : name);
    joystickNames[static_cast<std::size_t>(joystick - 1)] = nameText;
    Pad pad;
    pad.device = device;
    pad.joystick = joystick;
    pad.name = nameText;
    pad.canRumble = canRumble;
    pads.push_back(std::move(pad));
    // Sorting by joystick number matters to GetControllerAxis, which takes the first match for
    // joystick 0, and to equal values in PadAxisValue, where the earlier pad wins.
    std::sort(pads.begin(), pads.end(), [](const Pad& a, const Pad& b) { return a.joystick < b.joystick; });
    RebuildControllerInfos();
  }

  // Goes through SetPadButton instead of clearing the array, so the shared holder counts drop and
  // the key slots get their up flag.
  void ReleasePad(Pad& pad) {
    for (int b = 0; b < kJoystickButtonCount; ++b) SetPadButton(pad, b, false);
    pad.axes.fill(0.0f);
  }

  void ControllerRemoved(int device) override {
    Pad* pad = FindPad(device);
    if (!pad) return;
    // Buttons are released while the pad still has its number; SetPadButton needs it to find the
    // pad's own key codes. Erasing first would leave those codes held.
    ReleasePad(*pad);
    joystickNames[static_cast<std::size_t>(pad->joystick - 1)].clear();
    pads.erase(pads.begin() + (pad - pads.data()));
    RebuildControllerInfos();
  }

  // Rebuilds the list that Input::controllers exposes as a span, so a span taken earlier must not
  // be used after a pad comes or goes.
  void RebuildControllerInfos() {
    controllerInfos.clear();
    for (const Pad& p : pads) controllerInfos.push_back(ControllerInfo{p.joystick, p.device, p.name, p.canRumble});
  }

  // Each button feeds two key codes: the shared one at 330 + button, counted across pads, and the
  // pad's own one from JoystickButton. The early return on an unchanged state keeps the holder
  // count right, since a repeated press would otherwise count the same pad twice.
  void SetPadButton(Pad& pad, int button, bool pressed) {
    if (button < 0 || button >= kJoystickButtonCount) return;
    bool& held = pad.buttons[static_cast<std::size_t>(button)];
    if (held == pressed) return;
    held = pressed;
    int own = static_cast<int>(JoystickButton(pad.joystick, button));
    if (pressed) {
      PressShared(330 + button);
      Press(own);
    } else {
      LiftShared(330 + button);
      Lift(own);
    }
  }

  void ControllerButton(int device, PadButton button, bool pressed) override {
    if (Pad* pad = FindPad(device)) SetPadButton(*pad, static_cast<int>(button), pressed);
  }

  void ControllerAxis(int device, PadAxis axis, float value) override {
    Pad* pad = FindPad(device);
    int a = static_cast<int>(axis);
    if (!pad || a < 0 || a >= kPadAxisCount) return;
    // std::clamp passes NaN through, so non-finite values are turned into 0 first.
    if (!std::isfinite(value)) value = 0.0f;
    bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    value = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    pad->axes[static_cast<std::size_t>(a)] = value;
    if (trigger) {
      // The triggers double as buttons 6 and 7. They press at half travel and release at 0.4, so a
      // finger resting near the middle does not chatter.
      int button = axis == PadAxis::LeftTrigger ? 6 : 7;
      bool held = pad->buttons[static_cast<std::size_t>(button)];
      // Between the two limits the button keeps its state: a trigger going 0.3, 0.5, 0.45, 0.4 is
      // up, pressed, still pressed, released.
      if (!held && value >= 0.5f) SetPadButton(*pad, button, true);
      else if (held && value <= 0.4f) SetPadButton(*pad, button, false);
    }
  }

  // Skips touches that have already ended or been canceled. They stay in the list until the next
  // BeginFrame, and a new finger reusing the same id must get its own slot.
  TouchSlot* FindTouch(int fingerId) {
    for (TouchSlot& t : touchSlots)
      if (t.touch.fingerId == fingerId && t.touch.phase != TouchPhase::Ended &&
          t.touch.phase != TouchPhase::Canceled)
        return &t;
    return nullptr;
  }

  // Events adjust the slot, but the phase is not simply copied. A finger that moves in the frame
  // it began still reads Began, and a move in a later frame only sets the moved flag, which
  // EndFrame turns into the Moved phase.
  void Touch(int fingerId, TouchPhase phase, Vector2 position) override {
    TouchSlot* slot = FindTouch(fingerId);
    if (phase == TouchPhase::Began || !slot) {
      if (phase != TouchPhase::Began && !slot) return;  // a finger we never saw go down
      if (slot) {  // a second Began for a live finger: treat it as a move
        phase = TouchPhase::Moved;
      } else {
        TouchSlot fresh;
        fresh.touch.fingerId = fingerId;
        fresh.touch.position = position;
        fresh.touch.rawPosition = position;
        fresh.touch.phase = TouchPhase::Began;
        touchSlots.push_back(fresh);
        return;
      }
    }
    Vector2 old = slot->touch.position;
    // Summed across the events of one sample and cleared by BeginFrame, so readers get the whole
    // distance since the last frame.
    slot->touch.deltaPosition.x += position.x - old.x;
    slot->touch.deltaPosition.y += position.y - old.y;
    slot->touch.position = position;
    if (position.x != old.x || position.y != old.y) slot->moved = true;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
      if (slot->touch.phase == TouchPhase::Began) {
        // Began and ended inside one frame: readers still see the press, the end comes next frame.
        slot->endPending = true;
        slot->pendingPhase = phase;
      } else {
        slot->touch.phase = phase;
      }
    }
  }

  void Text(std::string_view utf8) override { text.append(utf8); }

  // Losing focus drops held input at once, because the matching releases may go to another window.
  // Gaining it restores nothing: a key reads as held again only after a new press event. Repeats
  // of the current state queue no event.
  void Focus(bool isFocused) override {
    if (isFocused == focused) return;
    focused = isFocused;
    if (!isFocused) ReleaseEverything();
    focusEvents.emplace_back(true, isFocused);
  }

  // Works like Focus, with false in the queued pair so that Sample raises BackgroundChanged
  // instead.
  void Background(bool inBackground) override {
    if (inBackground == background) return;
    background = inBackground;
    if (inBackground) ReleaseEverything();
    focusEvents.emplace_back(false, inBackground);
  }

  // Turns held input into ordinary releases: keys get up, live touches end as Canceled, and
  // smoothed axes drop to 0 without gliding. Pads go first so their button arrays and axes agree
  // with the key slots.
  void ReleaseEverything() {
    for (Pad& p : pads) ReleasePad(p);
    for (int code = 1; code < kKeyCodeCount; ++code) {
      // The pads have given up their shares by now; zeroing makes the count agree with the lifted
      // key whatever came before.
      keys[static_cast<std::size_t>(code)].holders = 0;
      Lift(code);
    }
    for (TouchSlot& t : touchSlots) {
      if (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled) continue;
      if (t.touch.phase == TouchPhase::Began) {
        // A touch that began in this frame is still shown as Began once, and its cancel comes
        // through BeginFrame in the next.
        t.endPending = true;
        t.pendingPhase = TouchPhase::Canceled;
      } else {
        t.touch.phase = TouchPhase::Canceled;
      }
    }
    for (AxisState& a : axisStates) a.value = 0;
  }

  // ---- [Frame advance] ----
  void BeginFrame() {
    for (KeySlot& k : keys) {
      k.down = false;
      k.up = false;
    }
    mouseDelta = Vector2{};
    wheel = Vector2{};
    text.clear();
    // Ended touches were shown for one frame; drop them. Pending ends become visible now.
    std::erase_if(touchSlots, [](const TouchSlot& t) {
      return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (TouchSlot& t : touchSlots) {
      t.touch.deltaPosition = Vector2{};
      t.moved = false;
      if (t.endPending) {
        t.touch.phase = t.pendingPhase;
        t.endPending = false;
      } else {
        t.touch.phase = TouchPhase::Stationary;
      }
    }
  }

  // Only Stationary touches are promoted to Moved, so Began, Ended and Canceled win over movement
  // in the same frame. The view is then rebuilt, and touch queries read that copy until the next
  // sample.
  void EndFrame() {
    for (TouchSlot& t : touchSlots)
      if (t.touch.phase == TouchPhase::Stationary && t.moved) t.touch.phase = TouchPhase::Moved;
    touchView.clear();
    for (const TouchSlot& t : touchSlots) touchView.push_back(t.touch);
  }

  // ---- [Axes] ----
  float PadAxisValue(const AxisDefinition& def) const {
    float best = 0;
    for (const Pad& p : pads) {
      if (def.joystick != 0 && p.joystick != def.joystick) continue;
      if (def.axis < 0 || def.axis >= kPadAxisCount) continue;
      float v = p.axes[static_cast<std::size_t>(def.axis)];
      if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
  }

  bool AnyHeld(const std::vector<KeyCode>& list) const {
    for (KeyCode k : list) {
      int c = static_cast<int>(k);
      if (c > 0 && c < kKeyCodeCount && keys[static_cast<std::size_t>(c)].held) return true;
    }
    return false;
  }

  // Keys give -1, 0 or 1, and opposite keys held together cancel to 0. Mouse values are this
  // frame's movement times sensitivity and are not limited to 1. Controller values have the dead
  // zone removed but not yet the sensitivity, which SmoothedValue adds.
  float RawValue(const AxisDefinition& def) const {
    float v = 0;
    switch (def.source) {
      case AxisSource::Keys:
        v = (AnyHeld(def.positive) ? 1.0f : 0.0f) - (AnyHeld(def.negative) ? 1.0f : 0.0f);
        break;
      case AxisSource::Mouse:
        v = def.axis == 0 ? mouseDelta.x : def.axis == 1 ? mouseDelta.y : wheel.y;
        v *= def.sensitivity;
        break;
      case AxisSource::Controller: {
        float raw = PadAxisValue(def);
        float m = std::fabs(raw);
        // Definitions can also reach SetAxes without passing the parser, so the limit is applied
        // again to keep the divisor above zero. With dead 0.2, a raw 0.6 becomes 0.4 / 0.8 = 0.5,
        // and 1 stays 1.
        float dead = std::clamp(def.dead, 0.0f, 0.999f);
        // Rescale past the dead zone so the value still reaches 1 at full deflection.
        v = m <= dead ? 0.0f : std::copysign((m - dead) / (1.0f - dead), raw);
        break;
      }
    }
    return def.invert ? -v : v;
  }

  // Only key axes are smoothed over time, by AdvanceAxes. Controller values are scaled and limited
  // to -1..1 here, while mouse values pass through because RawValue has already scaled them.
  float SmoothedValue(std::size_t i) const {
    const AxisDefinition& def = axes[i];
    if (def.source == AxisSource::Keys) return axisStates[i].value;
    float v = RawValue(def);
    if (def.source == AxisSource::Controller) v = std::clamp(v * def.sensitivity, -1.0f, 1.0f);
    return v;
  }

  // Moves each key axis towards its target by sensitivity per second, or back to 0 by gravity per
  // second when no direction wins. With sensitivity 3 and dt 0.1, a press takes the value from 0
  // to 0.3, 0.6, 0.9 and then 1.
  void AdvanceAxes(float dt) {
    // An unusable time step becomes 0, which holds the value in place instead of spreading NaN
    // into it.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (std::size_t i = 0; i < axes.size(); ++i) {
      const AxisDefinition& def = axes[i];
      if (def.source != AxisSource::Keys) continue;
      float target = RawValue(def);
      float& value = axisStates[i].value;
      if (target != 0) {
        // Snap restarts from the centre on a reversal. At 0.6 with target -1 and a step of 0.3,
        // the value becomes -0.3 in this frame; without snap it would be 0.3.
        if (def.snap && value != 0 && (value > 0) != (target > 0)) value = 0;
        float step = def.sensitivity * dt;
        // min and max stop the step at the target, so a long frame cannot overshoot and swing
        // back.
        value = target > value ? std::min(target, value + step) : std::max(target, value - step);
      } else {
        float step = def.gravity * dt;
        value = value > 0 ? std::max(0.0f, value - step) : std::min(0.0f, value + step);
      }
    }
  }

  // Finds the entries for a name, or null. An unknown name is logged once and remembered, since
  // callers tend to ask every frame; SetAxes clears that memory.
  const std::vector<int>* Entries(std::string_view name) {
    auto it = axisIndex.find(name);
    if (it != axisIndex.end()) return &it->second;
    if (warnedUnknown.find(name) == warnedUnknown.end()) {
      warnedUnknown.emplace(name);
      Log::Warning("Input: axis \"{0}\" is not in the axis table; it reads 0", name);
    }
    return nullptr;
  }

  // Evaluates the callback for each entry of the name and keeps the value farthest from 0, sign
  // included. Entries compete rather than add up, so a key at 1 and a stick at 0.5 give 1.
  template <class F>
  float Largest(std::string_view name, F value) {
    const std::vector<int>* entries = Entries(name);
    if (!entries) return 0;
    float best = 0;
    for (int i : *entries) {
      float v = value(static_cast<std::size_t>(i));
      if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
  }

  // An axis acts as a button through its positive keys only. The source of the entry is not
  // checked, so positive keys on a controller or mouse axis count too.
  template <class F>
  bool AnyButton(std::string_view name, F test) {
    const std::vector<int>* entries = Entries(name);
    if (!entries) return false;
    for (int i : *entries)
      for (KeyCode k : axes[static_cast<std::size_t>(i)].positive) {
        int c = static_cast<int>(k);
        if (c > 0 && c < kKeyCodeCount && test(keys[static_cast<std::size_t>(c)])) return true;
      }
    return false;
  }
};

// Built on first use, so no start-up order between source files matters. The methods of Input and
// Cursor share this one object.
InputState& State() {
  static InputState state;
  return state;
}

// Null for None and codes outside the table, which the key queries turn into false.
const KeySlot* Slot(KeyCode key) {
  int c = static_cast<int>(key);
  if (c <= 0 || c >= kKeyCodeCount) return nullptr;
  return &State().keys[static_cast<std::size_t>(c)];
}

}  // namespace

// ---- [Queries] -----------------------------------------------------------------------------------
bool Input::GetKey(KeyCode key) {
  const KeySlot* s = Slot(key);
  return s && s->held;
}
bool Input::GetKeyDown(KeyCode key) {
  const KeySlot* s = Slot(key);
  return s && s->down;
}
bool Input::GetKeyUp(KeyCode key) {
  const KeySlot* s = Slot(key);
  return s && s->up;
}
// The range check comes before the sum, as button 7 would otherwise become 330, the first shared
// joystick code.
bool Input::GetMouseButton(int button) { return button >= 0 && button <= 6 && GetKey(static_cast<KeyCode>(323 + button)); }
bool Input::GetMouseButtonDown(int button) {
  return button >= 0 && button <= 6 && GetKeyDown(static_cast<KeyCode>(323 + button));
}
bool Input::GetMouseButtonUp(int button) {
  return button >= 0 && button <= 6 && GetKeyUp(static_cast<KeyCode>(323 + button));
}
// Covers mouse and joystick buttons too, since they occupy the same table as the keyboard.
bool Input::anyKey() {
  for (const KeySlot& k : State().keys)
    if (k.held) return true;
  return false;
}
bool Input::anyKeyDown() {
  for (const KeySlot& k : State().keys)
    if (k.down) return true;
  return false;
}

float Input::GetAxis(std::string_view name) {
  InputState& s = State();
  return s.Largest(name, [&](std::size_t i) { return s.SmoothedValue(i); });
}
// Skips key smoothing and controller sensitivity, but the dead zone, inversion and mouse
// sensitivity still apply because they belong to RawValue.
float Input::GetAxisRaw(std::string_view name) {
  InputState& s = State();
  return s.Largest(name, [&](std::size_t i) { return s.RawValue(s.axes[i]); });
}
bool Input::GetButton(std::string_view name) {
  return State().AnyButton(name, [](const KeySlot& k) { return k.held; });
}
bool Input::GetButtonDown(std::string_view name) {
  return State().AnyButton(name, [](const KeySlot& k) { return k.down; });
}
bool Input::GetButtonUp(std::string_view name) {
  return State().AnyButton(name, [](const KeySlot& k) { return k.up; });
}
bool Input::HasAxis(std::string_view name) { return State().axisIndex.contains(name); }

// Replaces the whole table. States, index and remembered warnings must change with it, because the
// indices stored in axisIndex point into both axes and axisStates. Smoothed values restart at 0.
void Input::SetAxes(std::vector<AxisDefinition> axes) {
  InputState& s = State();
  s.axes = std::move(axes);
  s.axisStates.assign(s.axes.size(), AxisState{});
  s.axisIndex.clear();
  s.warnedUnknown.clear();
  for (std::size_t i = 0; i < s.axes.size(); ++i) s.axisIndex[s.axes[i].name].push_back(static_cast<int>(i));
}

// Clears only the smoothed values. Keys stay held, so an axis whose key is still down climbs again
// from 0 at the next sample.
void Input::ResetInputAxes() {
  for (AxisState& a : State().axisStates) a.value = 0;
}

Vector3 Input::mousePosition() {
  const InputState& s = State();
  return Vector3{s.mouse.x, s.mouse.y, 0.0f};
}
Vector2 Input::mouseScrollDelta() { return State().wheel; }
bool Input::mousePresent() { return State().mouseSeen; }

std::vector<std::string> Input::GetJoystickNames() { return State().joystickNames; }
std::span<const ControllerInfo> Input::controllers() { return State().controllerInfos; }

// Gives the stored reading without dead zone or sensitivity. Joystick 0 takes the pad with the
// lowest number, even if it rests at 0 while another is deflected, unlike an axis entry with
// joystick 0.
float Input::GetControllerAxis(int joystick, PadAxis axis) {
  const InputState& s = State();
  int a = static_cast<int>(axis);
  if (a < 0 || a >= kPadAxisCount) return 0;
  for (const Pad& p : s.pads)
    if (joystick == 0 || p.joystick == joystick) return p.axes[static_cast<std::size_t>(a)];
  return 0;
}

bool Input::Rumble(int joystick, float lowFrequency, float highFrequency, float seconds) {
  InputState& s = State();
  if (!s.source) return false;
  auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  lowFrequency = clamp01(lowFrequency);
  highFrequency = clamp01(highFrequency);
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  bool any = false;
  for (const Pad& p : s.pads) {
    if (joystick != 0 && p.joystick != joystick) continue;
    if (!p.canRumble) continue;
    // The call stands before "|| any" on purpose: in the other order, the first success would
    // short-circuit and the remaining pads would not rumble.
    any = s.source->Rumble(p.device, lowFrequency, highFrequency, seconds) || any;
  }
  return any;
}

int Input::touchCount() { return static_cast<int>(State().touchView.size()); }
Touch Input::GetTouch(int index) {
  const InputState& s = State();
  // An index outside the current view yields a default Touch instead of reading past the end.
  if (index < 0 || index >= static_cast<int>(s.touchView.size())) return Touch{};
  return s.touchView[static_cast<std::size_t>(index)];
}
std::span<const Touch> Input::touches() { return State().touchView; }
bool Input::touchSupported() { return true; }

// Refers to the live buffer, which the next Sample clears; copy the text to keep it longer.
const std::string& Input::inputString() { return State().text; }
bool Input::focused() { return State().focused; }
bool Input::inBackground() { return State().background; }

// ---- [Driving] -----------------------------------------------------------------------------------
void Input::SetSource(std::unique_ptr<InputSource> source) {
  InputState& s = State();
  // Input from the old source is released and its pads removed, since their device handles mean
  // nothing to the new one. The name list keeps its length with empty entries, so new pads start
  // again from joystick 1.
  if (s.source) {
    s.ReleaseEverything();
    while (!s.pads.empty()) s.ControllerRemoved(s.pads.back().device);
  }
  s.source = std::move(source);
  // The new source has not been told the cursor state, so the next Sample sends it even if nothing
  // changed.
  s.cursorDirty = true;
}

CursorLockMode Cursor::lockState() { return State().cursorLock; }
// Only records the wish; the source hears of it at the next Sample. Several changes between
// samples reach it as one call with the final state.
void Cursor::SetLockState(CursorLockMode mode) {
  InputState& s = State();
  if (s.cursorLock == mode) return;
  s.cursorLock = mode;
  s.cursorDirty = true;
}
bool Cursor::visible() { return State().cursorVisible; }
void Cursor::SetVisible(bool visible) {
  InputState& s = State();
  if (s.cursorVisible == visible) return;
  s.cursorVisible = visible;
  s.cursorDirty = true;
}

InputSource* Input::source() { return State().source.get(); }

// Runs one input frame, and the order matters: clear the old edges, apply a requested release,
// send the cursor state, take in events, settle touches, then advance the axes so they react to
// keys pressed in this same sample. Call it once per frame, as a second call would wipe the down
// and up flags of the first.
void Input::Sample(float unscaledDeltaTime) {
  InputState& s = State();
  s.BeginFrame();
  // Placed after BeginFrame so the up flags last for this frame, and before Poll so a press
  // arriving now counts as a new one.
  if (s.releaseAllPending) {
    s.releaseAllPending = false;
    s.ReleaseEverything();
  }
  if (s.source && s.cursorDirty) {
    s.cursorDirty = false;
    s.source->ApplyCursor(s.cursorLock, s.cursorVisible);
  }
  if (s.source) s.source->Poll(s);
  s.EndFrame();
  s.AdvanceAxes(unscaledDeltaTime);
  if (!s.focusEvents.empty()) {
    // Raised after the frame's state is complete, so handlers read the released state.
    for (auto [isFocus, value] : s.focusEvents) {
      if (isFocus) FocusChanged.Raise(value);
      else BackgroundChanged.Raise(value);
    }
    s.focusEvents.clear();
  }
}

// Only sets a flag. Releasing at once would set up flags that the next BeginFrame clears, so
// readers that run after Sample would miss them.
void Input::ReleaseAll() { State().releaseAllPending = true; }

// Returns to the starting state by clearing, not releasing: no up flags, canceled touches or focus
// events result. The axis table goes too, so SetAxes and SetSource are needed before input works
// again.
void Input::Reset() {
  InputState& s = State();
  s.source.reset();
  s.cursorLock = CursorLockMode::None;
  s.cursorVisible = true;
  s.cursorDirty = false;
  s.keys = {};
  s.pads.clear();
  s.joystickNames.clear();
  s.controllerInfos.clear();
  s.touchSlots.clear();
  s.touchView.clear();
  s.mouse = Vector2{};
  s.mouseDelta = Vector2{};
  s.wheel = Vector2{};
  s.mouseSeen = false;
  s.text.clear();
  s.focused = true;
  s.background = false;
  s.releaseAllPending = false;
  s.axes.clear();
  s.axisStates.clear();
  s.axisIndex.clear();
  s.warnedUnknown.clear();
  s.focusEvents.clear();
}

}  // namespace engine
