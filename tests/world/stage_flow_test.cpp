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
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "fx/transition_ui.h"
#include "player/camera/player_camera.h"
#include "run/inventory/player_inventory.h"
#include "interactables/crypt_interactables.h"
#include "player/my_player.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "run/diagnostics/run_setup_probes.h"
#include "run/stage/generated_map_scene.h"
#include "world/ground_search.h"
#include "run/stage/headless_stage.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"
#include "world/noise_terrain.h"
#include "world/procedural_tile_generation.h"
#include "world/rsg_controller.h"
#include "world/spawn_player_portal.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_objects.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The stages of two fixed seeds; a change here changes every stage a seed gives.
constexpr uint64_t kGoldenForest7 = 12353157501188284862ULL;
// Both numbers are HashStage results for seed 7. They depend on what HashStage folds in and in
// which order, so a change there alters them even if the stages stay the same.
constexpr uint64_t kGoldenDesert7 = 3184436140112999737ULL;

// The events, hooks and bounds are static and outlive a scene. The handlers the fixture adds
// capture the fixture itself, so they must be gone before it is destroyed.
void ResetStageStatics() {
  MapGenerationController::A_PreGeneration.Clear();
  MapGenerationController::A_GenerationComplete.Clear();
  MapGenerationController::isGenerating = false;
  MapGenerationController::readFirstLaunchSwitch = nullptr;
  MapGenerationController::readOtherLaunchSwitches = nullptr;
  MapGenerationController::startProbes = nullptr;
  MapGenerationController::releaseLaunchIntent = nullptr;
  MapGenerationController::endProbes = nullptr;
  MapGenerationController::terrainSeed = nullptr;
  MapGenerationController::logTerrainHeights = nullptr;
  SpawnPlayerPortal::A_PortalOpen.Clear();
  SpawnPlayerPortal::A_PortalClosed.Clear();
  StageServices::Reset();
  MapInfo::SetBounds({0, 0, 0}, {0, 0, 0});
}

class StageFlowTest : public testsupport::RunTest {
 protected:
  // The data is loaded once and the scene is prepared separately, so a derived fixture can rebuild
  // the scene without reading the data again.
  void SetUp() override {
    RunTest::SetUp();
    engine::Status loaded = data.Load(std::string(QUILLRUN_SOURCE_DIR) + "/content");
    ASSERT_TRUE(loaded) << loaded.message();
    Prepare();
  }
  // Everything but the data registry: a stage scene from scratch.
  void Prepare() {
    // The reset has to come before the handlers are added: Prepare can run several times in one
    // test, and old handlers would record each event twice.
    ResetStageStatics();
    DriveClock();
    engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders");
    // The stage assets are checked against the maps, so the data has to be loaded before this
    // call.
    engine::Status stages = StageAssets::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content", data.maps);
    ASSERT_TRUE(stages) << stages.message();
    RegisterGeneratedMapScene();
    RegisterHeadlessStageScenes();
    events.clear();
    portalEvents.clear();
    MapGenerationController::A_PreGeneration.AddLambda([this] { events.push_back("pre"); });
    // The state is copied at the moment of the event. This lets a test tell whether the box was
    // published before the handlers ran or only later in the same frame.
    MapGenerationController::A_GenerationComplete.AddLambda([this] {
      events.push_back("complete");
      completeSawGenerating = MapGenerationController::isGenerating;
      completeSawLower = MapInfo::mapBoundsLower;
      completeSawUpper = MapInfo::mapBoundsUpper;
    });
    SpawnPlayerPortal::A_PortalOpen.AddLambda([this] { portalEvents.push_back("open@" + Now()); });
    SpawnPlayerPortal::A_PortalClosed.AddLambda([this] { portalEvents.push_back("closed@" + Now()); });
  }
  // The static state that refers to this fixture goes first, the run's own teardown last.
  void TearDown() override {
    StageAssets::Clear();
    ResetStageStatics();
    RunTest::TearDown();
  }

  // Gives null when no loaded map has the id; the callers here ask for maps the content contains.
  std::shared_ptr<MapData> Map(EMap id) {
    for (auto& m : data.maps)
      if (m->eMap == id) return m;
    return nullptr;
  }

  // Starts a run on the map's stage `stage` and runs frames until the stage controller started.
  void Start(std::shared_ptr<MapData> map, int stage = 0) {
    // The stage number counts from 0: 2 calls LoadNextStage twice before any frame runs. At most
    // five frames are then given for "pre" to arrive. Generation's first step has run on return,
    // so a test's next Frame() is frame 2. A failed ASSERT leaves only this helper, not the test
    // that called it.
    auto config = std::make_shared<RunConfig>();
    config->mapData = map;
    MapController::StartNewMap(config);
    for (int i = 0; i < stage; ++i) MapController::LoadNextStage();
    for (int i = 0; i < 5 && events.empty(); ++i) Frame();
    ASSERT_FALSE(events.empty()) << "generation did not start";
    controller = engine::FindObjectOfType<MapGenerationController>();
    ASSERT_NE(controller, nullptr);
  }

  // One frame is a fixed sixtieth of a second, so a time in seconds always takes about the same
  // number of frames.
  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  static std::string Now() {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", engine::Time::time() - startTime);
    return b;
  }

  DataManager data;
  std::vector<std::string> events, portalEvents;
  MapGenerationController* controller = nullptr;
  // Starts as true, so a test that expects false passes only if the completion handler ran and
  // stored it.
  bool completeSawGenerating = true;
  Vector3 completeSawLower, completeSawUpper;
  // Static because Now() is static and a lambda without captures writes it.
  static inline float startTime = 0;
};

TEST_F(StageFlowTest, ATileStageIsBuiltOverFourFramesAndPublishesItsBox) {
  // An unmistakable old box, so the test can see in which frame the new one replaces it.
  MapInfo::SetBounds({-1, -2, -3}, {1, 2, 3});
  Start(Map(EMap::Forest));
  // Frame 1: the seed, the ground, the tile objects and the portal; the box is still the old one.
  EXPECT_EQ(events, (std::vector<std::string>{"pre"}));
  EXPECT_TRUE(MapGenerationController::isGenerating);
  EXPECT_GE(MapGenerationController::mapSeed, 0);
  // The seed is never the largest int, which leaves 2147483646 as the highest possible one.
  EXPECT_LT(MapGenerationController::mapSeed, 2147483647);
  EXPECT_EQ(MapInfo::mapBoundsLower, Vector3(-1, -2, -3));
  auto* tiles = controller->proceduralTileGeneration.get();
  ASSERT_NE(tiles, nullptr);
  const MapParameters* p = StageAssets::FindMapParameters(MapController::currentStage->mapParameters);
  // Every cell of the square grid gets a tile: a size of 7 would give 49.
  EXPECT_EQ(static_cast<int>(tiles->tiles.size()), p->size * p->size);
  EXPECT_TRUE(controller->spawnedPortal);
  EXPECT_TRUE(controller->RandomTileObjects->placedBossObject);
  EXPECT_TRUE(GameManager::Instance);
  EXPECT_TRUE(MyPlayer::Instance);
  auto* placer = controller->randomObjectPlacer.get();
  EXPECT_TRUE(placer->placed.empty());
  // Taken in frame 1 as the reference for the later frames, since the ground is finished by then.
  const Vector3 size = tiles->GetWorldSize(), center = tiles->GetWorldCenter();
  // The Trees border keeps the slabs off.
  EXPECT_FALSE(controller->mapEdges->gameObject().activeSelf());

  Frame();  // 2: the random objects over the ground box, 50 above its top
  EXPECT_EQ(placer->size, Vector3(size.x, 1, size.z));
  // The placer's area is a flat sheet above the ground. With a ground 20 high centred at y 10 it
  // lies at 10 + 10 + 50 = 70.
  EXPECT_EQ(placer->center, center + Vector3(0, size.y * 0.5f + 50, 0));
  const std::size_t stageObjects = placer->placed.size();
  EXPECT_GT(stageObjects, 0u);
  Frame();  // 3: the shrines and the map's random objects
  EXPECT_GT(placer->placed.size(), stageObjects);
  // The chests belong to the spawner's step in frame 4, so the list must still be empty after the
  // shrines are down.
  EXPECT_TRUE(controller->interactablesSpawner->placedChests.empty());
  EXPECT_EQ(events.size(), 1u);
  Frame();  // 4: the spawner's area, grass, the world box, MapInfo, the look, the minimap; complete
  EXPECT_FALSE(controller->interactablesSpawner->placedChests.empty());
  EXPECT_FLOAT_EQ(controller->interactablesSpawner->areaMagnitude, size.x * size.z);
  EXPECT_EQ(events, (std::vector<std::string>{"pre", "complete"}));
  // The flag is cleared before the handlers are called, so a listener that reads it already finds
  // generation finished.
  EXPECT_FALSE(completeSawGenerating);
  // Both corners were read inside the completion handler, so listeners can rely on MapInfo at that
  // point.
  EXPECT_EQ(completeSawLower, center - size * 0.5f);
  EXPECT_EQ(completeSawUpper, center + size * 0.5f);
  EXPECT_EQ(MapInfo::mapCenter, center);
  EXPECT_EQ(MapInfo::mapSize, size);
  EXPECT_FLOAT_EQ(MapInfo::DespawnEnemyHeight(), MapInfo::mapBoundsLower.y - 10);
  GameObject* box = controller->colliderBox.get();
  // The box is centred 20 below the underside of the ground and made 200 higher before everything
  // is scaled by 1.55. For a ground of 100 x 20 x 100 the scale is 155 x 341 x 155.
  EXPECT_EQ(box->transform().position(), center - Vector3(0, size.y * 0.5f + 20, 0));
  EXPECT_EQ(box->transform().localScale(), (size + Vector3(0, 200, 0)) * 1.55f);
  // The first Forest stage has grass; its fog is on.
  EXPECT_TRUE(controller->grassRenderer->gameObject().activeSelf());
  EXPECT_EQ(controller->grassRenderer->grassPerChunk, MapController::currentStage->grassPerChunk);
  EXPECT_EQ(controller->grassRenderer->yThreshold, MapController::currentStage->grassYThreshold)
      << "the stage's own lowest grass height";
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, MapController::currentStage->fogIntensity);
  auto* minimap = engine::FindObjectOfType<engine::MeshFilter>();
  (void)minimap;
  GameObject* mm = GameObject::Find("MinimapMesh");
  ASSERT_NE(mm, nullptr);
  // The pointers are compared: the minimap shows the very mesh of the ground collider, not a copy
  // of it.
  EXPECT_EQ(mm->GetComponent<engine::MeshFilter>()->sharedMesh.get(),
            tiles->collider->GetComponent<engine::MeshFilter>()->sharedMesh.get());
  engine::Material* mmMaterial = mm->GetComponent<engine::MeshRenderer>()->sharedMaterial();
  // The minimap material takes its range from the published box, so it has to be set after
  // MapInfo.
  EXPECT_FLOAT_EQ(mmMaterial->GetFloat("_MinDistance"), MapInfo::mapBoundsLower.y);
  EXPECT_FLOAT_EQ(mmMaterial->GetFloat("_MaxDistance"), MapInfo::mapBoundsUpper.y);
  // The start: flat, level 0, the portal on it.
  EXPECT_EQ(MapGenerationController::tileSpawnPosition.y, 0);
}

TEST_F(StageFlowTest, AStageWithoutGrassKeepsTheGrassOff) {
  Start(Map(EMap::Forest), 2);  // the third Forest stage has no grass per chunk
  // Start leaves the test after the first step, so three more frames complete the fourth.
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
  // The scale is not uniform: a map scale of 2 gives 8 x 16 x 8.
  EXPECT_EQ(generator->gameObject().transform().localScale(), Vector3(4 * s, 8 * s, 4 * s));
  engine::Mesh* mesh = generator->display->meshFilter->sharedMesh.get();
  ASSERT_NE(mesh, nullptr);
  // The grid has 241 x 241 = 58081 points. That makes 240 x 240 cells of two triangles each, so
  // 345600 indices.
  EXPECT_EQ(mesh->vertexCount(), 58081);
  EXPECT_EQ(mesh->triangles().size(), 240u * 240u * 6u);
  // The first desert stage falls off towards its border: the cells of the first column are 0.
  ASSERT_TRUE(generator->terrainData.useFalloff);
  for (int y = 0; y < 241; ++y) EXPECT_EQ(generator->heightMap.at(0, y), 0.0f);
  // The portal has to wait for frame 2, because the spawn point is searched on terrain that frame
  // 1 builds.
  EXPECT_FALSE(controller->spawnedPortal);
  Frame();  // 2: the spawn point, the portal 3 along the drawn direction, facing back
  ASSERT_TRUE(controller->spawnedPortal);
  const Vector3 spawn = MapGenerationController::tileSpawnPosition;
  const Vector3 dir = MapGenerationController::tileSpawnDir;
  // The direction is horizontal and of length 1, so multiplying it by 3 moves the portal exactly 3
  // along the ground plane.
  EXPECT_NEAR(dir.magnitude(), 1, 1e-4f);
  EXPECT_EQ(dir.y, 0);
  EXPECT_LT((controller->spawnedPortal->transform().position() - (spawn + dir * 3)).magnitude(), 1e-3f);
  // Opposite unit vectors add up to zero, so a tiny sum means the portal looks back along the
  // direction.
  EXPECT_LT((controller->spawnedPortal->transform().forward() + dir).magnitude(), 1e-3f);
  // 2 above flat ground (at most 10 degrees) of the terrain.
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(spawn, Vector3::down, hit, 10));
  EXPECT_NEAR(hit.distance, 2, 0.3f);
  // The y of a unit normal is the cosine of the slope. The limit of 10 degrees is checked with 11,
  // which leaves a little room for rounding.
  EXPECT_GE(hit.normal.y, std::cos(11 * engine::Mathf::Deg2Rad));
  Frame();
  Frame();  // 4: the boss portal, then complete and the log line
  EXPECT_EQ(events.back(), "complete");
  EXPECT_TRUE(controller->spawnedBossPortal);
  EXPECT_EQ(controller->spawnedBossPortal->name(), "BossPortal(Clone)");
  // The expected text stops after "Center:", so the numbers of the bounds are left open while the
  // map, stage and vertex count are fixed.
  EXPECT_TRUE(log.Contains("I Procedural map generated: map=Desert, stage=DesertDunes, vertices=58081, bounds=Center:"));
  // The first desert stage has water and falls off at its border: no world edges.
  EXPECT_TRUE(controller->water->gameObject().activeSelf());
  EXPECT_FALSE(controller->proceduralMapWorldEdges->activeSelf());
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(StageFlowTest, TheLastNoiseStageGetsTheFinalPortal) {
  // Index 2 is the third stage. The portal's name shows which of the two boss templates was
  // copied.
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
    // A copy, so that changing the stages and the type does not touch the map in the data
    // registry.
    auto map = std::make_shared<MapData>(*Map(EMap::Forest));
    if (c.dropStages) map->stages = std::vector<std::shared_ptr<StageData>>{};
    map->mapType = c.type;
    testsupport::LogCapture log;
    bool released = false;
    // The launch intent has to be released even when nothing is generated, so the hook only notes
    // that it was called.
    MapGenerationController::releaseLaunchIntent = [&](MapGenerationController&) { released = true; };
    auto config = std::make_shared<RunConfig>();
    config->mapData = map;
    MapController::currentStage = nullptr;
    MapController::currentMap = map;
    // The scene is loaded directly because Start asserts that generation begins, and here it must
    // not.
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
  // The hooks and the event write into one list, so their order relative to each other can be
  // compared and not just whether each one ran.
  MapGenerationController::readFirstLaunchSwitch = [&](MapGenerationController&) { order.push_back("first"); };
  MapGenerationController::readOtherLaunchSwitches = [&](MapGenerationController&) { order.push_back("others"); };
  MapGenerationController::A_PreGeneration.AddLambda([&] { order.push_back("pre"); });
  MapGenerationController::startProbes = [&](MapGenerationController&) { order.push_back("probes"); };
  // The hooks have to be set before this call, since the first step runs while the scene is being
  // created.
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
  // On this stage the portal stands at the crypt's own spawn transform and not at the start on the
  // tiles.
  const Vector3 cryptStart = rsg->rsgStart->spawnTransform->position();
  EXPECT_LT((controller->spawnedPortal->transform().position() - cryptStart).magnitude(), 1e-3f);
  EXPECT_LT((controller->spawnedPortal->transform().forward() - rsg->rsgStart->spawnTransform->forward()).magnitude(),
            1e-4f)
      << "the portal brings the player out facing into the crypt, not its back wall";
  const Vector3 tileStart = MapGenerationController::tileSpawnPosition;
  // The crypt lies far from the tiles, so a mix-up of the two starts cannot pass the position
  // checks.
  EXPECT_GT((tileStart - cryptStart).magnitude(), 1000);
  auto* leave = rsg->rsgEnd->GetComponent<InteractableCryptLeave>();
  ASSERT_NE(leave, nullptr);
  // The way out of the crypt leads to the start that a tile stage would otherwise have used. The
  // camera direction is the reverse: (1, 0, 0) for the player gives (-1, 0, 0) for the camera.
  EXPECT_EQ(leave->teleportPosition, tileStart);
  EXPECT_EQ(leave->teleportDir, MapGenerationController::tileSpawnDir);
  EXPECT_EQ(leave->teleportDirCamera, MapGenerationController::tileSpawnDir * -1.0f);
  EXPECT_TRUE(GameManager::Instance->isCrypt);
  // The boss room leads 15 back from the last flat tile, facing away from it; the boss portal of
  // the graveyard looks back towards the tile it was reached from.
  ProceduralTile* last = controller->proceduralTileGeneration->flatTiles.back().get();
  auto* bossLeave = rsg->roomBoss->interactableGhostBossLeave->GetComponent<InteractableGhostBossLeave>();
  ASSERT_NE(bossLeave, nullptr);
  // With a parentDir of (1, 0, 0) and the last tile at x 40, the exit is at x 25 and looks along
  // (1, 0, 0), while the boss portal looks along (-1, 0, 0).
  const Vector3 pd = last->parentDir;
  EXPECT_EQ(bossLeave->teleportPosition, last->transform().position() - Vector3(15 * pd.x, 0, 15 * pd.z));
  EXPECT_EQ(bossLeave->teleportDir, Vector3(pd.x, 0, pd.z)) << "the exit keeps the reversed direction";
  GameObject* boss = controller->RandomTileObjects->placedBossObject.get();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->name(), "GraveyardBossPortal(Clone)");
  EXPECT_LT((boss->transform().forward() - Vector3(-pd.x, 0, -pd.z)).magnitude(), 1e-3f);
}

TEST_F(StageFlowTest, AGraveyardNoiseStageBuildsNoCrypt) {
  // The copy keeps the Desert's noise type and stages and only takes the Graveyard id, so the id
  // alone must not be enough to build a crypt.
  auto map = std::make_shared<MapData>(*Map(EMap::Desert));
  map->eMap = EMap::Graveyard;
  Start(map);
  EXPECT_FALSE(controller->cryptParent->activeSelf());
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(events.back(), "complete");
}


// Adds a clock to the stage fixture that starts with generation, so that a test can name moments
// of the portal sequence in seconds.
class PortalTest : public StageFlowTest {
 protected:
  void SetUp() override {
    StageFlowTest::SetUp();
    // Added after the base handlers and before any run starts. The portal opens after this event,
    // so its own time stamps already count from the new start.
    MapGenerationController::A_PreGeneration.AddLambda([] { startTime = engine::Time::time(); });
  }
  // Counts engine time, which goes on while MyTime is paused. Until relies on this to end, and its
  // small slack keeps a rounding error from costing one more frame.
  float Since() const { return engine::Time::time() - startTime; }
  // Runs frames until `seconds` after the generation started.
  void Until(float seconds) {
    while (Since() < seconds - 1e-4f) Frame();
  }
};

TEST_F(PortalTest, TheSequenceOpensWalksClosesAndStartsPlayAtFourSeconds) {
  std::vector<std::pair<float, std::string>> shakes;
  Start(Map(EMap::Forest));
  // The hook stores time and values of each shake as text. It is set after Start but well before
  // the shake, which comes at about 2.3 s.
  StageServices::shakeController = [&](int motor, float intensity, float duration) {
    shakes.push_back({Since(), engine::Format("{0} {1} {2}", motor, intensity, duration)});
  };
  GameObject* portalObject = controller->spawnedPortal.get();
  ASSERT_NE(portalObject, nullptr);
  auto* portal = portalObject->GetComponent<SpawnPlayerPortal>();
  const Vector3 forward = portalObject->transform().forward();
  MyPlayer* player = MyPlayer::Instance.get();
  GameManager* gm = GameManager::Instance.get();
  // 0 s: open, the player spawned 3 behind the portal and switched off, cutscene, bars at once.
  EXPECT_EQ(portalEvents, (std::vector<std::string>{"open@0.0"}));
  EXPECT_FALSE(player->gameObject().activeSelf());
  EXPECT_TRUE(gm->cutscene);
  ASSERT_TRUE(CinematicBars::Instance);
  EXPECT_TRUE(CinematicBars::Instance->IsShowing());
  // The point is 3 behind the portal; the tolerance allows the player to start up to about one
  // unit away from it.
  EXPECT_LT((portal->playerStartPosition - (portalObject->transform().position() - forward * 3)).magnitude(), 1.01f);
  EXPECT_EQ(PlayerCamera::Instance->GetCameraState(), ECameraState::Portal);
  // Each change is checked just before and just after its moment. The 0.05 s after it are three
  // frames, enough to take up the rounding to whole frames.
  Until(1.9f);
  EXPECT_FALSE(player->gameObject().activeSelf());
  EXPECT_FALSE(gm->isPlaying);
  Until(2.05f);
  // 2 s: on, walking, inventory paused.
  EXPECT_TRUE(player->gameObject().activeSelf());
  EXPECT_TRUE(portal->movePlayer);
  EXPECT_TRUE(player->inventory->pause);
  Until(3.05f);
  EXPECT_FALSE(portal->movePlayer);
  EXPECT_FALSE(portal->open);
  // The tolerance of 0.04 s is a little more than two frames.
  EXPECT_NEAR(portal->audioPassingPlayedAt - startTime, 2.2f, 0.04f);
  ASSERT_EQ(shakes.size(), 1u);
  EXPECT_NEAR(shakes[0].first, 2.3f, 0.04f);
  EXPECT_EQ(shakes[0].second, "0 0.4 0.25");
  const Vector3 walked = player->transform().position() - portal->playerStartPosition;
  // The walk goes from 3 behind the portal to 3 in front of it, 6 in all. The dot product counts
  // only the way along forward, so a change in height does not matter.
  EXPECT_NEAR(Vector3::Dot(walked, forward), 6, 0.05f);
  EXPECT_FALSE(gm->isPlaying);
  // The run's timer must not move before play starts, although the player has already walked.
  EXPECT_FLOAT_EQ(gm->gameTimer, 0);
  Until(3.95f);
  EXPECT_EQ(portalEvents.size(), 1u);
  Until(4.05f);
  // 4 s: closed, playing, inventory resumed, cutscene cleared, bars hidden.
  ASSERT_EQ(portalEvents.size(), 2u);
  // Only the whole second is compared, because the decimal depends on the frame in which the
  // portal closes.
  EXPECT_EQ(portalEvents[1].substr(0, 8), "closed@4");
  EXPECT_TRUE(gm->isPlaying);
  EXPECT_FALSE(player->inventory->pause);
  EXPECT_FALSE(gm->cutscene);
  EXPECT_FALSE(CinematicBars::Instance->isShowing);
  EXPECT_EQ(PlayerCamera::Instance->GetCameraState(), ECameraState::Player3rd);
  Until(4.6f);
  // Play has lasted about 0.6 s here, so a limit of 0.4 leaves room for the frame on which it
  // began.
  EXPECT_GT(gm->gameTimer, 0.4f);
  // The portal lives until 6 s.
  Until(5.9f);
  EXPECT_TRUE(controller->spawnedPortal);
  Until(6.1f);
  EXPECT_FALSE(controller->spawnedPortal);
}

TEST_F(PortalTest, APauseFreezesTheWalkButNotTheClosingScale) {
  Start(Map(EMap::Forest));
  auto* portal = controller->spawnedPortal->GetComponent<SpawnPlayerPortal>();
  Until(2.5f);
  // The walk starts at 2 s, so its timer is near 0.5 here. This value must still stand after the
  // pause.
  const float walked = portal->moveTimer;
  EXPECT_GT(walked, 0.3f);
  // Only the game's own clock stops. Frames go on and engine time with them, so Until still
  // reaches its target.
  MyTime::Pause();
  Until(2.9f);
  EXPECT_FLOAT_EQ(portal->moveTimer, walked);
  Until(3.25f);
  // Closing reads the engine's frame time: lerp(0, scale, InOutCirc(scaleTimer)) while paused.
  EXPECT_GT(portal->scaleTimer, 0.3f);
  // The bounds keep the timer in the middle of the closing, where both the scale and the volume
  // differ clearly from their start and end.
  EXPECT_LT(portal->scaleTimer, 0.7f);
  const Vector3 scale = portal->portalRender->localScale();
  // Scale and volume follow the same curve. At a timer of 0.5 the curve gives 0.5, so the portal
  // has half its size and the volume is 0.25.
  EXPECT_NEAR(scale.x, portal->portalScale.x * engine::Mathf::InOutCirc(portal->scaleTimer), 1e-4f);
  EXPECT_NEAR(portal->audioLoopVolume, 0.5f * engine::Mathf::InOutCirc(portal->scaleTimer), 1e-4f);
  MyTime::Unpause();
}

TEST_F(PortalTest, TheSkipSettingSkipsOnlyTheFirstStage) {
  testsupport::TestSaves saves;
  // The setting has to be in place before Start, since the portal reads it when it appears.
  saves.saves.config->cfGameSettings.skip_portal_animation = 1;
  Start(Map(EMap::Forest));
  // No "open" is recorded at all: the sequence is left out and the portal reports closed at once.
  EXPECT_EQ(portalEvents, (std::vector<std::string>{"closed@0.0"}));
  const Vector3 at = MapGenerationController::tileSpawnPosition, dir = MapGenerationController::tileSpawnDir;
  // The portal looks along -dir: the camera stands 5 behind it and 5 up.
  EXPECT_LT((PlayerCamera::Instance->transform().position() - (at + dir * 5 + Vector3(0, 5, 0))).magnitude(), 1e-3f);
  EXPECT_TRUE(GameManager::Instance->isPlaying);
  // One frame is enough for the portal to go, where the full sequence keeps it until 6 s.
  Frame();
  EXPECT_FALSE(controller->spawnedPortal);

  // Lets the first stage finish generating before the next one is asked for, so the log captured
  // below holds only the change of stage.
  for (int i = 0; i < 3; ++i) Frame();
  testsupport::LogCapture log;
  // A later stage plays the sequence (loaded through the transition screen).
  portalEvents.clear();
  // The list has to be empty again, because the loop below waits for the next stage's "pre". The
  // transition screen gets up to 180 frames, which is 3 s.
  events.clear();
  MapController::LoadNextStage();
  for (int i = 0; i < 180 && events.empty(); ++i) Frame();
  EXPECT_EQ(MapController::index, 1);
  EXPECT_EQ(portalEvents.size(), 1u);
  // Stops the test before the first entry is read, which an empty list would not have.
  ASSERT_FALSE(portalEvents.empty());
  EXPECT_EQ(portalEvents[0].substr(0, 4), "open");
  // A log line begins with its level letter, so everything other than an information line counts
  // as a failure.
  for (auto& l : log.lines) if (l[0] != 'I') ADD_FAILURE() << l;
}


// Everything a generation leaves that the seeds decide, folded into one number.
class StageHash {
 public:
  // The exact bits go in, with no rounding, so even a difference in the last bit of one coordinate
  // changes the result.
  void Add(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Mix(bits);
  }
  void Add(Vector3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const std::string& s) {
    for (char c : s) Mix(static_cast<uint8_t>(c));
  }
  // The multiplication wraps at 64 bits, which is well defined for unsigned values. Each step
  // builds on the one before, so the same values in another order give another number.
  void Mix(uint32_t v) { h = (h ^ v) * 1099511628211ULL; }
  uint64_t h = 1469598103934665603ULL;
};

// Tile and noise stages go through the same function: a part that is null or inactive adds
// nothing. The objects are read in creation, placement or search order, so that order has to be
// repeatable too.
uint64_t HashStage(MapGenerationController& c) {
  StageHash hash;
  if (ProceduralTileGeneration* tiles = c.proceduralTileGeneration.get()) {
    // Name, place and direction together tell two tiles apart that stand on the same spot but
    // differ in template or turn.
    for (auto& t : tiles->tiles) {
      hash.Add(t->name());
      hash.Add(t->transform().position());
      hash.Add(t->transform().forward());
    }
    for (auto& f : tiles->fillTiles) {
      hash.Add(f->name());
      hash.Add(f->transform().position());
      hash.Add(f->transform().localScale());
      hash.Mix(static_cast<uint32_t>(f->GetComponent<FillTile>()->fillType));
    }
    if (GameObject* collider = tiles->collider.get())
      for (Vector3 v : collider->GetComponent<engine::MeshFilter>()->sharedMesh->vertices()) hash.Add(v);
  }
  for (const char* parent : {"TileObjectsParent"})
    if (GameObject* p = GameObject::Find(parent))
      for (auto* r : p->GetComponentsInChildren<engine::Transform>(true)) hash.Add(r->position());
  // Taken in the order in which the search returns them; if that order changed, so would the hash,
  // even with the same objects.
  for (auto* r : engine::FindObjectsOfType<engine::MeshRenderer>())
    if (r->gameObject().name() == "Visual") hash.Add(r->transform().position());
  // What the placer and the interactable spawner put down, in placement order.
  if (RandomObjectPlacer* placer = c.randomObjectPlacer.get())
    for (auto& go : placer->placed)
      if (go) {
        // Handles of destroyed objects are skipped above, so only what is still standing counts.
        hash.Add(go->name());
        hash.Add(go->transform().position());
        hash.Add(go->transform().localScale());
      }
  if (SpawnInteractables* spawner = c.interactablesSpawner.get())
    for (auto* list : {&spawner->placedRails, &spawner->placedChests, &spawner->placedShrines})
      for (auto& go : *list)
        if (go) {
          hash.Add(go->name());
          hash.Add(go->transform().position());
          hash.Add(go->transform().forward());
        }
  // The generator can be there without being in use; only an active one belongs to the stage.
  if (MapGenerator* g = c.proceduralMapMeshGenerator.get(); g && g->gameObject().activeSelf()) {
    for (float v : g->heightMap.cells) hash.Add(v);
    for (Vector3 v : g->display->meshFilter->sharedMesh->vertices()) hash.Add(v);
  }
  return hash.h;
}

class RepeatTest : public StageFlowTest {
 protected:
  // Builds the whole run anew before each stage, so nothing from an earlier generation can reach
  // the next. RunTest's own functions are called by name, which leaves the loaded data as it is.
  uint64_t Generate(EMap map, int seed) {
    StageAssets::Clear();
    RunTest::TearDown();
    RunTest::SetUp();
    Prepare();
    // Two random sources feed the generation and both need the seed. They are set last, right
    // before Start, so that numbers drawn during the setup cannot shift the sequence.
    engine::Random::InitState(seed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
    Start(Map(map));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(events.back(), "complete");
    return HashStage(*controller);
  }
};

TEST_F(RepeatTest, OneSeedGivesOneStageInThisProcessAndInEveryOther) {
  // The first result is kept and compared three times: with a second run of the same seed, with
  // another seed, and with the golden value.
  const uint64_t forest = Generate(EMap::Forest, 7);
  EXPECT_EQ(forest, Generate(EMap::Forest, 7));
  EXPECT_NE(forest, Generate(EMap::Forest, 8));
  const uint64_t desert = Generate(EMap::Desert, 7);
  EXPECT_EQ(desert, Generate(EMap::Desert, 7));
  EXPECT_NE(desert, Generate(EMap::Desert, 8));
  // Golden values: another process (or another build) gives the same stages.
  EXPECT_EQ(forest, kGoldenForest7) << forest;
  EXPECT_EQ(desert, kGoldenDesert7) << desert;
}

TEST_F(StageFlowTest, TileObjectsKeepOffTheStartAndPutTheBossOnTheLastFlatTile) {
  // 43 flat tiles: the start, 41 free ones and the boss tile.
  GameObject* go = GameObject::Create("Tiles");
  auto* gen = go->AddComponent<ProceduralTileGeneration>();
  gen->UseContentTemplates();
  StageData stage = *Map(EMap::Forest)->stages->front();
  // Copied, so that the smaller grid does not change the loaded parameters. Recompute has to
  // follow the change of size.
  MapParameters params = *StageAssets::FindMapParameters(stage.mapParameters);
  params.size = 7;
  params.Recompute();
  gen->currentStage = &stage;
  gen->currentMapParameters = params;
  // The grid must have its 7 x 7 cells before tiles are put into it.
  gen->proceduralTiles.assign(7, std::vector<engine::Handle<ProceduralTile>>(7));
  // The tiles fill the grid row by row: number 8 goes to (1, 1) and the last one, number 42, to
  // (0, 6).
  for (int i = 0; i < 43; ++i)
    gen->InstantiateTile({i % 7, i / 7}, 0, gen->flatTile.get(), Vector3::zero, Vector3(1, 0, 0));
  // No run is started here, so the map, index and stage that a run would set are filled in by hand
  // before the services are installed.
  MapController::currentMap = Map(EMap::Forest);
  MapController::index = 0;
  MapController::currentStage = Map(EMap::Forest)->stages->front();
  InstallStageServices();
  auto* objects = GameObject::Create("Objects")->AddComponent<GenerateTileObjects>();
  objects->bossSpawner = StageAssets::MarkerTemplate("BossSpawner", engine::Color::red, {1, 1, 1});
  objects->bossSpawnerFinal = StageAssets::MarkerTemplate("BossSpawnerFinal", engine::Color::red, {1, 1, 1});
  // No map-specific tiles here: 41 free tiles at 0.25 give 10 decorations.
  StageAssets::LoadText(R"({"tiles": {"flatTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]},
      {"direction": [0, 1]}, {"direction": [0, -1]}]}, "slopeTile": {"edges": [{"direction": [1, 0]},
      {"direction": [-1, 0]}, {"direction": [0, 1]}, {"direction": [0, -1]}]}, "ceilingTile": {"edges": [
      {"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]}, {"direction": [0, -1]}]},
      "wallLeftCross": {}}, "materials": {"Grey": {}}, "props": {"Rock": {"material": "Grey"}},
      "stageTilePrefabs": {")" + stage.name + R"(": {"flatTilePrefabs": ["Rock"], "populateTilesRatio": 0.25}}})",
                          {});
  // The first flat tile counts as the start and the last one as the boss tile, so the order of the
  // list matters.
  objects->Generate(gen->flatTiles, stage);
  // Only direct children of the parent count. A decoration has transforms of its own below it, and
  // these would make the number too high.
  auto placed = [&] {
    std::vector<Vector3> out;
    for (auto* t : GameObject::Find("TileObjectsParent")->GetComponentsInChildren<engine::Transform>(true))
      if (t->parent() && t->parent()->gameObject().name() == "TileObjectsParent") out.push_back(t->position());
    return out;
  };
  const std::vector<Vector3> decorations = placed();
  EXPECT_EQ(decorations.size(), 10u);
  const Vector3 start = gen->flatTiles.front()->transform().position();
  const Vector3 last = gen->flatTiles.back()->transform().position();
  for (Vector3 p : decorations) {
    EXPECT_NE(p, start);
    EXPECT_NE(p, last);
  }
  ASSERT_TRUE(objects->placedBossObject);
  EXPECT_EQ(objects->placedBossObject->transform().position(), last);
  EXPECT_EQ(objects->placedBossObject->name(), "BossSpawner(Clone)");
  EXPECT_EQ(objects->placedBossObject->transform().parent(), nullptr) << "outside TileObjectsParent";
  // On the map's last stage the final spawner.
  MapController::index = static_cast<int>(Map(EMap::Forest)->stages->size()) - 1;
  // Only the index has changed since the first call, so it alone decides between the two spawners.
  objects->Generate(gen->flatTiles, stage);
  EXPECT_EQ(objects->placedBossObject->name(), "BossSpawnerFinal(Clone)");
}

TEST_F(StageFlowTest, MapSpecificTilesNeverTakeTheFirstAvailableTile) {
  StageData stage = *Map(EMap::Forest)->stages->front();
  MapController::currentMap = Map(EMap::Forest);
  MapController::currentStage = Map(EMap::Forest)->stages->front();
  InstallStageServices();
  // The choice is random, so a single seed could miss the forbidden tile by luck; twenty seeds
  // make that unlikely.
  for (int seed = 1; seed <= 20; ++seed) {
    engine::Random::InitState(seed);
    GameObject* go = GameObject::Create("Tiles");
    auto* gen = go->AddComponent<ProceduralTileGeneration>();
    gen->UseContentTemplates();
    MapParameters params = *StageAssets::FindMapParameters(stage.mapParameters);
    // Nine cells are enough for the five tiles placed below.
    params.size = 3;
    params.Recompute();
    gen->currentStage = &stage;
    gen->currentMapParameters = params;
    gen->proceduralTiles.assign(3, std::vector<engine::Handle<ProceduralTile>>(3));
    // Start, then three available tiles, then the boss tile: only the 2nd and 3rd can be used.
    for (int i = 0; i < 5; ++i) gen->InstantiateTile({i % 3, i / 3}, 0, gen->flatTile.get(), Vector3::zero, Vector3::zero);
    auto* objects = go->AddComponent<GenerateTileObjects>();
    objects->Generate(gen->flatTiles, stage);
    // Entry 0 is the start, so entry 1 is the first available tile.
    const Vector3 firstAvailable = gen->flatTiles[1]->transform().position();
    int specific = 0;
    for (auto* t : engine::FindObjectsOfType<engine::Transform>())
      if (t->gameObject().name() == "Campfire(Clone)") {
        ++specific;
        EXPECT_NE(t->position(), firstAvailable) << "seed " << seed;
      }
    // Just two tiles can take such an object, so two is the most there can be; none at all is
    // accepted as well.
    EXPECT_LE(specific, 2);
    // Everything from this seed must be gone at once, or the next pass would count it again. The
    // campfires do not all go with this object, so they are searched for separately.
    engine::DestroyImmediate(go);
    for (auto* t : engine::FindObjectsOfType<engine::Transform>())
      if (t->gameObject().name() == "Campfire(Clone)") engine::DestroyImmediate(&t->gameObject());
  }
}

}  // namespace

namespace {

// Our content: every noise stage, for several seeds, has a spawn point.
TEST_F(StageFlowTest, EveryNoiseStageOfOurContentFindsASpawnPointForEverySeed) {
  GameObject* terrain = GameObject::Create("Terrain");
  terrain->SetLayer(engine::LayerMask::NameToLayer("Ground") >= 0 ? engine::LayerMask::NameToLayer("Ground") : 0);
  // The search below looks only at the "Ground" layer. If the name is not known yet, layer 8 gets
  // it, because otherwise the mask would not contain the terrain.
  if (engine::LayerMask::NameToLayer("Ground") < 0) {
    engine::LayerMask::SetLayerName(8, "Ground");
    terrain->SetLayer(8);
  }
  // The generator is wired by hand without the stage scene; it needs the object and a display with
  // a mesh filter and a collider before GenerateMap is called.
  auto* generator = terrain->AddComponent<MapGenerator>();
  auto* display = terrain->AddComponent<MapDisplay>();
  display->meshFilter = terrain->AddComponent<engine::MeshFilter>();
  display->meshCollider = terrain->AddComponent<engine::MeshCollider>();
  generator->mesh = terrain;
  generator->display = display;
  int stages = 0;
  for (const auto& map : data.maps) {
    if (map->mapType != EMapType::ProceduralMesh) continue;
    for (const auto& stage : *map->stages) {
      ++stages;
      // The last seed, 2147483646, is the highest one a stage can draw.
      for (int seed : {1, 42, 1234, 99999, 2147483646}) {
        generator->GenerateMap(*map, *stage, seed);
        // The physics has to take in the new terrain before its bounds are read and rays are sent
        // at it.
        engine::Physics::SyncTransforms();
        const engine::Bounds b = display->meshCollider->bounds();
        Vector3 normal;
        // The search starts 999 above the middle of the terrain and covers its full size, since
        // extents are only half of it.
        const Vector3 p = GroundSearch::GetObjectSpawnPosition(b.center + Vector3(0, 999, 0), b.extents * 2.0f, 5,
                                                               engine::LayerMask::GetMask("Ground"), normal, 9999, true,
                                                               false, 10, 0);
        EXPECT_FALSE(GroundSearch::IsInvalid(p)) << stage->name << " seed " << seed;
      }
    }
  }
  // Guards against a loop that checks nothing. A noise stage added to or removed from the content
  // changes this number.
  EXPECT_EQ(stages, 6);
}

}  // namespace

namespace {

TEST_F(StageFlowTest, TheSpawnSurfaceProbePassesTheTerrainSeedThroughUnlessSwitchedOn) {
  EXPECT_EQ(AndroidSpawnSurfaceProbe::TerrainSeed(77), 77);
  // The value alone does nothing; it takes effect only together with the switch for the run.
  AndroidSpawnSurfaceProbe::terrainSeed = 5;
  EXPECT_EQ(AndroidSpawnSurfaceProbe::TerrainSeed(77), 77) << "the probe is off for the run";
  AndroidSpawnSurfaceProbe::enabledForRun = true;
  EXPECT_EQ(AndroidSpawnSurfaceProbe::TerrainSeed(77), 5);
  // Even with the probe switched on, this value means that none is set, and the stage's seed
  // passes through.
  AndroidSpawnSurfaceProbe::terrainSeed = AndroidSpawnSurfaceProbe::kNoTerrainSeed;
  EXPECT_EQ(AndroidSpawnSurfaceProbe::TerrainSeed(77), 77);
  // Switched off again before the stage starts, because the check below needs the terrain of the
  // stage's own seed.
  AndroidSpawnSurfaceProbe::enabledForRun = false;
  // The stage's generation goes through the pass-through: the terrain is the stage seed's.
  Start(Map(EMap::Desert), 1);  // a stage without falloff: the height map is the noise itself
  const int seed = MapGenerationController::mapSeed;
  const MapGenerator* g = controller->proceduralMapMeshGenerator.get();
  const NoiseData& n = g->noiseData;
  // The noise is computed a second time from the same seed and settings. The cells are compared
  // exactly, as equal input has to give equal floats.
  HeightGrid expected = Noise::GenerateNoiseMap(241, 241, seed, n.noiseScale, n.octaves, n.persistance, n.lacunarity,
                                                n.blend, n.blendStrength, n.offset);
  ASSERT_FALSE(g->terrainData.useFalloff);
  EXPECT_EQ(expected.cells, g->heightMap.cells);
}

}  // namespace

namespace {

TEST_F(StageFlowTest, NoSecondPointMeansNoBossPortalAndTheStageStillCompletes) {
  testsupport::LogCapture log;
  Start(Map(EMap::Desert));
  Frame();  // 2: the spawn point was found
  ASSERT_TRUE(controller->spawnedPortal);
  // The ground goes before the boss search of frame 4.
  controller->proceduralMapMeshGenerator->display->meshCollider->SetEnabled(false);
  // Frames 3 and 4 now run without ground under the search, so the boss search finds no point.
  Frame();
  Frame();
  EXPECT_EQ(events.back(), "complete");
  EXPECT_FALSE(controller->spawnedBossPortal);
  EXPECT_TRUE(GroundSearch::IsInvalid(controller->lastBossSearch));
  EXPECT_TRUE(log.Contains("boss=(69.69, 69.69, 69.69)"));
  // A boss portal that finds no place is logged as information and not as an error.
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(StageFlowTest, UnsetOptionalReferencesSkipTheirSteps) {
  Start(Map(EMap::Desert));
  // The references are cleared only after frame 1, so the steps of frames 2 to 4 meet them as null
  // and have to pass over them.
  controller->bossPortal = nullptr;
  controller->bossPortalFinal = nullptr;
  controller->water = nullptr;
  controller->proceduralMapWorldEdges = nullptr;
  controller->grassRenderer = nullptr;
  controller->interactablesSpawner = nullptr;
  controller->randomObjectPlacer = nullptr;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(events.back(), "complete");
  EXPECT_FALSE(controller->spawnedBossPortal);
  // Generation must reach its end even with all these steps left out; otherwise the flag would
  // stay set.
  EXPECT_FALSE(MapGenerationController::isGenerating);
}

}  // namespace
