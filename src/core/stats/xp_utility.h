#pragma once
// The experience curve: one fixed cumulative table from total experience to level, built once at
// start-up. Player levels, character ranks and "one level's worth" of experience all read it.
#include <array>

class XpUtility {
 public:
  static inline float eliteEnemyXpMultiplier = 10.0f;
  static inline int baseXp = 5;
  static inline float increaseRate = 1.065f;
  static inline float exponent = 1.065f;
  static constexpr int maxLevel = 9999;
  // Entry L: total experience needed to reach level L.
  static inline std::array<int, maxLevel + 1> xpForLevelsTable{};

  static void Init();

  // 0 below level 0; past the last level, the last entry.
  static int LevelToXp(int level);
  static int XpToLevel(int xp);
  static int XpTotalCurrentLevel(int xp);
  static int XpTotalNextLevel(int xp);
  static int XpToNextLevelTotal(int xp);
  static int XpOnCurrentLevel(int xp);
  static int XpToNextLevel(int xp);
  // 0 .. 1 within a level; 1 at the last level, which has no width.
  static float CurrentLevelProgress(int xp);
};
