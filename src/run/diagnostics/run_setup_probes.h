#pragma once
// The diagnostic probes that may reshape a run before it starts. Their installers (switched on by
// launch extras) set the flags; without them every hook passes its input through unchanged.
#include <climits>
#include <memory>

class MapGenerator;

struct RunConfig;

// Runs get the no-items challenge of the forest.
class AndroidNoItemsChallengeProbe {
 public:
  static constexpr const char* challengeName = "a_forest1_no_items";
  static inline bool enabledForRun = false;
  static void Configure(RunConfig& config);
};

// Runs start on the graveyard's first stage at tier 0, to test its tile map.
class AndroidTiledMapProbe {
 public:
  static inline bool enabledForRun = false;
  static void Configure(RunConfig& config);
};

// Runs start on the desert at tier 0: the first stage, or the third with stageThreeForRun.
class AndroidSpawnSurfaceProbe {
 public:
  static inline bool enabledForRun = false;
  static inline bool stageThreeForRun = false;
  static void Configure(RunConfig& config);
  // The run's stage index before its first stage loads: 1 with stageThreeForRun (the first load
  // advances it to 2), else the index given.
  static int InitialStageIndex(int index) { return stageThreeForRun ? 1 : index; }

  // The terrain seed the probe holds; this value means none.
  static constexpr int kNoTerrainSeed = INT_MIN;
  static inline int terrainSeed = kNoTerrainSeed;
  // The noise stage's terrain seed: `original` unless the probe is on for the run with a seed.
  static int TerrainSeed(int original) {
    return enabledForRun && terrainSeed != kNoTerrainSeed ? terrainSeed : original;
  }
  // With the probe on and a seed set: a log line and the 241 x 241 height map written beside the
  // log (terrain_heights_<seed>.csv). Nothing otherwise.
  static void LogTerrainHeights(const MapGenerator& generator, int original);
};
