// The reward-window queue over recording windows: order, routing, the one pause flag, the
// next-stage list, game over, the frame of a finish, and the level-up handler.
#include "ui/hud/encounter_windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"
#include "world/spawn_player_portal.h"

namespace {

// The fixture points this at its own log in SetUp and clears it in TearDown. RecordingWindow
// writes through it without a check, so windows may open and close only between the two.
std::vector<std::string>* gLog = nullptr;

// Stands in for the windows of the queue. It draws nothing and writes its name and the call to the
// shared log, where the fixture also writes the opened and closed events, so a test can compare
// the whole order as one list of strings.
class RecordingWindow : public BaseEncounterWindow {
 public:
  std::string name;
  // When true, Open finishes the reward before it returns, so RewardFinished runs while the queue
  // is still inside its own call to Open.
  bool finishInOpen = false;
  void Open(EEncounter type) override {
    // Logged before the possible finish below, so that the open entry comes ahead of the close it
    // causes.
    gLog->push_back(name + ".open " + engine::EnumToString(type));
    if (finishInOpen) UiManager::Instance->encounterWindows->RewardFinished();
  }
  void OnClose() override { gLog->push_back(name + ".close"); }
};

// Swaps the queue's static hooks for lambdas that read the fixture's fields, so a test changes the
// player's state by assigning a bool. It then builds a HUD whose windows are recorders. The hooks,
// the events and the next-stage list are static and outlive a test, which is why TearDown puts
// each of them back.
class EncounterWindowsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    MyTime::paused = false;
    gLog = &log;
    // The order matters: TearDown restores these four by index, so a hook added here needs its
    // matching line there.
    saved = {EncounterWindows::playerExists, EncounterWindows::playerIsDead, EncounterWindows::playerIsTeleporting,
             EncounterWindows::playerIsMaxed};
    savedLevelUp = EncounterWindows::levelUpEvent;
    savedStageLevel = RunState::stageCharacterLevel;
    savedRandom = UpgradePicker::getRandomUpgrades;
    // The hooks read the fields at each call, so a test may flip them between two steps. They
    // capture this and must be gone before the fixture is.
    EncounterWindows::playerExists = [this] { return playerExists; };
    EncounterWindows::playerIsDead = [this] { return playerDead; };
    EncounterWindows::playerIsTeleporting = [this] { return teleporting; };
    EncounterWindows::playerIsMaxed = [this] { return maxed; };
    EncounterWindows::levelUpEvent = &levelUp;
    RunState::stageCharacterLevel = [this]() -> std::optional<int> { return stageLevel; };
    // Counts the automatic picks and offers no upgrade, so autoPicks tells a test whether the
    // handler chose by itself.
    UpgradePicker::getRandomUpgrades = [this] {
      ++autoPicks;
      return std::vector<std::shared_ptr<IUpgradable>>{};
    };
    EncounterWindows::nextMapQueue.clear();

    engine::GameObject* hud = engine::GameObject::Create("HUD");
    ui = hud->AddComponent<UiManager>();
    queue = hud->AddComponent<EncounterWindows>();
    // RecordingWindow reaches the queue through UiManager::Instance and this link, so it has to be
    // set before a window with finishInOpen opens.
    ui->encounterWindows = queue;
    levelup = Window(hud, "levelup");
    chest = Window(hud, "chest");
    generic = Window(hud, "generic");
    microwave = Window(hud, "microwave");
    queue->levelupScreen = levelup;
    queue->chestWindow = chest;
    queue->genericEncounterWindow = generic;
    queue->microwaveWindow = microwave;
    queue->itemPickWindow = Window(hud, "itemPick");

    opened = EncounterWindows::A_WindowOpened.AddLambda([this] { log.push_back("A_WindowOpened"); });
    closed = EncounterWindows::A_WindowClosed.AddLambda([this] { log.push_back("A_WindowClosed"); });
  }
  void TearDown() override {
    // Both handlers capture this and the events are static, so a handler left behind would write
    // to the log of a destroyed fixture.
    EncounterWindows::A_WindowOpened.RemoveToken(opened);
    EncounterWindows::A_WindowClosed.RemoveToken(closed);
    EncounterWindows::playerExists = saved[0];
    EncounterWindows::playerIsDead = saved[1];
    EncounterWindows::playerIsTeleporting = saved[2];
    EncounterWindows::playerIsMaxed = saved[3];
    EncounterWindows::levelUpEvent = savedLevelUp;
    RunState::stageCharacterLevel = savedStageLevel;
    UpgradePicker::getRandomUpgrades = savedRandom;
    EncounterWindows::nextMapQueue.clear();
    engine::Engine::Reset();
    UiManager::Instance = {};
    MyTime::paused = false;
    // Cleared after the engine reset, so a window that logs while it is being reset still has a
    // log to write to.
    gLog = nullptr;
    EngineTest::TearDown();
  }
  // The name serves three times: as the object's name, as the prefix of its log entries and as the
  // expected value in the routing table.
  static RecordingWindow* Window(engine::GameObject* hud, const std::string& name) {
    auto* w = engine::GameObject::Create(name, &hud->transform())->AddComponent<RecordingWindow>();
    w->name = name;
    return w;
  }
  // Hands over the entries and leaves the log empty, so each expectation covers just the steps
  // since the last Take.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  bool playerExists = true, playerDead = false, teleporting = false, maxed = false;
  std::optional<int> stageLevel = 1;
  int autoPicks = 0;
  engine::Event<int> levelUp;
  std::vector<std::function<bool()>> saved;
  engine::Event<int>* savedLevelUp = nullptr;
  std::function<std::optional<int>()> savedStageLevel;
  std::function<std::vector<std::shared_ptr<IUpgradable>>()> savedRandom;
  engine::Event<>::Token opened = 0, closed = 0;
  UiManager* ui = nullptr;
  EncounterWindows* queue = nullptr;
  RecordingWindow *levelup = nullptr, *chest = nullptr, *generic = nullptr, *microwave = nullptr;
};

// Sends one reward of each kind through a full open and finish. The last row casts a raw 42, which
// has no name in the table, and expects the generic window to catch it.
TEST_F(EncounterWindowsTest, EachKindOpensInItsWindow) {
  const std::vector<std::pair<EEncounter, std::string>> routes = {
      {EEncounter::Levelup, "levelup"},       {EEncounter::Moai, "levelup"},
      {EEncounter::ShadyGuy, "levelup"},      {EEncounter::ChestNormal, "chest"},
      {EEncounter::ChestFree, "chest"},       {EEncounter::ChestEvil, "chest"},
      {EEncounter::ChestFreeCrypt, "chest"},  {EEncounter::ChestGhost, "chest"},
      {EEncounter::Microwave, "microwave"},   {EEncounter::RandomStats, "generic"},
      {EEncounter::GreedAltar, "generic"},    {EEncounter::BalanceShrine, "generic"},
      {static_cast<EEncounter>(42), "generic"},
  };
  for (const auto& [kind, window] : routes) {
    queue->AddEncounter(kind);
    // Stops the test if nothing opened, because the next line follows activeEncounterWindow.
    ASSERT_FALSE(Take().empty());
    EXPECT_EQ(queue->activeEncounterWindow->GetComponent<RecordingWindow>()->name, window) << static_cast<int>(kind);
    // Empties the queue for the next row. Without it the next kind would wait behind this one and
    // the active window would still be the old one.
    queue->RewardFinished();
    Take();
  }
}

// Three rewards are added but one window opens; the other two wait. Each finish closes one window
// and opens the next in the same call, so paused stays true over both handovers. A_WindowOpened
// comes once per window, A_WindowClosed once, after the third finish.
TEST_F(EncounterWindowsTest, RewardsQueuedDuringAWindowOpenAfterItInCallOrderWithTheClockPaused) {
  std::vector<bool> pauses;
  auto token = MyTime::A_Pause.AddLambda([&pauses](bool p) { pauses.push_back(p); });
  queue->AddEncounter(EEncounter::Levelup);
  queue->AddEncounter(EEncounter::ChestNormal);
  queue->AddEncounter(EEncounter::Microwave);
  EXPECT_TRUE(MyTime::paused);
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.open Levelup", "A_WindowOpened"}));
  queue->RewardFinished();
  EXPECT_TRUE(MyTime::paused);
  EXPECT_TRUE(queue->encounterInProgress);
  queue->RewardFinished();
  EXPECT_TRUE(MyTime::paused);
  queue->RewardFinished();
  EXPECT_FALSE(MyTime::paused);
  EXPECT_FALSE(queue->encounterInProgress);
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.close", "chest.open ChestNormal", "A_WindowOpened", "chest.close",
                                              "microwave.open Microwave", "A_WindowOpened", "microwave.close",
                                              "A_WindowClosed"}));
  MyTime::A_Pause.RemoveToken(token);
  // Just the first and last announcements are fixed, so the queue is free to announce a pause
  // again between windows.
  EXPECT_EQ(pauses.front(), true);
  EXPECT_EQ(pauses.back(), false);
}

// With the microwave open, the queue holds level-up, level-up, chest. The player becomes maxed
// after they were queued, so they are dropped when the microwave finishes and the chest opens
// next.
TEST_F(EncounterWindowsTest, SurplusLevelupsOfAMaxedPlayerAreDroppedButTheLastEntryNever) {
  queue->AddEncounter(EEncounter::Microwave);
  queue->AddEncounter(EEncounter::Levelup);
  queue->AddEncounter(EEncounter::Levelup);
  queue->AddEncounter(EEncounter::ChestNormal);
  maxed = true;
  Take();
  queue->RewardFinished();
  EXPECT_EQ(Take(), (std::vector<std::string>{"microwave.close", "chest.open ChestNormal", "A_WindowOpened"}));
  queue->RewardFinished();
  Take();

  // The player is still maxed, but this level-up is the sole entry, so it is opened and not
  // dropped.
  queue->AddEncounter(EEncounter::Levelup);
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.open Levelup", "A_WindowOpened"}));
}

// While teleporting, a reward goes to the static nextMapQueue and neither opens nor pauses. The
// portal's closing moves it into the normal queue, behind the level-up added in the meantime.
TEST_F(EncounterWindowsTest, RewardsEarnedWhileTeleportingOpenAfterTheNextPortalClosesBehindWhatIsQueued) {
  teleporting = true;
  queue->AddEncounter(EEncounter::ChestNormal);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(EncounterWindows::nextMapQueue, (std::vector<EEncounter>{EEncounter::ChestNormal}));
  EXPECT_FALSE(MyTime::paused);
  teleporting = false;
  queue->AddEncounter(EEncounter::Levelup);
  Take();
  SpawnPlayerPortal::A_PortalClosed.Raise();
  EXPECT_TRUE(EncounterWindows::nextMapQueue.empty());
  EXPECT_TRUE(Take().empty());  // the level-up is still open
  queue->RewardFinished();
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.close", "chest.open ChestNormal", "A_WindowOpened"}));
}

TEST_F(EncounterWindowsTest, PortalClosingWithNothingOpenOpensTheCarriedRewards) {
  EncounterWindows::nextMapQueue = {EEncounter::Moai, EEncounter::ChestFree};
  SpawnPlayerPortal::A_PortalClosed.Raise();
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.open Moai", "A_WindowOpened"}));
  // Two rewards were carried over and one opened, so one is left: a reward leaves rewardQueue when
  // its window opens.
  EXPECT_EQ(queue->rewardQueue.size(), 1u);
}

// Game over drops what is waiting but does not close the open window, so the clock stays paused
// until that window finishes. The finish then finds no chest to open, resumes the clock and
// announces the close.
TEST_F(EncounterWindowsTest, GameOverKeepsTheOpenWindowEmptiesBothQueuesAndFinishingResumes) {
  queue->AddEncounter(EEncounter::Levelup);
  queue->AddEncounter(EEncounter::ChestNormal);
  EncounterWindows::nextMapQueue = {EEncounter::Moai};
  Take();
  RunState::A_GameOver.Raise();
  EXPECT_TRUE(queue->rewardQueue.empty());
  EXPECT_TRUE(EncounterWindows::nextMapQueue.empty());
  EXPECT_TRUE(queue->encounterInProgress);
  EXPECT_TRUE(MyTime::paused);
  EXPECT_TRUE(Take().empty());
  queue->RewardFinished();
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.close", "A_WindowClosed"}));
}

// HasEncounter outlasts encounterInProgress by the rest of the frame, so code running later in
// that frame still sees an encounter.
TEST_F(EncounterWindowsTest, HasEncounterHoldsThroughTheClosingFrameOnly) {
  queue->AddEncounter(EEncounter::ChestNormal);
  // Takes the open window through the end of a frame, to show that the late update does not clear
  // the state while a window is up.
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(queue->HasEncounter());
  queue->RewardFinished();
  EXPECT_FALSE(queue->encounterInProgress);
  EXPECT_TRUE(queue->HasEncounter());
  engine::Engine::RunFrames(1);  // its late update ends the frame
  EXPECT_FALSE(queue->HasEncounter());
}

TEST_F(EncounterWindowsTest, NoPlayerOrADeadOneOpensNothingAndKeepsTheQueue) {
  for (int c = 0; c < 2; ++c) {
    playerExists = c != 0;
    // The first pass has no player at all, the second has one that is dead.
    playerDead = c == 0 ? false : true;
    queue->AddEncounter(EEncounter::ChestNormal);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(MyTime::paused);
    EXPECT_FALSE(queue->encounterInProgress);
  }
  EXPECT_EQ(queue->rewardQueue.size(), 2u);
  playerExists = true;
  playerDead = false;
  queue->AddEncounter(EEncounter::Microwave);
  // The microwave's arrival starts the queue again, but the oldest entry goes first, so a chest
  // kept from the blocked passes opens.
  EXPECT_EQ(Take(), (std::vector<std::string>{"chest.open ChestNormal", "A_WindowOpened"}));
}

// The pause here belongs to someone else, so a finish without an open window must leave it alone.
TEST_F(EncounterWindowsTest, FinishingWithNoWindowNeitherResumesNorAnnounces) {
  MyTime::Pause();
  queue->RewardFinished();
  EXPECT_TRUE(MyTime::paused);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(queue->HasEncounter());
}

// The reward finishes while Open is running, and A_WindowOpened is raised after Open returns. A
// listener that pairs the two events therefore has to cope with closed arriving first. The clock
// must end up running.
TEST_F(EncounterWindowsTest, AWindowFinishingInsideItsOpenAnnouncesClosedBeforeOpened) {
  levelup->finishInOpen = true;
  queue->AddEncounter(EEncounter::Levelup);
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.open Levelup", "levelup.close", "A_WindowClosed", "A_WindowOpened"}));
  EXPECT_FALSE(MyTime::paused);
  EXPECT_FALSE(queue->encounterInProgress);
  EXPECT_TRUE(queue->HasEncounter());
}

// A reward whose window is unset counts as finished at once, so the queue cannot get stuck on it
// with the clock paused. With nothing behind it, the close is announced without any open.
TEST_F(EncounterWindowsTest, AnUnsetWindowLogsAnErrorAndFinishesThatReward) {
  testsupport::LogCapture capture;
  queue->chestWindow = {};
  queue->AddEncounter(EEncounter::ChestNormal);
  EXPECT_EQ(capture.Errors(), 1);
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(Take(), (std::vector<std::string>{"A_WindowClosed"}));

  queue->AddEncounter(EEncounter::Levelup);
  queue->AddEncounter(EEncounter::ChestNormal);
  queue->AddEncounter(EEncounter::Microwave);
  Take();
  // Finishing the level-up runs into the unset chest, which is skipped in the same call. The
  // microwave opens with no A_WindowClosed in between and the clock stays paused.
  queue->RewardFinished();
  EXPECT_TRUE(MyTime::paused);
  EXPECT_EQ(Take(), (std::vector<std::string>{"levelup.close", "microwave.open Microwave", "A_WindowOpened"}));
}

// Drives the queue's level-up handler by raising the levelUp event, whose argument is the level
// reached and not the number gained.
class LevelUpHandlerTest : public EncounterWindowsTest {
 protected:
  void SetUp() override {
    EncounterWindowsTest::SetUp();
    // Tests that do not call Settings run without a save manager, so the handler has to work when
    // there are no settings to read.
    SaveManager::Instance = nullptr;
  }
  void Settings(int autoSelect, float afterLevel) {
    saves = std::make_unique<testsupport::TestSaves>();
    saves->saves.config->cfGameSettings.auto_select_upgrades = autoSelect;
    saves->saves.config->cfGameSettings.auto_select_after_level = afterLevel;
  }
  void TearDown() override {
    saves.reset();
    EncounterWindowsTest::TearDown();
  }
  // Adds the open level-up to the waiting ones, since the open reward is no longer in rewardQueue.
  // A Moai uses the same screen and would be counted too, but no test of this class opens one.
  int Levelups() const {
    int n = 0;
    for (EEncounter e : queue->rewardQueue) n += e == EEncounter::Levelup;
    return n + (queue->activeEncounterWindow == queue->levelupScreen ? 1 : 0);
  }
  std::unique_ptr<testsupport::TestSaves> saves;
};

// Going from level 1 to 4 gives three level-ups, one open and two waiting. Raising 4 again is a
// gain of zero and adds nothing.
TEST_F(LevelUpHandlerTest, OneGainOfThreeLevelsQueuesThreeLevelups) {
  queue->currentLevel = 1;
  levelUp.Raise(4);
  EXPECT_EQ(Levelups(), 3);
  EXPECT_EQ(queue->currentLevel, 4);
  levelUp.Raise(4);
  EXPECT_EQ(Levelups(), 3);
}

// The level before the gain is compared with the setting of 10. Going from 9 to 10 still opens the
// screen, while going from 10 to 11 picks automatically, with no window and no pause.
TEST_F(LevelUpHandlerTest, AutomaticChoiceStartsAfterTheSetLevelCountingTheLevelBefore) {
  Settings(1, 10);
  queue->currentLevel = 9;
  levelUp.Raise(10);
  EXPECT_EQ(Levelups(), 1);
  EXPECT_EQ(autoPicks, 0);
  // The screen has to be closed first, because an open level-up screen makes further level-ups
  // queue even past the set level.
  queue->RewardFinished();
  Take();
  levelUp.Raise(11);
  EXPECT_EQ(Levelups(), 0);
  EXPECT_EQ(autoPicks, 1);
  EXPECT_FALSE(MyTime::paused);
}

// Level 12 is past the set 10, so the choice would be automatic, but the open screen takes
// precedence. Levels 13 and 14 both wait, which makes two entries besides the open one.
TEST_F(LevelUpHandlerTest, ALevelupWhileTheLevelupScreenIsOpenStillQueues) {
  Settings(1, 10);
  queue->currentLevel = 12;
  queue->AddEncounter(EEncounter::Levelup);
  levelUp.Raise(14);
  EXPECT_EQ(autoPicks, 0);
  EXPECT_EQ(queue->rewardQueue.size(), 2u);
}

// currentLevel moves from 3 to 6 although nothing is queued, so a later gain is measured from 6.
TEST_F(LevelUpHandlerTest, AMaxedPlayerQueuesNothingAndStillCountsTheLevel) {
  maxed = true;
  queue->currentLevel = 3;
  levelUp.Raise(6);
  EXPECT_EQ(Levelups(), 0);
  EXPECT_EQ(queue->currentLevel, 6);
}

TEST_F(LevelUpHandlerTest, TheLevelFollowsThePlayerAtStartAndWhenItsInventoryIsReady) {
  stageLevel = 7;
  engine::GameObject* other = engine::GameObject::Create("HUD2");
  auto* second = other->AddComponent<EncounterWindows>();
  // The new component takes its level from the stage hook within its first frame.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(second->currentLevel, 7);
  stageLevel = 9;
  // The level is read from the hook again, and the null argument shows that it does not come from
  // the inventory passed in.
  second->OnInventoryInitialized(nullptr);
  EXPECT_EQ(second->currentLevel, 9);
}

}  // namespace
