#pragma once
// The diagnostic probes that may reshape a run before it starts. Their installers (switched on by
// launch extras, once per process) set the flags; without them every hook passes its input
// through unchanged. The flags are process scope: set at start-up, never cleared.
#include <climits>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"

class MapGenerator;

struct RunConfig;

// Runs get the no-items challenge of the forest. The component, on its persistent object, waits
// (at most 180 s from its start) for a stage in play, 3 s more, and then reports whether the
// challenge left any item-giving interactable active: PASS under the rule with item sources and
// none active, else OBSERVE.
class AndroidNoItemsChallengeProbe : public engine::Component {
 public:
  static constexpr const char* challengeName = "a_forest1_no_items";
  static constexpr float deadline = 180;
  static inline bool enabledForRun = false;
  QR_SCOPE(Process, enabledForRun);  // set at start-up, never cleared
  static void Configure(RunConfig& config);

  void Start() override { StartRoutine(Run()); }

 private:
  engine::Routine Run();
};

// Runs start on the graveyard's first stage at tier 0, to test its tile map. The component waits
// (at most 240 s from its start) for the stage in play and casts a ray at each of the first 40
// usable triangles of the generated ground collider, against that collider alone.
class AndroidTiledMapProbe : public engine::Component {
 public:
  static constexpr float deadline = 240;
  static constexpr int maxRays = 40;
  static inline bool enabledForRun = false;
  QR_SCOPE(Process, enabledForRun);  // set at start-up, never cleared
  static void Configure(RunConfig& config);

  void Start() override { StartRoutine(Run()); }

 private:
  engine::Routine Run();
};

// Runs start on the desert at tier 0: the first stage, or the third with stageThreeForRun. The
// component (made by its installer) does nothing more in configuration-only mode; otherwise it
// waits (at most 240 s from its start) for the desert in play and tests the spawn system's
// surfaces: a column over two stacked cubes must choose the upper one, and 25 biased spawn
// positions under two wide platforms above the player must each stand on the highest surface of
// their column.
class AndroidSpawnSurfaceProbe : public engine::Component {
 public:
  static constexpr float deadline = 240;
  static constexpr int integratedSamples = 25;

  bool observeOnly = false;
  bool configurationOnly = false;
  bool originalNaturalPose = false;
  engine::Vector3 replayPosition{-381.76923f, 15.826862f, 222.40735f};
  engine::Quaternion replayRotation{0, 0.579818f, 0, -0.814746f};
  float replayFov = 85;

  void Start() override { StartRoutine(Run()); }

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

 private:
  engine::Routine Run();
  void StackedPlatforms();
  void IntegratedCheck();
};
