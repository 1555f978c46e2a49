#pragma once
// The final boss fight of the final-boss stage.
#include "engine/core/core.h"
#include "engine/core/event.h"

class FinalFightController : public engine::Component {
 public:
  // True from the final boss's spawn until it is defeated; every stage start clears it. Weapon
  // ranges grow while it is set.
  static inline bool isFightingFinalBoss = false;
  static constexpr float weaponRangeMultiplier = 1.33f;
  // The boss raised its pylons (the camera shakes).
  static inline engine::Event<> A_PylonsStarted;

  bool isBossDefeated = false;  // the fight's boss is dead (the music muffles outside the final swarm)
};
