#pragma once
// The active content map's script instance and the stage and enemy multipliers it set.
#include <cmath>

#include "core/data/external_data.h"
#include "engine/core/scope.h"

class VantreloMapLuaHooks {
 public:
  static inline bool hasActiveInstance = false;
  QR_SCOPE(Run, hasActiveInstance);
  static inline float stageMultiplier = 1;
  QR_SCOPE(Run, stageMultiplier);
  static inline float enemyMultiplier = 1;
  QR_SCOPE(Run, enemyMultiplier);

  // Ends the active script instance and clears the cached multipliers (back to 1); every run start.
  static void Reset() {
    hasActiveInstance = false;
    stageMultiplier = 1;
    enemyMultiplier = 1;
  }

  // The stage summoner's spawn multiplier on a stage (numbered from 1): 1 unless the map is a
  // content map whose script instance is running; a failed answer (not a finite number >= 0) is 1.
  static float StageSpawnMultiplier(const MapData& map, int /*stage*/) {
    if (!hasActiveInstance || !dynamic_cast<const VantreloExternalMapData*>(&map)) return 1;
    return std::isfinite(stageMultiplier) && stageMultiplier >= 0 ? stageMultiplier : 1;
  }
};
