/*
 * Checks the static game clock MyTime: scaled frame and step deltas, pausing, timed scales, and
 * the timers that depend on the stage's state. The tests call Update for a frame and FixedUpdate
 * for a physics step with chosen lengths, then read the public static fields. Once Init has run,
 * the clock also reacts to GameManager's stage and run events, which the tests raise directly. The
 * clock and those events are global, so the fixture resets them around each test.
 */
#include "core/time/my_time.h"

#include <gtest/gtest.h>

#include <vector>

#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "enemies/enemy_manager.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/game_statics.h"

namespace {

// TearDown calls Cleanup because some tests call Init, which makes the clock listen to the game
// manager's static events. The engine is reset in SetUp, so objects left by an earlier test are
// gone before the next one.
class MyTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
  }
  void TearDown() override {
    MyTime::Cleanup();
    testsupport::ResetRunCoreStatics();
  }

  // A stage game manager, playing unless told otherwise.
  GameManager* MakeGameManager(bool playing = true) {
    // The engine owns the object; the returned pointer is for setting flags and is not to be
    // deleted.
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->isPlaying = playing;
    return gm;
  }

  // Gives the timers nonzero and different values, so a change to one of them, or a mix-up of two,
  // can be seen.
  void SetDirtyTimers() {
    MyTime::stageTimer = 11;
    MyTime::runTimer = 22;
    MyTime::finalSwarmTimer = 33;
    MyTime::difficultyTimer = 44;
    MyTime::cryptTimer = 55;
  }
};

TEST_F(MyTimeTest, DeltasFollowTheScaleAndTimeSumsThem) {
  MyTime::timeScale = 2;
  MyTime::Update(0.25f);
  EXPECT_FLOAT_EQ(MyTime::deltaTime, 0.5f);
  MyTime::FixedUpdate(0.02f);
  EXPECT_FLOAT_EQ(MyTime::fixedDeltaTime, 0.04f);
  MyTime::Update(0.125f);
  // Only frames add to the time: 0.25 x 2 + 0.125 x 2 = 0.75. The fixed step between them adds one
  // tick and no time.
  EXPECT_FLOAT_EQ(MyTime::time, 0.75f);
  EXPECT_EQ(MyTime::tick, 1);
}

TEST_F(MyTimeTest, WhilePausedNothingMovesButStepsStillArrive) {
  MakeGameManager();
  MyTime::Update(0.5f);
  MyTime::FixedUpdate(0.02f);
  MyTime::SetTimeScale(0.5f, 2.0f);
  SetDirtyTimers();
  int ticks = 0;
  MyTime::A_Tick.AddLambda([&] { ++ticks; });

  MyTime::Pause();
  float timeBefore = MyTime::time;
  int tickBefore = MyTime::tick;
  // Ten frames of 0.25 s are 2.5 s, longer than the 2 s scale set above. If paused frames counted,
  // the scale would have ended by now.
  for (int i = 0; i < 10; ++i) {
    MyTime::Update(0.25f);
    MyTime::FixedUpdate(0.02f);
    EXPECT_EQ(MyTime::deltaTime, 0.0f);
    EXPECT_EQ(MyTime::fixedDeltaTime, 0.0f);
  }
  EXPECT_EQ(MyTime::time, timeBefore);
  EXPECT_EQ(MyTime::tick, tickBefore);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(MyTime::timescaleTimeRemaining, 2.0f) << "a timed scale must not count down while paused";
  EXPECT_EQ(MyTime::timeScale, 0.5f);
  EXPECT_EQ(MyTime::stageTimer, 11);
  EXPECT_EQ(MyTime::runTimer, 22);
  EXPECT_EQ(MyTime::difficultyTimer, 44);

  MyTime::Unpause();
  // The first step after the unpause counts again, and it raises the tick event that the paused
  // steps held back.
  MyTime::FixedUpdate(0.02f);
  EXPECT_EQ(MyTime::tick, tickBefore + 1);
  EXPECT_EQ(ticks, 1);
}

TEST_F(MyTimeTest, PauseAndUnpauseAnnounceEveryCallAndRecordTheUnpauseTick) {
  std::vector<bool> seen;
  MyTime::A_Pause.AddLambda([&](bool p) { seen.push_back(p); });
  // Three steps bring the tick to 3, which is the value the unpause must record.
  for (int i = 0; i < 3; ++i) MyTime::FixedUpdate(0.02f);
  MyTime::Pause();
  // A second pause changes no state but is still announced, so listeners have to accept the same
  // value twice in a row.
  MyTime::Pause();
  EXPECT_TRUE(MyTime::paused);
  MyTime::Unpause();
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(MyTime::unpauseTick, 3);
  // Player input waits for the first counted step after the unpause.
  EXPECT_FALSE(MyTime::unpauseTick < MyTime::tick);
  MyTime::FixedUpdate(0.02f);
  EXPECT_TRUE(MyTime::unpauseTick < MyTime::tick);
}

// In Script mode the engine's physics waits to be stepped by hand, so bodies stand still during a
// pause. Unpausing must bring the Fixed mode back.
TEST_F(MyTimeTest, PauseSwitchesPhysicsToScriptedSimulation) {
  MyTime::Pause();
  EXPECT_EQ(engine::Physics::simulationMode(), engine::SimulationMode::Script);
  MyTime::Unpause();
  EXPECT_EQ(engine::Physics::simulationMode(), engine::SimulationMode::Fixed);
}

TEST_F(MyTimeTest, TimedScaleEndsAfterItsRealDurationWhateverTheScale) {
  int changes = 0;
  MyTime::A_TimeScaleChange.AddLambda([&] { ++changes; });
  MyTime::SetTimeScale(0.5f, 2.0f);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(MyTime::timeScale, 0.5f);

  // Frames of 0.25 s of real time: the scale holds for seven and ends on the eighth, even though
  // only 1 s of game time has passed.
  for (int i = 0; i < 7; ++i) {
    MyTime::Update(0.25f);
    EXPECT_EQ(MyTime::timeScale, 0.5f) << "frame " << i;
  }
  // Seven frames have used 1.75 s of the 2 s. Two paused frames would be more than enough to end
  // the scale if they counted.
  MyTime::Pause();
  MyTime::Update(0.25f);
  MyTime::Update(0.25f);
  MyTime::Unpause();
  EXPECT_EQ(MyTime::timeScale, 0.5f) << "paused frames do not count down";
  MyTime::Update(0.25f);
  EXPECT_EQ(MyTime::timeScale, 1.0f);
  // Eight unpaused frames of 0.25 s at half speed make 1 s. The eighth still runs at the old scale
  // and the reset takes effect after it; otherwise the total would be 1.125.
  EXPECT_FLOAT_EQ(MyTime::time, 1.0f);
  EXPECT_EQ(changes, 2);

  MyTime::Update(0.25f);
  EXPECT_EQ(changes, 2) << "the reset is announced once";
}

TEST_F(MyTimeTest, ScaleWithoutDurationStaysUntilReset) {
  // A duration of 0 means no countdown, not an immediate end, so the scale holds through 25 s of
  // frames.
  MyTime::SetTimeScale(3.0f, 0.0f);
  for (int i = 0; i < 100; ++i) MyTime::Update(0.25f);
  EXPECT_EQ(MyTime::timeScale, 3.0f);
  MyTime::ResetTimeScale();
  EXPECT_EQ(MyTime::timeScale, 1.0f);
}

TEST_F(MyTimeTest, DirectScaleSetRaisesNothing) {
  int changes = 0;
  MyTime::A_TimeScaleChange.AddLambda([&] { ++changes; });
  // Writing the field changes the next delta but skips the event, which comes from SetTimeScale
  // and from the end of a timed scale.
  MyTime::timeScale = 0.25f;
  MyTime::Update(1.0f);
  EXPECT_FLOAT_EQ(MyTime::deltaTime, 0.25f);
  EXPECT_EQ(changes, 0);
}

// Which timers move in one frame of 1 s, by the stage's state.
TEST_F(MyTimeTest, TimersAdvanceOnlyWhilePlayingWithCryptAndFinalBossGating) {
  // The flags that describe a stage, then how far each timer should move in that frame. The last
  // field has an underscore because crypt is already the flag's name.
  struct Row {
    const char* what;
    bool manager, playing, crypt, countdown, finalSwarm, finalBossStage;
    float stage, run, swarm, difficulty, crypt_;
  };
  // The stage timer stands still in a crypt, and the crypt timer needs both the crypt and its
  // countdown. The swarm timer needs the final swarm, and the difficulty timer stops in the
  // final-boss stage. The run timer moves whenever the manager is playing.
  const Row rows[] = {
      {"no game manager", false, false, false, false, false, false, 0, 0, 0, 0, 0},
      {"spawn portal still open", true, false, false, false, false, false, 0, 0, 0, 0, 0},
      {"playing a stage", true, true, false, false, false, false, 1, 1, 0, 1, 0},
      {"playing in the final swarm", true, true, false, false, true, false, 1, 1, 1, 1, 0},
      {"crypt before its countdown", true, true, true, false, false, false, 0, 1, 0, 1, 0},
      {"crypt counting down", true, true, true, true, false, false, 0, 1, 0, 1, 1},
      {"countdown flag outside a crypt", true, true, false, true, false, false, 1, 1, 0, 1, 0},
      {"final-boss stage", true, true, false, false, false, true, 1, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row starts from fresh objects and zeroed timers, so the expected values are plain
    // amounts and no manager from the row before can drive them.
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    if (r.manager) {
      GameManager* gm = MakeGameManager(r.playing);
      gm->isCrypt = r.crypt;
      gm->isDungeonTimerStarted = r.countdown;
      auto* em = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
      // The final-swarm flag lives on the summoner controller, which is created here by hand
      // because the row sets it before any frame has run.
      em->summonerController = std::make_unique<SummonerController>();
      em->summonerController->stageTime = 300;
      em->summonerController->isFinalSwarmStarted = r.finalSwarm;
    }
    MapController::isFinalBossStage = r.finalBossStage;

    MyTime::Update(1.0f);
    EXPECT_EQ(MyTime::stageTimer, r.stage);
    EXPECT_EQ(MyTime::runTimer, r.run);
    EXPECT_EQ(MyTime::finalSwarmTimer, r.swarm);
    EXPECT_EQ(MyTime::difficultyTimer, r.difficulty);
    EXPECT_EQ(MyTime::cryptTimer, r.crypt_);
    EXPECT_EQ(MyTime::time, 1.0f) << "game time runs whatever the stage does";
  }
}

TEST_F(MyTimeTest, ADestroyedGameManagerStopsTheTimers) {
  GameManager* gm = MakeGameManager();
  MyTime::Update(1.0f);
  EXPECT_EQ(MyTime::runTimer, 1.0f);
  // The clock must notice that the manager is gone and treat it like a missing one, instead of
  // reading a destroyed object.
  engine::DestroyImmediate(&gm->gameObject());
  MyTime::Update(1.0f);
  EXPECT_EQ(MyTime::runTimer, 1.0f);
}

TEST_F(MyTimeTest, LaterStageRoundsTheRunTimerDownAndKeepsDifficulty) {
  MyTime::Init();
  MapController::index = 1;
  // The fractions are chosen to tell the two apart: the run timer is rounded down to 312, the
  // difficulty timer keeps its 250.3.
  MyTime::runTimer = 312.7f;
  MyTime::difficultyTimer = 250.3f;
  MyTime::stageTimer = 100;
  MyTime::finalSwarmTimer = 5;
  MyTime::tick = 900;
  MyTime::unpauseTick = 800;
  MyTime::SetTimeScale(0.5f, 3.0f);
  // The scale and the pause are set before the listeners are added, so the lists below hold just
  // what the stage start raises: one unpause and no scale change.
  MyTime::Pause();
  int changes = 0;
  std::vector<bool> pauses;
  MyTime::A_TimeScaleChange.AddLambda([&] { ++changes; });
  MyTime::A_Pause.AddLambda([&](bool p) { pauses.push_back(p); });

  GameManager::A_StageStarted.Raise();

  EXPECT_EQ(MyTime::runTimer, 312.0f);
  EXPECT_EQ(MyTime::difficultyTimer, 250.3f);
  EXPECT_EQ(MyTime::stageTimer, 0);
  EXPECT_EQ(MyTime::finalSwarmTimer, 0);
  EXPECT_EQ(MyTime::tick, 0);
  EXPECT_EQ(MyTime::unpauseTick, 0);
  EXPECT_EQ(MyTime::timescaleTimeRemaining, 0);
  EXPECT_EQ(MyTime::timeScale, 1.0f);
  EXPECT_EQ(changes, 0) << "a new stage returns to normal silently";
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(pauses, (std::vector<bool>{false}));
}

TEST_F(MyTimeTest, FirstStageOfARunZeroesRunAndDifficulty) {
  MyTime::Init();
  // Index 0 marks the first stage of a run, where both timers go to zero instead of being carried
  // over.
  MapController::index = 0;
  MyTime::runTimer = 312.7f;
  MyTime::difficultyTimer = 250.3f;
  MyTime::cryptTimer = 7;

  GameManager::A_StageStarted.Raise();
  EXPECT_EQ(MyTime::runTimer, 0);
  EXPECT_EQ(MyTime::difficultyTimer, 0);
  EXPECT_EQ(MyTime::cryptTimer, 7) << "the game manager resets the crypt timer, not the clock";
}

TEST_F(MyTimeTest, RunStartUnpausesAndZeroesTheRunButKeepsTheCountdownState) {
  MyTime::Init();
  MyTime::stageTimer = 3;
  MyTime::runTimer = 4;
  MyTime::difficultyTimer = 5;
  // The scale and its remaining time are written directly, without SetTimeScale.
  MyTime::timeScale = 0.5f;
  MyTime::timescaleTimeRemaining = 1.5f;
  MyTime::Pause();
  int changes = 0;
  MyTime::A_TimeScaleChange.AddLambda([&] { ++changes; });

  GameManager::A_RunStarted.Raise();
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(MyTime::stageTimer, 0);
  EXPECT_EQ(MyTime::runTimer, 0);
  EXPECT_EQ(MyTime::difficultyTimer, 0);
  EXPECT_EQ(MyTime::timeScale, 1.0f);
  // A run start puts the scale back to 1 but leaves the remaining time alone, whereas a stage
  // start zeroes it too.
  EXPECT_EQ(MyTime::timescaleTimeRemaining, 1.5f);
  EXPECT_EQ(changes, 0);
}

TEST_F(MyTimeTest, CleanupStopsListeningToTheGameManager) {
  MyTime::Init();
  MyTime::Cleanup();
  // With index 0 a clock that was still listening would zero the run timer and the tick, so
  // unchanged values prove that both handlers are gone.
  MapController::index = 0;
  MyTime::runTimer = 9;
  MyTime::tick = 4;
  GameManager::A_StageStarted.Raise();
  GameManager::A_RunStarted.Raise();
  EXPECT_EQ(MyTime::runTimer, 9);
  EXPECT_EQ(MyTime::tick, 4);
}

// The boss fight gets a stage timer of its own from 0, while the run's total time continues.
TEST_F(MyTimeTest, CryptBossRestartsTheStageTimerOnly) {
  MyTime::stageTimer = 420;
  MyTime::runTimer = 500;
  MyTime::StartCryptBoss();
  EXPECT_EQ(MyTime::stageTimer, 0);
  EXPECT_EQ(MyTime::runTimer, 500);
}

}  // namespace
