#pragma once
// Raw device input: keys, mouse, game controllers, touches and text, sampled once per frame, plus
// the named axes read from content data.
//
// Index: [Key codes] [Raw events and sources] [Axes] [Touches] [Cursor] [Input] [Scripted source]
//
// Sampling rules the game relies on:
//  - a press and a release inside one frame set both down and up and leave held clear;
//  - unplugging a controller releases what that controller held; losing focus or going to the
//    background releases everything; each release shows as one "up" in the next sampled frame;
//  - joystick button n (code 330 + n) is held while any connected controller holds button n;
//  - unknown axes and buttons read 0 / false.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/result.h"
#include "engine/math/math.h"
#include "engine/text/enum.h"

namespace engine {

// ---- [Key codes] ---------------------------------------------------------------------------------
// Printable keys carry their ASCII value; the rest follow the classic desktop engine numbering the
// game's bindings were written against.
#define QR_KEYCODE_JOY(QR_X, n)                                                                        \
  QR_X(Joystick##n##Button0, 350 + (n - 1) * 20) QR_X(Joystick##n##Button1, 351 + (n - 1) * 20)           \
  QR_X(Joystick##n##Button2, 352 + (n - 1) * 20) QR_X(Joystick##n##Button3, 353 + (n - 1) * 20)           \
  QR_X(Joystick##n##Button4, 354 + (n - 1) * 20) QR_X(Joystick##n##Button5, 355 + (n - 1) * 20)           \
  QR_X(Joystick##n##Button6, 356 + (n - 1) * 20) QR_X(Joystick##n##Button7, 357 + (n - 1) * 20)           \
  QR_X(Joystick##n##Button8, 358 + (n - 1) * 20) QR_X(Joystick##n##Button9, 359 + (n - 1) * 20)           \
  QR_X(Joystick##n##Button10, 360 + (n - 1) * 20) QR_X(Joystick##n##Button11, 361 + (n - 1) * 20)         \
  QR_X(Joystick##n##Button12, 362 + (n - 1) * 20) QR_X(Joystick##n##Button13, 363 + (n - 1) * 20)         \
  QR_X(Joystick##n##Button14, 364 + (n - 1) * 20) QR_X(Joystick##n##Button15, 365 + (n - 1) * 20)         \
  QR_X(Joystick##n##Button16, 366 + (n - 1) * 20) QR_X(Joystick##n##Button17, 367 + (n - 1) * 20)         \
  QR_X(Joystick##n##Button18, 368 + (n - 1) * 20) QR_X(Joystick##n##Button19, 369 + (n - 1) * 20)

#define QR_KEYCODE(QR_X)                                                                               \
  QR_X(None, 0) QR_X(Backspace, 8) QR_X(Tab, 9) QR_X(Clear, 12) QR_X(Return, 13) QR_X(Pause, 19) QR_X(Escape, 27)        \
  QR_X(Space, 32) QR_X(Exclaim, 33) QR_X(DoubleQuote, 34) QR_X(Hash, 35) QR_X(Dollar, 36) QR_X(Percent, 37)           \
  QR_X(Ampersand, 38) QR_X(Quote, 39) QR_X(LeftParen, 40) QR_X(RightParen, 41) QR_X(Asterisk, 42) QR_X(Plus, 43)      \
  QR_X(Comma, 44) QR_X(Minus, 45) QR_X(Period, 46) QR_X(Slash, 47)                                              \
  QR_X(Alpha0, 48) QR_X(Alpha1, 49) QR_X(Alpha2, 50) QR_X(Alpha3, 51) QR_X(Alpha4, 52) QR_X(Alpha5, 53)               \
  QR_X(Alpha6, 54) QR_X(Alpha7, 55) QR_X(Alpha8, 56) QR_X(Alpha9, 57)                                           \
  QR_X(Colon, 58) QR_X(Semicolon, 59) QR_X(Less, 60) QR_X(Equals, 61) QR_X(Greater, 62) QR_X(Question, 63) QR_X(At, 64)  \
  QR_X(LeftBracket, 91) QR_X(Backslash, 92) QR_X(RightBracket, 93) QR_X(Caret, 94) QR_X(Underscore, 95)            \
  QR_X(BackQuote, 96)                                                                                  \
  QR_X(A, 97) QR_X(B, 98) QR_X(C, 99) QR_X(D, 100) QR_X(E, 101) QR_X(F, 102) QR_X(G, 103) QR_X(H, 104) QR_X(I, 105)            \
  QR_X(J, 106) QR_X(K, 107) QR_X(L, 108) QR_X(M, 109) QR_X(N, 110) QR_X(O, 111) QR_X(P, 112) QR_X(Q, 113) QR_X(R, 114)         \
  QR_X(S, 115) QR_X(T, 116) QR_X(U, 117) QR_X(V, 118) QR_X(W, 119) QR_X(X, 120) QR_X(Y, 121) QR_X(Z, 122)                   \
  QR_X(LeftCurlyBracket, 123) QR_X(Pipe, 124) QR_X(RightCurlyBracket, 125) QR_X(Tilde, 126) QR_X(Delete, 127)      \
  QR_X(Keypad0, 256) QR_X(Keypad1, 257) QR_X(Keypad2, 258) QR_X(Keypad3, 259) QR_X(Keypad4, 260)                   \
  QR_X(Keypad5, 261) QR_X(Keypad6, 262) QR_X(Keypad7, 263) QR_X(Keypad8, 264) QR_X(Keypad9, 265)                   \
  QR_X(KeypadPeriod, 266) QR_X(KeypadDivide, 267) QR_X(KeypadMultiply, 268) QR_X(KeypadMinus, 269)              \
  QR_X(KeypadPlus, 270) QR_X(KeypadEnter, 271) QR_X(KeypadEquals, 272)                                       \
  QR_X(UpArrow, 273) QR_X(DownArrow, 274) QR_X(RightArrow, 275) QR_X(LeftArrow, 276) QR_X(Insert, 277)             \
  QR_X(Home, 278) QR_X(End, 279) QR_X(PageUp, 280) QR_X(PageDown, 281)                                          \
  QR_X(F1, 282) QR_X(F2, 283) QR_X(F3, 284) QR_X(F4, 285) QR_X(F5, 286) QR_X(F6, 287) QR_X(F7, 288) QR_X(F8, 289)           \
  QR_X(F9, 290) QR_X(F10, 291) QR_X(F11, 292) QR_X(F12, 293) QR_X(F13, 294) QR_X(F14, 295) QR_X(F15, 296)                \
  QR_X(Numlock, 300) QR_X(CapsLock, 301) QR_X(ScrollLock, 302) QR_X(RightShift, 303) QR_X(LeftShift, 304)          \
  QR_X(RightControl, 305) QR_X(LeftControl, 306) QR_X(RightAlt, 307) QR_X(LeftAlt, 308) QR_X(RightCommand, 309)    \
  QR_X(LeftCommand, 310) QR_X(LeftWindows, 311) QR_X(RightWindows, 312) QR_X(AltGr, 313) QR_X(Help, 315)           \
  QR_X(Print, 316) QR_X(SysReq, 317) QR_X(Break, 318) QR_X(Menu, 319)                                           \
  QR_X(Mouse0, 323) QR_X(Mouse1, 324) QR_X(Mouse2, 325) QR_X(Mouse3, 326) QR_X(Mouse4, 327) QR_X(Mouse5, 328)         \
  QR_X(Mouse6, 329)                                                                                    \
  QR_X(JoystickButton0, 330) QR_X(JoystickButton1, 331) QR_X(JoystickButton2, 332) QR_X(JoystickButton3, 333)   \
  QR_X(JoystickButton4, 334) QR_X(JoystickButton5, 335) QR_X(JoystickButton6, 336) QR_X(JoystickButton7, 337)   \
  QR_X(JoystickButton8, 338) QR_X(JoystickButton9, 339) QR_X(JoystickButton10, 340)                          \
  QR_X(JoystickButton11, 341) QR_X(JoystickButton12, 342) QR_X(JoystickButton13, 343)                        \
  QR_X(JoystickButton14, 344) QR_X(JoystickButton15, 345) QR_X(JoystickButton16, 346)                        \
  QR_X(JoystickButton17, 347) QR_X(JoystickButton18, 348) QR_X(JoystickButton19, 349)                        \
  QR_KEYCODE_JOY(QR_X, 1) QR_KEYCODE_JOY(QR_X, 2) QR_KEYCODE_JOY(QR_X, 3) QR_KEYCODE_JOY(QR_X, 4)               \
  QR_KEYCODE_JOY(QR_X, 5) QR_KEYCODE_JOY(QR_X, 6) QR_KEYCODE_JOY(QR_X, 7) QR_KEYCODE_JOY(QR_X, 8)
QR_ENUM(KeyCode, int32_t, QR_KEYCODE)

inline constexpr int kKeyCodeCount = 512;          // every code above fits below this
inline constexpr int kJoystickButtonCount = 20;    // positional buttons per controller
inline constexpr int kMaxControllers = 8;          // numbered joysticks 1..8

// Joystick button n of any controller (n in 0..19), or of controller `joystick` (1..8).
constexpr KeyCode JoystickButton(int n) { return static_cast<KeyCode>(330 + n); }
constexpr KeyCode JoystickButton(int joystick, int n) {
  return static_cast<KeyCode>(350 + (joystick - 1) * 20 + n);
}

// Positional controller buttons: the face buttons are named by their place on the pad (A is the
// bottom one), whatever the pad prints on them.
#define QR_PAD_BUTTON(QR_X)                                                                            \
  QR_X(A, 0) QR_X(B, 1) QR_X(X, 2) QR_X(Y, 3) QR_X(LeftBumper, 4) QR_X(RightBumper, 5) QR_X(LeftTrigger, 6)              \
  QR_X(RightTrigger, 7) QR_X(LeftStick, 8) QR_X(RightStick, 9) QR_X(Start, 10) QR_X(Back, 11) QR_X(Guide, 12)         \
  QR_X(DpadUp, 13) QR_X(DpadDown, 14) QR_X(DpadLeft, 15) QR_X(DpadRight, 16) QR_X(Extra1, 17) QR_X(Extra2, 18)        \
  QR_X(Extra3, 19)
QR_ENUM(PadButton, int32_t, QR_PAD_BUTTON)

// Controller axes. Sticks run -1..1 with +Y up; triggers 0..1.
#define QR_PAD_AXIS(X) X(LeftX, 0) X(LeftY, 1) X(RightX, 2) X(RightY, 3) X(LeftTrigger, 4) X(RightTrigger, 5)
QR_ENUM(PadAxis, int32_t, QR_PAD_AXIS)
inline constexpr int kPadAxisCount = 6;

#define QR_TOUCH_PHASE(X) X(Began, 0) X(Moved, 1) X(Stationary, 2) X(Ended, 3) X(Canceled, 4)
QR_ENUM(TouchPhase, int32_t, QR_TOUCH_PHASE)

// ---- [Raw events and sources] --------------------------------------------------------------------
// A source turns device activity into these calls, in the order it happened. Positions are in
// pixels from the bottom-left corner of the screen.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void Key(KeyCode key, bool pressed) = 0;
  virtual void MouseButton(int button, bool pressed) = 0;      // 0 left, 1 right, 2 middle, 3..6 extra
  virtual void MouseMoved(Vector2 position, Vector2 delta) = 0;  // delta in pixels, +Y up
  virtual void MouseWheel(Vector2 delta) = 0;
  // `device` is the source's own id for the controller; it stays fixed while the pad is plugged.
  virtual void ControllerAdded(int device, std::string_view name, bool canRumble) = 0;
  virtual void ControllerRemoved(int device) = 0;
  virtual void ControllerButton(int device, PadButton button, bool pressed) = 0;
  virtual void ControllerAxis(int device, PadAxis axis, float value) = 0;
  virtual void Touch(int fingerId, TouchPhase phase, Vector2 position) = 0;
  virtual void Text(std::string_view utf8) = 0;
  virtual void Focus(bool focused) = 0;
  virtual void Background(bool inBackground) = 0;
};

enum class CursorLockMode : int32_t;

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Delivers everything that happened since the last call.
  virtual void Poll(InputSink& sink) = 0;
  // Rumble on the controller with this device id; false when it cannot rumble.
  virtual bool Rumble(int device, float lowFrequency, float highFrequency, float seconds) = 0;
  // The pointer's lock and visibility, handed over before a poll whenever they changed (and to
  // a new source). Sources without a pointer ignore it.
  virtual void ApplyCursor(CursorLockMode mode, bool visible) {
    (void)mode;
    (void)visible;
  }
};

// ---- [Axes] --------------------------------------------------------------------------------------
#define QR_AXIS_SOURCE(X) X(Keys, 0) X(Mouse, 1) X(Controller, 2)
QR_ENUM(AxisSource, int32_t, QR_AXIS_SOURCE)

// One entry of the axis table. Several entries may share a name: the axis then reads the entry
// whose value has the largest magnitude (the first on a tie), so keys and a stick can feed one axis.
struct AxisDefinition {
  std::string name;
  AxisSource source = AxisSource::Keys;
  std::vector<KeyCode> negative;  // Keys: held keys that push toward -1
  std::vector<KeyCode> positive;  // Keys: held keys that push toward +1; also the named button
  float sensitivity = 3.0f;       // Keys: units per second toward the target; Mouse/Controller: scale
  float gravity = 3.0f;           // Keys: units per second back to 0 with nothing held
  float dead = 0.001f;            // Controller: magnitudes below this read 0
  bool snap = true;               // Keys: reversing jumps to 0 first
  bool invert = false;
  int axis = 0;                   // Mouse: 0 X, 1 Y, 2 wheel. Controller: a PadAxis value
  int joystick = 0;               // Controller: 0 any controller, else joystick 1..8
};

// Reads an axis table: {"axes": [{"name": "Horizontal", "source": "Keys", "negative": ["A",
// "LeftArrow"], "positive": ["D", "RightArrow"], "gravity": 3, "sensitivity": 3}, ...]}. Key
// names are KeyCode member names; controller axes are PadAxis names; mouse axes "X", "Y", "Wheel".
// `source` names the file in error messages.
Result<std::vector<AxisDefinition>> ParseAxisDefinitions(std::string_view jsonText, std::string_view source);
Result<std::vector<AxisDefinition>> LoadAxisDefinitions(const std::string& path);

// ---- [Touches] -----------------------------------------------------------------------------------
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // movement since the last frame
  Vector2 rawPosition;    // where the finger first touched
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// ---- [Cursor] ------------------------------------------------------------------------------------
// Locked: the pointer is hidden and held in place, and only its motion is reported, so mouse look
// ("Mouse X"/"Mouse Y") never runs into the window's edge. Confined: kept inside the window.
#define QR_CURSOR_LOCK_MODE(X) X(None, 0) X(Locked, 1) X(Confined, 2)
QR_ENUM(CursorLockMode, int32_t, QR_CURSOR_LOCK_MODE)

class Cursor {
 public:
  static CursorLockMode lockState();
  static void SetLockState(CursorLockMode mode);  // takes effect at the next sample
  static bool visible();
  static void SetVisible(bool visible);
};

// ---- [Input] -------------------------------------------------------------------------------------
struct ControllerInfo {
  int joystick = 0;        // 1..8, the number in JoystickNButtonM codes
  int device = 0;          // the source's id
  std::string name;
  bool canRumble = false;
};

struct RumbleRequest {  // what a scripted source was asked to do
  int device;
  float lowFrequency;
  float highFrequency;
  float seconds;
};

class Input {
 public:
  // Keys, mouse buttons (as Mouse0..6) and joystick buttons.
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool anyKey();      // any key, mouse or joystick button held
  static bool anyKeyDown();  // any went down this frame

  // Named axes and buttons from the axis table.
  static float GetAxis(std::string_view name);     // smoothed (keys) / scaled (mouse, sticks)
  static float GetAxisRaw(std::string_view name);  // -1, 0, 1 for keys; dead-zoned for sticks
  static bool GetButton(std::string_view name);    // a positive key of the axis is held
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool HasAxis(std::string_view name);
  static void SetAxes(std::vector<AxisDefinition> axes);
  // Sets every smoothed axis back to 0.
  static void ResetInputAxes();

  static Vector3 mousePosition();     // pixels from the bottom-left, z = 0
  static Vector2 mouseScrollDelta();  // this frame
  static bool mousePresent();

  // Controllers: one entry per joystick number ever used, "" where that pad is unplugged, so the
  // numbers of the others stay put.
  static std::vector<std::string> GetJoystickNames();
  static std::span<const ControllerInfo> controllers();  // connected ones, by joystick number
  static float GetControllerAxis(int joystick, PadAxis axis);  // raw, 0 when absent; joystick 0 = first
  // Rumble on one joystick (1..8) or on all (0). True when at least one pad took it.
  static bool Rumble(int joystick, float lowFrequency, float highFrequency, float seconds);

  // Touches of this frame, in the order the fingers went down.
  static int touchCount();
  static Touch GetTouch(int index);  // a default touch for an index out of range
  static std::span<const Touch> touches();
  static bool touchSupported();

  // Text typed this frame; backspace adds '\b' and return adds '\n'.
  static const std::string& inputString();

  static bool focused();
  static bool inBackground();

  // Raised from the sampling phase when the window's focus or the app's background state changes.
  static inline Event<bool> FocusChanged;
  static inline Event<bool> BackgroundChanged;

  // ---- Driving (app, loop and tests) ----
  // Without a source, sampling sees no devices. The previous source's held state is released.
  static void SetSource(std::unique_ptr<InputSource> source);
  static InputSource* source();
  // Polls the source and advances one frame; `unscaledDeltaTime` drives axis smoothing.
  static void Sample(float unscaledDeltaTime);
  // Releases everything at the next sample, as a focus loss does: what was held reads "up" then.
  static void ReleaseAll();
  // Drops all state, the source and the axis table.
  static void Reset();
  // Samples in the loop's input phase (on the previous frame's unscaled dt, the latest known when
  // the frame starts), and forwards focus and background changes to Application. Survives engine
  // resets; the source and axis table are kept across them.
  static void InstallLoopHook();
};

// ---- [Scripted source] ---------------------------------------------------------------------------
// Feeds queued device activity at the next sample, through the same path the SDL source takes.
class ScriptedInput : public InputSource {
 public:
  void Poll(InputSink& sink) override;
  bool Rumble(int device, float lowFrequency, float highFrequency, float seconds) override;

  ScriptedInput& Press(KeyCode key);
  ScriptedInput& Release(KeyCode key);
  ScriptedInput& Tap(KeyCode key);  // press and release in the same frame
  ScriptedInput& MouseButton(int button, bool pressed);
  ScriptedInput& MoveMouse(Vector2 position);  // the delta is taken from the last position
  ScriptedInput& Wheel(Vector2 delta);
  ScriptedInput& AddController(int device, std::string name, bool canRumble = true);
  ScriptedInput& RemoveController(int device);
  ScriptedInput& PadButton(int device, engine::PadButton button, bool pressed);
  ScriptedInput& PadAxis(int device, engine::PadAxis axis, float value);
  ScriptedInput& Touch(int fingerId, TouchPhase phase, Vector2 position);
  ScriptedInput& Text(std::string utf8);
  ScriptedInput& Focus(bool focused);
  ScriptedInput& Background(bool inBackground);

  const std::vector<RumbleRequest>& rumbles() const { return rumbles_; }
  void ApplyCursor(CursorLockMode mode, bool visible) override;
  // What the last ApplyCursor handed over, and how often it was called.
  CursorLockMode appliedCursorLock() const { return cursorLock_; }
  bool appliedCursorVisible() const { return cursorVisible_; }
  int cursorApplications() const { return cursorApplications_; }

 private:
  std::vector<std::function<void(InputSink&)>> pending_;
  std::vector<RumbleRequest> rumbles_;
  std::vector<std::pair<int, bool>> rumbleCapable_;
  Vector2 mouse_;
  CursorLockMode cursorLock_{};
  bool cursorVisible_ = true;
  int cursorApplications_ = 0;
};

// ---- [Input scripts] -----------------------------------------------------------------------------
// A test's scripted play: one "<seconds> <key|button|axis> <name> <value>" a line, timed on the
// real-time clock. key: a KeyCode name, value 1 (down) or 0 (up); button: a PadButton name of the
// first controller, 1 or 0; axis: a PadAxis name of the first controller, a value in -1..1. Blank
// lines and lines starting with "#" are skipped.

struct InputScriptEvent {
  enum class Kind : uint8_t { Key, Button, Axis };
  double seconds = 0;
  Kind kind = Kind::Key;
  int code = 0;  // the KeyCode, PadButton or PadAxis
  float value = 0;
};

// A malformed line is an error naming `source` and the line number.
Result<std::vector<InputScriptEvent>> ParseInputScript(std::string_view text, std::string_view source);

// Makes a scripted source the input source (with the first controller plugged in when the script
// uses one) and, each frame before the input is sampled, feeds it every event whose time has come.
// The hook survives engine resets until Stop.
class InputScriptPlayer {
 public:
  static void Play(std::vector<InputScriptEvent> events);
  static void Stop();
  // Events not fed yet.
  static std::size_t pending();
};

}  // namespace engine
