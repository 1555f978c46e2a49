#pragma once
// The mirror item's ready signal: true when the item is gained or has recharged, false when it
// reflects a hit or is removed. The player's model shows the ready state.
#include "engine/core/event.h"

class ItemMirror {
 public:
  static inline engine::Event<bool> A_MirrorReady;
};
