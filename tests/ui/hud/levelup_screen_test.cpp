// The level-up screen's paid actions over a recorded inventory: prices per use, refusals that
// change nothing, the class-wide button flags, and the window kinds' titles and lines.
#include "ui/hud/levelup_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "support/engine_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

namespace {

// The argument is the number of uses already made, so the first use is free, the second costs 5
// and the tenth 1400. The table is written out in full rather than computed. The screen tests
// below depend on its first two entries.
TEST(ShopToolPrice, RisesWithEachUse) {
  const int expected[] = {0, 5, 25, 50, 85, 140, 235, 410, 745, 1400};
  for (int uses = 0; uses < 10; ++uses) EXPECT_EQ(LevelupScreen::GetShopToolPrice(uses), expected[uses]) << uses;
}

class TestUpgradable : public IUpgradable {
 public:
  explicit TestUpgradable(std::string n, int l = 0) : name(std::move(n)), level(l) {}
  std::string GetName() const override { return name; }
  std::string GetUpgradeDescription(int, const StatModifierList&, ERarity) const override { return ""; }
  std::string GetIcon() const override { return "icon_" + name; }
  int GetLevel() const override { return level; }
  int GetMaxLevel() const override { return 40; }
  StatModifierList GetUpgradeOffer(ERarity) const override { return {}; }
  std::string name;
  int level;
};

// The screen, the picker and the encounter queue are real; the inventory, the random draw and the
// pools are not. Their static hooks are replaced by lambdas over this fixture's fields, so a test
// sets gold or counts directly and reads back what the screen did to them.
class LevelupScreenTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    MyTime::paused = false;
    // The hooks are static and outlive the fixture, while the lambdas below capture this. The old
    // values are kept so that TearDown can put them back before the captured pointer goes stale.
    savedAllowances = LevelupScreen::allowances;
    savedRandom = UpgradePicker::getRandomUpgrades;
    savedAdd = UpgradePicker::addUpgrade;
    savedBanish = UpgradePicker::banishUpgradable;
    savedExists = EncounterWindows::playerExists;
    savedStage = RunState::stageIndex;
    // The allowances hold pointers to the fixture's counters, so a paid use shows up directly in
    // skips, skipsUsed and the rest. Gold has a getter and a signed change instead: paying 5 out
    // of 5 arrives as -5 and leaves 0.
    LevelupScreen::allowances = [this]() -> std::optional<RewardAllowances> {
      RewardAllowances a{&skips, &refreshes, &banishes, &skipsUsed, &refreshesUsed, &banishesUsed, {}, {}};
      a.gold = [this] { return gold; };
      a.changeGold = [this](int amount) { gold += static_cast<float>(amount); };
      return a;
    };
    // Returns a copy of the list as it stands at the call, so a test can clear or replace upgrades
    // before it queues an encounter. Counting the calls tells a redraw from a window that merely
    // stayed open.
    UpgradePicker::getRandomUpgrades = [this] {
      ++draws;
      return upgrades;
    };
    UpgradePicker::addUpgrade = [this](const IUpgradable& u, const StatModifierList&, ERarity) {
      added.push_back(u.GetName());
    };
    UpgradePicker::banishUpgradable = [this](const IUpgradable& u) { banished.push_back(u.GetName()); };
    EncounterWindows::playerExists = [] { return true; };
    RunState::stageIndex = [this] { return stage; };
    // These flags belong to the class, not to a screen, so a value raised by an earlier test would
    // still be up here.
    LevelupScreen::hasSkips = LevelupScreen::hasRefreshes = LevelupScreen::hasBanishes = false;

    engine::GameObject* hud = engine::GameObject::Create("HUD");
    ui = hud->AddComponent<UiManager>();
    queue = hud->AddComponent<EncounterWindows>();
    ui->encounterWindows = queue;
    engine::GameObject* levelup = engine::GameObject::Create("Levelup", &hud->transform());
    screen = levelup->AddComponent<LevelupScreen>();
    // The picker and the screen point at each other and the queue points at the screen, so all
    // three must exist before they are linked.
    picker = levelup->AddComponent<UpgradePicker>();
    picker->levelupScreen = screen;
    screen->upgradePicker = picker;
    queue->levelupScreen = screen;
    // The order fixes the indexes used in the clicks: 0 is A, 1 is B, 2 is C, all at level 0 and
    // so new.
    for (const char* n : {"A", "B", "C"}) upgrades.push_back(std::make_shared<TestUpgradable>(n));
  }
  // The original hooks return first, so that nothing run while the engine drops its objects can
  // reach this fixture's lambdas. The static Instance is then cleared, since the object it
  // referred to is gone.
  void TearDown() override {
    LevelupScreen::allowances = savedAllowances;
    UpgradePicker::getRandomUpgrades = savedRandom;
    UpgradePicker::addUpgrade = savedAdd;
    UpgradePicker::banishUpgradable = savedBanish;
    EncounterWindows::playerExists = savedExists;
    RunState::stageIndex = savedStage;
    engine::Engine::Reset();
    UiManager::Instance = {};
    MyTime::paused = false;
    EngineTest::TearDown();
  }

  // Two of each and none used: the first use is free, the second costs 5 and a third is refused.
  int skips = 2, refreshes = 2, banishes = 2, skipsUsed = 0, refreshesUsed = 0, banishesUsed = 0;
  float gold = 0;
  int stage = 0;
  int draws = 0;
  std::vector<std::shared_ptr<IUpgradable>> upgrades;
  std::vector<std::string> added, banished;
  std::function<std::optional<RewardAllowances>()> savedAllowances;
  std::function<std::vector<std::shared_ptr<IUpgradable>>()> savedRandom;
  std::function<void(const IUpgradable&, const StatModifierList&, ERarity)> savedAdd;
  std::function<void(const IUpgradable&)> savedBanish;
  std::function<bool()> savedExists;
  std::function<int()> savedStage;
  UiManager* ui = nullptr;
  EncounterWindows* queue = nullptr;
  LevelupScreen* screen = nullptr;
  UpgradePicker* picker = nullptr;
};

// Three windows in a row, each skip starting from what the last one left. A refusal must keep the
// window open and leave both gold and count alone.
TEST_F(LevelupScreenTest, SkipsArePricedPerUseAndRefusedWhenNoneLeftOrTheGoldIsShort) {
  queue->AddEncounter(EEncounter::Levelup);
  ASSERT_TRUE(screen->IsShown());
  EXPECT_TRUE(screen->Skip()) << "the first skip is free";
  EXPECT_FALSE(screen->IsShown());
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(skipsUsed, 1);

  queue->AddEncounter(EEncounter::Levelup);
  // One short of the price for a second use, so only the gold can be the cause of this refusal.
  gold = 4;
  EXPECT_FALSE(screen->Skip()) << "5 are due";
  EXPECT_TRUE(screen->IsShown());
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(gold, 4);
  gold = 5;
  EXPECT_TRUE(screen->Skip());
  EXPECT_EQ(gold, 0);
  EXPECT_EQ(skips, 0);

  queue->AddEncounter(EEncounter::Levelup);
  // More than enough gold, so only the count of 0 can refuse.
  gold = 1000;
  EXPECT_FALSE(screen->Skip()) << "none left";
  EXPECT_EQ(gold, 1000);
  EXPECT_TRUE(added.empty());
}

TEST_F(LevelupScreenTest, ARefreshRedrawsKeepsTheWindowAndCountsApartFromSkips) {
  queue->AddEncounter(EEncounter::Levelup);
  EXPECT_EQ(draws, 1);
  // Covers both refreshes, 0 for the first and 5 for the second. With the draw made on opening,
  // that gives three draws.
  gold = 5;
  EXPECT_TRUE(screen->Refresh());
  EXPECT_TRUE(screen->Refresh());
  EXPECT_EQ(draws, 3);
  EXPECT_TRUE(screen->IsShown());
  EXPECT_EQ(refreshesUsed, 2);
  EXPECT_EQ(skipsUsed, 0);
  EXPECT_EQ(gold, 0);
  EXPECT_FALSE(screen->Refresh()) << "none left";
  EXPECT_EQ(draws, 3);
}

TEST_F(LevelupScreenTest, TakingAnOfferAddsItAndFinishesTheReward) {
  queue->AddEncounter(EEncounter::Levelup);
  picker->OnOfferClicked(1);
  EXPECT_EQ(added, (std::vector<std::string>{"B"}));
  EXPECT_FALSE(queue->encounterInProgress);
  picker->OnOfferClicked(0);
  EXPECT_EQ(added.size(), 1u) << "a closed window takes nothing more";
}

TEST_F(LevelupScreenTest, ALevelupWithNothingToOfferClosesAtOnceButTheMerchantStays) {
  upgrades.clear();
  int enabled = 0, closed = 0;
  // The lambdas hold references to locals while the events are static, so both tokens must be
  // removed before the test returns. The checks in between are EXPECTs for that reason too: an
  // ASSERT would return early and skip the removal.
  auto t1 = LevelupScreen::A_LevelupEnabled.AddLambda([&enabled] { ++enabled; });
  auto t2 = LevelupScreen::A_LevelUpClose.AddLambda([&closed] { ++closed; });
  queue->AddEncounter(EEncounter::Levelup);
  EXPECT_FALSE(queue->encounterInProgress);
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(closed, 1);
  // The list is still empty, so the difference from the level-up comes from the encounter kind
  // alone.
  queue->AddEncounter(EEncounter::ShadyGuy);
  EXPECT_TRUE(screen->IsShown());
  EXPECT_TRUE(screen->showLeave);
  EXPECT_FALSE(screen->showSkip || screen->showRefresh || screen->showBanish);
  EXPECT_EQ(screen->title, LocalizationUtility::GetLocalizedString("Game_Ui", "HEADER_SHADY"));
  screen->Leave();
  EXPECT_FALSE(queue->encounterInProgress);
  EXPECT_EQ(closed, 1) << "only a level-up announces its close";
  LevelupScreen::A_LevelupEnabled.RemoveToken(t1);
  LevelupScreen::A_LevelUpClose.RemoveToken(t2);
}

TEST_F(LevelupScreenTest, ButtonFlagsAreSetOnTheFirstStageAndOnlyRaisedAfter) {
  skips = 0;
  queue->AddEncounter(EEncounter::Levelup);
  EXPECT_FALSE(screen->showSkip);
  EXPECT_TRUE(screen->showRefresh);
  screen->Skip();  // refused: nothing left
  // The refused skip left the window open, so the reward is ended by hand before the next
  // encounter is queued.
  queue->RewardFinished();

  // A later stage's screen: a run that started with no skips shows none; refreshes used up stay greyed.
  stage = 1;
  // A fresh look at the count would hide the button. It must show because the class-wide flag was
  // raised on stage 0, which a second screen object shares.
  refreshes = 0;
  engine::GameObject* other = engine::GameObject::Create("Levelup2");
  auto* second = other->AddComponent<LevelupScreen>();
  queue->levelupScreen = second;
  upgrades.clear();
  queue->AddEncounter(EEncounter::Moai);
  EXPECT_FALSE(second->showSkip);
  EXPECT_TRUE(second->showRefresh);
}

TEST_F(LevelupScreenTest, BanishTakesANewOfferOutOfThePoolsAndRefusesAHeldOne) {
  // Level 3 makes the first offer a held one; the other two stay new.
  upgrades[0] = std::make_shared<TestUpgradable>("Held", 3);
  queue->AddEncounter(EEncounter::Levelup);
  ASSERT_TRUE(screen->StartBanish());
  picker->OnOfferClicked(0);
  EXPECT_EQ(picker->lastRefusal, "CANT_BANISH");
  EXPECT_EQ(picker->lastRefusalColor, engine::Color(1, 1, 1, 1));
  EXPECT_FALSE(picker->banishMode);
  EXPECT_TRUE(banished.empty());
  EXPECT_TRUE(screen->IsShown());

  // The refusal ended banish mode, so it has to be started again. The final count of 1 also shows
  // that the refused try cost nothing.
  ASSERT_TRUE(screen->StartBanish());
  picker->OnOfferClicked(1);
  EXPECT_EQ(banished, (std::vector<std::string>{"B"}));
  EXPECT_EQ(banishes, 1);
  EXPECT_EQ(banishesUsed, 1);
  EXPECT_FALSE(screen->IsShown());
  EXPECT_TRUE(added.empty());
}

// Banish mode survives a refresh; when the refresh spent the gold the banish needed, the clicked
// offer must not leave the pools unpaid.
TEST_F(LevelupScreenTest, ABanishTheGoldNoLongerCoversRemovesNothing) {
  banishesUsed = 1;  // the next banish costs 5
  // The refresh now costs 5 as well, so the 5 gold covers either action but not both. Starting the
  // banish takes nothing yet; payment falls due at the click, when the gold is already 0.
  refreshesUsed = 1;
  gold = 5;
  queue->AddEncounter(EEncounter::Levelup);
  ASSERT_TRUE(screen->StartBanish());
  ASSERT_TRUE(screen->Refresh());
  EXPECT_EQ(gold, 0);
  picker->OnOfferClicked(0);
  EXPECT_TRUE(banished.empty());
  EXPECT_FALSE(picker->banishMode);
  EXPECT_EQ(banishes, 2);
  EXPECT_TRUE(screen->IsShown());
}

TEST_F(LevelupScreenTest, AutomaticChoiceTakesTheFirstNewOneAndPostsItToTheFeed) {
  ui->feed = ServerFeed::Build(ui->transform());
  // No encounter is queued: the choice is made without a window, which is why only the feed had to
  // be built.
  UpgradePicker::AutoSelectUpgrade();
  EXPECT_EQ(added, (std::vector<std::string>{"A"}));
  ASSERT_EQ(ui->feed->activePrefabs.size(), 1u);
  const ServerFeedPrefab& row = *ui->feed->activePrefabs[0];
  const std::string& text = row.t_info->text();
  EXPECT_EQ(text, UpgradePicker::AutoSelectFeedText(UpgradePicker::MakeChoice(upgrades[0])));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("<color=#", 0), 0u);
  EXPECT_EQ(row.startFadeTime, 3.0f);
  EXPECT_TRUE(row.i_icon->enabled()) << "the upgrade's icon";
  EXPECT_NE(text.find(">A+</color>"), std::string::npos);
}

}  // namespace
