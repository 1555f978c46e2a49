#pragma once
// The Kevin item's announcement: the player was punched by Kevin, with the number of punches.
#include "engine/core/event.h"

class ItemKevin {
 public:
  static inline engine::Event<int> A_PunchedByKevin;
};
