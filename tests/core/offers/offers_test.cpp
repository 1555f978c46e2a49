#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <set>

#include "core/offers/encounter_utility.h"
#include "core/offers/rarity.h"
#include "core/util/my_random.h"
#include "support/stat_run.h"

namespace {

// Every draw of the shared generator picks the first remaining entry.
class FirstPick : public engine::SystemRandom {
 public:
  FirstPick() : engine::SystemRandom(1) {}
  double Sample() override { return 0; }
};

class OffersTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetStatStatics();
    MyRandom::random = std::make_unique<FirstPick>();
  }
  void TearDown() override { MyRandom::random.reset(); }
};

TEST_F(OffersTest, LuckShiftsTheWeightsTowardTheRarest) {
  struct Case {
    float luck;
    std::array<float, 5> percent;
  };
  const Case cases[] = {{0, {75.1f, 15.0f, 7.5f, 2.0f, 0.4f}}, {1, {60.2f, 18.3f, 14.0f, 5.7f, 1.8f}}};
  for (const Case& c : cases) {
    std::array<float, 5> w{1.5f, 0.3f, 0.15f, 0.04f, 0.0085f};
    Rarity::CalculateRarityWeights(w, c.luck);
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i] * 100, c.percent[i], 0.05f) << c.luck << " " << i;
  }
}

TEST_F(OffersTest, ForcedLegendaryOffersDoubleDistinctStats) {
  auto offers = EncounterUtility::GetRandomStatOffers(3, true, true);
  ASSERT_EQ(offers.size(), 3u);
  const EStat expected[] = {EStat::MaxHealth, EStat::HealthRegen, EStat::Shield};
  const float values[] = {30, 40, 10};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(offers[i].rarity, ERarity::Legendary);
    ASSERT_EQ(offers[i].effects.size(), 1u);
    EXPECT_EQ(offers[i].effects[0].statModifier->stat, expected[i]);
    EXPECT_FLOAT_EQ(offers[i].effects[0].statModifier->modification, values[i]);
  }
  // The chaos list has no JumpHeight.
  for (EStat s : EncounterUtility::upgradableStatsChaosAndGamble()) EXPECT_NE(s, EStat::JumpHeight);
  EXPECT_EQ(EncounterUtility::upgradableStatsChaosAndGamble().size(), 27u);
}

TEST_F(OffersTest, BalanceOffersDoubleOneStatAndHalveAnother) {
  MyRandom::random.reset();
  auto offers = EncounterUtility::GetBalanceShrineOffers(2);
  ASSERT_EQ(offers.size(), 2u);
  std::set<EStat> stats;
  for (const auto& offer : offers) {
    EXPECT_EQ(offer.rarity, ERarity::Rare);
    ASSERT_EQ(offer.effects.size(), 2u);
    EXPECT_FLOAT_EQ(offer.effects[0].statModifier->modification, 2.0f);
    EXPECT_FLOAT_EQ(offer.effects[1].statModifier->modification, 0.5f);
    for (const auto& e : offer.effects) stats.insert(e.statModifier->stat);
  }
  EXPECT_EQ(stats.size(), 4u);
}

TEST_F(OffersTest, RandomStatValuesAndTheirTypes) {
  EStatModifyType type{};
  EXPECT_FLOAT_EQ(EncounterUtility::GetRandomStatValue(EStat::Luck, type), 0.05f);
  EXPECT_EQ(type, EStatModifyType::Flat);
  EXPECT_FLOAT_EQ(EncounterUtility::GetRandomStatValue(EStat::AttackSpeed, type), 0.06f);
  EXPECT_EQ(type, EStatModifyType::Addition);
  type = EStatModifyType::Addition;
  EXPECT_FLOAT_EQ(EncounterUtility::GetRandomStatValue(EStat::EnemyAmountMultiplier, type), 0);
  EXPECT_EQ(type, EStatModifyType::Flat);
}

}  // namespace
