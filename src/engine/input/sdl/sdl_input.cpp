// Index: [Key mapping] [Controllers] [Source] [Virtual controller] [Pushed events]
#include "engine/input/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log/log.h"

namespace engine {
namespace {

// Translates SDL's event queue into InputSink calls, and offers a virtual controller and pushed
// events that send made-up activity through that same queue. SdlInputSource::Poll drains the queue
// into Handle, which maps keys, buttons, axes and fingers to the engine's numbering and flips Y to
// grow upward. Open pads and held fingers are remembered between polls, because later events name
// them only by SDL's ids. The source and each virtual controller start these subsystems for
// themselves and quit them once when destroyed, which SDL balances by counting.
constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// ---- [Key mapping] -------------------------------------------------------------------------------
struct KeyPair {
  SDL_Keycode sdl;
  KeyCode key;
};

// Keys whose SDL code lies outside ASCII, searched from the top in both directions. Order matters
// for duplicates: SDLK_APPLICATION and SDLK_MENU both read as Menu, and ToSdlKey turns Menu into
// SDLK_APPLICATION because it comes first.
constexpr KeyPair kSpecialKeys[] = {
    {SDLK_KP_0, KeyCode::Keypad0},         {SDLK_KP_1, KeyCode::Keypad1},
    {SDLK_KP_2, KeyCode::Keypad2},         {SDLK_KP_3, KeyCode::Keypad3},
    {SDLK_KP_4, KeyCode::Keypad4},         {SDLK_KP_5, KeyCode::Keypad5},
    {SDLK_KP_6, KeyCode::Keypad6},         {SDLK_KP_7, KeyCode::Keypad7},
    {SDLK_KP_8, KeyCode::Keypad8},         {SDLK_KP_9, KeyCode::Keypad9},
    {SDLK_KP_PERIOD, KeyCode::KeypadPeriod}, {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply}, {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus},   {SDLK_KP_ENTER, KeyCode::KeypadEnter},
    {SDLK_KP_EQUALS, KeyCode::KeypadEquals}, {SDLK_UP, KeyCode::UpArrow},
    {SDLK_DOWN, KeyCode::DownArrow},       {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_LEFT, KeyCode::LeftArrow},       {SDLK_INSERT, KeyCode::Insert},
    {SDLK_HOME, KeyCode::Home},            {SDLK_END, KeyCode::End},
    {SDLK_PAGEUP, KeyCode::PageUp},        {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_F1, KeyCode::F1},   {SDLK_F2, KeyCode::F2},   {SDLK_F3, KeyCode::F3},   {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5},   {SDLK_F6, KeyCode::F6},   {SDLK_F7, KeyCode::F7},   {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9},   {SDLK_F10, KeyCode::F10}, {SDLK_F11, KeyCode::F11}, {SDLK_F12, KeyCode::F12},
    {SDLK_F13, KeyCode::F13}, {SDLK_F14, KeyCode::F14}, {SDLK_F15, KeyCode::F15},
    {SDLK_NUMLOCKCLEAR, KeyCode::Numlock}, {SDLK_CAPSLOCK, KeyCode::CapsLock},
    {SDLK_SCROLLLOCK, KeyCode::ScrollLock}, {SDLK_RSHIFT, KeyCode::RightShift},
    {SDLK_LSHIFT, KeyCode::LeftShift},     {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LCTRL, KeyCode::LeftControl},    {SDLK_RALT, KeyCode::RightAlt},
    {SDLK_LALT, KeyCode::LeftAlt},         {SDLK_RGUI, KeyCode::RightCommand},
    {SDLK_LGUI, KeyCode::LeftCommand},     {SDLK_MODE, KeyCode::AltGr},
    {SDLK_HELP, KeyCode::Help},            {SDLK_PRINTSCREEN, KeyCode::Print},
    {SDLK_SYSREQ, KeyCode::SysReq},        {SDLK_PAUSE, KeyCode::Pause},
    {SDLK_APPLICATION, KeyCode::Menu},     {SDLK_MENU, KeyCode::Menu},
    {SDLK_CLEAR, KeyCode::Clear},
};

KeyCode FromSdlKey(SDL_Keycode sym) {
  // Printable keys and the control characters SDL shares with us carry their ASCII value.
  if (sym > 0 && sym < 128) {
    auto key = static_cast<KeyCode>(sym);
    // KeyCode has no members for capital letters, so 'Q' (81) becomes 'q' (113), which is
    // KeyCode::Q.
    if (sym >= 'A' && sym <= 'Z') key = static_cast<KeyCode>(sym - 'A' + 'a');
    // Codes in the ASCII range without a KeyCode member, such as 1, become None, which Handle does
    // not forward.
    return IsDefined(key) ? key : KeyCode::None;
  }
  for (const KeyPair& p : kSpecialKeys)
    if (p.sdl == sym) return p.key;
  return KeyCode::None;
}

// Reverse of FromSdlKey, used to push keys. Clear (12) and Pause (19) take the ASCII path here,
// and FromSdlKey reads those numbers back as the same keys. Mouse and joystick codes have no SDL
// key and give SDLK_UNKNOWN.
SDL_Keycode ToSdlKey(KeyCode key) {
  int code = static_cast<int>(key);
  if (code > 0 && code < 128) return static_cast<SDL_Keycode>(code);
  for (const KeyPair& p : kSpecialKeys)
    if (p.key == key) return p.sdl;
  return SDLK_UNKNOWN;
}

// ---- [Controllers] -------------------------------------------------------------------------------
// SDL's controller buttons -> our positional numbering. The triggers (6, 7) are axes in SDL.
int PadButtonFromSdl(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_START: return 10;
    case SDL_CONTROLLER_BUTTON_BACK: return 11;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 14;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 15;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 16;
    // The last three numbers hold whatever extra buttons a pad has: the misc button and the first
    // two paddles. Other SDL buttons fall to -1 and are dropped by Handle.
    case SDL_CONTROLLER_BUTTON_MISC1: return 17;
    case SDL_CONTROLLER_BUTTON_PADDLE1: return 18;
    case SDL_CONTROLLER_BUTTON_PADDLE2: return 19;
    default: return -1;
  }
}

// Searches PadButtonFromSdl instead of keeping a second table, so the two directions cannot
// disagree. The triggers give -1, since no SDL button maps to them.
int SdlButtonFromPad(PadButton b) {
  for (int s = 0; s < SDL_CONTROLLER_BUTTON_MAX; ++s)
    if (PadButtonFromSdl(s) == static_cast<int>(b)) return s;
  return -1;
}

float AxisFromSdl(int axis, Sint16 raw) {
  // The raw range is lopsided, so each side has its own divisor: 32767 gives exactly 1 and -32768
  // exactly -1.
  float v = raw >= 0 ? raw / 32767.0f : raw / 32768.0f;
  // SDL's stick Y grows downward; ours grows upward.
  if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
  return std::clamp(v, -1.0f, 1.0f);
}

Sint16 AxisToSdl(PadAxis axis, float v) {
  // Clamping leaves a NaN as it is, and rounding one to an integer has no defined result.
  if (!std::isfinite(v)) v = 0;
  // Worked through: 0 gives -32768, 0.5 gives 32768 - 32768 = 0, and 1 gives 65535 - 32768 =
  // 32767.
  if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger) {
    // SDL maps a trigger's full raw range onto 0..1, as real pads report resting triggers at -32768.
    return static_cast<Sint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f) - 32768);
  }
  // Undoes the flip in AxisFromSdl: LeftY at 1 is sent as -32768 and reads back as 1.
  if (axis == PadAxis::LeftY || axis == PadAxis::RightY) v = -v;
  v = std::clamp(v, -1.0f, 1.0f);
  return static_cast<Sint16>(std::lround(v >= 0 ? v * 32767.0f : v * 32768.0f));
}

// ---- [Source] ------------------------------------------------------------------------------------
class SdlInputSource final : public InputSource {
 public:
  explicit SdlInputSource(SdlInputOptions options) : options_(options) {}

  // The pads are closed while the controller subsystem is still running; quitting it balances the
  // start made in CreateSdlInputSource.
  ~SdlInputSource() override {
    for (auto& p : pads_) SDL_GameControllerClose(p.pad);
    SDL_QuitSubSystem(kSubsystems);
  }

  void Poll(InputSink& sink) override {
    SDL_Event e;
    // The queue is drained here. The window watches its own events (close, resize) as SDL queues
    // them, so it needs none of them left behind.
    while (SDL_PollEvent(&e)) Handle(e, sink);
  }

  // Each of the three settings is written on every call, on or off, so a change of mode also
  // undoes the one before it.
  void ApplyCursor(CursorLockMode mode, bool visible) override {
    // Relative mode hides the pointer and keeps reporting motion past the window's edge. Without
    // a window (or a mouse) SDL refuses it, and the pointer simply stays free.
    SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    // The grab belongs to a window, and SDL gives null here when none of the app's windows has
    // keyboard focus; the grab is then left alone.
    if (SDL_Window* window = SDL_GetKeyboardFocus()) SDL_SetWindowMouseGrab(window, mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    // Locked hides the pointer whatever `visible` says.
    SDL_ShowCursor(visible && mode != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
  }

  bool Rumble(int device, float lowFrequency, float highFrequency, float seconds) override {
    for (auto& p : pads_) {
      if (p.id != device) continue;
      // SDL wants whole milliseconds. The clamp keeps a negative time from being cast to an
      // unsigned number and caps one request at a minute: 90 seconds becomes 60000 ms.
      auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 60.0f) * 1000.0f);
      // Strength 0..1 spreads over SDL's 16-bit range, so 0.5 becomes 32768.
      auto low = static_cast<Uint16>(std::lround(lowFrequency * 65535.0f));
      auto high = static_cast<Uint16>(std::lround(highFrequency * 65535.0f));
      // SDL returns 0 when the pad accepted the request and a negative value when it cannot
      // rumble.
      return SDL_GameControllerRumble(p.pad, low, high, ms) == 0;
    }
    return false;
  }

 private:
  struct OpenPad {
    // SDL's instance id, which stays the same while the pad is plugged in, unlike a device index.
    // The sink knows the pad by this number.
    SDL_JoystickID id;
    // Opened in Handle and owned by this entry: it is closed when the pad is removed or the source
    // is destroyed.
    SDL_GameController* pad;
  };
  // Ties SDL's pair of touch device and finger to the small number the sink sees, for as long as
  // that finger is down.
  struct Finger {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int id;
  };

  // Starts from the fallback size and replaces it only when the event names a window that exists.
  // Events from PushTouch carry window id 0, so they are scaled by the fallback size.
  void WindowSize(Uint32 windowId, int& w, int& h) const {
    w = options_.fallbackWidth;
    h = options_.fallbackHeight;
    if (SDL_Window* win = windowId ? SDL_GetWindowFromID(windowId) : nullptr) SDL_GetWindowSize(win, &w, &h);
  }

  // Only a finger going down may create an entry; a motion or lift of an unknown finger gives -1
  // and Handle ignores it. Numbers are reused: with fingers 0 and 1 down, lifting 0 frees that
  // number for the next finger.
  int FingerId(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    for (const Finger& f : fingers_)
      if (f.touch == touch && f.finger == finger) return f.id;
    if (!create) return -1;
    // The smallest free number, as phones number fingers.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    fingers_.push_back(Finger{touch, finger, id});
    return id;
  }

  void Handle(const SDL_Event& e, InputSink& sink) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        KeyCode key = FromSdlKey(e.key.keysym.sym);
        // Auto-repeat arrives as further SDL_KEYDOWN events and is forwarded as well, so a sink
        // can see several presses before one release.
        if (key != KeyCode::None) sink.Key(key, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT:
        // The length is bounded by the buffer, so the view stays inside it even if no terminator
        // is found.
        sink.Text(std::string_view(e.text.text, strnlen(e.text.text, sizeof(e.text.text))));
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as touches
        int w, h;
        WindowSize(e.motion.windowID, w, h);
        // SDL measures Y from the top. In a window 720 high, y = 20 becomes 700, and the relative
        // motion is negated to match.
        sink.MouseMoved(Vector2{static_cast<float>(e.motion.x), static_cast<float>(h - e.motion.y)},
                        Vector2{static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // SDL numbers the middle button before the right one, so the values are mapped one by one.
        // Buttons beyond X2 give -1 and are not reported.
        int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                : e.button.button == SDL_BUTTON_X1     ? 3
                : e.button.button == SDL_BUTTON_X2     ? 4
                                                       : -1;
        if (b >= 0) sink.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With the system's reversed scrolling SDL delivers negated amounts and marks them as
        // flipped; the sign turns them back, so one wheel motion reads the same under either
        // setting.
        float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        sink.MouseWheel(Vector2{e.wheel.preciseX * sign, e.wheel.preciseY * sign});
        break;
      }
      case SDL_CONTROLLERDEVICEADDED: {
        // In an added event `which` is a device index, good for opening the pad now but not for
        // recognising it later. The instance id read below is used for that.
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
        if (!pad) {
          Log::Warning("Input: a controller was connected but could not be opened: {0}", SDL_GetError());
          break;
        }
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (std::any_of(pads_.begin(), pads_.end(), [id](const OpenPad& p) { return p.id == id; })) {
          // Opening a pad that is already open only raises SDL's count of users, so this close
          // drops the extra one and the first handle stays valid.
          SDL_GameControllerClose(pad);  // already open: SDL reports pads present at start-up twice
          break;
        }
        pads_.push_back(OpenPad{id, pad});
        const char* name = SDL_GameControllerName(pad);
        // SDL may have no name for the pad; a null pointer must not reach the string_view.
        sink.ControllerAdded(id, name ? name : "", SDL_GameControllerHasRumble(pad) == SDL_TRUE);
        break;
      }
      case SDL_CONTROLLERDEVICEREMOVED: {
        // Here `which` is the instance id, unlike in the added event, so it can be compared with
        // the stored ids directly.
        SDL_JoystickID id = e.cdevice.which;
        for (std::size_t i = 0; i < pads_.size(); ++i) {
          if (pads_[i].id != id) continue;
          sink.ControllerRemoved(id);
          SDL_GameControllerClose(pads_[i].pad);
          pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(i));
          // The erase has shifted the later entries, and an id is stored only once, so the search
          // ends here.
          break;
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        int b = PadButtonFromSdl(e.cbutton.button);
        if (b >= 0) sink.ControllerButton(e.cbutton.which, static_cast<PadButton>(b), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        int a = e.caxis.axis;
        if (a < 0 || a >= SDL_CONTROLLER_AXIS_MAX) break;
        // The cast works because PadAxis lists its axes in SDL's order, left stick to right
        // trigger, 0 to 5. Reordering PadAxis would break it.
        sink.ControllerAxis(e.caxis.which, static_cast<PadAxis>(a), AxisFromSdl(a, e.caxis.value));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        int w, h;
        WindowSize(e.tfinger.windowID, w, h);
        // Finger positions come as fractions of the window from the top-left corner. With a height
        // of 800, y = 0.25 becomes 0.75 * 800 = 600 from the bottom.
        Vector2 pos{e.tfinger.x * static_cast<float>(w), (1.0f - e.tfinger.y) * static_cast<float>(h)};
        TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                           : e.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                      : TouchPhase::Moved;
        sink.Touch(id, phase, pos);
        // The number is freed only after the sink has had the Ended touch under it. Were the entry
        // kept, its number would stay taken and later fingers would be counted upward from it.
        if (e.type == SDL_FINGERUP)
          std::erase_if(fingers_, [&](const Finger& f) { return f.touch == e.tfinger.touchId && f.finger == e.tfinger.fingerId; });
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          // The sink hears about focus and minimizing as separate states, so a minimized window
          // may cause both calls.
          case SDL_WINDOWEVENT_FOCUS_LOST: sink.Focus(false); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: sink.Focus(true); break;
          case SDL_WINDOWEVENT_MINIMIZED: sink.Background(true); break;
          case SDL_WINDOWEVENT_RESTORED: sink.Background(false); break;
          default: break;
        }
        break;
      // Mobile systems report the change through these app events; both routes end in the same
      // Background call.
      case SDL_APP_WILLENTERBACKGROUND: sink.Background(true); break;
      case SDL_APP_DIDENTERFOREGROUND: sink.Background(false); break;
      default: break;
    }
  }

  SdlInputOptions options_;
  // One entry per instance id, kept so by the duplicate check in Handle.
  std::vector<OpenPad> pads_;
  std::vector<Finger> fingers_;
};

}  // namespace

// The caller owns the result. If SDL fails to start, no source is built, so no destructor runs to
// quit what never started.
Result<std::unique_ptr<InputSource>> CreateSdlInputSource(SdlInputOptions options) {
  // Controllers must keep reporting while no window has focus (a headless run, a test).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(kSubsystems) != 0)
    return Error{1, Format("SDL input could not start: {0}", SDL_GetError())};
  std::unique_ptr<InputSource> source = std::make_unique<SdlInputSource>(options);
  return source;
}

// ---- [Virtual controller] ------------------------------------------------------------------------
struct SdlVirtualController::Impl {
  // Right only at the time of attaching, since SDL renumbers devices as others come and go. The
  // destructor relies on it only when the joystick was never opened.
  int deviceIndex = -1;
  SDL_Joystick* joystick = nullptr;
  std::string name;
  std::vector<RumbleCall> rumbles;
  bool subsystemsStarted = false;

  // SDL calls this with the Impl pointer given as userdata, so the Impl must stay at one address
  // while attached; it lives on the heap for that. Returning 0 tells SDL the rumble worked.
  static int SDLCALL OnRumble(void* user, Uint16 low, Uint16 high) {
    static_cast<Impl*>(user)->rumbles.push_back(RumbleCall{low, high});
    return 0;
  }
};

// Every early return after the object is made leaves cleanup to its destructor, which looks at how
// far the setup got.
Result<std::unique_ptr<SdlVirtualController>> SdlVirtualController::Attach(const std::string& name) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(kSubsystems) != 0) return Error{1, Format("SDL joystick start failed: {0}", SDL_GetError())};
  std::unique_ptr<SdlVirtualController> c(new SdlVirtualController());
  c->impl_ = std::make_unique<Impl>();
  // Set as soon as there is an Impl, so that a failure further down still quits the subsystems
  // started above.
  c->impl_->subsystemsStarted = true;
  c->impl_->name = name;
  SDL_VirtualJoystickDesc desc;
  // Fields not set below stay zero, which leaves the optional callbacks null.
  std::memset(&desc, 0, sizeof(desc));
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // Axis and button counts match SDL's controller enums, so SetAxis and SetButton can use those
  // values directly as indices.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // Points into the Impl's own copy of the name, not the caller's string.
  desc.name = c->impl_->name.c_str();
  desc.userdata = c->impl_.get();
  desc.Rumble = &Impl::OnRumble;
  c->impl_->deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (c->impl_->deviceIndex < 0) return Error{1, Format("virtual controller attach failed: {0}", SDL_GetError())};
  c->impl_->joystick = SDL_JoystickOpen(c->impl_->deviceIndex);
  // The device is attached but has no open joystick here, so the destructor detaches it by device
  // index.
  if (!c->impl_->joystick) return Error{1, Format("virtual controller open failed: {0}", SDL_GetError())};
  return c;
}

SdlVirtualController::~SdlVirtualController() {
  if (!impl_) return;
  if (impl_->joystick) {
    // Read before closing, as the handle is no longer valid afterwards.
    SDL_JoystickID id = SDL_JoystickInstanceID(impl_->joystick);
    SDL_JoystickClose(impl_->joystick);
    // The device index may have moved since attaching; find ours by instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
  } else if (impl_->deviceIndex >= 0) {
    SDL_JoystickDetachVirtual(impl_->deviceIndex);
  }
  // Comes last because detaching needs the joystick subsystem to be running.
  if (impl_->subsystemsStarted) SDL_QuitSubSystem(kSubsystems);
}

void SdlVirtualController::SetButton(PadButton button, bool pressed) {
  // SDL has no trigger buttons, so a pressed trigger is sent as a full axis and a released one as
  // 0.
  if (button == PadButton::LeftTrigger || button == PadButton::RightTrigger) {
    SetAxis(button == PadButton::LeftTrigger ? PadAxis::LeftTrigger : PadAxis::RightTrigger, pressed ? 1.0f : 0.0f);
    return;
  }
  int b = SdlButtonFromPad(button);
  if (b >= 0 && impl_->joystick) SDL_JoystickSetVirtualButton(impl_->joystick, b, pressed ? 1 : 0);
}

void SdlVirtualController::SetAxis(PadAxis axis, float value) {
  if (!impl_->joystick) return;
  SDL_JoystickSetVirtualAxis(impl_->joystick, static_cast<int>(axis), AxisToSdl(axis, value));
}

const std::vector<SdlVirtualController::RumbleCall>& SdlVirtualController::rumbles() const { return impl_->rumbles; }

// ---- [Pushed events] -----------------------------------------------------------------------------
namespace sdl_events {

// Takes SDL's own coordinates: fractions of the window from the top-left. SDL has no cancel event
// here, so Canceled is sent as a lift and reaches the sink as Ended; Stationary is sent as a
// motion.
bool PushTouch(int64_t fingerId, TouchPhase phase, float x, float y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = phase == TouchPhase::Began                                      ? SDL_FINGERDOWN
           : (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) ? SDL_FINGERUP
                                                                           : SDL_FINGERMOTION;
  e.tfinger.timestamp = SDL_GetTicks();
  // The same touch device for every call, so the finger id alone tells pushed fingers apart, and a
  // later motion or lift finds the entry its press made.
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = fingerId;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1.0f;
  // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
  // error; the last two both read as false.
  return SDL_PushEvent(&e) == 1;
}

// False for a key SDL has no code for, such as Mouse0, with nothing queued.
bool PushKey(KeyCode key, bool pressed) {
  SDL_Keycode sym = ToSdlKey(key);
  if (sym == SDLK_UNKNOWN) return false;
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  return SDL_PushEvent(&e) == 1;
}

bool PushText(const std::string& utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_TEXTINPUT;
  // At least one zero byte from the memset has to remain as the terminator, so text that would
  // fill the buffer is refused whole instead of cut, which could split a UTF-8 character.
  if (utf8.size() >= sizeof(e.text.text)) return false;
  std::memcpy(e.text.text, utf8.data(), utf8.size());
  return SDL_PushEvent(&e) == 1;
}

// The window id stays 0, which is enough because Handle does not look at it for focus events.
bool PushFocus(bool focused) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_WINDOWEVENT;
  e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return SDL_PushEvent(&e) == 1;
}

// Handle has no case for SDL_QUIT, so Poll takes this event off the queue without telling the
// sink.
bool PushQuit() {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_QUIT;
  return SDL_PushEvent(&e) == 1;
}

}  // namespace sdl_events

}  // namespace engine
