// The credit model: card prices and weights, what is affordable, the per-call and per-window
// limits, slow mode, the enemy cap and failed spawns.
#include <gtest/gtest.h>

#include <memory>

#include "enemies/enemy_stage.h"
#include "enemies/spawning/summoners.h"

namespace {

using enemytest::EnemyStageTest;

// A summoner whose rules the test sets. Without a player body every ring spawn fails, which is
// what the "failed spawns still cost" rules need.
class TestSummoner : public BaseSummoner {
 public:
  // The overrides read these fields on each call, so a test can change the income, the interval or
  // force after the summoner has been made.
  std::vector<EEnemy> kinds;
  float interval = 1, income = 0, initial = 0;
  bool force = false;

  void Init() override {}
  std::vector<EEnemy> GetEnemies() const override { return kinds; }
  float GetSummonInterval() const override { return interval; }
  float GetBaseCreditsPerSecond() const override { return income; }
  float GetInitialCredits() const override { return initial; }
  int GetNumTargetEnemies() const override { return 1; }
  bool UseDirectionBias() const override { return false; }
  bool ForceSpawn() const override { return force; }
  bool UseMultiplier() const override { return false; }
};

class SummonerCreditTest : public EnemyStageTest {
 protected:
  // The skeleton costs 1 and the goblin 3, which with elites at double gives the four distinct
  // prices 1, 2, 3 and 6.
  void SetUp() override {
    EnemyStageTest::SetUp();
    data->creditCost = 1;
    Kind(EEnemy::Goblin, 10)->creditCost = 3;
  }
  std::unique_ptr<TestSummoner> Make(std::vector<EEnemy> kinds, float initial = 0) {
    // The kinds go through GetEnemies at construction, so they are set through a subclass hook.
    struct Maker : TestSummoner {
      explicit Maker(std::vector<EEnemy> k, float c) {
        kinds = std::move(k);
        initial = c;
      }
    };
    // The 7 becomes the summoner's id, which the card test checks.
    std::unique_ptr<TestSummoner> s = BaseSummoner::Create<Maker>(7, {}, std::move(kinds), initial);
    return s;
  }
  // Moves the clock before each tick, 50 steps to a second, because the slow and wave modes end at
  // a point in MyTime::time while the two credit timers advance inside Tick.
  static void Step(BaseSummoner& s, int n) {
    for (int i = 0; i < n; ++i) {
      MyTime::time += 0.02f;
      s.Tick();
    }
  }
};

TEST_F(SummonerCreditTest, CardsAreSortedByCostAndAnEliteCostsTwiceAtASmallWeight) {
  auto s = Make({EEnemy::Goblin, EEnemy::Skeleton});
  ASSERT_EQ(s->cards.size(), 4u);
  const float costs[] = {1, 2, 3, 6};
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s->cards[i].cost, costs[i]) << i;
  const EnemyCard& elite = s->cards[3];
  EXPECT_TRUE(elite.isElite);
  EXPECT_EQ(elite.enemy->enemyName, EEnemy::Goblin);
  EXPECT_FLOAT_EQ(elite.weight, 0.04f);
  EXPECT_FLOAT_EQ(s->cards[0].weight, 1.0f);
  EXPECT_EQ(s->id, 7);
}

TEST_F(SummonerCreditTest, ExactCreditsAffordACardAndTheLoopStopsAtZero) {
  auto s = Make({EEnemy::Goblin}, 3);
  const EnemyCard* card = s->GetRandomCard(false);
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->isElite) << "6 is not affordable with 3";
  // The purchase is listed even though the spawn fails with no player. The result is a reference,
  // so its size is read before the next call.
  std::vector<Enemy*>& bought = s->SpendCredits(true);
  EXPECT_EQ(bought.size(), 1u);
  EXPECT_FLOAT_EQ(s->credits, 0);
  EXPECT_EQ(s->GetRandomCard(true), nullptr);
  EXPECT_TRUE(s->SpendCredits(true).empty()) << "no credits, no purchase";
}

TEST_F(SummonerCreditTest, WithoutWeightsTheDearestAffordableCardWins) {
  auto s = Make({EEnemy::Goblin, EEnemy::Skeleton}, 6);
  const EnemyCard* card = s->GetRandomCard(false);
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isElite);
  EXPECT_FLOAT_EQ(card->cost, 6);
  // 2.5 rules out the goblin at 3, so the elite skeleton at 2 is the dearest card left.
  s->credits = 2.5f;
  EXPECT_FLOAT_EQ(s->GetRandomCard(false)->cost, 2);
}

TEST_F(SummonerCreditTest, OneCallBuysAtMost200AndTheWindowAtMost500) {
  auto s = Make({EEnemy::Skeleton}, 0);
  // Cards are sorted by cost, so the last one is the elite at 2.
  s->cards.pop_back();  // the normal card only, so each purchase costs exactly 1
  s->credits = 300;
  EXPECT_EQ(s->SpendCredits(true).size(), 200u);
  EXPECT_FLOAT_EQ(s->credits, 100) << "failed spawns still cost, the rest is kept";
  EXPECT_EQ(s->enemiesThisSecond, 200);
  // The window already holds 200, so the next two calls add 200 and then only 100, although
  // credits remain.
  s->credits = 1000;
  s->SpendCredits(true);
  s->SpendCredits(true);
  EXPECT_EQ(s->enemiesThisSecond, 500);
  EXPECT_TRUE(s->SpendCredits(true).empty()) << "the window is full";
}

TEST_F(SummonerCreditTest, IncomeOncePerSecondAndSpendingAtTheInterval) {
  auto s = Make({EEnemy::Goblin});
  s->income = 2;
  s->interval = 3;
  // 1.1 s, enough for one payment of 2. The five extra steps keep the result from hanging on how
  // the 0.02 s sums round.
  Step(*s, 55);
  EXPECT_FLOAT_EQ(s->credits, 2);
  Step(*s, 100);  // 3 s: the spending at 3 s buys a goblin (cost 3) of the 6 earned
  EXPECT_NEAR(s->credits, 3, 1e-3f);
}

TEST_F(SummonerCreditTest, SlowFactorZeroFreezesBothTimersUntilItEnds) {
  auto s = Make({EEnemy::Goblin});
  s->income = 1;
  Step(*s, 25);
  float give = s->giveCreditsTimer, spend = s->spendCreditsTimer;
  // A factor of 0 for 10 s. The 9 s below stay inside it, and the 2 s after that pass its end and
  // leave time for a payment.
  s->SetSlowmode(0, 10);
  Step(*s, 450);  // 9 s
  EXPECT_FLOAT_EQ(s->giveCreditsTimer, give);
  EXPECT_FLOAT_EQ(s->spendCreditsTimer, spend);
  EXPECT_FLOAT_EQ(s->credits, 0);
  // The income timer stood at about 0.5 s, so roughly half a second after the slowdown ends is
  // enough for the first credit.
  Step(*s, 100);
  EXPECT_FALSE(s->slowmode);
  EXPECT_GT(s->credits, 0) << "income resumes where the timers stood";
}

TEST_F(SummonerCreditTest, AtTheCapOnlyForceSpawnSummonersBuyAndNoneEarn) {
  auto normal = Make({EEnemy::Skeleton}, 10);
  auto forced = Make({EEnemy::Skeleton}, 10);
  normal->income = forced->income = 5;
  forced->force = true;
  // Fakes a full stage by writing the counter alone; it is put back to 0 at the end because no
  // such enemies exist.
  manager->numEnemies = EnemyManager::maxEnemies;
  normal->AddCredits();
  forced->AddCredits();
  EXPECT_FLOAT_EQ(normal->credits, 10);
  EXPECT_FLOAT_EQ(forced->credits, 10);
  EXPECT_TRUE(normal->SpendCredits(true).empty());
  EXPECT_FALSE(forced->SpendCredits(true).empty());
  EXPECT_LT(forced->credits, 10);
  manager->numEnemies = 0;
}

TEST_F(SummonerCreditTest, TheWindowCountResetsAfterTheTicksSpending) {
  auto s = Make({EEnemy::Skeleton}, 5);
  // One step long, so a single Tick reaches the spending.
  s->interval = 0.02f;
  s->nextSecond = 0;
  MyTime::time = 0.5f;
  // The 5 credits would pay for several skeletons, but 499 + 1 reaches the limit of 500, so one is
  // bought.
  s->enemiesThisSecond = 499;
  s->Tick();  // spends first (one purchase fits), then the window resets
  EXPECT_EQ(s->spawnedEnemies.size(), 1u);
  EXPECT_EQ(s->enemiesThisSecond, 0);
  EXPECT_EQ(s->nextSecond, 2);
}

TEST_F(SummonerCreditTest, WaveModeDrawsOnlyFromItsCardsUntilItEnds) {
  auto s = Make({EEnemy::Skeleton}, 100);
  s->SetWaveMode({EEnemy::Goblin}, 5);
  // Draws are weighted and random, so one goblin alone would prove little. The skeleton stays
  // affordable throughout and must still not appear.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(s->GetRandomCard(true)->enemy->enemyName, EEnemy::Goblin);
  // 5.2 s, just past the 5 s of wave mode.
  Step(*s, 260);
  EXPECT_FALSE(s->isWaveMode);
  s->credits = 100;
  EXPECT_EQ(s->GetRandomCard(true)->enemy->enemyName, EEnemy::Skeleton);
}

}  // namespace
