// The run state the layers below the run read through core/run_state: each answer comes from the
// live game manager and run controller once the boot's hooks are in, and is "no stage" without them.
#include "run/boot/run_hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/data/encounter_services.h"
#include "core/data/enemy_data.h"
#include "core/data/external_data.h"
#include "core/run_state/run_state.h"
#include "enemies/enemy_stats.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "mods/lua/vantrelo_map_lua_hooks.h"
#include "pickups/money_utility.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"
#include "run/run/game_manager.h"
#include "run/run/loading_screen.h"
#include "run/run/map_controller.h"
#include "support/game_statics.h"
#include "support/lua_library.h"

namespace {

// Checks that values set on the live GameManager, MapController and related statics come back
// through the RunState facade, and that the facade falls back to neutral answers without a stage.
// SetUp clears the engine and statics before installing the hooks; a test that needs a stage then
// calls Make, and the one for missing answers does not. Because the state is static and shared
// across tests, TearDown clears it again and ends by installing the hooks, even after a test has
// removed them.
class RunHooksTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    InstallRunHooks();
  }
  void TearDown() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    // The loading row sets this flag to true, and it is lowered by hand so that later tests do not
    // start in a loading state.
    LoadingScreen::isLoading = false;
    InstallRunHooks();
  }
  // The returned pointer is borrowed: the component belongs to the created game object and must
  // not be used after Engine::Reset.
  GameManager* Make() { return engine::GameObject::Create("GameManager")->AddComponent<GameManager>(); }
};

TEST_F(RunHooksTest, TheAnnouncementsAreOneEventUnderBothNames) {
  // Addresses are compared, not contents: two separate events could look alike, but only a shared
  // object lets a listener added under one name hear what is raised under the other.
  EXPECT_EQ(&GameManager::A_StageStarted, &RunState::A_StageStarted);
  EXPECT_EQ(&GameManager::A_RunStarted, &RunState::A_RunStarted);
  EXPECT_EQ(&GameManager::A_GameOver, &RunState::A_GameOver);
  EXPECT_EQ(&GameManager::A_DungeonStarted, &RunState::A_DungeonStarted);
  EXPECT_EQ(&GameManager::A_DungeonEnded, &RunState::A_DungeonEnded);
  EXPECT_EQ(&MapController::A_NewRunStarted, &RunState::A_NewRunStarted);
  std::vector<std::string> heard;
  RunState::A_StageStarted.AddLambda([&] { heard.push_back("stage"); });
  RunState::A_RunStarted.AddLambda([&] { heard.push_back("run"); });
  // The stage index is static, so it is put at the first stage before the manager exists and its
  // frames run.
  MapController::index = 0;
  Make();
  engine::Engine::RunFrames(2);
  // Comparing the whole list checks order and count together: the stage is announced before the
  // run, and each is heard exactly once in the two frames.
  EXPECT_EQ(heard, (std::vector<std::string>{"stage", "run"}));
}

// Each row changes one value on the live objects and reads it back through the facade, so a hook
// wired to the wrong field shows.
TEST_F(RunHooksTest, EveryAnswerFollowsTheLiveStageAndRun) {
  GameManager* gm = Make();
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(RunState::HasStage());
  // A content map with a real script: it spawns 2.5 times as much, and on stage 2 its enemies have
  // 1.5 times the health, Goblins twice that again.
  testsupport::UseBuiltLuaLibrary();
  // Both health flags are switched on at once because the row that needs them acts by making this
  // the current map. The spawn flag stays off here, since switching it on is itself the change
  // another row makes.
  auto scripted = std::make_shared<VantreloExternalMapData>();
  scripted->externalId = "pack:scripted";
  scripted->luaSource =
      "function stage_spawn_multiplier(a) return 2.5 end\n"
      "function stage_enemy_health_multiplier(a) if a.input == 2 then return 1.5 end return 1 end\n"
      "function enemy_health_multiplier(a) if a.enemy == 'Goblin' then return 2 end return 1 end\n";
  scripted->luaStageEnemyHealthMultiplier = true;
  scripted->luaEnemyHealthMultiplier = true;
  // `seen` must be false before `change` and true after it, so a row needs a value that differs
  // from what the earlier rows left behind.
  struct Row {
    const char* what;
    std::function<void()> change;
    std::function<bool()> seen;
  };
  // The masks all get different non-zero numbers, such as 256 for 1 << 8 and 768 for 3 << 8, so an
  // answer read from a neighbouring mask does not match. Rows run in this order on the same
  // objects, and their changes add up.
  const std::vector<Row> rows = {
      {"whatIsGround", [&] { gm->whatIsGround = 1 << 8; },
       [] { return RunState::Masks().whatIsGround == 1 << 8; }},
      {"whatIsGroundAndObjects", [&] { gm->whatIsGroundAndObjects = 3 << 8; },
       [] { return RunState::Masks().whatIsGroundAndObjects == 3 << 8; }},
      {"whatIsEnemy", [&] { gm->whatIsEnemy = 1 << 10; },
       [] { return RunState::Masks().whatIsEnemy == 1 << 10; }},
      {"whatIsPlayer", [&] { gm->whatIsPlayer = 1 << 11; },
       [] { return RunState::Masks().whatIsPlayer == 1 << 11; }},
      {"whatIsCameraCollision", [&] { gm->whatIsCameraCollision = 5; },
       [] { return RunState::Masks().whatIsCameraCollision == 5; }},
      {"whatIsProjectileRaycast", [&] { gm->whatIsProjectileRaycast = 6; },
       [] { return RunState::Masks().whatIsProjectileRaycast == 6; }},
      {"whatIsProjectileObstruction", [&] { gm->whatIsProjectileObstruction = 7; },
       [] { return RunState::Masks().whatIsProjectileObstruction == 7; }},
      {"whatIsObjects", [&] { gm->whatIsObjects = 9; }, [] { return RunState::Masks().whatIsObjects == 9; }},
      {"whatIsBlockingRails", [&] { gm->whatIsBlockingRails = 10; },
       [] { return RunState::Masks().whatIsBlockingRails == 10; }},
      {"isPlaying", [&] { gm->isPlaying = true; }, [] { return RunState::IsPlaying(); }},
      {"isGameOver", [&] { gm->isGameOver = true; }, [] { return RunState::IsGameOver(); }},
      {"isCrypt", [&] { gm->isCrypt = true; }, [] { return RunState::IsCrypt(); }},
      {"isDungeonTimerStarted", [&] { gm->isDungeonTimerStarted = true; },
       [] { return RunState::IsDungeonTimerStarted(); }},
      {"isDungeonOvertime", [&] { gm->isDungeonOvertime = true; },
       [] { return RunState::IsDungeonOvertime(); }},
      {"challenge modifier", [] { ChallengesTracker::modifierNames.insert("crypt"); },
       [] { return RunState::HasChallengeModifier("crypt") && !RunState::HasChallengeModifier("no_xp"); }},
      {"stage spawn multiplier", [&] { scripted->luaStageSpawnMultiplier = true; },
       [&] { return RunState::StageSpawnMultiplier(*scripted, 1) == 2.5f; }},
      {"content map enemy multiplier",
       [&] {
         // Index 1 is the second stage, which the script sees as input 2; only then does its stage
         // function return 1.5.
         MapController::currentMap = scripted;
         MapController::index = 1;
       },
       [&] {
         EnemyData goblin;
         goblin.enemyName = EEnemy::Goblin;
         // Its name keeps the default, and the expected 1.5 shows that the script's Goblin branch
         // does not apply to it.
         EnemyData skeleton;
         // The two health factors multiply: 1.5 for the stage times 2 for the Goblin gives 3,
         // while the skeleton gets 1.5 alone. Speed stays at 1, which shows that the health
         // functions do not leak into other values.
         return EnemyStats::ContentMapMultiplier(goblin, EnemyStats::MapValue::Hp) == 3 &&
                EnemyStats::ContentMapMultiplier(skeleton, EnemyStats::MapValue::Hp) == 1.5f &&
                EnemyStats::ContentMapMultiplier(goblin, EnemyStats::MapValue::Speed) == 1;
       }},
      {"chest price", [] { MoneyUtility::chestsPurchased = 200; },
       [] {
         // The hook is tested for presence before it is called. With 200 chests bought the price
         // sits at the largest 32-bit int, and the comparison is made in float, where 2147483647
         // rounds to 2147483648.
         return EncounterServices::chestPrice &&
                EncounterServices::chestPrice() == static_cast<float>(MoneyUtility::GetChestPrice()) &&
                MoneyUtility::GetChestPrice() == 2147483647;
       }},
      {"bossCurses", [&] { gm->bossCurses = 3; }, [] { return RunState::BossCurses() == 3; }},
      {"gameTimer", [&] { gm->gameTimer = 12.5f; }, [] { return RunState::GameTimer() == 12.5f; }},
      {"stage index", [] { MapController::index = 2; },
       [] { return RunState::StageIndex() == 2 && !RunState::IsFirstStage(); }},
      {"final boss stage", [] { MapController::isFinalBossStage = true; },
       [] { return RunState::IsFinalBossStage(); }},
      {"loading", [] { LoadingScreen::isLoading = true; }, [] { return RunState::IsLoading(); }},
  };
  // No frame runs inside this loop, so the manager gets no update between a change and its
  // reading, and values such as the 12.5 timer can be compared exactly.
  for (const Row& row : rows) {
    EXPECT_FALSE(row.seen()) << row.what << " before the change";
    row.change();
    EXPECT_TRUE(row.seen()) << row.what << " after the change";
  }
  // These statics do not belong to the game objects, so the changes the rows made to them are
  // undone here by hand.
  ChallengesTracker::modifierNames.clear();
  VantreloMapLuaHooks::Reset();
  MoneyUtility::chestsPurchased = 0;
  // And the actions reach it.
  gm->isDungeonTimerStarted = false;
  RunState::StartDungeonTimer();
  EXPECT_TRUE(gm->isDungeonTimerStarted);
}

TEST_F(RunHooksTest, WithoutTheHooksOrAStageEveryAnswerIsNoStage) {
  // The installed case comes first because removal lasts for the rest of the loop. No manager is
  // made in either pass, so both must give the same answers.
  for (bool installed : {true, false}) {
    if (!installed) RemoveRunHooks();
    SCOPED_TRACE(installed ? "installed, no stage" : "not installed");
    EXPECT_FALSE(RunState::HasStage());
    EXPECT_EQ(RunState::Masks().whatIsGroundAndObjects, 0);
    EXPECT_FALSE(RunState::IsPlaying());
    EXPECT_FALSE(RunState::IsCrypt());
    EXPECT_EQ(RunState::BossCurses(), 0);
    EXPECT_EQ(RunState::StageIndex(), 0);
    EXPECT_EQ(RunState::CurrentMap(), nullptr);
    EXPECT_EQ(RunState::CurrentChallenge(), nullptr);
    EXPECT_FALSE(RunState::StagePlayer());
    EXPECT_FALSE(RunState::StagePlayerPosition());
    EXPECT_FALSE(RunState::StageCharacterLevel());
    // With no run to scale it, the health passed in comes back unchanged: 40 stays 40.
    EXPECT_EQ(RunState::RunEnemyHp(40.0f), 40.0f);
    EXPECT_EQ(RunState::TakeDamageNumber(), nullptr);
    RunState::StopDungeon();  // nothing to stop, and nothing breaks
  }
  // The loop ended with the hooks removed, so the list must name something here. That makes the
  // empty list after the reinstall meaningful, as a list that was empty all along would fail this
  // line.
  EXPECT_FALSE(MissingRunHooks().empty());
  InstallRunHooks();
  EXPECT_TRUE(MissingRunHooks().empty());
}

}  // namespace
