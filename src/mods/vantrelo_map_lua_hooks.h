#pragma once
// The active content map's script instance and the stage and enemy multipliers it set.
class VantreloMapLuaHooks {
 public:
  static inline bool hasActiveInstance = false;
  static inline float stageMultiplier = 1;
  static inline float enemyMultiplier = 1;

  // Ends the active script instance and clears the cached multipliers (back to 1); every run start.
  static void Reset() {
    hasActiveInstance = false;
    stageMultiplier = 1;
    enemyMultiplier = 1;
  }
};
