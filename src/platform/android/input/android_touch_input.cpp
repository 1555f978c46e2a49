/*
 * Keeps one static copy of the touch state and turns presses into per-frame edges: SetButton marks
 * changes as pending, Sample publishes them for one frame, and the queries read them by action
 * name. Sampling twice in a frame would wipe the first result.
 */
#include "platform/android/input/android_touch_input.h"

#include "engine/text/text.h"

int AndroidTouchInput::Index(std::string_view action) {
  if (engine::EqualsIgnoreCase(action, "Jump Bhop")) return 0;
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (engine::EqualsIgnoreCase(action, Names[i])) return static_cast<int>(i);
  return -1;
}

void AndroidTouchInput::SetButton(std::string_view action, bool held) {
  int i = Index(action);
  if (i < 0) return;
  ButtonState& b = Buttons[static_cast<std::size_t>(i)];
  // Repeating the same state leaves no second edge.
  if (b.held == held) return;
  b.held = held;
  (held ? b.pendingDown : b.pendingUp) = true;
}

void AndroidTouchInput::Sample() {
  for (ButtonState& b : Buttons) {
    b.down = b.pendingDown;
    b.up = b.pendingUp;
    b.pendingDown = b.pendingUp = false;
  }
}

bool AndroidTouchInput::Held(std::string_view action) {
  int i = Index(action);
  return i >= 0 && Buttons[static_cast<std::size_t>(i)].held;
}
bool AndroidTouchInput::Down(std::string_view action) {
  int i = Index(action);
  return i >= 0 && Buttons[static_cast<std::size_t>(i)].down;
}
bool AndroidTouchInput::Up(std::string_view action) {
  int i = Index(action);
  return i >= 0 && Buttons[static_cast<std::size_t>(i)].up;
}

void AndroidTouchInput::ReleaseAll() {
  Move = Look = engine::Vector2();
  for (ButtonState& b : Buttons) {
    // A press not yet sampled is dropped here, but its release is still reported at the next
    // Sample.
    if (b.held) b.pendingUp = true;
    b.held = b.pendingDown = b.down = false;
  }
}

void AndroidTouchInput::Clear() {
  Move = Look = engine::Vector2();
  Buttons = {};
}
