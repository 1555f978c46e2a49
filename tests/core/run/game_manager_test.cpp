/*
 * Checks the object that leads a run through its stages: the announcements at the start of a
 * stage, the rule that only one such object lives, the crypt's start and stop, and the end of the
 * run. Much of the state involved is static or belongs to the engine, so the fixture resets both
 * around each test. It records the announcements in a log, so their order can be compared as well
 * as their number.
 */
#include "core/run/game_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/run/map_controller.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "support/game_statics.h"

namespace {

class GameManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::LayerMask::SetLayerName(9, "Object");
    engine::LayerMask::SetLayerName(10, "Enemy");
    // The events are static while these lambdas write to this fixture's log, so they must not
    // outlive it.
    GameManager::A_StageStarted.AddLambda([&] { log.push_back("stage"); });
    GameManager::A_RunStarted.AddLambda([&] { log.push_back("run"); });
  }
  void TearDown() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
  GameManager* Make() { return engine::GameObject::Create("GameManager")->AddComponent<GameManager>(); }
  std::vector<std::string> log;
};

TEST_F(GameManagerTest, FirstStageAnnouncesStageThenRun) {
  MapController::index = 0;
  GameManager* gm = Make();
  engine::Engine::RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"stage", "run"}));
  EXPECT_TRUE(gm->HasRaisedRunStarted);
}

TEST_F(GameManagerTest, LaterStageAnnouncesOnlyTheStage) {
  MapController::index = 2;
  Make();
  engine::Engine::RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"stage"}));
}

TEST_F(GameManagerTest, ASecondGameManagerDestroysItselfAndAnnouncesNothing) {
  GameManager* first = Make();
  GameManager* second = Make();
  // Taken before any frame runs: the handle turns false once its object is destroyed, while the
  // raw pointer must not be used after that.
  engine::Handle<GameManager> secondHandle(second);
  EXPECT_EQ(GameManager::Instance.get(), first);
  engine::Engine::RunFrames(2);
  EXPECT_FALSE(secondHandle);
  // The map index is left as SetUp leaves it, which counts as the first stage, so the surviving
  // manager announces both, once.
  EXPECT_EQ(log, (std::vector<std::string>{"stage", "run"}));
}

TEST_F(GameManagerTest, CryptStartsAndStops) {
  GameManager* gm = Make();
  // A leftover value, to show that StartDungeon sets the timer back to 0.
  MyTime::cryptTimer = 33;
  int started = 0, ended = 0;
  GameManager::A_DungeonStarted.AddLambda([&] { ++started; });
  GameManager::A_DungeonEnded.AddLambda([&] { ++ended; });

  gm->StartDungeon(90);
  EXPECT_TRUE(gm->isCrypt);
  EXPECT_EQ(gm->cryptIndex, 0);
  EXPECT_EQ(gm->dungeonTimeToComplete, 90);
  EXPECT_EQ(MyTime::cryptTimer, 0);
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(10, 8));
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(10, 9));
  gm->StartDungeonTimer();

  auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
  auto* alive = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
  alive->id = 1;
  alive->hp = 10;
  manager->RegisterEnemy(alive);

  gm->StopDungeon();
  EXPECT_FALSE(gm->isCrypt);
  EXPECT_TRUE(gm->isDungeonTimerStarted) << "the countdown flag stays";
  // True straight after StopDungeon, with no frame run in between.
  EXPECT_TRUE(alive->IsDeadOrDyingNextFrame()) << "the crypt's enemies leave with it";
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(10, 8));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(10, 9));
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ended, 1);

  gm->StartDungeon(30);
  // The index counts the crypts started, 0 and then 1; StopDungeon does not turn it back.
  EXPECT_EQ(gm->cryptIndex, 1);
}

TEST_F(GameManagerTest, CryptRuleUsesTheChallengeLimit) {
  GameManager* gm = Make();
  auto challenge = std::make_shared<ChallengeData>();
  challenge->targetValue = 240;
  MapController::runConfig = std::make_shared<RunConfig>();
  MapController::runConfig->challenge = challenge;
  // With this name present, the challenge's targetValue of 240 replaces the 90 passed in. The
  // crypt test before this one sets neither and keeps its 90.
  ChallengesTracker::modifierNames.insert("crypt");
  gm->StartDungeon(90);
  EXPECT_EQ(gm->dungeonTimeToComplete, 240);
}

TEST_F(GameManagerTest, VictoryEndsTheRun) {
  GameManager* gm = Make();
  int over = 0;
  GameManager::A_GameOver.AddLambda([&] { ++over; });
  // Game over is set and announced inside this call, without waiting for a frame.
  gm->OnTeleportAway();
  EXPECT_TRUE(gm->isGameOver);
  EXPECT_EQ(over, 1);
}

}  // namespace
