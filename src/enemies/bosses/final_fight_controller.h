#pragma once
// The final boss fight of the final-boss stage.
class FinalFightController {
 public:
  // True from the final boss's spawn until it is defeated; every stage start clears it. Weapon
  // ranges grow while it is set.
  static inline bool isFightingFinalBoss = false;
  static constexpr float weaponRangeMultiplier = 1.33f;
};
