#pragma once
// The shortcut to the stage player's stats, for code that has no run inventory at hand. Code that
// can run outside a stage (menus, tooltips) asks HasStats first: the getters throw without a player.
#include <functional>

#include "core/enums/stat.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_components.h"

class PlayerStats {
 public:
  // How the stage's player stats are found: installed by whoever owns the stage's player (its game
  // manager answering through the player's run inventory); it answers null outside a stage or
  // before the player has an inventory. Not installed: there is no player.
  static inline std::function<PlayerStatsNew*()> findPlayerStats;

  static PlayerStatsNew* Current() { return findPlayerStats ? findPlayerStats() : nullptr; }
  static bool HasStats() { return Current() != nullptr; }

  // std::logic_error "Failed to get stat: <Stat>" without a player.
  static float GetStat(EStat stat);
  // std::logic_error "Failed to get raw stat: <Stat>" without a player.
  static float GetStatRaw(EStat stat);
  // The live parts, not a copy. std::logic_error "Failed to get stat: <Stat>" without a player.
  static StatComponents& GetStatComponents(EStat stat);
};
