#include "progression/challenges_tracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "run/boot/always_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "engine/loop/loop.h"
#include "support/game_statics.h"

namespace {

// A rule that logs its life; its run state lives in the copy.
class LoggingModifier : public ChallengeModifier {
 public:
  std::vector<std::string>* log = nullptr;
  int ticks = 0;
  void Init(const ChallengeData& c) override { log->push_back(internalName + ":init:" + c.internalName); }
  void Cleanup() override { log->push_back(internalName + ":cleanup"); }
  void Tick() override {
    ++ticks;
    log->push_back(internalName + ":tick");
  }
  std::unique_ptr<ChallengeModifier> Clone() const override { return std::make_unique<LoggingModifier>(*this); }
};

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
    ChallengesTracker::Cleanup();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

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
  MapController::runConfig->challenge = nullptr;
  log.clear();
  MapController::A_NewRunStarted.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"blind:cleanup"}));
  EXPECT_FALSE(ChallengesTracker::HasChallengeModifier("blind"));
}

TEST_F(ChallengesTrackerTest, AChallengeWithoutWinConditionKeepsItsRules) {
  SetChallenge(Challenge({"no_xp"}, false));
  EXPECT_THROW(ChallengesTracker::OnNewRunStarted(), std::logic_error);
  EXPECT_TRUE(ChallengesTracker::HasChallengeModifier("no_xp"));
  EXPECT_EQ(ChallengesTracker::winCondition, nullptr);
}

TEST_F(ChallengesTrackerTest, WinningAnnouncesTheChallengeEveryTime) {
  auto challenge = Challenge({"no_items"});
  SetChallenge(challenge);
  int completed = 0;
  ChallengesTracker::A_ChallengeCompleted.AddLambda([&](const ChallengeData* c) {
    EXPECT_EQ(c, challenge.get());
    ++completed;
  });
  MapController::A_NewRunStarted.Raise();
  ChallengesTracker::winCondition->ChallengeCompleted();
  ChallengesTracker::winCondition->ChallengeCompleted();  // one copy wins once
  EXPECT_EQ(completed, 1);
  MapController::A_NewRunStarted.Raise();
  ChallengesTracker::winCondition->ChallengeCompleted();
  EXPECT_EQ(completed, 2);
}

TEST_F(ChallengesTrackerTest, CleanupStopsFollowingRuns) {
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
  auto* copy = dynamic_cast<ChallengeModifierSpeedrun*>(ChallengesTracker::challengeModifiers.at(0).get());
  ASSERT_NE(copy, nullptr);

  MyTime::runTimer = 250.5f;
  GameManager::A_StageStarted.Raise();
  EXPECT_EQ(copy->timeLeftOnStage, 350.0f) << "349.5 rounds half to even";
  EXPECT_EQ(speedrun->timeLeftOnStage, 0.0f) << "the authored rule is untouched";

  ChallengesTracker::CleanupChallengeModifiers();
  MyTime::runTimer = 0;
  EXPECT_EQ(GameManager::A_StageStarted.Count(), 0) << "a cleaned-up copy stops listening";
}

}  // namespace
