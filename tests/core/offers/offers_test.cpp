/*
 * Checks what a run offers the player: how luck shifts rarity weights, the rolls made from them,
 * the shrine stat offers, and the number and scaling of upgrade modifiers. List picks go through
 * the static MyRandom::random, which the fixture fills with a generator whose Sample is 0, so
 * expected entries can be named in table order. Rarity rolls use the engine's random, seeded
 * before long runs of draws. Tests that want no fixed pick reset MyRandom::random first and assert
 * only counts, values and distinctness.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <set>

#include "core/data/item_data.h"
#include "core/offers/encounter_utility.h"
#include "core/offers/rarity.h"
#include "run/offers/run_unlockables.h"
#include "core/offers/upgrade_offer.h"
#include "core/util/my_random.h"
#include "engine/random/random.h"
#include "support/stat_run.h"

namespace {

// Every draw of the shared generator picks the first remaining entry.
class FirstPick : public engine::SystemRandom {
 public:
  FirstPick() : engine::SystemRandom(1) {}
  // A sample of 0 stays 0 whatever list length it is scaled by, so each pick is index 0.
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

// The weights need not add up to 1 on entry; the call overwrites them with shares that do. At luck
// 0 the sum is 1.9985, so 1.5 becomes 75.1 percent and 0.0085 becomes 0.4.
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
  // The first entries of the shrine's stat table, with values already doubled for Legendary.
  const EStat expected[] = {EStat::MaxHealth, EStat::HealthRegen, EStat::Shield};
  const float values[] = {30, 40, 10};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(offers[i].rarity, ERarity::Legendary);
    ASSERT_EQ(offers[i].effects.size(), 1u);
    EXPECT_EQ(offers[i].effects[0].statModifier->stat, expected[i]);
    EXPECT_FLOAT_EQ(offers[i].effects[0].statModifier->modification, values[i]);
  }
  // Every shrine stat at once, in table order: DamageMultiplier's 0.12 doubles to 0.24.
  auto all = EncounterUtility::GetRandomStatOffers(28, true, true);
  ASSERT_EQ(all.size(), 28u);
  EXPECT_EQ(all[9].effects[0].statModifier->stat, EStat::DamageMultiplier);
  EXPECT_FLOAT_EQ(all[9].effects[0].statModifier->modification, 0.24f);
  EXPECT_EQ(all[9].effects[0].statModifier->modifyType, EStatModifyType::Addition);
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
  // Two offers with two effects each make 4 entries, so a set of 4 means no stat repeats within an
  // offer or between them.
  EXPECT_EQ(stats.size(), 4u);
}

TEST_F(OffersTest, RandomStatValuesAndTheirTypes) {
  EStatModifyType type{};
  EXPECT_FLOAT_EQ(EncounterUtility::GetRandomStatValue(EStat::Luck, type), 0.05f);
  EXPECT_EQ(type, EStatModifyType::Flat);
  EXPECT_FLOAT_EQ(EncounterUtility::GetRandomStatValue(EStat::AttackSpeed, type), 0.06f);
  EXPECT_EQ(type, EStatModifyType::Addition);
  // Preset to a type other than the expected one, so the check below proves that the call writes
  // the type even when the value comes back as 0.
  type = EStatModifyType::Addition;
  EXPECT_FLOAT_EQ(EncounterUtility::GetRandomStatValue(EStat::EnemyAmountMultiplier, type), 0);
  EXPECT_EQ(type, EStatModifyType::Flat);
}

// Many seeded draws of the engine's random land on the weights: the roll itself, not only the
// transform.
TEST_F(OffersTest, SeededOfferRollsFollowTheLuckShiftedChances) {
  struct Case {
    float luck;
    std::array<double, 5> percent;
  };
  const Case cases[] = {{0, {75.1, 15.0, 7.5, 2.0, 0.4}}, {1, {60.2, 18.3, 14.0, 5.7, 1.8}}};
  const int draws = 400000;
  for (const Case& c : cases) {
    engine::Random::InitState(2024);
    // The rarity value is the index: slot 0 is New, which must stay empty, and slots 1 to 5 line
    // up with percent[0] to percent[4].
    std::array<int, 6> counts{};
    for (int i = 0; i < draws; ++i) ++counts[static_cast<std::size_t>(Rarity::GetUpgradeOfferRarity(c.luck))];
    EXPECT_EQ(counts[static_cast<std::size_t>(ERarity::New)], 0);
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(100.0 * counts[i + 1] / draws, c.percent[i], 0.25) << "luck " << c.luck << " rarity " << i + 1;
  }
}

TEST_F(OffersTest, ItemRollsSeeOnlyPoolsThatHoldItems) {
  RunUnlockables::availableItems = std::make_unique<std::map<EItemRarity, std::vector<std::shared_ptr<ItemData>>>>();
  auto& pools = *RunUnlockables::availableItems;
  // The map exists but holds no pools yet; even with luck 5 the roll falls back to Common.
  EXPECT_EQ(Rarity::GetItemRarity(5), EItemRarity::Common) << "every pool empty";
  auto item = std::make_shared<ItemData>();
  pools[EItemRarity::Common].push_back(item);
  pools[EItemRarity::Legendary].push_back(item);

  // Common and Legendary alone are neighbours: 70 and 1.5 before luck, only Common shrinks.
  const int draws = 200000;
  for (float luck : {0.0f, 1.0f}) {
    // The expected share comes from the same transform, given only the two weights that remain. At
    // luck 0 that is 1.5 / 71.5, about 0.021, or some 4200 of the 200000 draws.
    std::array<float, 2> w{70, 1.5f};
    Rarity::CalculateRarityWeights(w, luck);
    engine::Random::InitState(99);
    int legendary = 0;
    for (int i = 0; i < draws; ++i) {
      EItemRarity r = Rarity::GetItemRarity(luck);
      ASSERT_TRUE(r == EItemRarity::Common || r == EItemRarity::Legendary);
      legendary += r == EItemRarity::Legendary ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(legendary) / draws, w[1], 0.002) << luck;
  }
  // The fixture's TearDown clears only MyRandom::random, so the pools are dropped here.
  RunUnlockables::availableItems.reset();
}

class UpgradeOfferTest : public OffersTest {
 protected:
  // Each candidate has its own stat and a rising value (0.1, 0.2, 0.3, 0.4), so a repeat shows up
  // as a repeated stat. n may be at most 4, the length of the table.
  static UpgradeData Candidates(int n) {
    UpgradeData data;
    const EStat stats[] = {EStat::DamageMultiplier, EStat::AttackSpeed, EStat::Projectiles, EStat::SizeMultiplier};
    for (int i = 0; i < n; ++i)
      data.upgradeModifiers.push_back(MakeStatModifier(stats[i], EStatModifyType::Addition, 0.1f * (i + 1)));
    return data;
  }
};

// The count is a base plus the anvils, cut to the number of candidates. The base is 1 or 2 for
// Common and 2 for the higher rarities. Uncommon with one anvil gives 2 + 1 = 3; Epic with two
// would give 4, but only 3 candidates exist.
TEST_F(UpgradeOfferTest, TheModifierCountFollowsTheRarityTheCoinAndTheAnvils) {
  MyRandom::random.reset();
  struct Case {
    int candidates;
    ERarity rarity;
    int anvils;
    std::set<std::size_t> counts;  // every count seen over many offers
  };
  const Case cases[] = {
      {1, ERarity::Common, 0, {1}},       // the coin may say two, one candidate gives one
      {3, ERarity::Common, 0, {1, 2}},    // the coin decides
      {3, ERarity::Rare, 0, {2}},
      {1, ERarity::Legendary, 0, {1}},
      {3, ERarity::Epic, 2, {3}},         // two anvils, but only one candidate left over
      {4, ERarity::Uncommon, 1, {3}},
      {4, ERarity::Common, 5, {4}},
      {0, ERarity::Rare, 3, {0}},         // nothing to draw from
  };
  engine::Random::InitState(5);
  for (const Case& c : cases) {
    UpgradeData data = Candidates(c.candidates);
    std::set<std::size_t> seen;
    // Repeated so that the coin has room to land both ways: the sets must match exactly, so a
    // count that never turns up fails just like an unexpected one.
    for (int i = 0; i < 200; ++i) {
      StatModifierList offer = UpgradeOffer::GetUpgradeOffer(data, c.rarity, EWeapon::Axe, c.anvils);
      seen.insert(offer.size());
      std::set<EStat> stats;
      for (const auto& m : offer) stats.insert(m->stat);
      EXPECT_EQ(stats.size(), offer.size()) << "no modifier twice";
    }
    EXPECT_EQ(seen, c.counts) << c.candidates << " candidates, rarity " << static_cast<int>(c.rarity);
  }
}

TEST_F(UpgradeOfferTest, ModificationsScaleByRarityAndRoundToTwoDecimalsHalfToEven) {
  struct Case {
    float modification;
    ERarity rarity;
    float expected;
  };
  const Case cases[] = {
      {0.1f, ERarity::Legendary, 0.2f}, {0.15f, ERarity::Uncommon, 0.18f}, {0.125f, ERarity::Common, 0.12f},
      {0.375f, ERarity::New, 0.38f},    {1.0f, ERarity::Epic, 1.6f},       {0.05f, ERarity::Rare, 0.07f},
  };
  for (const Case& c : cases) {
    StatModifier m{EStat::Armor, EStatModifyType::Flat, c.modification};
    StatModifierPtr out = UpgradeOffer::GetRandomModifier(m, Rarity::GetMultiplier(c.rarity));
    EXPECT_EQ(out->stat, EStat::Armor);
    EXPECT_EQ(out->modifyType, EStatModifyType::Flat);
    EXPECT_FLOAT_EQ(out->modification, c.expected) << c.modification;
  }
  // A whole offer with FirstPick takes the candidates in order, scaled.
  engine::Random::InitState(1);
  UpgradeData data = Candidates(2);
  StatModifierList offer = UpgradeOffer::GetUpgradeOffer(data, ERarity::Legendary, EWeapon::Axe, 0);
  ASSERT_EQ(offer.size(), 2u);
  EXPECT_EQ(offer[0]->stat, EStat::DamageMultiplier);
  EXPECT_FLOAT_EQ(offer[0]->modification, 0.2f);
  EXPECT_FLOAT_EQ(offer[1]->modification, 0.4f);
  // The candidates are reached through pointers and can serve many offers. Scaled in place, this
  // one would now be 0.2 and the next Legendary offer would give 0.4.
  EXPECT_FLOAT_EQ(data.upgradeModifiers[0]->modification, 0.1f) << "the candidates are not changed";
}

}  // namespace
