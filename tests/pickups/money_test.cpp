/*
 * Drives kills and direct spawn calls through the pickup stage and checks the gold, silver and
 * prices that result. Gold is split into coin values and carried by pooled coins that burst out,
 * fly to the player and add to rec.gold on arrival. When the pool is full, the last coin started
 * absorbs the amount, and with no such coin the gold is credited at once. MoneyUtility keeps its
 * chest count, last coin and next silver time in static members, so the order of steps within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "pickups/pickup_stage.h"

namespace pickuptest {
namespace {

using engine::Vector3;

int CoinTotal(const std::vector<MoneyFlying*>& coins) {
  int sum = 0;
  for (MoneyFlying* c : coins) sum += c->value;
  return sum;
}

TEST_F(PickupStageTest, AKillGivesOneCoinAndStonksDoublesItRoundedHalfToEven) {
  KillAt({20, 0, 20});
  auto coins = LiveCoins();
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(coins[0]->value, 1);

  run->statusEffects.OnPickupTriggered(EPickup::Stonks);
  ASSERT_TRUE(run->statusEffects.HasStatusEffect(EStatusEffect::Stonks));
  KillAt({20, 0, 20});
  // The first coin is still in flight, so the second kill's two coins bring the count to 3 and the
  // total to 1 + 2 = 3.
  coins = LiveCoins();
  EXPECT_EQ(coins.size(), 3u) << "two coins of 1 at m = 1";
  EXPECT_EQ(CoinTotal(coins), 3);
}

class BoostedMoneyTest : public PickupStageTest, public testing::WithParamInterface<std::pair<float, int>> {
 protected:
  StatModifierList Modifiers() override {
    // The flat modifier adds to a base of 1, so a boost of 1.75 is passed as 0.75.
    return {MakeStatModifier(EStat::PowerupBoostMultiplier, EStatModifyType::Flat, GetParam().first - 1)};
  }
};

TEST_P(BoostedMoneyTest, StonksGoldFollowsTheBoost) {
  ASSERT_FLOAT_EQ(PowerupConstants::GetMultiplier(), GetParam().first);
  run->statusEffects.OnPickupTriggered(EPickup::Stonks);
  KillAt({20, 0, 20});
  EXPECT_EQ(CoinTotal(LiveCoins()), GetParam().second);
}

// The gold is 1 x 2 x boost, with halves going to the even number: 2.5 becomes 2 and 3.5 becomes
// 4. Both halves are needed, since rounding up would give 3 for the first and truncating would
// give 3 for the second.
INSTANTIATE_TEST_SUITE_P(Boosts, BoostedMoneyTest,
                         testing::Values(std::pair{1.0f, 2}, std::pair{1.25f, 2}, std::pair{1.75f, 4}));

TEST_F(PickupStageTest, FortySevenGoldSplitsIntoSizedCoinsAndAFullPoolFoldsIntoTheLastCoin) {
  const std::vector<int>& split = MoneyUtility::Exchange(47);
  EXPECT_EQ(split, (std::vector<int>{20, 20, 5, 1, 1}));
  // The next Exchange call reuses the list behind this reference, so the contents of split are
  // compared before it.
  EXPECT_EQ(&MoneyUtility::Exchange(3), &split) << "one shared list";

  MoneyUtility::SpawnMoney(47, {0, 1, 30});
  auto coins = LiveCoins();
  ASSERT_EQ(coins.size(), 5u);
  // Keyed by value, so the five coins collapse to three entries and the checks don't depend on the
  // order of the coins.
  std::map<int, std::pair<float, engine::Color>> looks;
  for (MoneyFlying* c : coins) looks[c->value] = {c->currentSize, c->CurrentColor()};
  EXPECT_FLOAT_EQ(looks[20].first, 1.0f);
  EXPECT_EQ(looks[20].second, coins[0]->colorTier3);
  EXPECT_FLOAT_EQ(looks[5].first, 0.8f);
  EXPECT_EQ(looks[5].second, coins[0]->colorTier2);
  EXPECT_FLOAT_EQ(looks[1].first, 0.4f);
  EXPECT_EQ(looks[1].second, coins[0]->colorTier1);

  MoneyUtility::SpawnMoney(25 * 20, {0, 1, 30});  // the pool's other 25 objects
  ASSERT_EQ(LiveCoins().size(), 30u);
  MoneyFlying* last = MoneyUtility::lastSpawnedMoney.get();
  ASSERT_NE(last, nullptr);
  const int before = last->value;
  MoneyUtility::SpawnMoney(20, {0, 1, 30});
  EXPECT_EQ(LiveCoins().size(), 30u);
  EXPECT_EQ(last->value, before + 20) << "added to the last coin started";
  EXPECT_EQ(rec.gold, 0);

  // A huge amount folds without walking its whole split, and keeps the total.
  MoneyUtility::SpawnMoney(2000000000, {0, 1, 30});
  // With before at 20 the sum is 2000000040, which still fits in an int.
  EXPECT_EQ(last->value, before + 20 + 2000000000);

  // With no coin started (a new stage) the gold is credited at once.
  MoneyUtility::OnNewStage();
  MoneyUtility::SpawnMoney(20, {0, 1, 30});
  EXPECT_EQ(rec.gold, 20);
}

TEST_F(PickupStageTest, CoinsBurstOutThenHomeAndAreCreditedOnArrivalEvenWhenTheyPassThroughThePlayer) {
  // The player stands 60 units from the spawn point, so the coin can't arrive while its burst is
  // still being measured.
  MovePlayer({0, 1, 60});
  MoneyUtility::SpawnMoney(5, {0, 1, 0});
  MoneyFlying* coin = LiveCoins().at(0);
  EXPECT_FLOAT_EQ(coin->rndSpeed, 40);
  const float start = engine::Time::time();
  Seconds(0.5f);
  EXPECT_GT(coin->rndSpeed, 0);
  EXPECT_LT(coin->rndSpeed, 40);
  while (engine::Time::time() - start < 1.05f) Frames(1);
  EXPECT_FLOAT_EQ(coin->rndSpeed, 0) << "the burst eases to 0 within one second of frame time";
  EXPECT_EQ(rec.gold, 0) << "credited on arrival only";
  Seconds(4);
  EXPECT_EQ(rec.gold, 5);
  EXPECT_TRUE(LiveCoins().empty());

  // A move that jumps across the player within one frame is still caught.
  MoneyUtility::SpawnMoney(1, {0, 1, 0});
  coin = LiveCoins().at(0);
  // The last and current places lie 1 unit either side of the player at z = 60, so the segment
  // between them passes through the player. FixedUpdate is called directly, so no other step moves
  // the coin first.
  coin->lastPosition = {0, 1, 59};
  coin->transform().SetPosition({0, 1, 61});
  coin->FixedUpdate();
  EXPECT_EQ(rec.gold, 6);
  // A segment of zero length has to yield the distance to its single point instead of dividing by
  // zero.
  EXPECT_FLOAT_EQ(MoneyFlying::DistancePointToSegment({0, 1, 0}, {1, 1, 0}, {1, 1, 0}), 1);
  // The nearest point is inside the segment, at distance 3; measuring to the ends alone would give
  // about 3.16.
  EXPECT_FLOAT_EQ(MoneyFlying::DistancePointToSegment({0, 3, 0}, {-1, 0, 0}, {1, 0, 0}), 3);
}

TEST_F(PickupStageTest, SilverComesWithTheFirstKillAfterItsIntervalAndIsSkippedWhenThePoolIsFull) {
  MyTime::time = 1000;
  MoneyUtility::nextSilverSpawnTime = 0;
  KillAt({0, 0, 40});
  EXPECT_EQ(LiveSilver(), 1);
  EXPECT_FLOAT_EQ(MoneyUtility::nextSilverSpawnTime, MyTime::time + 60);
  auto dropped = [&] { return LiveSilver() + rec.silver; };  // in flight or already credited
  Seconds(10);
  KillAt({0, 0, 40});
  EXPECT_EQ(dropped(), 1) << "no silver 10 s after a drop";
  // Moves the clock just past the due time, so the result doesn't hang on how an exact tie is
  // compared.
  MyTime::time = MoneyUtility::nextSilverSpawnTime + 0.01f;
  KillAt({0, 0, 40});
  EXPECT_EQ(dropped(), 2);
  const int credited = rec.silver;

  MoneyUtility::SpawnSilverNoTimerImpact(40, {0, 0, 40});
  EXPECT_EQ(LiveSilver(), 30) << "past 30 objects the rest are skipped";
  const float next = MoneyUtility::nextSilverSpawnTime;
  MoneyUtility::SpawnSilverNoTimerImpact(-3, {0, 0, 0});
  EXPECT_EQ(MoneyUtility::nextSilverSpawnTime, next);

  MovePlayer({0, 1, 40});
  Seconds(4);
  // The 30 live objects include any still in flight from the kills, which is why credited was read
  // before the pool was filled.
  EXPECT_EQ(rec.silver, credited + 30);
  EXPECT_EQ(LiveSilver(), 0);
}

TEST_F(PickupStageTest, ChestMerchantAndPotPricesFollowTheCurve) {
  struct Case {
    int n, price;
  };
  for (Case c : {Case{0, 30}, Case{1, 72}, Case{2, 115}, Case{5, 256}, Case{10, 569}, Case{11, 952}, Case{20, 5301},
                 Case{21, 6538}, Case{30, 24243}, Case{31, 28900}, Case{41, 166087}}) {
    MoneyUtility::chestsPurchased = c.n;
    EXPECT_EQ(MoneyUtility::GetChestPrice(), c.price) << c.n;
  }
  MoneyUtility::chestsPurchased = 200;
  EXPECT_EQ(MoneyUtility::GetChestPrice(), INT_MAX) << "saturates instead of turning negative";

  MoneyUtility::chestsPurchased = 0;
  EXPECT_EQ(MoneyUtility::GetShadyguyPrice(), 30);
  EXPECT_EQ(MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Rare), 60);
  EXPECT_EQ(MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Epic), 120);
  EXPECT_EQ(MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Legendary), 240);
  EXPECT_EQ(MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Common), 30);
  auto stage = RunState::stageIndex;
  for (int index : {1, 2}) {
    RunState::stageIndex = [index] { return index; };
    EXPECT_EQ(MoneyUtility::GetShadyguyPrice(), 30 * (index + 1));
  }
  // The index function is static, so it is put back before the later price check, which expects
  // the first stage.
  RunState::stageIndex = stage;
  int raised = 0;
  auto token = MoneyUtility::A_ChestPriceIncreased.AddLambda([&] {
    EXPECT_EQ(MoneyUtility::chestsPurchased, 1) << "raised after the count grew";
    ++raised;
  });
  MoneyUtility::IncreaseChestPrice();
  // The handler refers to the local counter raised, so it must leave the static event before the
  // test returns.
  MoneyUtility::A_ChestPriceIncreased.RemoveToken(token);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(MoneyUtility::GetShadyguyPrice(), 34) << "one chest bought on the first stage";

  MoneyUtility::chestsPurchased = 0;
  EXPECT_EQ(MoneyUtility::GetPotMoney(false), 9);
  EXPECT_EQ(MoneyUtility::GetPotMoney(true), 18);
  rec.items[EItem::Pumpkin] = 5;  // x 1.9
  MoneyUtility::chestsPurchased = 60;
  // The limit of 1000 applies before the factors: 1000 x 2 x 1.9 = 3800.
  EXPECT_EQ(MoneyUtility::GetPotMoney(true), 3800) << "1000 x 2 x the pumpkin at most";
  RunState::A_RunStarted.Raise();
  EXPECT_EQ(MoneyUtility::chestsPurchased, 0) << "a new run resets the count";
}

TEST_F(PickupStageTest, InitLeavesOneSubscriptionHoweverOftenItRuns) {
  MoneyUtility::Init();
  MoneyUtility::Init();
  KillAt({0, 0, 50});
  // A duplicate subscription would pay the same kill again and push the total above 1.
  EXPECT_EQ(CoinTotal(LiveCoins()), 1);
}

}  // namespace
}  // namespace pickuptest
