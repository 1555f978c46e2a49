#pragma once
// The graveyard's boss room: its fight ends with the boss's death.
#include "engine/core/event.h"

class GraveyardBossRoom {
 public:
  static inline engine::Event<> A_BossDied;  // the room's boss fell
};
