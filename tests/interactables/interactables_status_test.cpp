/*
 * Checks the tally that InteractablesStatus keeps, one row per debug name with the number placed
 * and the number used. Static events feed it: a spawn adds to the total, a switch-off takes one
 * away, and a successful interaction or a kind's own finishing event adds a use. Some tests raise
 * these events directly, while the later ones let a started object or a DetectInteractables raise
 * them. The counter listens between Init and Cleanup, so SetUp and TearDown frame each test with
 * that pair.
 */
#include "interactables/interactables_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run/game_manager.h"
#include "engine/loop/loop.h"
#include "interactables/base_interactable.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactable_shady_guy.h"
#include "player/my_player.h"
#include "support/game_statics.h"
#include "ui/hud/ui_manager.h"
#include "world/map_generation_controller.h"

namespace {

// A pot-like interactable: counts under its debug name, used once.
class TestPot : public BaseInteractable {
 public:
  std::string debugName = "Pots";
  bool broken = false;
  // The first use succeeds and later ones are refused, which gives the tests both results from a
  // single object.
  bool Interact() override {
    if (broken) return false;
    broken = true;
    return true;
  }
  std::string GetInteractString() override { return "Break pot"; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};

class InteractablesStatusTest : public testing::Test {
 protected:
  // The resets come before Init, so the counter subscribes to events and starts from rows that no
  // earlier test has touched.
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    InteractablesStatus::Init();
    InteractablesStatus::A_InteractableUsed.AddLambda([&](const std::string& n) { used.push_back(n); });
    InteractablesStatus::A_InteractableSpawned.AddLambda([&](const std::string& n) { spawned.push_back(n); });
  }
  void TearDown() override {
    InteractablesStatus::Cleanup();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

  // Null means the name has no row, which differs from a row whose counts are zero. The pointer
  // leads into the map, so fetch it again after an event that may erase rows.
  const InteractablesStatus::InteractableStatusContainer* Row(const std::string& name) {
    auto it = InteractablesStatus::interactablesByName.find(name);
    return it == InteractablesStatus::interactablesByName.end() ? nullptr : &it->second;
  }

  // The player's detector, with a HUD root that has no reward window open.
  DetectInteractables* MakeDetector() {
    // The tests reach this same HUD through UiManager::Instance when they need to pretend that a
    // window is open.
    auto* ui = engine::GameObject::Create("Hud")->AddComponent<UiManager>();
    ui->encounterWindows = ui->gameObject().AddComponent<EncounterWindows>();
    // Interaction also needs the stage's player.
    engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    engine::GameObject* player = engine::GameObject::Create("Player");
    player->AddComponent<MyPlayer>();
    return player->AddComponent<DetectInteractables>();
  }

  std::vector<std::string> used, spawned;
};

// Three pots placed and one switched off leave 3 - 1 = 2 in total, so the row is done after two
// successful uses.
TEST_F(InteractablesStatusTest, PlacedUsedAndSwitchedOffCounts) {
  BaseInteractable::A_DebugSpawn.Raise("Pots");
  BaseInteractable::A_DebugSpawn.Raise("Pots");
  BaseInteractable::A_DebugSpawn.Raise("Pots");
  BaseInteractable::A_DebugDisable.Raise("Pots");
  BaseInteractable::A_DebugSpawn.Raise("");  // nameless objects are not counted
  BaseInteractable::A_DebugDisable.Raise("Chests");  // a kind never placed is ignored

  ASSERT_NE(Row("Pots"), nullptr);
  EXPECT_EQ(Row("Pots")->numTotal, 2);
  EXPECT_EQ(Row("Pots")->debugName, "Pots");
  EXPECT_EQ(Row("Chests"), nullptr);
  // Names are reported once per counted spawn: the switch-off takes nothing back, and the empty
  // name is not reported.
  EXPECT_EQ(spawned, (std::vector<std::string>{"Pots", "Pots", "Pots"}));
  EXPECT_FALSE(Row("Pots")->IsDone());

  auto* pot = engine::GameObject::Create("Pot")->AddComponent<TestPot>();
  // Uses are counted by name and event, not by object, so the same pot raised twice with true
  // counts as two.
  DetectInteractables::A_Interacted.Raise(pot, true);
  DetectInteractables::A_Interacted.Raise(pot, false);  // a refused use does not count
  // A success without an object has no name to count under; the total of uses stays at 1.
  DetectInteractables::A_Interacted.Raise(nullptr, true);
  EXPECT_EQ(Row("Pots")->numUsed, 1);
  DetectInteractables::A_Interacted.Raise(pot, true);
  EXPECT_TRUE(Row("Pots")->IsDone());
  EXPECT_EQ(used, (std::vector<std::string>{"Pots", "Pots"}));
}

// These three kinds add a use through their own events. For the microwave, a successful
// interaction must leave its row alone, or taking each cooked item would count as finishing it.
TEST_F(InteractablesStatusTest, KindsCountedByTheirOwnEvents) {
  for (const char* name : {"Charge Shrines", "Shady Guy", "Microwaves"}) BaseInteractable::A_DebugSpawn.Raise(name);

  auto* microwave = engine::GameObject::Create("Microwave")->AddComponent<InteractableMicrowave>();
  DetectInteractables::A_Interacted.Raise(microwave, true);
  EXPECT_EQ(Row("Microwaves")->numUsed, 0) << "a microwave counts when it explodes, not per use";

  // The charge counts even with false as its argument.
  ChargeShrine::A_Charged.Raise(false);
  // The merchant's row is found without the object, so a null pointer still counts.
  InteractableShadyGuy::A_ShadyGuyDone.Raise(nullptr);
  InteractableMicrowave::A_Exploded.Raise();
  EXPECT_EQ(Row("Charge Shrines")->numUsed, 1);
  EXPECT_EQ(Row("Shady Guy")->numUsed, 1);
  EXPECT_EQ(Row("Microwaves")->numUsed, 1);
}

// The end of a dungeon drops the two crypt rows and keeps the others; the start of a new map
// generation empties the whole table.
TEST_F(InteractablesStatusTest, CryptEndAndNewGenerationClearTheirRows) {
  for (const char* name : {"Crypt Chests", "Crypt Pots", "Pots"}) BaseInteractable::A_DebugSpawn.Raise(name);
  GameManager::A_DungeonEnded.Raise();
  EXPECT_EQ(Row("Crypt Chests"), nullptr);
  EXPECT_EQ(Row("Crypt Pots"), nullptr);
  ASSERT_NE(Row("Pots"), nullptr);
  MapGenerationController::A_PreGeneration.Raise();
  EXPECT_TRUE(InteractablesStatus::interactablesByName.empty());
}

TEST_F(InteractablesStatusTest, InitTwiceCountsOnceAndCleanupStopsCounting) {
  // SetUp has already called Init, so this is the second call. If it subscribed again, one spawn
  // would give a total of 2.
  InteractablesStatus::Init();
  BaseInteractable::A_DebugSpawn.Raise("Pots");
  EXPECT_EQ(Row("Pots")->numTotal, 1);
  InteractablesStatus::Cleanup();
  BaseInteractable::A_DebugSpawn.Raise("Pots");
  // The row outlives Cleanup and can still be read; it just stops growing.
  EXPECT_EQ(Row("Pots")->numTotal, 1);
}

TEST_F(InteractablesStatusTest, AnInteractableCountsItselfWhenItStarts) {
  engine::GameObject::Create("Pot")->AddComponent<TestPot>();
  // The pot announces itself when it starts, which takes a frame; creating the component is not
  // enough.
  engine::Engine::RunFrames(1);
  ASSERT_NE(Row("Pots"), nullptr);
  EXPECT_EQ(Row("Pots")->numTotal, 1);
}

TEST_F(InteractablesStatusTest, DetectorUsesTheHoveredObjectAndReportsTheResult) {
  DetectInteractables* detector = MakeDetector();
  auto* pot = engine::GameObject::Create("Pot")->AddComponent<TestPot>();
  // This frame lets the pot start and thereby get its row, which the check of numUsed at the end
  // reads.
  engine::Engine::RunFrames(1);
  std::vector<bool> results;
  DetectInteractables::A_Interacted.AddLambda([&](BaseInteractable* i, bool r) {
    EXPECT_EQ(i, pot);
    results.push_back(r);
  });

  detector->TryInteract();
  EXPECT_TRUE(results.empty()) << "nothing hovered, nothing used";
  detector->StartHover(pot);
  detector->TryInteract();
  detector->TryInteract();
  // Both attempts are reported, the second as false because the pot is already broken, and just
  // the successful one is counted.
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_EQ(Row("Pots")->numUsed, 1);
}

TEST_F(InteractablesStatusTest, DetectorRefusesWhileARewardWindowIsOpen) {
  DetectInteractables* detector = MakeDetector();
  auto* pot = engine::GameObject::Create("Pot")->AddComponent<TestPot>();
  detector->StartHover(pot);
  // Set by hand in place of a real open window. The refusal has to come before Interact, which the
  // unbroken pot and the absence of any event confirm.
  UiManager::Instance->encounterWindows->encounterInProgress = true;
  int events = 0;
  DetectInteractables::A_Interacted.AddLambda([&](BaseInteractable*, bool) { ++events; });
  detector->TryInteract();
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(pot->broken);
}

TEST_F(InteractablesStatusTest, DestroyedHoverIsDropped) {
  DetectInteractables* detector = MakeDetector();
  auto* pot = engine::GameObject::Create("Pot")->AddComponent<TestPot>();
  detector->StartHover(pot);
  // Destruction is immediate and no frame follows, so the detector's reference itself must notice
  // that its target is gone. The raw pot pointer must not be used from here on.
  engine::DestroyImmediate(&pot->gameObject());
  EXPECT_FALSE(detector->currentInteractable);
}

}  // namespace
