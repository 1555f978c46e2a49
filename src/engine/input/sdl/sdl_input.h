#pragma once
// The SDL input source, and tools that drive SDL the way real devices do (virtual controllers,
// pushed events) so tests and demos exercise the same path a player's devices take.
// No SDL types appear here; the app and tests reach SDL through these calls only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/input/input.h"

namespace engine {

struct SdlInputOptions {
  // Pixel size used for touch and mouse positions when an event belongs to no window.
  int fallbackWidth = 1280;
  int fallbackHeight = 720;
};

// Starts SDL's event, joystick and controller subsystems. Fails with SDL's reason.
Result<std::unique_ptr<InputSource>> CreateSdlInputSource(SdlInputOptions options = {});

// A virtual game controller attached to SDL. Buttons and axes set here reach the source through
// SDL's own controller events at the next sample; rumble requests are recorded.
class SdlVirtualController {
 public:
  static Result<std::unique_ptr<SdlVirtualController>> Attach(const std::string& name);
  ~SdlVirtualController();  // detaches: the source sees the controller unplugged

  void SetButton(PadButton button, bool pressed);  // A..Guide, d-pad and extras
  void SetAxis(PadAxis axis, float value);          // sticks -1..1 with +Y up, triggers 0..1

  struct RumbleCall {
    uint16_t low;
    uint16_t high;
  };
  const std::vector<RumbleCall>& rumbles() const;

  SdlVirtualController(const SdlVirtualController&) = delete;
  SdlVirtualController& operator=(const SdlVirtualController&) = delete;

 private:
  SdlVirtualController() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Pushes real SDL events into SDL's queue. Touch coordinates are fractions of the window, from the
// top-left, as touch screens report them.
namespace sdl_events {
bool PushTouch(int64_t fingerId, TouchPhase phase, float x, float y);
bool PushKey(KeyCode key, bool pressed);
bool PushText(const std::string& utf8);
bool PushFocus(bool focused);
bool PushQuit();  // what the window's close button or the OS sends
}  // namespace sdl_events

}  // namespace engine
