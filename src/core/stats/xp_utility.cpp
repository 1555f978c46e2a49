#include "core/stats/xp_utility.h"

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

void XpUtility::Init() {
  // The sum is single precision on purpose: later entries carry its rounding, and ranks computed
  // from saved lifetime experience must land on the same levels every time.
  xpForLevelsTable[0] = 0;
  float sum = 0.0f;
  for (int n = 1; n <= maxLevel; ++n) {
    float increment = n == 1 ? 7.0f
                             : std::pow(static_cast<float>(n), exponent) * increaseRate * static_cast<float>(baseXp) +
                                   static_cast<float>(baseXp);
    sum += increment;
    xpForLevelsTable[n] = engine::Mathf::RoundToInt(sum);  // half to even
  }
}

int XpUtility::LevelToXp(int level) {
  if (level < 0) return 0;
  // Past the last level the curve stays at its last entry. Answering the level number itself (9999)
  // would put "the next level" far below the current one and make the last level's width negative.
  if (level > maxLevel) return xpForLevelsTable[maxLevel];
  return xpForLevelsTable[level];
}

int XpUtility::XpToLevel(int xp) {
  if (xp < 0) return 0;
  // The table is strictly increasing: the last entry not above xp is the level.
  auto it = std::upper_bound(xpForLevelsTable.begin(), xpForLevelsTable.end(), xp);
  return static_cast<int>(it - xpForLevelsTable.begin()) - 1;
}

int XpUtility::XpTotalCurrentLevel(int xp) { return LevelToXp(XpToLevel(xp)); }

int XpUtility::XpTotalNextLevel(int xp) { return LevelToXp(XpToLevel(xp) + 1); }

int XpUtility::XpToNextLevelTotal(int xp) {
  int level = XpToLevel(xp);
  return LevelToXp(level + 1) - LevelToXp(level);
}

int XpUtility::XpOnCurrentLevel(int xp) { return xp - LevelToXp(XpToLevel(xp)); }

int XpUtility::XpToNextLevel(int xp) { return XpToNextLevelTotal(xp) - XpOnCurrentLevel(xp); }

float XpUtility::CurrentLevelProgress(int xp) {
  const int width = XpToNextLevelTotal(xp);
  // The last level has no next one (width 0): its bar stays full.
  if (width <= 0) return 1.0f;
  return static_cast<float>(XpOnCurrentLevel(xp)) / static_cast<float>(width);
}
