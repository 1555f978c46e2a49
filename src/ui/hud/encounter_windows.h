#pragma once
// The stage's reward-window queue (level-ups, chests, shrines, the microwave, the merchant).
#include "engine/core/core.h"

class EncounterWindows : public engine::Component {
 public:
  bool encounterInProgress = false;  // a reward window is open or queued for this moment
};
