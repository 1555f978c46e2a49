#pragma once
// The run's experience: the total, the level it gives on the shared curve and the fraction that
// the experience multiplier left over. The run's inventory applies each frame's experience here,
// late in that frame.
#include "engine/core/event.h"

class PlayerStatsNew;

class PlayerXp {
 public:
  int xp = 0;
  int level = 0;
  float leftOverXp = 0;

  static inline float maxXpMultiplier = 10;
  // After every addition, with the whole experience added (also 0).
  static inline engine::Event<PlayerXp*, int> A_XpAdded;
  // Once per addition that raised the level, with the new level, however many levels it gained.
  static inline engine::Event<int> A_LevelUp;

  // The run's stats, set by the inventory once they exist; until then (and without a stage
  // player) the multiplier is its base value.
  const PlayerStatsNew* playerStats = nullptr;

  // amount x XpIncreaseMultiplier (kept within 0 .. maxXpMultiplier); whole points are added and
  // the fraction carried until it makes a whole point.
  void AddXp(int amount);
  int GetXpInt() const { return xp; }
};
