// Whole generated stages through the real stage scene: the run controller loads "GeneratedMap",
// the stage controller generates it over four frames and the spawn portal delivers the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/run/game_manager.h"
#include "core/run/map_controller.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "interactables/crypt_interactables.h"
#include "player/my_player.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "world/generated_map_scene.h"
#include "world/ground_search.h"
#include "world/headless_stage.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"
#include "world/noise_terrain.h"
#include "world/procedural_tile_generation.h"
#include "world/rsg_controller.h"
#include "world/spawn_player_portal.h"
#include "world/stage_objects.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

namespace {

using engine::GameObject;
using engine::Vector3;

void ResetStageStatics() {
  MapGenerationController::A_PreGeneration.Clear();
  MapGenerationController::A_GenerationComplete.Clear();
  MapGenerationController::isGenerating = false;
  MapGenerationController::readFirstLaunchSwitch = nullptr;
  MapGenerationController::readOtherLaunchSwitches = nullptr;
  MapGenerationController::startProbes = nullptr;
  MapGenerationController::releaseLaunchIntent = nullptr;
  MapGenerationController::terrainSeed = nullptr;
  MapGenerationController::logTerrainHeights = nullptr;
  SpawnPlayerPortal::A_PortalOpen.Clear();
  SpawnPlayerPortal::A_PortalClosed.Clear();
  StageServices::Reset();
  MapInfo::SetBounds({0, 0, 0}, {0, 0, 0});
}

class StageFlowTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    ResetStageStatics();
    DriveClock();
    engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders");
    engine::Status loaded = data.Load(std::string(QUILLRUN_SOURCE_DIR) + "/content");
    ASSERT_TRUE(loaded) << loaded.message();
    engine::Status stages = StageAssets::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content", data.maps);
    ASSERT_TRUE(stages) << stages.message();
    RegisterGeneratedMapScene();
    RegisterHeadlessStageScenes();
    MapGenerationController::A_PreGeneration.AddLambda([this] { events.push_back("pre"); });
    MapGenerationController::A_GenerationComplete.AddLambda([this] {
      events.push_back("complete");
      completeSawGenerating = MapGenerationController::isGenerating;
      completeSawLower = MapInfo::mapBoundsLower;
      completeSawUpper = MapInfo::mapBoundsUpper;
    });
    SpawnPlayerPortal::A_PortalOpen.AddLambda([this] { portal.push_back("open@" + Now()); });
    SpawnPlayerPortal::A_PortalClosed.AddLambda([this] { portal.push_back("closed@" + Now()); });
  }
  void TearDown() override {
    StageAssets::Clear();
    ResetStageStatics();
    RunTest::TearDown();
  }

  std::shared_ptr<MapData> Map(EMap id) {
    for (auto& m : data.maps)
      if (m->eMap == id) return m;
    return nullptr;
  }

  // Starts a run on the map's stage `stage` and runs frames until the stage controller started.
  void Start(std::shared_ptr<MapData> map, int stage = 0) {
    auto config = std::make_shared<RunConfig>();
    config->mapData = map;
    MapController::StartNewMap(config);
    for (int i = 0; i < stage; ++i) MapController::LoadNextStage();
    for (int i = 0; i < 5 && events.empty(); ++i) Frame();
    ASSERT_FALSE(events.empty()) << "generation did not start";
    controller = engine::FindObjectOfType<MapGenerationController>();
    ASSERT_NE(controller, nullptr);
  }

  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  static std::string Now() {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", engine::Time::time() - startTime);
    return b;
  }

  DataManager data;
  std::vector<std::string> events, portal;
  MapGenerationController* controller = nullptr;
  bool completeSawGenerating = true;
  Vector3 completeSawLower, completeSawUpper;
  static inline float startTime = 0;
};

TEST_F(StageFlowTest, ATileStageIsBuiltOverFourFramesAndPublishesItsBox) {
  MapInfo::SetBounds({-1, -2, -3}, {1, 2, 3});
  Start(Map(EMap::Forest));
  // Frame 1: the seed, the ground, the tile objects and the portal; the box is still the old one.
  EXPECT_EQ(events, (std::vector<std::string>{"pre"}));
  EXPECT_TRUE(MapGenerationController::isGenerating);
  EXPECT_GE(MapGenerationController::mapSeed, 0);
  EXPECT_LT(MapGenerationController::mapSeed, 2147483647);
  EXPECT_EQ(MapInfo::mapBoundsLower, Vector3(-1, -2, -3));
  auto* tiles = controller->proceduralTileGeneration.get();
  ASSERT_NE(tiles, nullptr);
  const MapParameters* p = StageAssets::FindMapParameters(MapController::currentStage->mapParameters);
  EXPECT_EQ(static_cast<int>(tiles->tiles.size()), p->size * p->size);
  EXPECT_TRUE(controller->spawnedPortal);
  EXPECT_TRUE(controller->RandomTileObjects->placedBossObject);
  EXPECT_TRUE(GameManager::Instance);
  EXPECT_TRUE(MyPlayer::Instance);
  auto* placer = controller->randomObjectPlacer.get();
  EXPECT_TRUE(placer->calls.empty());
  const Vector3 size = tiles->GetWorldSize(), center = tiles->GetWorldCenter();
  // The Trees border keeps the slabs off.
  EXPECT_FALSE(controller->mapEdges->gameObject().activeSelf());

  Frame();  // 2: the random objects over the ground box, 50 above its top
  ASSERT_EQ(placer->calls.size(), 1u);
  EXPECT_EQ(placer->calls[0].kind, "Generate");
  EXPECT_EQ(placer->calls[0].size, Vector3(size.x, 1, size.z));
  EXPECT_EQ(placer->calls[0].center, center + Vector3(0, size.y * 0.5f + 50, 0));
  Frame();  // 3: the interactables
  ASSERT_EQ(placer->calls.size(), 2u);
  EXPECT_EQ(placer->calls[1].kind, "GenerateInteractables");
  EXPECT_EQ(controller->interactablesSpawner->spawnCalls, 0);
  EXPECT_EQ(events.size(), 1u);
  Frame();  // 4: the spawner's area, grass, the world box, MapInfo, the look, the minimap; complete
  EXPECT_EQ(controller->interactablesSpawner->spawnCalls, 1);
  EXPECT_FLOAT_EQ(controller->interactablesSpawner->areaMagnitude, size.x * size.z);
  EXPECT_EQ(events, (std::vector<std::string>{"pre", "complete"}));
  EXPECT_FALSE(completeSawGenerating);
  EXPECT_EQ(completeSawLower, center - size * 0.5f);
  EXPECT_EQ(completeSawUpper, center + size * 0.5f);
  EXPECT_EQ(MapInfo::mapCenter, center);
  EXPECT_EQ(MapInfo::mapSize, size);
  EXPECT_FLOAT_EQ(MapInfo::DespawnEnemyHeight(), MapInfo::mapBoundsLower.y - 10);
  GameObject* box = controller->colliderBox.get();
  EXPECT_EQ(box->transform().position(), center - Vector3(0, size.y * 0.5f + 20, 0));
  EXPECT_EQ(box->transform().localScale(), (size + Vector3(0, 200, 0)) * 1.55f);
  // The first Forest stage has grass; its fog is on.
  EXPECT_TRUE(controller->grassRenderer->gameObject().activeSelf());
  EXPECT_EQ(controller->grassRenderer->grassPerChunk, MapController::currentStage->grassPerChunk);
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, MapController::currentStage->fogIntensity);
  auto* minimap = engine::FindObjectOfType<engine::MeshFilter>();
  (void)minimap;
  GameObject* mm = GameObject::Find("MinimapMesh");
  ASSERT_NE(mm, nullptr);
  EXPECT_EQ(mm->GetComponent<engine::MeshFilter>()->sharedMesh.get(),
            tiles->collider->GetComponent<engine::MeshFilter>()->sharedMesh.get());
  engine::Material* mmMaterial = mm->GetComponent<engine::MeshRenderer>()->sharedMaterial();
  EXPECT_FLOAT_EQ(mmMaterial->GetFloat("_MinDistance"), MapInfo::mapBoundsLower.y);
  EXPECT_FLOAT_EQ(mmMaterial->GetFloat("_MaxDistance"), MapInfo::mapBoundsUpper.y);
  // The start: flat, level 0, the portal on it.
  EXPECT_EQ(MapGenerationController::tileSpawnPosition.y, 0);
}

TEST_F(StageFlowTest, AStageWithoutGrassKeepsTheGrassOff) {
  Start(Map(EMap::Forest), 2);  // the third Forest stage has no grass per chunk
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(events.back(), "complete");
  EXPECT_FALSE(controller->grassRenderer->gameObject().activeSelf());
}

TEST_F(StageFlowTest, ANoiseStageBuildsItsTerrainFindsAFlatSpawnAndPlacesThePortalFacingBack) {
  testsupport::LogCapture log;
  Start(Map(EMap::Desert));
  MapGenerator* generator = controller->proceduralMapMeshGenerator.get();
  ASSERT_NE(generator, nullptr);
  EXPECT_TRUE(generator->gameObject().activeSelf());
  const float s = MapController::currentStage->proceduralMapScale;
  EXPECT_EQ(generator->gameObject().transform().localScale(), Vector3(4 * s, 8 * s, 4 * s));
  engine::Mesh* mesh = generator->display->meshFilter->sharedMesh.get();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertexCount(), 58081);
  EXPECT_EQ(mesh->triangles().size(), 240u * 240u * 6u);
  EXPECT_FALSE(controller->spawnedPortal);
  Frame();  // 2: the spawn point, the portal 3 along the drawn direction, facing back
  ASSERT_TRUE(controller->spawnedPortal);
  const Vector3 spawn = MapGenerationController::tileSpawnPosition;
  const Vector3 dir = MapGenerationController::tileSpawnDir;
  EXPECT_NEAR(dir.magnitude(), 1, 1e-4f);
  EXPECT_EQ(dir.y, 0);
  EXPECT_LT((controller->spawnedPortal->transform().position() - (spawn + dir * 3)).magnitude(), 1e-3f);
  EXPECT_LT((controller->spawnedPortal->transform().forward() + dir).magnitude(), 1e-3f);
  // 2 above flat ground (at most 10 degrees) of the terrain.
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(spawn, Vector3::down, hit, 10));
  EXPECT_NEAR(hit.distance, 2, 0.3f);
  EXPECT_GE(hit.normal.y, std::cos(11 * engine::Mathf::Deg2Rad));
  Frame();
  Frame();  // 4: the boss portal, then complete and the log line
  EXPECT_EQ(events.back(), "complete");
  EXPECT_TRUE(controller->spawnedBossPortal);
  EXPECT_EQ(controller->spawnedBossPortal->name(), "BossPortal(Clone)");
  EXPECT_TRUE(log.Contains("I Procedural map generated: map=Desert, stage=DesertDunes, vertices=58081, bounds=Center:"));
  // The first desert stage has water and falls off at its border: no world edges.
  EXPECT_TRUE(controller->water->gameObject().activeSelf());
  EXPECT_FALSE(controller->proceduralMapWorldEdges->activeSelf());
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(StageFlowTest, TheLastNoiseStageGetsTheFinalPortal) {
  Start(Map(EMap::Desert), 2);
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_TRUE(controller->spawnedBossPortal);
  EXPECT_EQ(controller->spawnedBossPortal->name(), "BossPortalFinal(Clone)");
  // No falloff on this stage: the world edges scale with the stage.
  EXPECT_TRUE(controller->proceduralMapWorldEdges->activeSelf());
}

TEST_F(StageFlowTest, AMissingStageOrAnUnsupportedMapTypeGeneratesNothing) {
  struct Case {
    bool dropStages;
    EMapType type;
  };
  for (Case c : {Case{true, EMapType::Tiles}, Case{false, static_cast<EMapType>(7)}}) {
    auto map = std::make_shared<MapData>(*Map(EMap::Forest));
    if (c.dropStages) map->stages = std::vector<std::shared_ptr<StageData>>{};
    map->mapType = c.type;
    testsupport::LogCapture log;
    bool released = false;
    MapGenerationController::releaseLaunchIntent = [&] { released = true; };
    auto config = std::make_shared<RunConfig>();
    config->mapData = map;
    MapController::currentStage = nullptr;
    MapController::currentMap = map;
    engine::SceneManager::LoadScene("GeneratedMap");
    Frame();
    Frame();
    EXPECT_TRUE(log.Contains("E Cannot start the original map: selected map or stage is missing, or map type is unsupported."));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(released);
    EXPECT_EQ(engine::FindObjectsOfType<ProceduralTile>().size(), 0u);
  }
}

TEST_F(StageFlowTest, TheRouteIsLoggedAndTheFirstStepRunsInsideTheControllersCreation) {
  testsupport::LogCapture log;
  std::vector<std::string> order;
  MapGenerationController::readFirstLaunchSwitch = [&] { order.push_back("first"); };
  MapGenerationController::readOtherLaunchSwitches = [&] { order.push_back("others"); };
  MapGenerationController::A_PreGeneration.AddLambda([&] { order.push_back("pre"); });
  MapGenerationController::startProbes = [&] { order.push_back("probes"); };
  Start(Map(EMap::Forest));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "others", "pre", "probes"}));
  EXPECT_TRUE(log.Contains("I Android gameplay route: recovered map=Forest"));
}

TEST_F(StageFlowTest, AGraveyardTileStageStartsInTheCryptWhoseExitsLeadBack) {
  Start(Map(EMap::Graveyard));
  RsgController* rsg = controller->rsgController.get();
  ASSERT_NE(rsg, nullptr);
  EXPECT_TRUE(controller->cryptParent->activeSelf());
  ASSERT_TRUE(rsg->rsgStart);
  const Vector3 cryptStart = rsg->rsgStart->spawnTransform->position();
  EXPECT_LT((controller->spawnedPortal->transform().position() - cryptStart).magnitude(), 1e-3f);
  const Vector3 tileStart = MapGenerationController::tileSpawnPosition;
  EXPECT_GT((tileStart - cryptStart).magnitude(), 1000);
  auto* leave = rsg->rsgEnd->GetComponent<InteractableCryptLeave>();
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->teleportPosition, tileStart);
  EXPECT_EQ(leave->teleportDir, MapGenerationController::tileSpawnDir);
  EXPECT_EQ(leave->teleportDirCamera, MapGenerationController::tileSpawnDir * -1.0f);
  EXPECT_TRUE(GameManager::Instance->isCrypt);
  // The boss room leads 15 back from the last flat tile, facing away from it; the boss portal of
  // the graveyard looks back towards the tile it was reached from.
  ProceduralTile* last = controller->proceduralTileGeneration->flatTiles.back().get();
  auto* bossLeave = rsg->roomBoss->interactableGhostBossLeave->GetComponent<InteractableCryptLeave>();
  const Vector3 pd = last->parentDir;
  EXPECT_EQ(bossLeave->teleportPosition, last->transform().position() - Vector3(15 * pd.x, 0, 15 * pd.z));
  EXPECT_EQ(bossLeave->teleportDir, Vector3(-pd.x, 0, -pd.z));
  GameObject* boss = controller->RandomTileObjects->placedBossObject.get();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->name(), "GraveyardBossPortal(Clone)");
  EXPECT_LT((boss->transform().forward() - Vector3(-pd.x, 0, -pd.z)).magnitude(), 1e-3f);
}

TEST_F(StageFlowTest, AGraveyardNoiseStageBuildsNoCrypt) {
  auto map = std::make_shared<MapData>(*Map(EMap::Desert));
  map->eMap = EMap::Graveyard;
  Start(map);
  EXPECT_FALSE(controller->cryptParent->activeSelf());
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(events.back(), "complete");
}

}  // namespace
