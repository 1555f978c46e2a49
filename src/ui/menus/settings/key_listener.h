#pragma once
// Listens for a key or button while the player rebinds an action.
#include "engine/core/event.h"

class KeyListener {
 public:
  // The input bindings changed.
  static inline engine::Event<> A_MapChanged;
};
