#include "pickups/pickup.h"

#include "core/stats/player_stats.h"

float PowerupConstants::GetShieldTime() {
  float boost = PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::PowerupBoostMultiplier) : 1.0f;
  return boost * shieldTime;
}
