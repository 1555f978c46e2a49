#pragma once
// The diagnostic probes that may reshape a run before it starts. Their installers (switched on by
// launch extras, once per process) set the flags; without them every hook passes its input
// through unchanged. The flags are process scope: set at start-up, never cleared.
#include <climits>
#include <memory>
#include <string>

class MapGenerator;

struct RunConfig;

// Runs get the no-items challenge of the forest.
class AndroidNoItemsChallengeProbe {
 public:
  static constexpr const char* challengeName = "a_forest1_no_items";
  static inline bool enabledForRun = false;  // process scope
  static void Configure(RunConfig& config);
};

// Runs start on the graveyard's first stage at tier 0, to test its tile map.
class AndroidTiledMapProbe {
 public:
  static inline bool enabledForRun = false;  // process scope
  static void Configure(RunConfig& config);
};

// Runs start on the desert at tier 0: the first stage, or the third with stageThreeForRun.
class AndroidSpawnSurfaceProbe {
 public:
  static inline bool enabledForRun = false;     // process scope
  static inline bool stageThreeForRun = false;  // process scope
  static void Configure(RunConfig& config);
  // The run's stage index before its first stage loads: 1 with stageThreeForRun (the first load
  // advances it to 2), else the index given.
  static int InitialStageIndex(int index) { return stageThreeForRun ? 1 : index; }

  // The terrain seed the probe holds; this value means none.
  static constexpr int kNoTerrainSeed = INT_MIN;
  static inline int terrainSeed = kNoTerrainSeed;  // process scope
  // The noise stage's terrain seed: `original` unless the probe is on for the run with a seed.
  static int TerrainSeed(int original) {
    return enabledForRun && terrainSeed != kNoTerrainSeed ? terrainSeed : original;
  }
  // With the probe on and a seed set: the seed line, the 241 x 241 height map written to
  // files/desert-height-map-f32.bin (value k = 241x + y, little-endian f32, no header), the dump
  // line and eight sample heights. Nothing otherwise.
  static void LogTerrainHeights(const MapGenerator& generator, int original);
  static constexpr const char* heightMapFile = "desert-height-map-f32.bin";
  static constexpr int heightMapSide = 241;
  // Where the dump goes: the persistent data folder.
  static std::string HeightMapPath();

  // Back to no flags (tests; the program never clears them).
  static void ResetFlags() {
    enabledForRun = false;
    stageThreeForRun = false;
    terrainSeed = kNoTerrainSeed;
  }
};
