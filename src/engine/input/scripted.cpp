// The scripted source: queued device activity, delivered at the next sample in queue order.
#include <cmath>

#include "engine/input/input.h"

namespace engine {

// Stores each scripted action as a closure over a sink and runs the closures in queue order at the
// next Poll. The builder methods copy or move their arguments into the closure, so the caller's
// values need not outlive the call. Two things change at once instead of at the poll: the last
// mouse position, which MoveMouse needs for its delta, and the list of pads that can rumble.
void ScriptedInput::Poll(InputSink& sink) {
  // Swap first: a call that queues more activity while being delivered lands in the next frame.
  std::vector<std::function<void(InputSink&)>> now;
  now.swap(pending_);
  for (auto& call : now) call(sink);
}

// Stands in for the motor: a request is recorded, with its values unchanged, only for a pad that
// was added as able to rumble.
bool ScriptedInput::Rumble(int device, float lowFrequency, float highFrequency, float seconds) {
  for (auto [id, capable] : rumbleCapable_)
    if (id == device && capable) {
      rumbles_.push_back(RumbleRequest{device, lowFrequency, highFrequency, seconds});
      return true;
    }
  return false;
}

void ScriptedInput::ApplyCursor(CursorLockMode mode, bool visible) {
  cursorLock_ = mode;
  cursorVisible_ = visible;
  ++cursorApplications_;
}

ScriptedInput& ScriptedInput::Press(KeyCode key) {
  pending_.push_back([key](InputSink& s) { s.Key(key, true); });
  return *this;
}
ScriptedInput& ScriptedInput::Release(KeyCode key) {
  pending_.push_back([key](InputSink& s) { s.Key(key, false); });
  return *this;
}
// Queues two entries that the same Poll delivers, the press first.
ScriptedInput& ScriptedInput::Tap(KeyCode key) { return Press(key).Release(key); }

ScriptedInput& ScriptedInput::MouseButton(int button, bool pressed) {
  pending_.push_back([button, pressed](InputSink& s) { s.MouseButton(button, pressed); });
  return *this;
}

ScriptedInput& ScriptedInput::MoveMouse(Vector2 position) {
  // The last position is the last one queued, not the last one polled, so several moves in one
  // frame each carry their own step: from (10, 5) to (14, 2) gives (4, -3).
  Vector2 delta{position.x - mouse_.x, position.y - mouse_.y};
  mouse_ = position;
  pending_.push_back([position, delta](InputSink& s) { s.MouseMoved(position, delta); });
  return *this;
}

ScriptedInput& ScriptedInput::Wheel(Vector2 delta) {
  pending_.push_back([delta](InputSink& s) { s.MouseWheel(delta); });
  return *this;
}

ScriptedInput& ScriptedInput::AddController(int device, std::string name, bool canRumble) {
  // Recorded now, so Rumble accepts the device even before a poll has announced it.
  rumbleCapable_.emplace_back(device, canRumble);
  pending_.push_back([device, name = std::move(name), canRumble](InputSink& s) { s.ControllerAdded(device, name, canRumble); });
  return *this;
}

ScriptedInput& ScriptedInput::RemoveController(int device) {
  // Drops every entry for this id, so adding it again later starts with the new rumble setting.
  std::erase_if(rumbleCapable_, [device](const auto& p) { return p.first == device; });
  pending_.push_back([device](InputSink& s) { s.ControllerRemoved(device); });
  return *this;
}

ScriptedInput& ScriptedInput::PadButton(int device, engine::PadButton button, bool pressed) {
  pending_.push_back([=](InputSink& s) { s.ControllerButton(device, button, pressed); });
  return *this;
}

ScriptedInput& ScriptedInput::PadAxis(int device, engine::PadAxis axis, float value) {
  pending_.push_back([=](InputSink& s) { s.ControllerAxis(device, axis, value); });
  return *this;
}

ScriptedInput& ScriptedInput::Touch(int fingerId, TouchPhase phase, Vector2 position) {
  pending_.push_back([=](InputSink& s) { s.Touch(fingerId, phase, position); });
  return *this;
}

ScriptedInput& ScriptedInput::Text(std::string utf8) {
  // The closure owns the string; the sink gets a view of it that lasts only for the delivery, as
  // Poll destroys the closures when it returns.
  pending_.push_back([t = std::move(utf8)](InputSink& s) { s.Text(t); });
  return *this;
}

ScriptedInput& ScriptedInput::Focus(bool focused) {
  pending_.push_back([focused](InputSink& s) { s.Focus(focused); });
  return *this;
}

ScriptedInput& ScriptedInput::Background(bool inBackground) {
  pending_.push_back([inBackground](InputSink& s) { s.Background(inBackground); });
  return *this;
}

}  // namespace engine
