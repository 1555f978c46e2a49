// The probe protocol with test probes on a booted stage: readiness deadlines, real-time and
// physics-step waits, refused spawns, overlapping probes, exceptions inside a probe and the stage
// ending under a waiting probe.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/time/my_time.h"
#include "diagnostics/booted_stage.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "enemies/enemy_manager.h"
#include "engine/routines/routines.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "world/ground_search.h"
#include "world/map_generation_controller.h"

namespace {

using Protocol = harnesstest::BootedStageTest;

// Finds the controller the tests use to host their own routines; null while no stage has one.
MapGenerationController* Controller() {
  return engine::FindObjectOfType<MapGenerationController>();
}

// Borrowed pointer to the first weapon in the inventory, or null. The checks run left to right,
// each guarding the next, and the empty check comes before front(), which is undefined on an empty
// container.
WeaponBase* FirstWeapon() {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player || !player->inventory || player->inventory->weaponInventory->weapons.empty()) return nullptr;
  return player->inventory->weaponInventory->weapons.front().second.get();
}

// Both routines are registered before Boot, whose extras name the probes to start. One has a need
// that is never met and the other has none, so the same run shows the wait ending at its deadline
// and ending early.
TEST_F(Protocol, AStageStartProbeWhosePlayerIsNeverReadyWritesItsMissingLineOnceAtItsDeadline) {
  ProbeStarts::Register("ProbeStationary", [](const ProbeArgs&) -> engine::Routine {
    MyPlayer* player = nullptr;
    const auto needs = [](MyPlayer&) { return false; };  // a prerequisite that never comes
    co_await WaitForReadyPlayer(player, 120, needs);
    // The wait ends the same way on success and at the deadline, so the probe has to ask again
    // which of the two it was.
    if (!IsReady(player, needs)) engine::Log::Info("Stationary probe: missing player or enemy manager");
  });
  ProbeStarts::Register("ProbeQuinsMask", [](const ProbeArgs&) -> engine::Routine {
    MyPlayer* player = nullptr;
    co_await WaitForReadyPlayer(player, 120);
    engine::Log::Info("Test probe: ready={0}", IsReady(player));
  });
  Boot({"--ez", "quillrun_stationary_probe", "true", "--ez", "quillrun_quins_mask_probe", "true"});
  // Ten seconds past the deadline, so that a second missing line would be caught as well.
  RunSeconds(130);
  const auto missing = With("Stationary probe: missing player or enemy manager");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NEAR(missing[0].time, 120.0f, 0.05f);
  // A probe whose needs are met goes on once generation is over and the player has started.
  const auto ready = With("Test probe: ready=True");
  ASSERT_EQ(ready.size(), 1u);
  // Far below the 120 s limit, which shows the wait ended through readiness.
  EXPECT_LT(ready[0].time, 5.0f);
}

TEST_F(Protocol, PhysicsStepWaitsStallWhilePausedAndRealTimeWaitsDoNot) {
  Boot();
  // Time for the stage to be generated and the player to start; the test above expects that within
  // five seconds.
  RunSeconds(6);
  MapGenerationController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  // Paused before the routines start, so no physics step can slip in ahead of the check.
  MyTime::Pause();
  // The lambda object is gone once this statement ends, while the coroutine lives on. It must
  // therefore capture nothing.
  controller->StartRoutine([]() -> engine::Routine {
    co_await WaitPhysicsStep();
    engine::Log::Info("Test probe: physics step");
  }());
  controller->StartRoutine([]() -> engine::Routine {
    co_await engine::RealSeconds(0.5f);
    engine::Log::Info("Test probe: real time");
  }());
  RunSeconds(1);
  EXPECT_EQ(Count("Test probe: real time"), 1);
  EXPECT_EQ(Count("Test probe: physics step"), 0);
  MyTime::Unpause();
  RunSeconds(0.1);
  EXPECT_EQ(Count("Test probe: physics step"), 1);
}

// The spawn at an invalid position returns null; the probe then writes its one line and switches
// the waves back on.
TEST_F(Protocol, ARefusedDiagnosticSpawnWritesOneFailureLineAndRestores) {
  Boot();
  RunSeconds(6);
  ASSERT_TRUE(EnemyManager::Instance);
  ASSERT_TRUE(EnemyManager::Instance->enabledWaves);
  const int enemies = EnemyManager::Instance->numEnemies;
  Controller()->StartRoutine([]() -> engine::Routine {
    SavedWaves waves;
    waves.SwitchOff();
    co_await engine::RealSeconds(0.5f);
    Enemy* target = SpawnDiagnosticEnemy(EEnemy::Goblin, GroundSearch::INVALID_POS);
    if (!target) {
      engine::Log::Info("Test probe: spawn failed");
      waves.Restore();
      co_return;
    }
    engine::Log::Info("Test probe: spawned");
  }());
  // Stops inside the probe's half-second wait, the only stretch in which the waves can be seen
  // switched off.
  RunSeconds(0.1);
  EXPECT_FALSE(EnemyManager::Instance->enabledWaves);
  RunSeconds(1);
  // Compares the whole list, so any extra harness line fails the test too. The first entry comes
  // from the boot.
  EXPECT_EQ(HarnessLines(), (std::vector<std::string>{"Android gameplay route: recovered map=Forest",
                                                      "Test probe: spawn failed"}));
  EXPECT_TRUE(EnemyManager::Instance->enabledWaves);
  EXPECT_LE(EnemyManager::Instance->numEnemies - enemies, 3);  // the waves' own, if any; no diagnostic one
  // A kind the manager accepts comes at the offset along the world axis, outside the waves.
  Enemy* goblin = SpawnDiagnosticEnemy(EEnemy::Goblin, OffsetFromPlayer(*MyPlayer::Instance, kWorldRight, 4));
  ASSERT_NE(goblin, nullptr);
  EXPECT_EQ(goblin->waveNumber, -1);
  EXPECT_FALSE(goblin->IsElite());
}

// The first probe holds the weapon from 0 to 1.0 s, the second runs from 0.5 to 2.0 s. The second
// finds the weapon already off, so it records none and must put none back.
TEST_F(Protocol, OverlappingProbesEachReenableOnlyTheWeaponsTheyDisabled) {
  Boot();
  RunSeconds(6);
  WeaponBase* weapon = FirstWeapon();
  ASSERT_NE(weapon, nullptr);
  ASSERT_TRUE(weapon->enabled);
  // The parameters are taken by value and so copied into the coroutine. A reference to the name
  // would dangle after the first wait.
  auto probe = [](float startAfter, float holdFor, std::string name) -> engine::Routine {
    co_await engine::RealSeconds(startAfter);
    DisabledWeapons disabled;
    disabled.DisableAll(*MyPlayer::Instance->inventory);
    engine::Log::Info("Test probe: {0} disabled={1}", name, static_cast<int>(disabled.weapons().size()));
    co_await engine::RealSeconds(holdFor);
    disabled.Restore();
  };
  Controller()->StartRoutine(probe(0, 1.0f, "first"));
  Controller()->StartRoutine(probe(0.5f, 1.5f, "second"));
  RunSeconds(1.2);  // the first has ended and put its weapon back
  EXPECT_TRUE(weapon->enabled);
  weapon->Disable();  // something else switches it off while the second runs
  // Reaches 2.2 s, past the second probe's Restore at 2.0 s, which must leave the weapon off.
  RunSeconds(1);
  EXPECT_EQ(Count("Test probe: first disabled=1"), 1);
  EXPECT_EQ(Count("Test probe: second disabled=0"), 1);
  EXPECT_FALSE(weapon->enabled);
}

// Protected runs its second function even when the first throws, and the exception still travels
// on and ends the routine. The waves are thus restored, but the line after the call is never
// written.
TEST_F(Protocol, AnExceptionInAProbesThirdStepRestoresItsProtectedValueAndEndsOnlyThatProbe) {
  Boot();
  RunSeconds(6);
  ASSERT_TRUE(EnemyManager::Instance->enabledWaves);
  Controller()->StartRoutine([]() -> engine::Routine {
    co_await engine::NextFrame();
    co_await engine::RealSeconds(0.2f);
    SavedWaves waves;
    Protected(
        [&] {
          waves.SwitchOff();
          throw std::runtime_error("third step failed");
        },
        [&] { waves.Restore(); });
    engine::Log::Info("Test probe: after the failure");
  }());
  // Shares the controller with the failing probe and finishes well after it, at 1 s, which shows
  // that the exception stays within its own routine.
  Controller()->StartRoutine([]() -> engine::Routine {
    co_await engine::RealSeconds(1);
    engine::Log::Info("Test probe: second finished");
  }());
  RunSeconds(1.5);
  EXPECT_TRUE(EnemyManager::Instance->enabledWaves);
  EXPECT_EQ(Count("Test probe: after the failure"), 0);
  EXPECT_EQ(Count("Test probe: second finished"), 1);
  int errors = 0;
  for (const auto& l : lines)
    if (l.level == 'E' && l.text.find("third step failed") != std::string::npos) ++errors;
  // The exception must reach the log as an error, and just once.
  EXPECT_EQ(errors, 1);
  RunSeconds(1);  // the frame loop goes on
  EXPECT_TRUE(MyPlayer::Instance);
}

// The stage changes at 6 s, before the first probe's 8 s wait can end. The 12 s that follow leave
// the second stage's probe time to load and finish its own wait.
TEST_F(Protocol, AStageUnloadStopsWaitingProbesWithoutALine) {
  ProbeStarts::Register("ProbeGreedShrine", [](const ProbeArgs&) -> engine::Routine {
    // Read before the wait, because the index changes with the stage. A first probe that survived
    // would still report 0 and be caught below.
    const int stage = MapController::index;
    co_await engine::RealSeconds(8);
    engine::Log::Info("Test probe: still here on stage {0}", stage);
  });
  Boot({"--ez", "quillrun_greed_shrine_probe", "true"});
  RunSeconds(6);
  MapController::LoadNextStage();
  RunSeconds(12);
  // One route line for each of the two stages, which shows the second one really started.
  EXPECT_EQ(Count("Android gameplay route"), 2);
  // The second stage's own probe runs to its end; the first stage's went with its stage.
  EXPECT_EQ(HarnessLines().back(), "Test probe: still here on stage 1");
  EXPECT_EQ(Count("Test probe: still here on stage 0"), 0);
}

// Ten tries have nine gaps of 0.5 s between them, hence 4.5 s. A further wait after the last try
// would make it 5 s and fail.
TEST_F(Protocol, TheLiveEnemySearchTriesTenTimesHalfASecondApart) {
  Boot();
  MapGenerationController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  // A wave enemy would end the search early.
  EnemyManager::Instance->enabledWaves = false;
  controller->StartRoutine([]() -> engine::Routine {
    Enemy* enemy = nullptr;
    co_await FindLiveEnemy(enemy);
    engine::Log::Info(enemy ? "Test probe: found" : "Burn probe: no live enemy");
  }());
  // Line times count from an earlier start than this search, so its own start is subtracted.
  const float started = Now();
  RunSeconds(6);
  const auto none = With("Burn probe: no live enemy");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_NEAR(none[0].time - started, 4.5f, 0.05f);
}

// Members are reached by class name and member name as text. An unknown name, even one that
// differs only in case, throws out_of_range; a known name asked for with the wrong type throws
// invalid_argument.
TEST(NamedMembersTest, ExactNamesReachTheMembersAndAnythingElseIsAnError) {
  RegisterProbeMembers();
  // This test has no fixture, so it clears the engine itself before and after. The player pointer
  // must not be used past the last Reset.
  engine::Engine::Reset();
  auto* player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
  // Field returns a reference, so the assignment writes straight into the player.
  NamedMembers::Field<bool>(*player, "MyPlayer", "isInvincible") = true;
  NamedMembers::Field<float>(*player, "MyPlayer", "damageCooldownOverAtTime") = 7.5f;
  EXPECT_TRUE(player->isInvincible);
  EXPECT_FLOAT_EQ(player->damageCooldownOverAtTime, 7.5f);
  EXPECT_THROW(NamedMembers::Field<bool>(*player, "MyPlayer", "isinvincible"), std::out_of_range);
  EXPECT_THROW(NamedMembers::Field<int>(*player, "MyPlayer", "isInvincible"), std::invalid_argument);
  engine::Engine::Reset();
}

// Plain stand-alone type whose total shows which calls really ran.
struct Counter {
  int total = 0;
};

TEST(NamedMembersTest, ANamedMethodIsInvokedWithItsOwnArgumentTypesOnly) {
  // The unary plus turns the lambda into a plain function pointer, from which the class and
  // argument types can be deduced.
  NamedMembers::RegisterMethod(
      "Counter", "Add", +[](Counter& c, int n) { c.total += n; });
  Counter counter;
  NamedMembers::Invoke<Counter, int>(counter, "Counter", "Add", 3);
  NamedMembers::Invoke<Counter, int>(counter, "Counter", "Add", 4);
  EXPECT_EQ(counter.total, 7);
  // A float is refused although it would convert to int. The extra parentheses keep the macro from
  // splitting at the comma between the template arguments.
  EXPECT_THROW((NamedMembers::Invoke<Counter, float>(counter, "Counter", "Add", 1.0f)),
               std::invalid_argument);
  EXPECT_THROW((NamedMembers::Invoke<Counter, int>(counter, "Counter", "add", 1)), std::out_of_range);
  EXPECT_THROW(NamedMembers::Field<int>(counter, "Counter", "Add"), std::invalid_argument)
      << "a method is no field";
  // Still 3 + 4: the refused calls must not have run the method.
  EXPECT_EQ(counter.total, 7);
}

}  // namespace
