/*
 * Checks how TomeInventory turns a tome and an offer into a level and one running modifier, and
 * how Gambler, Chaos and Hoarder act through the stat inventory or the map instead. A test
 * registers its tome, builds the inventory through Make() and calls AddTome, with the level and
 * modifier readable at once. The player's stats follow later, when they are ticked. Random results
 * are fixed by replacing the shared MyRandom::random with a scripted generator after the inventory
 * is built.
 */
#include "support/localization_tables.h"
#include "run/inventory/tome_inventory.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/data/tome_data.h"
#include "run/inventory/tome_utility.h"
#include "run/run/game_manager.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "core/util/my_random.h"
#include "engine/physics/physics.h"
#include "fx/effect_manager.h"
#include "inventory_fixture.h"
#include "support/engine_fixture.h"
#include "ui/framework/localization_utility.h"
#include "world/map_info.h"

namespace {

using invtest::InventoryTest;

// The shared generator with scripted draws (each draw of Next or NextDouble takes the next value).
class ScriptedRandom : public engine::SystemRandom {
 public:
  // The seed handed to the base class has no influence on the scripted values, because Sample is
  // overridden.
  explicit ScriptedRandom(std::deque<double> values) : engine::SystemRandom(1), values_(std::move(values)) {}
  double Sample() override {
    // An exhausted script yields 0, the lowest draw. A test can therefore list just the leading
    // draws it cares about, and front() is not called on an empty queue.
    if (values_.empty()) return 0;
    double v = values_.front();
    values_.pop_front();
    return v;
  }

 private:
  std::deque<double> values_;
};

// Builds an offer with a single modifier. Its stat, MaxHealth, differs from that of the tomes it
// is used with, so a tome that copied the stat from the offer would be noticed.
StatModifierList Offer(float value) { return {MakeStatModifier(EStat::MaxHealth, EStatModifyType::Flat, value)}; }

class TomeInventoryTest : public InventoryTest {
 protected:
  // Goes through Make() on every call, so a test should call it once and keep the reference.
  TomeInventory& Tomes() { return *Make().tomeInventory; }
};

TEST_F(TomeInventoryTest, AMultiplyingTomeStartsAtOneAndAddsEachOffer) {
  auto tome = registry->AddTome(ETome::Size, EStat::SizeMultiplier, EStatModifyType::Multiplication, 0.08f);
  PlayerInventory& inv = Make();
  TomeInventory& tomes = *inv.tomeInventory;
  tomes.AddTome(*tome, Offer(0.08f), ERarity::New);
  EXPECT_FLOAT_EQ(tomes.GetTomeUpgrade(ETome::Size)->modification, 1.08f);
  tomes.AddTome(*tome, Offer(0.1f), ERarity::Rare);
  const StatModifier* upgrade = tomes.GetTomeUpgrade(ETome::Size);
  // Offers are added to the running value: 1 + 0.08 + 0.1 = 1.18. Multiplying them together would
  // give 1.188.
  EXPECT_FLOAT_EQ(upgrade->modification, 1.18f);
  EXPECT_EQ(upgrade->stat, EStat::SizeMultiplier) << "the offer's own stat is not consulted";
  EXPECT_EQ(upgrade->modifyType, EStatModifyType::Multiplication);
  EXPECT_EQ(tomes.GetTomeLevel(ETome::Size), 2);

  // The new value shows in GetStat once the stats have ticked; reading the tome's own modifier
  // needs no tick.
  inv.playerStats->Tick();
  EXPECT_FLOAT_EQ(inv.playerStats->GetStat(EStat::SizeMultiplier), 1.18f);
}

TEST_F(TomeInventoryTest, AnAddingTomeStartsAtZero) {
  auto tome = registry->AddTome(ETome::Damage, EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f);
  TomeInventory& tomes = Tomes();
  tomes.AddTome(*tome, Offer(0.1f), ERarity::New);
  // The sum begins at 0 for this modify type, so the first offer stands alone as 0.1. Beginning at
  // 1, as a multiplying tome does, would give 1.1.
  EXPECT_FLOAT_EQ(tomes.GetTomeUpgrade(ETome::Damage)->modification, 0.1f);
}

TEST_F(TomeInventoryTest, AtTheMaximumTheLevelStaysButTheOfferStillCounts) {
  auto tome = registry->AddTome(ETome::Luck, EStat::Luck, EStatModifyType::Flat, 0.05f);
  TomeInventory& tomes = Tomes();
  tomes.AddTome(*tome, Offer(0.05f), ERarity::New);
  *tomes.tomeLevels.Find(ETome::Luck) = 99;
  // The level was written directly through the pointer from Find, which reaches the maximum
  // without adding the tome 99 times and leaves the modifier at a single offer of 0.05.
  EXPECT_TRUE(tomes.IsMaxLevel(ETome::Luck));
  testsupport::LogCapture log;
  tomes.AddTome(*tome, Offer(0.05f), ERarity::New);
  EXPECT_TRUE(log.Contains("E Tome Luck is already max level"));
  EXPECT_EQ(tomes.GetTomeLevel(ETome::Luck), 99);
  // The second offer is still summed, 0.05 + 0.05 = 0.1, although the error was logged and the
  // level stayed at 99.
  EXPECT_FLOAT_EQ(tomes.GetTomeUpgrade(ETome::Luck)->modification, 0.1f);
}

TEST_F(TomeInventoryTest, BalanceTakenThreeTimesChangesNoStat) {
  auto balance = registry->AddTome(ETome::Balance, EStat::MaxHealth, EStatModifyType::Addition, 0);
  TomeInventory& tomes = Tomes();
  for (int i = 0; i < 3; ++i) tomes.AddTome(*balance, balance->GetUpgradeOffer(ERarity::Rare), ERarity::Rare);
  EXPECT_EQ(tomes.GetTomeLevel(ETome::Balance), 3);
  EXPECT_FLOAT_EQ(tomes.GetTomeUpgrade(ETome::Balance)->modification, 0);
  EXPECT_EQ(tomes.GetTomeLevel(ETome::Damage), 0);
  EXPECT_FALSE(tomes.HasTome(ETome::Damage));
  // Taking the same tome again raises its level but occupies no further place.
  EXPECT_EQ(tomes.GetNumTomes(), 1);
}

TEST_F(TomeInventoryTest, TheBalanceDescriptionShowsItsValueAtTheRarity) {
  testsupport::SetLocalizationEntry("Tomes", "TOME_BALANCE_DESC", "Balances {value} of each stat");
  auto balance = registry->AddTome(ETome::Balance, EStat::MaxHealth, EStatModifyType::Addition, 0);
  EXPECT_EQ(TomeUtility::GetUpgradeDescription(*balance, ERarity::Rare), "Balances +2.1% of each stat");
  auto damage = registry->AddTome(ETome::Damage, EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f);
  // Damage gets the fallback text with the tome's name, while Balance fills {value} in its
  // localized entry.
  EXPECT_EQ(TomeUtility::GetUpgradeDescription(*damage, ERarity::Rare), "No description for: Damage");
  // The localization entry is shared state. The checks above are EXPECTs, which do not leave the
  // test on failure, so this line is still reached.
  testsupport::ClearLocalization();
}

// The draw is the second value the gambler takes. A draw of 0.25 or less is a loss, so the cases
// sit on the boundary and just above it.
struct GamblerCase {
  double draw;
  bool loss;
};

class GamblerTest : public TomeInventoryTest, public testing::WithParamInterface<GamblerCase> {};

TEST_P(GamblerTest, ADrawOfAQuarterOrLessTurnsTheChangeIntoALoss) {
  auto gambler = registry->AddTome(ETome::Gambler, EStat::MaxHealth, EStatModifyType::Addition, 0);
  PlayerInventory& inv = Make();
  // First draw picks the first shrine stat (MaxHealth), the second decides the sign.
  MyRandom::random = std::make_unique<ScriptedRandom>(std::deque<double>{0.0, GetParam().draw});
  // The offer is empty because the gambler draws its own change and stores it in statInventory as
  // a permanent change.
  inv.tomeInventory->AddTome(*gambler, {}, ERarity::New);
  const auto& changes = inv.statInventory->permanentChanges[EStat::MaxHealth];
  // Must be an ASSERT, because the lines below index the first element.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0]->modification < 0, GetParam().loss) << changes[0]->modification;
  // A change of zero would pass the sign check of the winning cases, so it is ruled out
  // separately.
  EXPECT_NE(changes[0]->modification, 0);
}

INSTANTIATE_TEST_SUITE_P(Draws, GamblerTest,
                         testing::Values(GamblerCase{0.25, true}, GamblerCase{0.0, true}, GamblerCase{0.2500001, false},
                                         GamblerCase{0.9, false}));

TEST_F(TomeInventoryTest, ChaosAddsOnePermanentGainThatTheStatReadsWithinTwoSteps) {
  auto chaos = registry->AddTome(ETome::Chaos, EStat::MaxHealth, EStatModifyType::Addition, 0);
  PlayerInventory& inv = Make();
  MyRandom::random = std::make_unique<ScriptedRandom>(std::deque<double>{0.0});  // MaxHealth
  const float before = inv.playerStats->GetStat(EStat::MaxHealth);
  inv.tomeInventory->AddTome(*chaos, {}, ERarity::Epic);
  const auto& changes = inv.statInventory->permanentChanges[EStat::MaxHealth];
  ASSERT_EQ(changes.size(), 1u);
  const float gain = changes[0]->modification;
  // The bound is 15 x 1.4 x 1.6 = 33.6, lowered by 0.01 to allow for float rounding.
  EXPECT_GT(gain, 15 * 1.4f * 1.6f - 0.01f) << "at least the common value x 1.4 at Epic";
  // Two steps are needed because the stats tick before statInventory. The first step lets the
  // change be announced, and the second lets the stats work it out.
  inv.PhysicsTick();
  inv.PhysicsTick();
  EXPECT_FLOAT_EQ(inv.playerStats->GetStat(EStat::MaxHealth), before + gain);
}

TEST_F(TomeInventoryTest, HoarderSpawnsAnOpenChestOnTheMap) {
  // The random point is dry ground beside a platform (an object, never chosen); the chest stands
  // on the ground.
  engine::LayerMask::SetLayerName(8, "Ground");
  engine::LayerMask::SetLayerName(9, "Object");
  // Makes a box one unit high whose upper face lies at top, hence the centre at top - 0.5. The
  // platform spans -1 to 0 and so rests on the ground's surface.
  auto box = [](const char* name, int layer, float top, float side) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetLayer(layer);
    go->transform().SetPosition({0, top - 0.5f, 0});
    go->AddComponent<engine::BoxCollider>()->SetSize({side, 1, side});
  };
  box("Ground", 8, -1, 50);
  box("Platform", 9, 0, 10);
  auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  // This mask includes the platform, so a point above it is found as an object, while the effect
  // manager's mask sees the ground alone. The masks are looked up by name, so the layers have to
  // be named first.
  gm->whatIsGroundAndObjects = engine::LayerMask::GetMask("Ground", "Object");
  auto* fx = engine::GameObject::Create("Effects")->AddComponent<EffectManager>();
  fx->whatIsGround = engine::LayerMask::GetMask("Ground");
  fx->openChestNormal = engine::GameObject::CreateTemplate("Chest");
  // The bounds reach 20 from the centre and the ground reaches 25, so a point chosen within them
  // has ground beneath it.
  MapInfo::SetBounds({-20, -1, -20}, {20, 5, 20});
  engine::Engine::RunFrames(1);

  auto hoarder = registry->AddTome(ETome::Hoarder, EStat::MaxHealth, EStatModifyType::Addition, 0);
  Tomes().AddTome(*hoarder, {}, ERarity::New);
  engine::GameObject* spawned = engine::GameObject::Find("Chest(Clone)");
  ASSERT_NE(spawned, nullptr);
  // The ground's surface is at -1 and the platform's at 0, so the height tells which of the two
  // the chest stands on.
  EXPECT_NEAR(spawned->transform().position().y, -1.0f, 1e-4f);
}

}  // namespace
