/*
 * Turns experience grants into whole points on a saturating total, then raises the level from that
 * total.
 */
#include "player/player_xp.h"

#include <cmath>

#include "core/stats/player_stats.h"
#include "engine/math/math.h"
#include "core/stats/xp_utility.h"

namespace {

// Falls back from the run's stats to the global ones, then to the base value.
float XpMultiplier(const PlayerStatsNew* stats) {
  if (stats) return stats->GetStat(EStat::XpIncreaseMultiplier);
  if (PlayerStats::HasStats()) return PlayerStats::GetStat(EStat::XpIncreaseMultiplier);
  return PlayerStatsNew::GetBaseValue(EStat::XpIncreaseMultiplier);
}

}  // namespace

void PlayerXp::AddXp(int amount) {
  float m = engine::Mathf::Clamp(XpMultiplier(playerStats), 0.0f, maxXpMultiplier);
  float v = m * static_cast<float>(amount);
  float whole = std::floor(v);
  // With a multiplier of 1.25 and nothing carried, a grant of 3 adds 3 and keeps 0.75; a second
  // adds 4 and keeps 0.5.
  leftOverXp += v - whole;
  float carried = std::floor(leftOverXp);
  if (carried >= 1) {
    whole += carried;
    leftOverXp -= carried;
  }
  // Saturating: a huge grant (a script's 2147483647 per kill) fills the int instead of turning the
  // total negative.
  int added = engine::SatToInt(whole);
  xp = engine::SatToInt(static_cast<double>(xp) + added);
  A_XpAdded.Raise(this, added);
  int newLevel = XpUtility::XpToLevel(xp);
  if (newLevel > level) {
    level = newLevel;
    A_LevelUp.Raise(level);
  }
}
