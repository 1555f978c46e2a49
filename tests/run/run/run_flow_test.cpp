// Whole runs through the headless stage scenes: the run controller, the stage's game manager and
// player, and the inventory that travels between them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "core/stats/stat_inventory.h"
#include "player/my_player.h"
#include "support/engine_fixture.h"
#include "support/test_run.h"
#include "support/run_fixture.h"
#include "run/stage/headless_stage.h"

namespace {

// Writes the run's signals into one list, so a test can check their order across the controller,
// the game manager and the player.
class RunFlowTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    // Has to come before a run starts, because the controller asks for its scenes by name.
    RegisterHeadlessStageScenes();
    MapController::A_NewRunStarted.AddLambda([this] { events.push_back("newRun"); });
    GameManager::A_StageStarted.AddLambda([this] { events.push_back("stage"); });
    GameManager::A_RunStarted.AddLambda([this] { events.push_back("run"); });
    MyPlayer::A_PlayerInventoryInitialized.AddLambda([this](PlayerInventory* inventory) {
      events.push_back("player");
      ready.push_back(inventory);
    });
  }

  // Three frames are enough for a requested scene to load, the stage to start and the player to
  // receive its inventory.
  static void Frames(int n = 3) { engine::Engine::RunFrames(n); }
  static std::string Active() { return engine::SceneManager::GetActiveScene().name(); }
  // A borrowed pointer, null when no player exists, so tests assert on it before reading through
  // it.
  PlayerInventory* StageInventory() const {
    MyPlayer* player = MyPlayer::Instance.get();
    return player ? player->inventory.get() : nullptr;
  }
  // Hands out the events so far and leaves the list empty, so the next check sees only what came
  // after.
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

  std::vector<std::string> events;
  std::vector<PlayerInventory*> ready;
};

// Starts a Forest run in SetUp, so each test begins on a running first stage with that start's
// events still in the list.
class TestMapRunTest : public RunFlowTest {
 protected:
  void SetUp() override {
    RunFlowTest::SetUp();
    registry.AddWeapon(EWeapon::FireStaff);
    registry.AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
    forest = registry.AddMap(EMap::Forest, 3);
    auto config = std::make_shared<RunConfig>();
    config->mapData = forest;
    // Weapon, character and map are registered first, since the stage builds its player from them.
    MapController::StartNewMap(config);
    Frames();
  }
  testsupport::TestRegistry registry;
  std::shared_ptr<MapData> forest;
};

TEST_F(TestMapRunTest, TheFirstStageAnnouncesTheStageThenTheRunAndGetsAFreshInventory) {
  EXPECT_EQ(Active(), "GeneratedMap");
  // "newRun" comes from StartNewMap itself, before the scene exists; the other three come from the
  // loaded stage.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"newRun", "stage", "run", "player"}));
  ASSERT_NE(StageInventory(), nullptr);
  // The player holds the controller's own inventory object, not a copy; that is how it survives a
  // scene change.
  EXPECT_EQ(StageInventory(), MapController::inventory.get());
  EXPECT_EQ(StageInventory()->weaponInventory->GetWeaponLevel(EWeapon::FireStaff), 1);
  EXPECT_TRUE(GameManager::Instance->isPlaying);
}

TEST_F(TestMapRunTest, LaterStagesCarryTheInventoryAndAnnounceOnlyTheStage) {
  PlayerInventory* first = StageInventory();
  // The gold marks this inventory, so the check after the loop shows that its contents travelled
  // too.
  first->ChangeGold(5);
  // Drops the events of the first stage, which SetUp caused.
  TakeEvents();
  std::vector<int> indexes;
  for (int i = 0; i < 3; ++i) {
    MapController::LoadNextStage();
    Frames();
    indexes.push_back(MapController::index);
    EXPECT_EQ(StageInventory(), first);
    // No "newRun" and no "run" here: those belong to the start of a run, not to a stage change.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"stage", "player"}));
  }
  // Index 3 lies past the three stages, where the last stage repeats.
  EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(MapController::currentStage->name, "ForestStage3");
  EXPECT_EQ(first->goldInt(), 5);

  MapController::LoadFinalStage();
  Frames();
  EXPECT_EQ(Active(), "FinalBossMap");
  EXPECT_EQ(StageInventory(), first);
}

TEST_F(TestMapRunTest, ARestartStartsOverWithAFreshInventory) {
  // A shared pointer keeps the old inventory alive through the restart. The new one then cannot
  // get the same address, which makes the pointer comparison below meaningful.
  std::shared_ptr<PlayerInventory> first = MapController::inventory;
  first->ChangeGold(5);
  // Moves on to index 1 first, so the index 0 after the restart shows a real reset.
  MapController::LoadNextStage();
  Frames();
  TakeEvents();

  MapController::RestartRun();
  Frames();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"newRun", "stage", "run", "player"}));
  EXPECT_EQ(MapController::index, 0);
  ASSERT_NE(StageInventory(), nullptr);
  EXPECT_NE(StageInventory(), first.get());
  EXPECT_EQ(StageInventory()->goldInt(), 0);
  // A second listener would mean that the old inventory, still held by `first`, had not
  // unsubscribed.
  EXPECT_EQ(StatInventory::A_StatsChanged.Count(), 1) << "only the new run's stats still listen";
  EXPECT_FALSE(MapController::reseting);
}

TEST_F(RunFlowTest, TheDefaultRunStartsTheFirstCharacterOnTheFirstMap) {
  // Uses the game's own content folder instead of the test registry, so this also fails when the
  // shipped data does not load or its first character or map changes.
  DataManager data;
  engine::Status loaded = data.Load(std::string(QUILLRUN_SOURCE_DIR) + "/content");
  ASSERT_TRUE(loaded) << loaded.message();
  testsupport::LogCapture log;
  ASSERT_TRUE(testsupport::StartFirstMapTestRun());
  Frames();
  EXPECT_TRUE(log.Contains("I MapController.StartNewMap: config=True, map=Forest, stage="));
  EXPECT_TRUE(log.Contains("I MapController requesting GeneratedMap scene"));
  EXPECT_TRUE(log.Contains("I MapController observed loaded scene: GeneratedMap (Single)"));
  EXPECT_EQ(Active(), "GeneratedMap");
  ASSERT_NE(StageInventory(), nullptr);
  EXPECT_EQ(StageInventory()->characterData->eCharacter, ECharacter::Fox);
  EXPECT_EQ(StageInventory()->weaponInventory->GetWeaponLevel(EWeapon::FireStaff), 1);
  EXPECT_EQ(MapController::runConfig->mapTierIndex, 0);
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(RunFlowTest, NoTestRunWithoutData) {
  std::string error;
  // The failure is reported twice, by the return value and by the text in `error`, and it must
  // happen before a run configuration is set.
  EXPECT_FALSE(StartTestRun("", 0, "", {}, error));
  EXPECT_EQ(error, "the data registry has no character or no map");
  EXPECT_EQ(MapController::runConfig, nullptr);
}

}  // namespace
