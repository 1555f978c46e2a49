/*
 * Drives the static MapController through whole runs and checks its index, stage, scene requests
 * and log lines. StartNewMap and LoadNextStage change the controller's state at once, but the
 * scene they ask for arrives only in a later frame, which Load() runs. Tests that look at scenes
 * or at the "observed loaded scene" line therefore call Load() after each request, while tests of
 * pure state leave it out. The stage scenes are stubs, so no game manager or player takes part.
 */
#include "run/run/map_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "run/inventory/player_inventory.h"
#include "core/stats/stat_inventory.h"
#include "run/diagnostics/run_setup_probes.h"
#include "mods/lua/vantrelo_map_lua_hooks.h"
#include "support/lua_library.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"

namespace {

class MapControllerTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    registry.AddWeapon(EWeapon::FireStaff);
    character = registry.AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
    forest = registry.AddMap(EMap::Forest, 3);
    desert = registry.AddMap(EMap::Desert, 3);
    graveyard = registry.AddMap(EMap::Graveyard, 2);
    // Stage scenes that only count their loads.
    for (const char* name : {"GeneratedMap", "FinalBossMap"})
      engine::SceneManager::Register(name, [] { engine::GameObject::Create("Stage"); });
  }
  void TearDown() override {
    // The probe switches are static and would redirect the runs of later tests if they stayed on.
    AndroidNoItemsChallengeProbe::enabledForRun = false;
    AndroidTiledMapProbe::enabledForRun = false;
    AndroidSpawnSurfaceProbe::enabledForRun = false;
    AndroidSpawnSurfaceProbe::stageThreeForRun = false;
    RunTest::TearDown();
  }

  // Leaves stageData unset, so the controller has to pick the stage itself; a test that wants a
  // given stage sets it afterwards.
  std::shared_ptr<RunConfig> Config(const std::shared_ptr<MapData>& map, int tier = 0) {
    auto config = std::make_shared<RunConfig>();
    config->mapData = map;
    config->mapTierIndex = tier;
    return config;
  }

  // Runs the frame in which the requested scene load takes effect.
  static void Load() { engine::Engine::RunFrame(1.0 / 60); }

  // Counts log lines that contain the fragment, not occurrences within a line. Used where a line
  // must appear an exact number of times, which Contains cannot tell.
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : log.lines) n += line.find(fragment) != std::string::npos;
    return n;
  }

  testsupport::TestRegistry registry;
  std::shared_ptr<CharacterData> character;
  std::shared_ptr<MapData> forest, desert, graveyard;
  testsupport::LogCapture log;
};

TEST_F(MapControllerTest, AThreeStageMapPlaysItsStagesAndThenRepeatsTheLast) {
  MapController::StartNewMap(Config(forest));
  Load();
  EXPECT_TRUE(log.Contains("I MapController.StartNewMap: config=True, map=Forest, stage="));
  EXPECT_TRUE(log.Contains("I MapController initialized run: map=Forest, stage=ForestStage1, stages=3"));
  EXPECT_TRUE(log.Contains("I MapController requesting GeneratedMap scene"));
  EXPECT_TRUE(log.Contains("I MapController observed loaded scene: GeneratedMap (Single)"));

  std::vector<std::string> stages{MapController::currentStage->name};
  std::vector<int> indexes{MapController::index};
  for (int i = 0; i < 3; ++i) {
    MapController::LoadNextStage();
    Load();
    stages.push_back(MapController::currentStage->name);
    indexes.push_back(MapController::index);
  }
  // The index keeps counting past the end while the stage stays at the last one: index 3 on a
  // three-stage map still plays ForestStage3.
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(stages, (std::vector<std::string>{"ForestStage1", "ForestStage2", "ForestStage3", "ForestStage3"}));
  EXPECT_EQ(MapController::runConfig->stageData, MapController::currentStage);
  EXPECT_TRUE(log.Contains("I MapController.LoadNextStage: active=GeneratedMap, config=True, map=Forest, index=2"));
  // One load from StartNewMap and three from LoadNextStage.
  EXPECT_EQ(Count("MapController observed loaded scene"), 4);
}

TEST_F(MapControllerTest, TheLastAndTierFinalStagesFollowTheIndex) {
  // On tier 1 the tier's final stage is index 1, and the map's last stage is index 2. No frame has
  // to run in between, because LoadNextStage moves the index before the scene arrives.
  MapController::StartNewMap(Config(forest, /*tier*/ 1));
  EXPECT_FALSE(MapController::IsTierFinalStage());
  EXPECT_FALSE(MapController::IsLastStage());
  MapController::LoadNextStage();
  EXPECT_TRUE(MapController::IsTierFinalStage());
  MapController::LoadNextStage();
  EXPECT_TRUE(MapController::IsLastStage());
}

TEST_F(MapControllerTest, ANullConfigurationIsLoggedAndChangesNothing) {
  MapController::StartNewMap(Config(forest));
  Load();
  // Kept to show that the refused call leaves the running configuration in place rather than
  // replacing it with null.
  auto config = MapController::runConfig;
  MapController::StartNewMap(nullptr);
  // Runs a frame so that a wrongly requested load would land and raise the count below to 2.
  Load();
  EXPECT_TRUE(log.Contains("I MapController.StartNewMap: config=False, map=, stage="));
  EXPECT_TRUE(log.Contains("E MapController received a null RunConfig."));
  EXPECT_EQ(MapController::runConfig, config);
  EXPECT_EQ(MapController::index, 0);
  EXPECT_EQ(Count("MapController observed loaded scene"), 1);
}

TEST_F(MapControllerTest, RepeatedRunsKeepExactlyOneSceneListener) {
  for (int i = 0; i < 3; ++i) {
    MapController::StartNewMap(Config(forest));
    Load();
  }
  // The listener is added on a static signal. If every start added another, the three loads would
  // log 1 + 2 + 3 = 6 lines instead of 3.
  EXPECT_EQ(engine::SceneManager::sceneLoaded.Count(), 1);
  EXPECT_EQ(Count("MapController observed loaded scene"), 3) << "one line per load";
}

TEST_F(MapControllerTest, ANewRunDropsTheOldInventoryAndTheMapScript) {
  auto old = MapController::GetPlayerInventory(character);
  EXPECT_EQ(MapController::GetPlayerInventory(character), old) << "later stages get the same inventory";
  // Taken while the old inventory exists, so its stats listener is included; one fewer afterwards
  // means that it unsubscribed.
  const int listeners = StatInventory::A_StatsChanged.Count();
  testsupport::UseBuiltLuaLibrary();
  VantreloExternalMapData scripted;
  scripted.externalId = "pack:scripted";
  scripted.luaSource = "function stage_spawn_multiplier(a) return 3 end";
  scripted.luaStageSpawnMultiplier = true;
  // Calling the hook is what brings the script session into being. The assertion after it makes
  // sure there is a live session to drop, as the null checks further down would otherwise prove
  // nothing.
  EXPECT_EQ(VantreloMapLuaHooks::StageSpawnMultiplier(&scripted, 1), 3);
  ASSERT_TRUE(VantreloMapLuaHooks::session && VantreloMapLuaHooks::session->IsAvailable());
  MapController::StartNewMap(Config(forest));
  EXPECT_FALSE(MapController::HasPlayerInventory());
  EXPECT_EQ(StatInventory::A_StatsChanged.Count(), listeners - 1) << "the old inventory was cleaned up";
  EXPECT_EQ(VantreloMapLuaHooks::session, nullptr) << "the old run's map script is gone";
  EXPECT_EQ(VantreloMapLuaHooks::activeMap, nullptr);
  EXPECT_NE(MapController::GetPlayerInventory(character), old);
}

TEST_F(MapControllerTest, TheRunStartsBeforeItsFirstStageLoads) {
  auto config = Config(forest, 2);
  // The second stage is given on purpose, so the listener can tell a preset stage from the first
  // stage that the load picks.
  config->stageData = (*forest->stages)[1];
  testsupport::TestSaves saves;
  std::string stageSeen;
  // A start value the controller would not produce here: if the signal never fires, the check for
  // -1 fails.
  int indexSeen = 99;
  // The listener only records. It runs inside StartNewMap, before the first stage is chosen, when
  // the index is still -1.
  MapController::A_NewRunStarted.AddLambda([&] {
    stageSeen = MapController::runConfig->stageData->name;
    indexSeen = MapController::index;
  });
  MapController::StartNewMap(config);
  EXPECT_EQ(stageSeen, "ForestStage2") << "a given stage stands until the first load";
  EXPECT_EQ(indexSeen, -1);
  // By the time StartNewMap returns, the first load has replaced the given stage with index 0,
  // written into the caller's own config object.
  EXPECT_EQ(config->stageData->name, "ForestStage1");
  EXPECT_EQ(saves.saves.progression->menuMeta.GetMapProgress(EMap::Forest).lastSelectTier, 2);
}

TEST_F(MapControllerTest, TheRunSetUpProbesRunInOrderSoTheSpawnSurfaceProbeWins) {
  AndroidTiledMapProbe::enabledForRun = true;
  AndroidSpawnSurfaceProbe::enabledForRun = true;
  AndroidSpawnSurfaceProbe::stageThreeForRun = true;
  // Starts as Forest on tier 2, so map, tier and index must all have been rewritten to give the
  // results below.
  MapController::StartNewMap(Config(forest, 2));
  EXPECT_EQ(MapController::currentMap, desert);
  EXPECT_EQ(MapController::runConfig->mapTierIndex, 0);
  EXPECT_EQ(MapController::index, 2) << "the third stage";
  EXPECT_EQ(MapController::currentStage->name, "DesertStage3");
}

TEST_F(MapControllerTest, TheFinalStageLoadsTheFinalBossSceneAtTheSameIndex) {
  MapController::StartNewMap(Config(forest));
  Load();
  MapController::LoadNextStage();
  Load();
  MapController::LoadFinalStage();
  Load();
  EXPECT_TRUE(MapController::IsFinalBossStage());
  // The final boss stage does not advance the index: it was 1 after one LoadNextStage and stays
  // there.
  EXPECT_EQ(MapController::index, 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "FinalBossMap");
  MapController::StartNewMap(Config(forest));
  // A new run has to clear the final-boss flag, or its first stage would count as the boss stage.
  EXPECT_FALSE(MapController::IsFinalBossStage());
}

TEST_F(MapControllerTest, AMapWithoutStagesLoadsNothing) {
  auto empty = registry.AddMap(EMap::Hell, 0);
  MapController::StartNewMap(Config(empty));
  // Gives a wrongly queued load its frame, so the zero count below means that none was requested.
  Load();
  EXPECT_FALSE(log.Contains("requesting GeneratedMap"));
  EXPECT_EQ(Count("MapController observed loaded scene"), 0);
}

}  // namespace
