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
class PlayerInventory;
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

// The 103 boolean switch fields of the probe harness, in the order their keys are read.
#define QR_HARNESS_BOOL_SWITCHES(X) \
  X(androidEnemyProbe) X(androidAutoEnemyProbe) X(androidWeaponDamageProbe) X(androidBananarangProbe) \
  X(androidBowProbe) X(androidAxeProbe) X(androidMineProbe) X(androidDiceProbe) X(androidFlamewalkerProbe) \
  X(androidBloodMagicProbe) X(androidWirelessDaggerProbe) X(androidPoisonFlaskProbe) X(androidTornadoProbe) \
  X(androidDexecutionerProbe) X(androidHeroSwordProbe) X(androidCorruptSwordProbe) X(androidScytheProbe) \
  X(androidKatanaProbe) X(androidLightningWeaponProbe) X(androidShotgunProbe) X(androidXpProbe) \
  X(androidShrineProbe) X(androidGreedShrineProbe) X(androidCactusHazardProbe) X(androidSniperControllerProbe) \
  X(androidUpgradePoolProbe) X(androidDeathProbe) X(androidGoldProbe) X(androidCoinProbe) \
  X(androidInteractionProbe) X(androidPotProbe) X(androidPotAchievementProbe) X(androidWeaponAchievementProbe) \
  X(androidItemAchievementProbe) X(androidTomeAchievementProbe) X(androidSilverPotProbe) X(androidItemProbe) \
  X(androidChestSelectionProbe) X(androidChestAwardProbe) X(androidChestPurchaseProbe) \
  X(androidChestWindowProbe) X(androidChestControllerProbe) X(androidChestBanishProbe) \
  X(androidWorldChestProbe) X(androidMicrowaveProbe) X(androidMicrowaveControllerProbe) \
  X(androidEnemyGoldProbe) X(androidMoldyProbe) X(androidBorgorProbe) X(androidBurnProbe) \
  X(androidFirefieldProbe) X(androidIceProbe) X(androidFlexProbe) X(androidLightningProbe) \
  X(androidBoomerProbe) X(androidKnockbackProbe) X(androidSpecialAttackProbe) X(androidHitscanProbe) \
  X(androidCactusProbe) X(androidStatusProbe) X(androidBossProbe) X(androidTimelineProbe) \
  X(androidVictoryProbe) X(androidProgressProbe) X(androidItemStatsProbe) X(androidMoreItemStatsProbe) \
  X(androidLifestealProbe) X(androidRegenProbe) X(androidEvadeProbe) X(androidPhantomShroudProbe) \
  X(androidCursedDollProbe) X(androidBobsLanternProbe) X(androidIdleJuiceProbe) X(androidBeefyRingProbe) \
  X(androidSpicyMeatballProbe) X(androidGrandmasTonicProbe) X(androidQuinsMaskProbe) X(androidStationaryProbe) \
  X(androidZorverProbe) X(androidIceCrystalProbe) X(androidInputTipProbe) X(androidGoldenSneakersProbe) \
  X(androidSoulHarvesterProbe) X(androidBobDeadProbe) X(androidJoesDaggerProbe) X(androidFinalFightProbe) \
  X(androidPylonPhysicsProbe) X(androidGameplayInputProbe) X(androidChallengeMenuProbe) \
  X(androidCryptLimitProbe) X(androidGraveyardProbe) X(androidGraveyardExitProbe) X(androidGraveyardBossProbe) \
  X(androidGraveyardDefeatProbe) X(androidGraveyardCoffinsProbe) X(androidGraveyardCoffinBossProbe) \
  X(androidGraveyardGhostCombatProbe) X(androidGraveyardBossAttacksProbe) X(androidGraveyardDarknessProbe) \
  X(androidGraveyardBossStrikeProbe) X(androidGrassProbe) X(androidGrassHighlightProbe) \
  X(androidGrassForcedProbe)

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
  // GenerateMap has started; a failed check releases the launch-intent handles. The harness's
  // subscriptions end when the controller is destroyed.
  static inline std::function<void(MapGenerationController&)> readFirstLaunchSwitch;
  static inline std::function<void(MapGenerationController&)> readOtherLaunchSwitches;
  static inline std::function<void(MapGenerationController&)> startProbes;
  static inline std::function<void(MapGenerationController&)> releaseLaunchIntent;
  static inline std::function<void(MapGenerationController&)> endProbes;

  // The harness's switch fields, written once by the creation step and only read afterwards.
#define QR_DECLARE_SWITCH(name) bool name = false;
  QR_HARNESS_BOOL_SWITCHES(QR_DECLARE_SWITCH)
#undef QR_DECLARE_SWITCH
  int androidAuraProbe = 0;
  int androidXpProbeValue = 3;
  int androidLifetimeStatsProbe = 0;
  int androidPotProbeSeed = 0;
  // Process-wide: the HUD stays visible while set (rewritten by every creation step); the
  // inventory the stage-boss probe saw, compared (never dereferenced) on a later stage.
  static inline bool androidHudProbe = false;
  static inline const PlayerInventory* androidBossInventory = nullptr;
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
  void OnDestroy() override;
  engine::Routine GenerateMap();
  engine::Routine GenerateProceduralMap(const MapData& map, const StageData& stage);
  void CryptGeneration(int seed, engine::Vector3& spawnPos, engine::Vector3& spawnDir);

 private:
  engine::GameObject* CreatePortal(engine::Vector3 position, engine::Vector3 direction);
  void Grass(const StageData& stage);
  // The water plane over the new terrain: its height from the stage, its size from the terrain.
  void PlaceWater(const StageData& stage, const engine::Bounds& terrain, const engine::Transform* terrainTransform);
  void Finish(const StageData& stage, engine::Vector3 worldCenter, engine::Vector3 worldSize, engine::Mesh* worldMesh);
};
