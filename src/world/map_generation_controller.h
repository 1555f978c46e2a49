#pragma once
// The stage controller of the generated stages. When it is created it checks the run's map and
// stage and starts GenerateMap, which builds the stage over four frames and publishes its box:
//
//   tile maps  1: A_PreGeneration, seed, instances, tiles, tile objects, crypt (Graveyard), portal,
//                 border slabs (fill type None)   2: random objects   3: interactables
//              4: spawner area, grass, world box, MapInfo, fog and sky, minimap, A_GenerationComplete
//   noise maps 1: terrain, physics sync, bounds, minimap scale and material   2: spawn point,
//                 platform, portal, random objects   3: interactables   4: boss portal, spawner
//                 area, grass, water, world edges, world box, MapInfo, fog and sky, minimap,
//                 A_GenerationComplete, the log line
#include <functional>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"

class GenerateTileObjects;
class GrassChunkManager;
class MapData;
class MapEdges;
class MapGenerator;
class ProceduralTileGeneration;
class RandomObjectPlacer;
class RsgController;
class SpawnInteractables;
class Water;
struct StageData;

namespace engine {
class Light;
class Mesh;
class MeshRenderer;
}  // namespace engine

class MapGenerationController : public engine::Component {
 public:
  // ---- scene references (set by the scene) -----------------------------------------------------
  engine::Handle<ProceduralTileGeneration> proceduralTileGeneration;
  engine::Handle<RandomObjectPlacer> randomObjectPlacer;
  engine::Handle<GenerateTileObjects> RandomTileObjects;
  engine::Handle<engine::GameObject> colliderBox;
  engine::Handle<engine::GameObject> spawnPortal;  // template
  engine::Handle<engine::GameObject> bossPortal, bossPortalFinal, spawnPlatform;  // templates, optional
  engine::Handle<SpawnInteractables> interactablesSpawner;
  engine::Handle<GrassChunkManager> grassRenderer;
  engine::Handle<MapEdges> mapEdges;
  engine::Handle<engine::MeshRenderer> proceduralMeshRenderer;
  engine::Handle<Water> water;
  engine::Handle<engine::GameObject> proceduralMapWorldEdges;
  engine::Handle<MapGenerator> proceduralMapMeshGenerator;
  engine::Handle<engine::Light> sunLight;
  engine::Handle<engine::GameObject> cryptParent;
  engine::Handle<engine::GameObject> cryptExitOutside;  // template
  engine::Handle<RsgController> rsgController;

  // ---- the stage -------------------------------------------------------------------------------
  static inline int mapSeed = 0;
  static inline bool isGenerating = false;
  static inline engine::Vector3 tileSpawnPosition;
  static inline engine::Vector3 tileSpawnDir;
  static inline engine::Event<> A_PreGeneration;
  static inline engine::Event<> A_GenerationComplete;

  // The launch switches and probes of the stage (empty until the probe harness installs them):
  // the first switch is read before the map check, the others after it, the probes start once
  // GenerateMap has started; a failed check releases the launch-intent handles.
  static inline std::function<void()> readFirstLaunchSwitch;
  static inline std::function<void()> readOtherLaunchSwitches;
  static inline std::function<void()> startProbes;
  static inline std::function<void()> releaseLaunchIntent;
  // The spawn-surface probe's pass-throughs: the terrain seed and the height dump.
  static inline std::function<int(int)> terrainSeed;
  static inline std::function<void(const MapGenerator&, int)> logTerrainHeights;

  // What the last generation made (read by tests and the log).
  engine::Handle<engine::GameObject> spawnedPortal, spawnedBossPortal, spawnedPlatform;
  engine::Vector3 lastBossSearch;

  static bool CanUseRecoveredMap(const MapData* map);
  static engine::Vector3 GetTileSpawnPosition() { return tileSpawnPosition; }
  static engine::Vector3 GetTileSpawnDir() { return tileSpawnDir; }
  static void SetTileSpawnPosition(engine::Vector3 v) { tileSpawnPosition = v; }
  static void SetTileSpawnDir(engine::Vector3 v) { tileSpawnDir = v; }

  void Awake() override;
  engine::Routine GenerateMap();
  engine::Routine GenerateProceduralMap(const MapData& map, const StageData& stage);
  void CryptGeneration(int seed, engine::Vector3& spawnPos, engine::Vector3& spawnDir);

 private:
  engine::GameObject* CreatePortal(engine::Vector3 position, engine::Vector3 direction);
  void Grass(const StageData& stage);
  void Finish(const StageData& stage, engine::Vector3 worldCenter, engine::Vector3 worldSize, engine::Mesh* worldMesh);
};
