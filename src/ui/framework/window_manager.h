#pragma once
// The stack of open menu windows: only the top window's buttons take input, and closing it
// refocuses the one below.
#include <vector>

#include "engine/core/core.h"

class Window;

class WindowManager {
 public:
  static inline std::vector<engine::Handle<Window>> activeWindows;  // bottom to top

  static void AddWindow(Window* window);
  static void RemoveWindow(Window* window);
  // Closes every open window (each one still present) and empties the list.
  static void CloseAll();

  // The cursor follows the platform's own rules on this build, and the stack needs no per-frame
  // work; the root object still calls both at their places in the frame.
  static void RefreshCursor() {}
  static void Update() {}
};

// A menu window in the stack.
class Window : public engine::Component {
 public:
  bool isOpen = false;

  virtual void Open();
  virtual void Close();
};
