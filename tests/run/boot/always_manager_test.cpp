/*
 * Boots the game's root object in a temporary data folder and checks the order in which it brings
 * up saves, data, the platform service, input and the static services. Switching the root on runs
 * the whole boot at once, so tests attach their listeners before MakeRoot and use the
 * announcements made on the way as probes of what is already up. Later tests raise the run and
 * stage events to see the services react in subscription order, add a second root, and destroy the
 * first. Nearly all of this state is static, so the fixture resets it before and after each test.
 */
#include "run/boot/always_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "combat/enemy_targeting.h"
#include "core/time/late_fixed_update.h"
#include "core/data/data_manager.h"
#include "run/offers/run_unlockables.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "core/time/my_time.h"
#include "enemies/debuff_factory.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/loop/loop.h"
#include "fx/fx_utility.h"
#include "pickups/money_utility.h"
#include "core/stats/xp_utility.h"
#include "run/trackers/achievement_tracker.h"
#include "progression/run_stats.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/steam/steam_manager.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"

namespace {

// A debuff object for filling the factory's pools.
class TestDebuff : public EnemyDebuff {
 public:
  EDebuff GetDebuffType() const override { return EDebuff::Poison; }
  void OnRemove(bool) override {}
};

// Counts the engine's physics steps and sums its frame lengths, next to the root object.
class StepCounter : public engine::Component {
 public:
  int steps = 0;
  float frameTime = 0;
  void FixedUpdate() override { ++steps; }
  void Update() override { frameTime += engine::Time::deltaTime(); }
};

class AlwaysManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    auto keys = engine::LoadKeyFile(std::string(QUILLRUN_SOURCE_DIR) + "/content/keys/save.key");
    // A fatal failure in SetUp makes the framework skip the test body, so no boot is attempted
    // without the save key.
    ASSERT_TRUE(keys.ok());
    SimpleEncryptor::UseKeys(std::move(keys.value()));
    engine::AppFolders folders;
    folders.root = temp.path();
    folders.files = temp.path() + "/files";
    folders.cache = temp.path() + "/cache";
    folders.cacheTmp = temp.path() + "/cache/tmp";
    std::filesystem::create_directories(folders.files);
    // The boot loads the saves, so the key and the folders must both be in place before a test
    // calls MakeRoot.
    engine::SetAppFolders(folders);
  }

  void TearDown() override {
    engine::Engine::Reset();  // destroys the root objects, which tears the services down
    // The statics are reset after the objects are gone, so whatever the teardown leaves in them
    // does not reach the next test.
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::SetAppFolders({});
  }

  // A root object configured as the boot scene configures it, then switched on (which boots it).
  AlwaysManager* MakeRoot() {
    engine::GameObject* go = engine::GameObject::Create("AlwaysManager");
    // The object is off while the component is added and filled in; on an active object the boot
    // would start before the managers and the content folder are set.
    go->SetActive(false);
    auto* root = go->AddComponent<AlwaysManager>();
    root->saveManager = std::make_shared<SaveManager>();
    root->dataManager = std::make_shared<DataManager>();
    root->contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    root->steamManager = std::make_shared<SteamManager>();
    input = engine::GameObject::Create("InputManager");
    // Input and the event system start switched off so that a test can see the boot turn them on.
    input->SetActive(false);
    events = engine::GameObject::Create("EventSystem");
    events->SetActive(false);
    root->inputManagerObject = input;
    root->eventSystem = events;
    go->SetActive(true);
    return root;
  }

  testsupport::TempFolder temp;
  // Null until MakeRoot creates the objects. It does so before switching the root on, so listeners
  // that run during the boot can already look at them.
  engine::GameObject* input = nullptr;
  engine::GameObject* events = nullptr;
};

// What the data announcement (step 4) and the saves announcement (step 15) see of the others.
struct Moment {
  bool saveManagerRegistered = false;
  bool steamLoaded = false;
  bool inputOn = false;
  bool eventSystemOn = false;
  int runStartedListeners = 0;
  int stageStartedListeners = 0;
  int dungeonEndedListeners = 0;
  bool xpTableBuilt = false;
};

TEST_F(AlwaysManagerTest, BootRunsItsStepsInOrder) {
  std::vector<std::string> order;
  Moment atData, atSaves;
  SteamManager::accountId = 77;  // the platform-service manager sets 0 when it loads
  // Reads the state of the other services at the moment of the call. It is called from inside the
  // announcements, because after MakeRoot returns everything is up and the order can no longer be
  // seen.
  auto snapshot = [&](Moment& m) {
    m.saveManagerRegistered = SaveManager::Instance != nullptr;
    m.steamLoaded = SteamManager::accountId == 0;
    m.inputOn = input && input->activeSelf();
    m.eventSystemOn = events && events->activeSelf();
    m.runStartedListeners = GameManager::A_RunStarted.Count();
    m.stageStartedListeners = GameManager::A_StageStarted.Count();
    m.dungeonEndedListeners = GameManager::A_DungeonEnded.Count();
    m.xpTableBuilt = XpUtility::xpForLevelsTable[1] == 7;
  };
  // The table is static and may still be filled from an earlier boot, which would make it look
  // built too early.
  XpUtility::xpForLevelsTable.fill(0);
  DataManager::A_DataLoaded.AddLambda([&] {
    order.push_back("data");
    snapshot(atData);
  });
  SaveManager::A_SavesLoaded.AddLambda([&] {
    order.push_back("saves");
    snapshot(atSaves);
  });

  AlwaysManager* root = MakeRoot();

  // Each announcement must come exactly once, with data first; a repeated one would lengthen the
  // list and fail here.
  ASSERT_EQ(order, (std::vector<std::string>{"data", "saves"}));
  EXPECT_EQ(AlwaysManager::Instance.get(), root);
  EXPECT_TRUE(root->gameObject().persistent());

  EXPECT_TRUE(atData.saveManagerRegistered) << "the save manager registers before the data loads";
  EXPECT_FALSE(atData.steamLoaded);
  EXPECT_FALSE(atData.inputOn);
  EXPECT_FALSE(atData.eventSystemOn);
  EXPECT_EQ(atData.runStartedListeners, 0) << "no static service may hear the data announcement's turn";
  EXPECT_EQ(atData.stageStartedListeners, 0);
  EXPECT_EQ(atData.dungeonEndedListeners, 0);
  EXPECT_FALSE(atData.xpTableBuilt);

  EXPECT_TRUE(atSaves.steamLoaded);
  EXPECT_TRUE(atSaves.inputOn);
  EXPECT_TRUE(atSaves.eventSystemOn);
  // Targeting, the achievement tracker, the run statistics, the run's item pools, the clock, money
  // and effects listen to the run start; tracker, clock, money and debuffs to the stage start.
  EXPECT_EQ(atSaves.runStartedListeners, 7);
  EXPECT_EQ(atSaves.stageStartedListeners, 4);
  EXPECT_EQ(atSaves.dungeonEndedListeners, 1) << "the interactables tally is up before the saves load";
  EXPECT_TRUE(atSaves.xpTableBuilt);
  EXPECT_TRUE(SaveManager::loaded);
}

TEST_F(AlwaysManagerTest, StaticServicesHearTheRunStartInBootOrder) {
  MakeRoot();
  // Leave something behind in every service that resets at a run start.
  EnemyTargeting::buffers[typeid(int)];
  // Each of these values makes one field of look() false, so a field that reads true later shows
  // that its service has handled the run start.
  AchievementTracker::chargedShrines = 5;
  RunStats::AddValue("kills", 3);
  MyTime::Pause();
  MoneyUtility::chestsPurchased = 4;
  FxUtility::weaponCooldowns[EWeapon::Bow] = 99;

  // One flag per service, true once that service is back in its start-of-run state.
  struct Seen {
    bool targeting, tracker, runStats, clock, money, effects;
  };
  auto look = [] {
    return Seen{EnemyTargeting::buffers.empty(), AchievementTracker::chargedShrines == 0,
                RunStats::GetStat("kills") == 0, !MyTime::paused, MoneyUtility::chestsPurchased == 0,
                FxUtility::weaponCooldowns.empty()};
  };
  // Two services raise an event of their own while they handle the run start, the item pools and
  // the clock. Listening to those gives two looks into the middle of the dispatch: everything
  // subscribed earlier must be reset by then, and everything later must still be dirty.
  std::vector<Seen> atPools, atClock;
  RunUnlockables::A_Inited.AddLambda([&] { atPools.push_back(look()); });
  MyTime::A_Pause.AddLambda([&](bool paused) {
    // Only the change to running counts, since that is what the clock's reset announces.
    if (!paused) atClock.push_back(look());
  });

  GameManager::A_RunStarted.Raise();

  ASSERT_EQ(atPools.size(), 1u);
  EXPECT_TRUE(atPools[0].targeting);
  EXPECT_TRUE(atPools[0].tracker);
  EXPECT_TRUE(atPools[0].runStats);
  EXPECT_FALSE(atPools[0].clock) << "the clock comes after the run's item pools";
  EXPECT_FALSE(atPools[0].money);
  EXPECT_FALSE(atPools[0].effects);
  ASSERT_EQ(atClock.size(), 1u);
  EXPECT_FALSE(atClock[0].money) << "money comes after the clock";
  EXPECT_FALSE(atClock[0].effects);
  // Money and effects come after the last probe, so their reset can be seen only once the whole
  // dispatch is over.
  Seen after = look();
  EXPECT_TRUE(after.money);
  EXPECT_TRUE(after.effects);
}

TEST_F(AlwaysManagerTest, StaticServicesHearTheStageStartInBootOrder) {
  MakeRoot();
  AchievementTracker::numBoomboxes = 3;
  MyTime::Pause();
  // Puts one object into a pool, so that the pools are not empty and clearing them can be noticed.
  DebuffFactory::ReturnDebuff(EDebuff::Poison, std::make_unique<TestDebuff>());
  MapController::index = 1;

  bool trackerBeforeClock = false, debuffsAfterClock = false;
  MyTime::A_Pause.AddLambda([&](bool paused) {
    if (paused) return;
    trackerBeforeClock = AchievementTracker::numBoomboxes == 0;
    // The pool must still be filled when the clock resumes; the final check finds it empty, so the
    // clearing happened in between.
    debuffsAfterClock = !DebuffFactory::debuffPools.empty();
  });
  GameManager::A_StageStarted.Raise();

  EXPECT_TRUE(trackerBeforeClock);
  EXPECT_TRUE(debuffsAfterClock);
  EXPECT_TRUE(DebuffFactory::debuffPools.empty());
}

TEST_F(AlwaysManagerTest, ASecondRootDestroysItselfAndTheClockTicksOnce) {
  int savesLoaded = 0;
  SaveManager::A_SavesLoaded.AddLambda([&] { ++savesLoaded; });
  AlwaysManager* first = MakeRoot();
  SaveManager* saves = SaveManager::Instance;

  engine::GameObject* secondObject = engine::GameObject::Create("AlwaysManager");
  secondObject->SetActive(false);
  auto* second = secondObject->AddComponent<AlwaysManager>();
  // The copy gets a save manager of its own so that the test can tell whether it replaces the
  // registered one.
  second->saveManager = std::make_shared<SaveManager>();
  secondObject->SetActive(true);
  // The handle turns false when its object is destroyed, whereas the raw pointer would be left
  // dangling after the frames below.
  engine::Handle<engine::GameObject> secondHandle(secondObject);

  EXPECT_EQ(AlwaysManager::Instance.get(), first);
  EXPECT_FALSE(second->IsRegistered());
  EXPECT_EQ(SaveManager::Instance, saves) << "the copy's save manager never registers";
  EXPECT_EQ(savesLoaded, 1);
  EXPECT_EQ(GameManager::A_RunStarted.Count(), 7) << "nothing subscribed twice";
  EXPECT_EQ(GameManager::A_StageStarted.Count(), 4);

  // An independent count of the same frames. If the copy's clock ran as well, tick would be twice
  // the number of steps and time twice the summed frame lengths.
  auto* counter = engine::GameObject::Create("Counter")->AddComponent<StepCounter>();
  engine::Engine::RunFrames(30, 1.0 / 30.0);
  EXPECT_FALSE(secondHandle) << "the copy destroyed its own object";
  EXPECT_GT(counter->steps, 0);
  EXPECT_EQ(MyTime::tick, counter->steps) << "one clock step per physics step";
  EXPECT_FLOAT_EQ(MyTime::time, counter->frameTime) << "one clock advance per frame";
}

TEST_F(AlwaysManagerTest, TeardownUnsubscribesTheServicesAndALaterRootRegistersAnew) {
  AlwaysManager* root = MakeRoot();
  // The clock has to be above zero before the teardown, otherwise the later checks could not tell
  // a reset from a clock that stood still.
  engine::Engine::RunFrames(5, 1.0 / 50.0);
  ASSERT_GT(MyTime::tick, 0);
  int tick = MyTime::tick;

  // Destroys at once instead of waiting for a frame, so the listener counts can be checked on the
  // next line.
  engine::DestroyImmediate(&root->gameObject());
  EXPECT_EQ(GameManager::A_RunStarted.Count(), 0);
  EXPECT_EQ(GameManager::A_StageStarted.Count(), 0);
  EXPECT_EQ(GameManager::A_DungeonEnded.Count(), 0);

  // A clock that was still subscribed would answer this event by resetting tick, and the
  // comparison with the saved value would fail.
  GameManager::A_StageStarted.Raise();
  EXPECT_EQ(MyTime::tick, tick) << "a destroyed root's clock no longer resets on a new stage";
  engine::Engine::RunFrames(5, 1.0 / 50.0);
  EXPECT_EQ(MyTime::tick, tick) << "nothing ticks the clock without a root object";

  // The save manager and the data registry keep their state: only a fresh process loads them
  // again, so this root finds them registered and boots around them.
  MakeRoot();
  EXPECT_TRUE(AlwaysManager::Instance);
  // The same count as after a first boot: the old subscriptions are gone and the new root has
  // added one full set.
  EXPECT_EQ(GameManager::A_RunStarted.Count(), 7);
}

// A listener that must act after the step's other work.
class StepWorker : public engine::Component {
 public:
  // Must be set before the first physics step, because FixedUpdate uses it without a null check.
  std::vector<std::string>* log = nullptr;
  void FixedUpdate() override { log->push_back("work"); }
};

TEST_F(AlwaysManagerTest, LateFixedUpdateAnnouncesAfterEveryOtherStepCall) {
  std::vector<std::string> log;
  // The announcer is created before the worker, so plain creation order would log "late" first.
  // Getting "work" first shows that the announcement is placed behind the other step calls.
  engine::GameObject::Create("Late")->AddComponent<LateFixedUpdate>();
  engine::GameObject::Create("Worker")->AddComponent<StepWorker>()->log = &log;
  LateFixedUpdate::A_LateUpdate.AddLambda([&] { log.push_back("late"); });

  engine::Engine::RunFrames(3, 0.02);
  // Four entries are two complete steps, enough to show that the pattern repeats.
  ASSERT_GE(log.size(), 4u);
  // Walks the log in pairs, 0 with 1, then 2 with 3. The bound i + 1 keeps the second index inside
  // the log if its length is odd.
  for (std::size_t i = 0; i + 1 < log.size(); i += 2) {
    EXPECT_EQ(log[i], "work");
    EXPECT_EQ(log[i + 1], "late");
  }
}

}  // namespace
