#pragma once
// The flex passive's ready signal: true when it has recharged, false when it is used. The
// player's model shows the ready state.
#include "engine/core/event.h"

class PassiveAbilityFlex {
 public:
  static inline engine::Event<bool> A_FlexReady;
};
