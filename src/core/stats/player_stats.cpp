/*
 * Looks up the current player anew on each read through findPlayerStats and forwards to its stats,
 * with Require turning a null answer into a std::logic_error that names the stat being asked for.
 */
#include "core/stats/player_stats.h"

#include <stdexcept>

#include "engine/text/text.h"

namespace {

PlayerStatsNew& Require(const char* what, EStat stat) {
  PlayerStatsNew* stats = PlayerStats::Current();
  if (!stats) throw std::logic_error(engine::Format("{0}{1}", what, stat));
  return *stats;
}

}  // namespace

float PlayerStats::GetStat(EStat stat) {
  return Require("Failed to get stat: ", stat).GetStat(stat);
}

float PlayerStats::GetStatRaw(EStat stat) {
  return Require("Failed to get raw stat: ", stat).GetRawStat(stat);
}

StatComponents& PlayerStats::GetStatComponents(EStat stat) {
  return Require("Failed to get stat: ", stat).GetStatComponents(stat);
}
