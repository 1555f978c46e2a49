// The monster log's rules and its entry button, and the quest entry: what each shows from the
// saved statistics and progression, and what a claim changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/data/data_services.h"
#include "core/data/enemy_data.h"
#include "core/data/progression_data.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy.h"
#include "engine/render/render.h"
#include "progression/log_utility.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_data_services.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/menu_scenery.h"

namespace {

// Drives the monster log, its entry button and the quest entry against in-memory saves and a small
// enemy registry. Tests write kills, tiers and statistics straight into the saves, then read them
// back through the log rules or through the labels and overlays of a button. Claims travel the
// other way: a click changes the saved tier or silver, and a later click or refill must respect
// that. Events, services and button state are static, so setup and teardown reset them around each
// test.
class LogAndQuestTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    canvas = engine::ui::CreateCanvas("Canvas");
    registry.AddEnemy(EEnemy::Skeleton, 10);
    registry.AddEnemy(EEnemy::Goblin, 10);
    // Goblin's cost is lowered so that its thresholds differ from Skeleton's, which stay at the
    // base values.
    registry.data.GetEnemyData(EEnemy::Goblin)->creditCost = 0.5f;
    SaveManager::loaded = true;  // the models read as loaded saves
    InstallSaveDataServices();
  }
  void TearDown() override {
    // Drops the death subscription even when a test stopped at a failed assertion before its own
    // cleanup.
    LogUtility::Cleanup();
    // The quest test installs a service that refers to one of its local variables; it must not
    // outlive that test.
    DataServices::Reset();
    ButtonManager::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Replaces the whole log of a kind, so calling it again sets new totals instead of adding to the
  // old ones. The tier is the number of challenges already claimed, and also the index of the next
  // one.
  void Log(EEnemy enemy, int kills, int tier) {
    EnemyLog log;
    log.kills = kills;
    log.currentChallengeTier = tier;
    saves.saves.stats->enemyLogs.Set(enemy, log);
  }
  // Image and Button are added before the tested component, so they already exist on the object
  // when it is created.
  template <class B>
  B* Make(const char* name) {
    engine::RectTransform* r = engine::ui::CreateChild(canvas->transform(), name);
    r->gameObject().AddComponent<engine::Image>();
    r->gameObject().AddComponent<engine::Button>();
    return r->gameObject().AddComponent<B>();
  }
  engine::GameObject* Child(engine::Component& parent, const char* name) {
    return engine::GameObject::Create(name, &parent.transform());
  }

  testsupport::TestRegistry registry;
  testsupport::TestSaves saves;
  engine::Canvas* canvas = nullptr;
};

TEST_F(LogAndQuestTest, ChallengeThresholdsProgressAndRewardsFollowTheKillsAndTheCost) {
  // creditCost 0.5: 2 kills for the first challenge, 200 for the second.
  EXPECT_EQ(LogUtility::GetNumChallengeKills(EEnemy::Goblin, 0), 2);
  // A threshold is the tier's base count divided by the cost: 1 / 0.5 = 2 for tier 0 and 100 / 0.5
  // = 200 for tier 1. Cheap enemies therefore need more kills.
  EXPECT_EQ(LogUtility::GetNumChallengeKills(EEnemy::Goblin, 1), 200);
  // Tier 5 is the last of six, and at cost 1 its base count of 1,000,000 is used unchanged.
  EXPECT_EQ(LogUtility::GetNumChallengeKills(EEnemy::Skeleton, 5), 1000000);
  EXPECT_EQ(LogUtility::GetNumChallengeKills(EEnemy::Bandit, 0), 0) << "no data for the kind";

  // 150 kills at tier 1, cost 1: done, 100 needed, a reward waits; after the claim 1,000 and 0.15.
  Log(EEnemy::Skeleton, 150, 1);
  LogUtility::Progress p = LogUtility::GetChallengeProgress(EEnemy::Skeleton);
  // 150 of 100 kills would be 1.5; progress is capped at 1 so that a bar cannot overshoot.
  EXPECT_FLOAT_EQ(p.currentChallengeProgress, 1.0f);
  EXPECT_EQ(p.numKillsForNextChallengeTier, 100);
  EXPECT_TRUE(LogUtility::HasUnclaimedReward(EEnemy::Skeleton));
  EXPECT_TRUE(LogUtility::HasAnyUnclaimedReward());
  EXPECT_EQ(LogUtility::GetReward(EEnemy::Skeleton), 200);
  // Moves the tier on in the stored log itself, as a claim would, so the rules are checked without
  // a button. The same 150 kills now count towards 1,000, giving 150 / 1000 = 0.15.
  saves.saves.stats->enemyLogs.Find(EEnemy::Skeleton)->currentChallengeTier = 2;
  p = LogUtility::GetChallengeProgress(EEnemy::Skeleton);
  EXPECT_EQ(p.numKillsForNextChallengeTier, 1000);
  EXPECT_FLOAT_EQ(p.currentChallengeProgress, 0.15f);
  EXPECT_FALSE(LogUtility::HasUnclaimedReward(EEnemy::Skeleton));

  // A kind without a log: locked, no progress, no reward.
  EXPECT_FALSE(LogUtility::IsEntryUnlocked(EEnemy::Goblin));
  EXPECT_EQ(LogUtility::GetChallengeProgress(EEnemy::Goblin).currentChallengeProgress, 0);
  EXPECT_EQ(LogUtility::GetReward(EEnemy::Goblin), 0);
  // Skeleton alone has a log at this point, while the maximum counts the whole enum, including
  // kinds that were not registered here.
  EXPECT_EQ(LogUtility::GetNumUnlockedEntries(), 1);
  EXPECT_EQ(LogUtility::GetNumMaxEntries(), static_cast<int>(engine::EnumCount<EEnemy>()));

  // Six claimed: everything is claimed, nothing more waits however many kills.
  Log(EEnemy::Skeleton, 5000000, 6);
  // A tier of 6 lies past the last index, 5, so there is no further threshold for the 5,000,000
  // kills to reach.
  EXPECT_TRUE(LogUtility::HasClaimedAllRewards(EEnemy::Skeleton));
  EXPECT_FALSE(LogUtility::HasUnclaimedReward(EEnemy::Skeleton));
}

// Division by a zero, negative or NaN cost gives no usable threshold, so 0 stands for "no
// challenge". The 50 kills matter: a plain test of kills against that 0 would report a reward
// waiting.
TEST_F(LogAndQuestTest, AKindThatCostsNothingHasNoChallengeToReach) {
  for (const float cost : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    registry.data.GetEnemyData(EEnemy::Goblin)->creditCost = cost;
    Log(EEnemy::Goblin, 50, 0);
    EXPECT_EQ(LogUtility::GetNumChallengeKills(EEnemy::Goblin, 0), 0) << cost;
    EXPECT_EQ(LogUtility::GetChallengeProgress(EEnemy::Goblin).currentChallengeProgress, 0) << cost;
    EXPECT_FALSE(LogUtility::HasUnclaimedReward(EEnemy::Goblin)) << cost;
  }
  registry.data.GetEnemyData(EEnemy::Goblin)->creditCost = 1e-9f;
  // 1,000,000 / 1e-9 is about 1e15, far above the largest int of 2,147,483,647. Converting such a
  // value to int is undefined in C++, so it has to be limited before the conversion.
  EXPECT_EQ(LogUtility::GetNumChallengeKills(EEnemy::Goblin, 5), std::numeric_limits<int>::max())
      << "more kills than a count holds stays at the largest count";
}

TEST_F(LogAndQuestTest, EveryDeathOfAnEnemyWithDataCountsIntoItsKindsLog) {
  LogUtility::Init();
  // With two subscriptions the two goblin deaths below would be counted as 4 kills instead of 2.
  LogUtility::Init();  // a second start keeps one subscription
  Enemy* goblin = engine::GameObject::Create("Goblin")->AddComponent<Enemy>();
  goblin->enemyData = registry.data.GetEnemyData(EEnemy::Goblin).get();  // creditCost 0.5
  Enemy* stranger = engine::GameObject::Create("Stranger")->AddComponent<Enemy>();
  DamageContainer dc;
  // The flag is static and may still be set from earlier work; clearing it ties the later checks
  // to the deaths raised here.
  MyStats::hasUnsavedChanges = false;

  Enemy::A_EnemyDied.Raise(stranger, dc);
  EXPECT_TRUE(saves.saves.stats->enemyLogs.empty()) << "an enemy without data has no kind to log";
  // An ignored death must not mark the statistics as changed either, or it would cause a needless
  // save.
  EXPECT_FALSE(MyStats::hasUnsavedChanges);

  Enemy::A_EnemyDied.Raise(goblin, dc);
  Enemy::A_EnemyDied.Raise(goblin, dc);
  const EnemyLog* log = LogUtility::FindLog(EEnemy::Goblin);
  // The lookup gives null for a kind without a log, so this stops the test before the pointer is
  // read.
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->kills, 2);
  // The first death creates the log at tier 0. Kills do not raise the tier; that is left to
  // claims, so the reward stays waiting.
  EXPECT_EQ(log->currentChallengeTier, 0);
  EXPECT_TRUE(LogUtility::IsEntryUnlocked(EEnemy::Goblin));
  EXPECT_TRUE(LogUtility::HasUnclaimedReward(EEnemy::Goblin)) << "2 kills reach the first challenge";
  EXPECT_TRUE(MyStats::hasUnsavedChanges) << "written at the statistics' next save";
  EXPECT_EQ(LogUtility::FindLog(EEnemy::Skeleton), nullptr);

  LogUtility::Cleanup();
  Enemy::A_EnemyDied.Raise(goblin, dc);
  // The count stays at 2 because the third death was raised after the subscription was removed.
  EXPECT_EQ(LogUtility::FindLog(EEnemy::Goblin)->kills, 2);
}

TEST_F(LogAndQuestTest, ALogEntryShowsItsNumberNameAndMarksAndClaimsOneTierAtATime) {
  auto* entry = Make<MyButtonLog>("Log");
  entry->t_enemyName = engine::ui::CreateChild<engine::Label>(entry->transform(), "Name");
  entry->claimAlert = Child(*entry, "Alert");
  entry->greenLoggedIcon = Child(*entry, "Logged");
  entry->background = entry->GetComponent<engine::Image>();
  entry->hoverColor = engine::Color(0.5f, 0.5f, 0.5f, 1);

  entry->SetEnemy(EEnemy::Goblin, 7);
  // The number is padded to three digits. Goblin has no log yet, so dashes stand in for its name.
  EXPECT_EQ(entry->t_enemyName->text(), "007 ------");
  EXPECT_FALSE(entry->claimAlert->activeSelf());
  EXPECT_FALSE(entry->greenLoggedIcon->activeSelf());

  Log(EEnemy::Skeleton, 150, 0);  // 1 and 100 kills reached: two claims wait
  // Marks and name are worked out when the entry is filled, so the new log needs another call to
  // show up.
  entry->SetEnemy(EEnemy::Skeleton, 12);
  EXPECT_EQ(entry->t_enemyName->text(), "012 Skeleton");
  EXPECT_TRUE(entry->claimAlert->activeSelf());

  int selected = -1, claims = 0;
  // The event is static and the lambda refers to locals of this test, so the token is kept and
  // removed before they go out of scope.
  auto t1 = MyButtonLog::A_EnemySelected.AddLambda([&selected](EEnemy e) { selected = static_cast<int>(e); });
  auto t2 = MyButtonLog::A_ClaimedReward.AddLambda([&claims] { ++claims; });
  // The menu's coin bursts, placed under their parent at each claim.
  engine::GameObject* sceneryObject = engine::GameObject::Create("MenuParticles");
  // The entry is not given this component; the claim has to find it in the scene by itself.
  auto* particles = sceneryObject->AddComponent<MenuParticles>();
  engine::GameObject* coinTemplate = engine::GameObject::CreateTemplate("Coins");
  particles->coinEffect = coinTemplate;
  particles->cointEffectParent = &sceneryObject->transform();
  particles->coinAttractor = engine::GameObject::Create("Attractor")->AddComponent<UiParticleAttractor>();
  entry->StartHover();
  EXPECT_EQ(selected, static_cast<int>(EEnemy::Skeleton));
  // Hovering does two things: it announces the kind to listeners and recolours the entry's
  // background.
  EXPECT_EQ(entry->background->color, entry->hoverColor);
  // Remembered before the clicks, so that the check after them covers the three together.
  const int silver = saves.saves.progression->silver;

  // Each click moves one tier on, even with several rewards waiting. The 150 kills pass the
  // thresholds of 1 and 100 but not 1,000, so the tier goes 0, 1, 2 and then stops.
  entry->OnClick();
  EXPECT_EQ(LogUtility::FindLog(EEnemy::Skeleton)->currentChallengeTier, 1);
  EXPECT_TRUE(entry->claimAlert->activeSelf()) << "the second claim still waits";
  entry->OnClick();
  EXPECT_EQ(LogUtility::FindLog(EEnemy::Skeleton)->currentChallengeTier, 2);
  EXPECT_FALSE(entry->claimAlert->activeSelf());
  entry->OnClick();  // nothing left to claim
  EXPECT_EQ(LogUtility::FindLog(EEnemy::Skeleton)->currentChallengeTier, 2);
  // The third click had nothing to claim and must not raise the event, or listeners would react to
  // a claim that did not happen.
  EXPECT_EQ(claims, 2);
  EXPECT_EQ(sceneryObject->transform().childCount(), 2) << "a coin burst at each claim";
  EXPECT_EQ(saves.saves.progression->silver, silver) << "a claim pays no silver";
  MyButtonLog::A_EnemySelected.RemoveToken(t1);
  MyButtonLog::A_ClaimedReward.RemoveToken(t2);

  Log(EEnemy::Skeleton, 5000000, 6);
  entry->SetEnemy(EEnemy::Skeleton, 12);
  // The green mark appears once six tiers are claimed, and it replaces the alert.
  EXPECT_TRUE(entry->greenLoggedIcon->activeSelf());
  EXPECT_FALSE(entry->claimAlert->activeSelf());
}

TEST_F(LogAndQuestTest, AQuestEntryShowsItsProgressAndClaimsOnceWhenCompleted) {
  auto* quest = Make<MyButtonQuest>("Quest");
  // Both helpers create their element directly under the quest entry; the names serve the object
  // tree, and the fields below do the wiring.
  auto label = [&](const char* n) { return engine::ui::CreateChild<engine::Label>(quest->transform(), n); };
  auto image = [&](const char* n) { return engine::ui::CreateChild<engine::Image>(quest->transform(), n); };
  quest->t_description = label("Description");
  quest->t_reward = label("Reward");
  quest->t_progress = label("Progress");
  quest->t_claimAmount = label("ClaimAmount");
  quest->i_icon = image("Icon");
  quest->i_progressBar = image("Bar");
  quest->i_colorBg = image("Bg");
  quest->i_colorOutline = image("Outline");
  quest->i_completeCheck = image("Check");
  quest->claimOverlay = Child(*quest, "Claim");
  quest->rewardContainer = Child(*quest, "RewardBox");
  quest->hoveringOverlay = Child(*quest, "Hover");

  MyAchievement kills;
  kills.internalName = "a_kills";
  kills.statName = "kills";
  kills.targetValue = 2000;
  kills.difficulty = EAchievementDifficulty::Hard;
  kills.localizedDescription = {"Quests", "A_KILLS_DESC"};
  bool done = false;
  // The lambda refers to the local flag, so the test can complete the quest later by changing that
  // variable.
  DataServices::isAchievementUnlocked = [&done](const MyAchievement&) { return done; };
  // One key is answered and others give empty text, so the description checked below proves which
  // key was asked for.
  DataServices::localize = [](std::string_view, std::string_view key, std::string_view) {
    return key == "A_KILLS_DESC" ? std::string("Kill 2,000 enemies") : std::string();
  };
  MyStats::SetValueForce("kills", 1500);

  quest->Set(kills);
  EXPECT_EQ(quest->t_description->text(), "Kill 2,000 enemies");
  EXPECT_EQ(quest->t_reward->text(), "<size=110%><sprite name=silver></size> 4");
  EXPECT_EQ(quest->t_progress->text(), "1,500/2,000");
  // 1,500 / 2,000 = 0.75, and the same fraction sets both the bar's horizontal scale and its
  // colour.
  EXPECT_FLOAT_EQ(quest->i_progressBar->transform().localScale().x, 0.75f);
  EXPECT_EQ(quest->i_progressBar->color, MyColorUtility::GetRedToGreenGradient(0.75f));
  EXPECT_EQ(quest->i_colorOutline->color, MyColorUtility::DifficultyToColor(EAchievementDifficulty::Hard));
  EXPECT_EQ(quest->i_colorBg->color, quest->bgColorDefault);
  EXPECT_EQ(quest->i_icon->color, engine::Color::black);
  EXPECT_TRUE(quest->rewardContainer->activeSelf());
  EXPECT_FALSE(quest->claimOverlay->activeSelf());
  EXPECT_FALSE(quest->i_completeCheck->gameObject().activeSelf());
  EXPECT_EQ(quest->t_claimAmount->text(), "<size=115%><sprite name=silver></size> 4");

  // Not completed: a click claims nothing.
  const int silver = saves.saves.progression->silver;
  // With the selection dated far back, a refused click points to the unfinished quest and not to a
  // selection made just now.
  quest->selectedAtTime = -1000;
  quest->OnClick();
  EXPECT_EQ(saves.saves.progression->silver, silver);

  // Completed past the target: the value is held at the target, the claim pays once.
  done = true;
  // Completion is recorded in two places: the service answers for the quest's state, and the
  // progression save lists its name.
  saves.saves.progression->achievements.Add("a_kills");
  MyStats::SetValueForce("kills", 2600);
  quest->Set(kills);
  // 2,600 kills are shown as 2,000 of 2,000.
  EXPECT_EQ(quest->t_progress->text(), "2,000/2,000");
  EXPECT_EQ(quest->i_colorBg->color, quest->bgColorCompleted);
  EXPECT_EQ(quest->i_icon->color, engine::Color::white);
  EXPECT_TRUE(quest->claimOverlay->activeSelf());
  EXPECT_FALSE(quest->rewardContainer->activeSelf());
  EXPECT_TRUE(quest->i_completeCheck->gameObject().activeSelf());
  // A second row of the same quest (the quick quests beside the quests window), filled while unclaimed.
  auto* quickRow = Make<MyButtonQuest>("QuickQuest");
  // Filled before the claim, this row still shows the reward as open afterwards. Its click
  // therefore has to ask the shared save rather than trust what the row shows.
  quickRow->Set(kills);
  quest->OnClick();
  EXPECT_EQ(saves.saves.progression->silver, silver + 4);
  // Selection time is kept per row, so the second row needs its own early value.
  quickRow->selectedAtTime = -1000;
  quickRow->OnClick();
  EXPECT_EQ(saves.saves.progression->silver, silver + 4) << "the other row does not pay again";
  EXPECT_FALSE(quest->claimOverlay->activeSelf());
  EXPECT_TRUE(kills.IsClaimed()) << "the progression file names it";
  quest->OnClick();
  EXPECT_EQ(saves.saves.progression->silver, silver + 4) << "claimed once";
  quest->Set(kills);
  // After the claim a refill keeps the completed check but no longer offers the overlay; completed
  // and claimed are separate states.
  EXPECT_FALSE(quest->claimOverlay->activeSelf());
  EXPECT_TRUE(quest->i_completeCheck->gameObject().activeSelf());

  // Without a statistic: one step, done or not.
  MyAchievement plain;
  plain.internalName = "a_plain";
  done = false;
  quest->Set(plain);
  // With no statistic named, the progress counts a single step, written with spaces around the
  // slash, unlike the statistic form.
  EXPECT_EQ(quest->t_progress->text(), "0 / 1");
  EXPECT_FLOAT_EQ(quest->i_progressBar->transform().localScale().x, 0.0f);
}

}  // namespace
