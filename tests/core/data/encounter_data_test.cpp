// The encounter records' effects over recorded run services: texts, refusals, what each effect
// applies, the score popups, and the generated offers of shrines.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "core/data/encounter_services.h"
#include "core/data/progression_data.h"
#include "core/stats/stat_utility.h"
#include "core/util/my_random.h"
#include "core/util/text_utility.h"
#include "engine/random/random.h"

namespace {

// The services are static function hooks shared by the whole process. The fixture replaces them
// with lambdas that read its fields at the moment of the call and push what an effect does into
// its vectors, so a test may change `gold` or `hp` between two checks and the next call sees the
// new value.
class EncounterDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the first assignment below: constructing Saved copies whatever hooks are
    // installed at that moment. Built later, it would keep and put back lambdas that point at a
    // destroyed fixture.
    saved = std::make_unique<Saved>();
    using S = EncounterServices;
    S::playerGold = [this]() -> std::optional<float> { return gold; };
    S::changeGold = [this](int amount) { goldChanges.push_back(amount); };
    S::playerHealth = [this]() -> std::optional<std::pair<float, float>> { return std::pair<float, float>(hp, maxHp); };
    S::heal = [this](int amount) { heals.push_back(amount); };
    S::damageExternal = [this](float amount) { damage.push_back(amount); };
    // With no stat inventory, a stat change has nowhere to land, so the offer test can observe it
    // only through its score popup.
    S::playerStatInventory = [] { return nullptr; };
    S::chestPrice = [this] { return chestPrice; };
    S::lastRewardShrineGolden = [] { return false; };
    S::wrenchMultiplier = [this] { return wrench; };
    // The second argument is written first, so an entry reads number, bar, name, which is the form
    // the offer test compares with.
    S::addScore = [this](const std::string& d, const std::string& h) { scores.push_back(h + "|" + d); };
    // Two keys get real text because tests check wording built from them. The first keeps its
    // placeholders, so the gold description has to fill them in. Other keys come back as
    // table.key, which is enough where a test does not care about the wording.
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      if (key == "SHRINE_GREEDY_GOLD") return std::string("Gain {gold_icon} {gold_amount} gold");
      if (key == "BALANCE_SHRINE_TEXT") return std::string("Balance!");
      return std::string(table) + "." + std::string(key);
    };
  }
  // Destroying Saved puts the old hooks back. This has to happen while the fixture is still alive,
  // since the installed lambdas capture `this`.
  void TearDown() override { saved.reset(); }

  // The sign of the value decides whether the effect counts as positive, and zero counts as
  // positive. The stat change tests pass 0 because their strength is in the stat modifier.
  static EffectStat Effect(EEncounterEffect type, float value) {
    EffectStat e;
    e.effectType = type;
    e.value = value;
    e.isPositiveEffect = value >= 0;
    return e;
  }

  // The member initializers take the copies on construction and the destructor writes them back,
  // so the restore also happens when a test stops early on a fatal assertion. A hook newly
  // replaced in SetUp needs both a field and a line in the destructor here, or the replacement
  // leaks into later tests.
  struct Saved {
    using S = EncounterServices;
    decltype(S::playerGold) playerGold = S::playerGold;
    decltype(S::changeGold) changeGold = S::changeGold;
    decltype(S::playerHealth) playerHealth = S::playerHealth;
    decltype(S::heal) heal = S::heal;
    decltype(S::damageExternal) damageExternal = S::damageExternal;
    decltype(S::playerStatInventory) playerStatInventory = S::playerStatInventory;
    decltype(S::chestPrice) chestPrice = S::chestPrice;
    decltype(S::lastRewardShrineGolden) golden = S::lastRewardShrineGolden;
    decltype(S::wrenchMultiplier) wrench = S::wrenchMultiplier;
    decltype(S::addScore) addScore = S::addScore;
    decltype(DataServices::localize) localize = DataServices::localize;
    ~Saved() {
      S::playerGold = playerGold;
      S::changeGold = changeGold;
      S::playerHealth = playerHealth;
      S::heal = heal;
      S::damageExternal = damageExternal;
      S::playerStatInventory = playerStatInventory;
      S::chestPrice = chestPrice;
      S::lastRewardShrineGolden = golden;
      S::wrenchMultiplier = wrench;
      S::addScore = addScore;
      DataServices::localize = localize;
    }
  };
  std::unique_ptr<Saved> saved;
  // The chest price of 30 is the unit of the gold effects: a factor of -1 takes 30, 1.5 gives 45
  // and -2 takes 60.
  float gold = 0, hp = 100, maxHp = 100, chestPrice = 30;
  // Empty means that no multiplier applies to generated offers.
  std::optional<float> wrench;
  std::vector<int> goldChanges, heals;
  std::vector<float> damage;
  std::vector<std::string> scores;
};

TEST_F(EncounterDataTest, AHealthLossIsRefusedUnlessThePlayerKeepsSomeAndDealsItAsExternalDamage) {
  // The loss is a share of max health: 0.5 x 100 = 50. Current health must be strictly greater, so
  // 40 and 50 are refused and 60 passes.
  const EffectStat loss = Effect(EEncounterEffect::EHealth, -0.5f);
  std::string reason;
  hp = 40;
  EXPECT_FALSE(loss.CanApplyEffect(reason));
  EXPECT_EQ(reason, "Not enough HP");
  hp = 50;
  EXPECT_FALSE(loss.CanApplyEffect(reason)) << "half of 100 would leave nothing";
  hp = 60;
  EXPECT_TRUE(loss.CanApplyEffect(reason));
  // A successful check clears the text that the refusal before it left in the same string.
  EXPECT_EQ(reason, "");
  loss.ApplyEffect();
  // The amount arrives as a positive 50 through the damage hook; a loss is not a negative heal.
  EXPECT_EQ(damage, (std::vector<float>{50}));
  EXPECT_TRUE(heals.empty());

  const EffectStat gain = Effect(EEncounterEffect::EHealth, 0.25f);
  hp = 100;
  EXPECT_TRUE(gain.CanApplyEffect(reason)) << "overheal allowed";
  gain.ApplyEffect();
  // 0.25 x 100 = 25, sent in full although health is already at its maximum.
  EXPECT_EQ(heals, (std::vector<int>{25}));
  // The number keeps its minus sign for a loss, while a gain is printed without a plus.
  EXPECT_EQ(loss.GetDescription(), "Lose " + StatUtility::EncapsulateNumber("-50%", "#ff3224") + " HP of max HP");
  EXPECT_EQ(gain.GetDescription(), "Heal " + StatUtility::EncapsulateNumber("25%", "#24ff36") + " HP of max HP");
}

// The gold loss is tested against what is taken (factor x chest price), not against the factor.
TEST_F(EncounterDataTest, AGoldLossIsTestedAgainstTheAmountTakenSoGoldNeverGoesBelowZero) {
  const EffectStat loss = Effect(EEncounterEffect::EGold, -1.0f);
  std::string reason;
  gold = 20;
  EXPECT_FALSE(loss.CanApplyEffect(reason)) << "30 would be taken";
  EXPECT_EQ(reason, "Not enough gold");
  // Exactly the price is enough, because ending with 0 gold is allowed. Health differs: there the
  // player has to keep something.
  gold = 30;
  EXPECT_TRUE(loss.CanApplyEffect(reason));
  loss.ApplyEffect();
  EXPECT_EQ(goldChanges, (std::vector<int>{-30}));
  EXPECT_EQ(loss.GetDescription(), "Lose " + StatUtility::EncapsulateNumber("-1", "#ff3224") + " gold")
      << "the text keeps the factor";

  const EffectStat gain = Effect(EEncounterEffect::EGold, 1.5f);
  // The amount is 1.5 x 30 = 45, put into the localized pattern, and the icon placeholder turns
  // into a sprite tag. Unlike the loss text, this one shows the amount and not the factor.
  EXPECT_EQ(gain.GetDescription(), "Gain <size=110%><sprite name=gold></size> 45 gold");
  EXPECT_TRUE(gain.CanApplyEffect(reason));
  // These empty strings are what keep a gold effect from popping a score when an offer is applied.
  EXPECT_EQ(gain.GetEffectNumber(), "");
  EXPECT_EQ(gain.GetEffectName(), "");
}

TEST_F(EncounterDataTest, BalanceShrineOffersStartWithTheirLineAndHalveOrDouble) {
  EncounterOffer offer;
  EffectStat halve = Effect(EEncounterEffect::StatChangeBalanceShrine, 0);
  // The factor picks the verb: 0.5 reads as Halve and the 2.0 below reads as Double.
  halve.statModifier = MakeStatModifier(EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 0.5f);
  EffectStat twice = halve;
  twice.statModifier = MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Multiplication, 2.0f);
  offer.effects = {halve, twice};
  const std::string text = offer.GetEffectsDescription();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("Balance!\n\nHalve ", 0), 0u) << text;
  // The shrine's line takes 8 characters and the blank line two breaks, so index 10 is the first
  // character of the first effect. Starting there skips the intro's breaks and finds the one
  // between the effects.
  const size_t lineBreak = text.find('\n', 10);
  ASSERT_NE(lineBreak, std::string::npos);
  EXPECT_NE(text.find(" <color=red>(-0.5x)</color>\nDouble "), std::string::npos) << text;
  const std::string tail = " <color=green>(+2.0x)</color>";
  // Matching the very end of the text also shows that no line break follows the last effect.
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(EncounterDataTest, ATemporaryStatChangeNamesItsSeconds) {
  EffectStat e = Effect(EEncounterEffect::StatChange, 0);
  e.statModifier = MakeStatModifier(EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 0.2f);
  // Taken before `permanent` is switched off, so the comparison below shows that the duration is
  // purely a suffix.
  const std::string permanent = e.GetDescription();
  e.permanent = false;
  e.duration = 30;
  EXPECT_EQ(e.GetDescription(), permanent + " for 30 seconds");
}

TEST_F(EncounterDataTest, AnOfferIsRefusedWithItsFirstFailingReasonAndPopsScoresOnlyForNamedEffects) {
  EncounterOffer offer;
  EffectStat stat = Effect(EEncounterEffect::StatChange, 0);
  stat.statModifier = MakeStatModifier(EStat::Luck, EStatModifyType::Addition, 0.1f);
  // The costs are 2 x 30 = 60 gold and 0.9 x 100 = 90 health. With 0 gold and 10 health both would
  // fail, and the gold reason wins because that effect stands earlier in the list.
  offer.effects = {stat, Effect(EEncounterEffect::EGold, -2.0f), Effect(EEncounterEffect::EHealth, -0.9f)};
  gold = 0;
  hp = 10;
  std::string reason;
  EXPECT_FALSE(offer.CanAccept(reason));
  EXPECT_EQ(reason, "Not enough gold");
  gold = 1000;
  hp = 100;
  EXPECT_TRUE(offer.CanAccept(reason));
  EXPECT_EQ(reason, "");
  offer.ApplyEffects(true);
  ASSERT_EQ(scores.size(), 1u) << "gold and health effects have no number or name";
  EXPECT_EQ(scores[0], stat.GetEffectNumber() + "|" + EnumUtility::EnumToReadable(EStat::Luck));
  EXPECT_EQ(goldChanges, (std::vector<int>{-60}));
  EXPECT_EQ(damage, (std::vector<float>{90}));
  // With false the score count stays at one, so the popups depend on the argument.
  offer.ApplyEffects(false);
  EXPECT_EQ(scores.size(), 1u);
}

TEST_F(EncounterDataTest, TheWrenchScalesFreshChargeShrineOffersAndLeavesTheAuthoredDataAlone) {
  EncounterData data;
  data.encounterType = EEncounter::RandomStats;
  EXPECT_TRUE(data.HasRarity());
  // Both generators get the same seed before each of the two GetOffers calls. The draws then
  // repeat exactly, and the wrench set in between is the only difference left. Reseeding just one
  // could give the two lists different stats.
  MyRandom::random = std::make_unique<engine::SystemRandom>(7);
  engine::Random::InitState(7);
  const std::vector<EncounterOffer> plain = data.GetOffers();
  wrench = 1.5f;
  MyRandom::random = std::make_unique<engine::SystemRandom>(7);
  engine::Random::InitState(7);
  const std::vector<EncounterOffer> scaled = data.GetOffers();
  // The generator is a static, so it is dropped here and does not carry over into later tests.
  MyRandom::random.reset();
  // Fatal checks, because the loop indexes both lists with the same counters.
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(scaled.size(), 3u);
  for (size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(plain[i].effects.size(), scaled[i].effects.size());
    for (size_t j = 0; j < plain[i].effects.size(); ++j) {
      EXPECT_EQ(plain[i].effects[j].statModifier->stat, scaled[i].effects[j].statModifier->stat);
      // Only the strength is scaled, for instance 0.2 would become 0.3; the chosen stat stays the
      // same.
      EXPECT_FLOAT_EQ(scaled[i].effects[j].statModifier->modification, plain[i].effects[j].statModifier->modification * 1.5f);
    }
  }

  EncounterData authored;
  authored.encounterType = EEncounter::GreedAltar;
  EffectStat e = Effect(EEncounterEffect::StatChange, 0);
  e.statModifier = MakeStatModifier(EStat::Luck, EStatModifyType::Addition, 0.1f);
  authored.offers = {EncounterOffer{ERarity::Common, {e}}};
  EXPECT_FALSE(authored.HasRarity());
  // The wrench is still 1.5 here. The authored 0.1 must come back as 0.1 and not 0.15, and the
  // source record must be unchanged as well.
  const auto copy = authored.GetOffers();
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_FLOAT_EQ(copy[0].effects[0].statModifier->modification, 0.1f);
  EXPECT_FLOAT_EQ(authored.offers[0].effects[0].statModifier->modification, 0.1f);
}

TEST_F(EncounterDataTest, UnknownEffectsSayTheyHaveNoDescription) {
  // The cast makes a value that no effect handles. Such an effect must not refuse an offer, and
  // applying it must touch neither gold nor health.
  const EffectStat e = Effect(static_cast<EEncounterEffect>(9), 1);
  EXPECT_EQ(e.GetDescription(), "No description defined u oh");
  EXPECT_EQ(e.GetShortDescription(), "No description defined u oh");
  std::string reason;
  EXPECT_TRUE(e.CanApplyEffect(reason));
  e.ApplyEffect();
  EXPECT_TRUE(goldChanges.empty() && heals.empty() && damage.empty());
}

}  // namespace
