#include "progression/challenges_tracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/loop.h"
#include "run/boot/always_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/game_statics.h"

namespace {

// A rule that logs its life; its run state lives in the copy.
class LoggingModifier : public ChallengeModifier {
 public:
  // Points to the fixture's log. Cloning copies the pointer, so the authored rule and its copies
  // write to one list in call order.
  std::vector<std::string>* log = nullptr;
  // Belongs to each object by itself, so a tick on the copy leaves the authored rule at 0.
  int ticks = 0;
  void Init(const ChallengeData& c) override { log->push_back(internalName + ":init:" + c.internalName); }
  void Cleanup() override { log->push_back(internalName + ":cleanup"); }
  void Tick() override {
    ++ticks;
    log->push_back(internalName + ":tick");
  }
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<LoggingModifier>(*this);
  }
};

// Does nothing in Init or Cleanup: it is won only when a test calls ChallengeCompleted on the
// tracker's copy.
class WinOnInit : public ChallengeWinCondition {
 public:
  void Init(const ChallengeData&) override {}
  void Cleanup() override {}
  std::unique_ptr<ChallengeWinCondition> Clone() const override { return std::make_unique<WinOnInit>(*this); }
};

class ChallengesTrackerTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    ChallengesTracker::Init();
  }
  void TearDown() override {
    // Comes first because the copies held by the tracker point at this fixture's log, and cleaning
    // them up writes to it.
    ChallengesTracker::Cleanup();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

  // Builds a challenge with one logging rule per name, in the given order. With withWin false it
  // has no goal, which makes starting the run throw.
  std::shared_ptr<ChallengeData> Challenge(std::vector<std::string> names, bool withWin = true) {
    auto c = std::make_shared<ChallengeData>();
    c->name = "NoItemsForest";
    c->internalName = "c_noItems";
    for (auto& n : names) {
      auto m = std::make_shared<LoggingModifier>();
      m->internalName = n;
      m->log = &log;
      authored.push_back(m);
      c->challengeModifiers.push_back(m);
    }
    if (withWin) c->winCondition = std::make_shared<WinOnInit>();
    return c;
  }

  // Replaces the whole run config, so a tier set earlier in the test is lost. It starts nothing:
  // the test still has to raise the run start event.
  void SetChallenge(std::shared_ptr<const ChallengeData> c) {
    MapController::runConfig = std::make_shared<RunConfig>();
    MapController::runConfig->challenge = std::move(c);
  }

  std::vector<std::string> log;
  std::vector<std::shared_ptr<LoggingModifier>> authored;
};

TEST_F(ChallengesTrackerTest, NoChallengeNoModifiers) {
  MapController::A_NewRunStarted.Raise();
  for (const char* name : {"no_items", "no_weapons", "no_xp", "speedrun"})
    EXPECT_FALSE(ChallengesTracker::HasChallengeModifier(name)) << name;
  EXPECT_FALSE(ChallengesTracker::HasChallenge());
  // Without a challenge there is nothing to tick, and the call must still return normally.
  ChallengesTracker::Tick();
}

TEST_F(ChallengesTrackerTest, ARunCopiesTheRulesAndPublishesTheirNames) {
  SetChallenge(Challenge({"no_items", "turbo"}));
  MapController::A_NewRunStarted.Raise();

  EXPECT_TRUE(ChallengesTracker::HasChallengeModifier("no_items"));
  EXPECT_TRUE(ChallengesTracker::HasChallengeModifier("turbo"));
  EXPECT_FALSE(ChallengesTracker::HasChallengeModifier("No_Items")) << "names are case-sensitive";
  EXPECT_TRUE(ChallengesTracker::HasChallenge());
  EXPECT_EQ(log, (std::vector<std::string>{"no_items:init:c_noItems", "turbo:init:c_noItems"}));

  log.clear();
  ChallengesTracker::Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"no_items:tick", "turbo:tick"}));
  EXPECT_EQ(authored[0]->ticks, 0) << "the authored asset never carries run state";
}

TEST_F(ChallengesTrackerTest, NextRunCleansUpThePreviousCopies) {
  SetChallenge(Challenge({"blind"}));
  MapController::A_NewRunStarted.Raise();
  // Drops the challenge but keeps the config, so the only thing left for the next start to do is
  // clean up the old copies.
  MapController::runConfig->challenge = nullptr;
  log.clear();
  MapController::A_NewRunStarted.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"blind:cleanup"}));
  EXPECT_FALSE(ChallengesTracker::HasChallengeModifier("blind"));
}

TEST_F(ChallengesTrackerTest, AChallengeWithoutWinConditionKeepsItsRules) {
  SetChallenge(Challenge({"no_xp"}, false));
  // Calls the handler directly. The exception comes after the rules have been copied, which is why
  // the name can still be found below although no goal exists.
  EXPECT_THROW(ChallengesTracker::OnNewRunStarted(), std::logic_error);
  EXPECT_TRUE(ChallengesTracker::HasChallengeModifier("no_xp"));
  EXPECT_EQ(ChallengesTracker::winCondition, nullptr);
}

TEST_F(ChallengesTrackerTest, WinningAnnouncesTheChallengeEveryTime) {
  auto challenge = Challenge({"no_items"});
  SetChallenge(challenge);
  int completed = 0;
  ChallengesTracker::A_ChallengeCompleted.AddLambda([&](const ChallengeData* c) {
    // The listener gets the authored challenge itself, not a copy, so it can be compared by
    // address.
    EXPECT_EQ(c, challenge.get());
    ++completed;
  });
  MapController::A_NewRunStarted.Raise();
  ChallengesTracker::winCondition->ChallengeCompleted();
  ChallengesTracker::winCondition->ChallengeCompleted();  // one copy wins once
  EXPECT_EQ(completed, 1);
  // A new run makes a new copy of the goal that is not yet completed, so the same challenge can be
  // announced again.
  MapController::A_NewRunStarted.Raise();
  ChallengesTracker::winCondition->ChallengeCompleted();
  EXPECT_EQ(completed, 2);
}

TEST_F(ChallengesTrackerTest, CleanupStopsFollowingRuns) {
  // TearDown calls Cleanup a second time, so repeating it has to be harmless.
  ChallengesTracker::Cleanup();
  SetChallenge(Challenge({"no_items"}));
  MapController::A_NewRunStarted.Raise();
  EXPECT_FALSE(ChallengesTracker::HasChallengeModifier("no_items"));
}

}  // namespace

#include "core/time/my_time.h"
#include "progression/challenge_modifier_speedrun.h"

namespace {

TEST_F(ChallengesTrackerTest, SpeedrunAllowsWhatIsLeftOfItsLimitEachStage) {
  auto challenge = Challenge({});
  auto speedrun = std::make_shared<ChallengeModifierSpeedrun>();
  speedrun->internalName = "speedrun";
  speedrun->timeLimitMinutes = 10;
  challenge->challengeModifiers.push_back(speedrun);
  SetChallenge(challenge);
  MapController::A_NewRunStarted.Raise();
  // Borrowed from the tracker, which owns the copy. It is not used after the modifiers are cleaned
  // up below.
  auto* copy = dynamic_cast<ChallengeModifierSpeedrun*>(ChallengesTracker::challengeModifiers.at(0).get());
  ASSERT_NE(copy, nullptr);

  // The limit is 10 minutes, or 600 seconds, so 600 - 250.5 leaves 349.5. Both numbers are exact
  // in binary, which makes it a true tie, and the even neighbour is 350.
  MyTime::runTimer = 250.5f;
  GameManager::A_StageStarted.Raise();
  EXPECT_EQ(copy->timeLeftOnStage, 350.0f) << "349.5 rounds half to even";
  EXPECT_EQ(speedrun->timeLeftOnStage, 0.0f) << "the authored rule is untouched";

  ChallengesTracker::CleanupChallengeModifiers();
  MyTime::runTimer = 0;
  EXPECT_EQ(GameManager::A_StageStarted.Count(), 0) << "a cleaned-up copy stops listening";
}

}  // namespace

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/stats/stat_inventory.h"
#include "enemies/enemy_manager.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/track_stats.h"
#include "run/boot/run_hooks.h"

namespace {

// A rule with stat changes that notes what its stat inventory held when told they were applied.
class StatsModifier : public ChallengeModifier {
 public:
  std::vector<std::string>* log = nullptr;
  // A pointer to the fixture's current pointer, because which inventory is being treated is known
  // only when the rule is called.
  StatInventory** stats = nullptr;
  void Init(const ChallengeData&) override {}
  void Cleanup() override {}
  // Logs how many MaxHealth changes are already in place at this moment, which tells whether the
  // rule is called before or after its own changes are applied.
  void OnStatsApplied() override {
    const auto& changes = (*stats)->permanentChanges[EStat::MaxHealth];
    log->push_back("applied:" + std::to_string(changes.size()));
  }
  std::unique_ptr<ChallengeModifier> Clone() const override { return std::make_unique<StatsModifier>(*this); }
};

class RunStartTest : public ChallengesTrackerTest {
 protected:
  void SetUp() override {
    // The base resets the shared statics, so it has to run before the hooks and instances below
    // are installed.
    ChallengesTrackerTest::SetUp();
    SaveManager::Instance = nullptr;
    saves = std::make_unique<SaveManager>();
    saves->Init();
    saves->progression = std::make_shared<ProgressionSaveFile>();
    saves->stats = std::make_unique<StatsSaveFile>();
    saves->stats->Init();
    DataManager::Instance = &data;
    auto silver = std::make_shared<ShopItemData>();
    silver->eShopItem = EShopItem::Silver;
    silver->value = 5;
    data.unsortedShopItems.push_back(silver);
    // The registry indexes shop items only when it loads; the lookups read the index.
    const_cast<OrderedIndex<EShopItem, ShopItemData>&>(data.shopItems()).Add(EShopItem::Silver, silver);
    // The inventories are only compared; each has its own stat inventory.
    RunState::inventoryStats = [this](PlayerInventory& i) -> StatInventory* {
      // An inventory is recognised by its address alone: the first slot gets the first stat
      // inventory, any other address the second. The result is also kept in current for the rules
      // to read.
      current = &stats[reinterpret_cast<char*>(&i) == &slots[0] ? 0 : 1];
      return current;
    };
    StatInventory::writeShrineLog = [this](const StatModifierPtr& m) { shrineLog.push_back(*m); };
    TrackStats::playerView = [] { return TrackStats::PlayerView{ECharacter::Vlad, false, 0, false}; };
    MapController::runConfig = std::make_shared<RunConfig>();
  }
  void TearDown() override {
    // This hook captures the fixture, so it must not stay installed once the fixture is destroyed.
    StatInventory::writeShrineLog = nullptr;
    TrackStats::playerView = nullptr;
    DataManager::Instance = nullptr;
    saves.reset();
    InstallRunHooks();
    ChallengesTrackerTest::TearDown();
  }
  // No inventory object exists behind this pointer, only one byte with an address of its own. Code
  // reached from these tests may compare it but must not read through it.
  PlayerInventory* Inventory(int n) { return reinterpret_cast<PlayerInventory*>(&slots[n]); }

  DataManager data;
  std::unique_ptr<SaveManager> saves;
  StatInventory stats[2];
  StatInventory* current = nullptr;
  char slots[2] = {};
  std::vector<StatModifier> shrineLog;
};

TEST_F(RunStartTest, TheFirstStageGetsTheSilverBonusesOncePerInventory) {
  struct Case {
    const char* what;
    int challengesCompleted;
    int tier;
    float challengeMultiplier;  // 0: no challenge
    int shopLevel;
    std::vector<StatModifier> logged;
  };
  using T = EStatModifyType;
  const EStat S = EStat::SilverIncreaseMultiplier;
  // Each completed challenge adds 0.01, and each shop level adds the item's value as a percentage:
  // 5 at level 2 gives 0.1. The tier multiplier is 1 plus 0.1 per tier. A challenge's multiplier
  // is added to that bonus, not multiplied by it: 1.5 at tier 1 gives 1.6, where a product would
  // give 1.65. The last case also fixes the order: completed count, tier, shop.
  const Case cases[] = {
      {"three challenges won", 3, 0, 0, 0, {{S, T::Addition, 0.03f}}},
      {"a tier multiplier of 1 adds nothing", 0, 0, 0, 0, {}},
      {"a tier multiplier of 1.1", 0, 1, 0, 0, {{S, T::Multiplication, 1.1f}}},
      {"a 1.5 challenge at tier 1", 0, 1, 1.5f, 0, {{S, T::Multiplication, 1.6f}}},
      {"the shop's silver at level 2", 0, 0, 0, 2, {{S, T::Addition, 0.1f}}},
      {"all three",
       1,
       2,
       0,
       1,
       {{S, T::Addition, 0.01f}, {S, T::Multiplication, 1.2f}, {S, T::Addition, 0.05f}}},
  };
  for (const Case& c : cases) {
    MyStats::SetValueForce("challengesCompleted", static_cast<float>(c.challengesCompleted));
    saves->progression->shopItems[EShopItem::Silver] = c.shopLevel;
    MapController::runConfig->mapTierIndex = c.tier;
    std::shared_ptr<ChallengeData> challenge;
    if (c.challengeMultiplier > 0) {
      challenge = Challenge({});
      challenge->silverMultiplier = c.challengeMultiplier;
    }
    MapController::runConfig->challenge = challenge;
    // A new run is needed for each case because all of them reuse the first slot, and an inventory
    // is treated only once per run.
    MapController::A_NewRunStarted.Raise();
    shrineLog.clear();
    stats[0] = StatInventory();
    RunState::playerInventoryInitialized->Raise(Inventory(0));
    // An ASSERT, because the loop below indexes shrineLog by the expected count.
    ASSERT_EQ(shrineLog.size(), c.logged.size()) << c.what;
    for (std::size_t i = 0; i < c.logged.size(); ++i) {
      EXPECT_EQ(shrineLog[i].stat, c.logged[i].stat) << c.what;
      EXPECT_EQ(shrineLog[i].modifyType, c.logged[i].modifyType) << c.what;
      EXPECT_NEAR(shrineLog[i].modification, c.logged[i].modification, 1e-5) << c.what;
    }
    EXPECT_EQ(stats[0].permanentChanges[S].size(), c.logged.size()) << c.what;
  }
}

TEST_F(RunStartTest, RulesChangeStatsUnloggedAndOnlyOnTheFirstStageOfAnInventory) {
  auto challenge = Challenge({});
  auto rule = std::make_shared<StatsModifier>();
  rule->internalName = "tough";
  rule->log = &log;
  rule->stats = &current;
  rule->statModifiers = {{EStat::MaxHealth, EStatModifyType::Multiplication, 0.5f},
                         {EStat::MaxHealth, EStatModifyType::Addition, 10}};
  challenge->challengeModifiers.push_back(rule);
  SetChallenge(challenge);
  MapController::A_NewRunStarted.Raise();

  RunState::playerInventoryInitialized->Raise(Inventory(0));
  // Both MaxHealth changes are counted, so the rule is told only when all of them are in.
  EXPECT_EQ(log, (std::vector<std::string>{"applied:2"})) << "told after its own changes";
  EXPECT_TRUE(shrineLog.empty()) << "the rules' changes stay out of the shrine log";
  RunState::playerInventoryInitialized->Raise(Inventory(0));
  EXPECT_EQ(stats[0].permanentChanges[EStat::MaxHealth].size(), 2u) << "the same inventory once";

  // Index 1 is a later stage. The second slot has not been seen before, so it is the stage that
  // keeps it unchanged here, not the check for a repeated inventory.
  MapController::index = 1;
  RunState::playerInventoryInitialized->Raise(Inventory(1));
  EXPECT_TRUE(stats[1].permanentChanges.empty()) << "not on a later stage";
  MapController::index = 0;
  MapController::A_NewRunStarted.Raise();
  RunState::playerInventoryInitialized->Raise(Inventory(0));
  // The stat inventory was not cleared between the runs, so the two changes of the second run come
  // on top of the first two.
  EXPECT_EQ(stats[0].permanentChanges[EStat::MaxHealth].size(), 4u) << "a new run treats it again";
}

// At tier 1 the deciding stage is index 1. A boss death there sets victory and stores the time at
// once, while the run count, completion and character are written at game over.
TEST_F(RunStartTest, TheTierFinalBossWinsTheRunAndTheGameOverRecordsItOnce) {
  auto map = std::make_shared<MapData>();
  map->eMap = EMap::Forest;
  MapController::currentMap = map;
  MapController::runConfig->mapTierIndex = 1;
  MapController::A_NewRunStarted.Raise();
  MapProgress& progress = saves->progression->menuMeta.GetMapProgress(EMap::Forest);
  progress.lastSelectTier = 1;

  MapController::index = 0;
  MyTime::runTimer = 100;
  EnemyManager::A_StageBossDied.Raise();
  EXPECT_FALSE(ChallengesTracker::victory) << "not the tier-final stage";
  EXPECT_EQ(progress.tierFastestTimes.Find(1), nullptr);

  // The same event now counts because only the stage index has changed. The first time stored is
  // 700, and the later 900 does not replace it.
  MapController::index = 1;
  MyTime::runTimer = 700;
  EnemyManager::A_StageBossDied.Raise();
  EXPECT_TRUE(ChallengesTracker::victory);
  ASSERT_NE(progress.tierFastestTimes.Find(1), nullptr);
  EXPECT_EQ(*progress.tierFastestTimes.Find(1), 700);
  MyTime::runTimer = 900;
  EnemyManager::A_StageBossDied.Raise();
  EXPECT_EQ(*progress.tierFastestTimes.Find(1), 700) << "the smaller time is kept";

  GameManager::A_GameOver.Raise();
  // Two bosses died on the final stage but one run is counted, since the counting happens at game
  // over.
  EXPECT_EQ(progress.GetNumTierRuns(1), 1);
  EXPECT_TRUE(progress.IsTierCompleted(1));
  EXPECT_EQ(progress.GetTierCompletionCharacters(1), (std::vector<ECharacter>{ECharacter::Vlad}));

  // A death in the next run: counted, not won.
  MapController::A_NewRunStarted.Raise();
  // Set after the run has started, and the count still lands under tier 0, so the tier is read at
  // game over. Starting the run cleared the earlier victory, which is why tier 0 is not completed.
  MapController::runConfig->mapTierIndex = 0;
  GameManager::A_GameOver.Raise();
  EXPECT_EQ(progress.GetNumTierRuns(0), 1);
  EXPECT_FALSE(progress.IsTierCompleted(0));

  // Without a player nothing is recorded.
  TrackStats::playerView = nullptr;
  GameManager::A_GameOver.Raise();
  EXPECT_EQ(progress.GetNumTierRuns(0), 1);
}

}  // namespace
