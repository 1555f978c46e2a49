#pragma once
// The dice weapon's projectile. Only its six announcement exists so far: the dice weapon's
// passive counts the sixes it raises.
#include "engine/core/event.h"

class ProjectileDice {
 public:
  // Once for every six rolled, by any dice.
  static inline engine::Event<> A_RollSix;
};
