/*
 * Checks the two credit cards, which gain a stat each time a chest is opened. The cards listen to
 * static chest events and keep their running total as a named moving stat in the run's stat
 * inventory, reached through a hook. A test adds copies, raises the events through a helper and
 * reads the total by name; the stat table itself only catches up after physics steps.
 */
#include "items/credit_cards.h"

#include <gtest/gtest.h>

#include "core/offers/chest_events.h"
#include "engine/loop/loop.h"
#include "items/item_factory.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

class CreditCardsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    saved = CreditCardPlayer::statInventory;
    CreditCardPlayer::statInventory = [this] { return &run.statInventory; };
  }
  void TearDown() override {
    // Comes first, so the cards let go of the chest events while the hook still leads to this
    // run's stats.
    run.items.Cleanup();
    CreditCardPlayer::statInventory = saved;
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
  // A missing stat reads as -1, so it cannot be mistaken for a total of 0.
  float Moving(const std::string& name) {
    auto it = run.statInventory.movingStats.find(name);
    return it == run.statInventory.movingStats.end() ? -1.0f : it->second->modification;
  }
  void Chests(int n, bool dropped = false) {
    // Raises the event directly, without a chest; dropped picks the one for chests that lie open.
    for (int i = 0; i < n; ++i) (dropped ? ChestEvents::A_OpenChestOpened : ChestEvents::A_ChestOpened).Raise();
  }

  testsupport::StatRun run;
  decltype(CreditCardPlayer::statInventory) saved;
};

TEST_F(CreditCardsTest, GreenGrowsLuckPerChestWithTheCopiesHeldThen) {
  const float base = run.stats->statValuesMap[EStat::Luck].baseValue;
  run.items.AddItem(EItem::CreditCardGreen);
  Chests(2);
  Chests(1, true);
  // Three chests at 0.02 with one copy held.
  EXPECT_NEAR(Moving("CreditCardGreen"), 0.06f, 1e-6f) << "a dropped open chest counts too";
  run.items.AddItem(EItem::CreditCardGreen);
  const auto& price = run.items.GetItem(EItem::CreditCardGreen)->statModifiers.at(EStat::ChestPriceMultiplier);
  // 0.1 per copy for two copies, with no chest opened in between: this part follows the count, not
  // the events.
  EXPECT_FLOAT_EQ(price.GetModifiers()[0].modification, 0.2f) << "the price rises at once";
  Chests(1);
  // The new chest adds 2 x 0.02 to the 0.06. The earlier chests are not counted again at the
  // higher rate, which would give 0.16.
  EXPECT_NEAR(Moving("CreditCardGreen"), 0.10f, 1e-6f);
  // The stat inventory refreshes it at its tick, the stat table recomputes it at the next one.
  run.PhysicsStepAt(1);
  run.PhysicsStepAt(2);
  EXPECT_NEAR(run.stats->statValuesMap[EStat::Luck].baseValue, base + 0.10f, 1e-5f);
}

TEST_F(CreditCardsTest, RedLeavesItsTotalBehindAndALaterCopyStartsOver) {
  run.items.AddItem(EItem::CreditCardRed);
  EXPECT_TRUE(run.items.GetItem(EItem::CreditCardRed)->statModifiers.empty()) << "no stat from the count";
  Chests(5);
  run.items.RemoveItem(EItem::CreditCardRed, false);
  // 5 x 0.025. The moving stat belongs to the stat inventory, so it survives the removal of the
  // card.
  EXPECT_NEAR(Moving("CreditCardRed"), 0.125f, 1e-6f);
  Chests(2);
  EXPECT_NEAR(Moving("CreditCardRed"), 0.125f, 1e-6f) << "unsubscribed with the last copy";
  // A listener left behind would be called on a card that no longer exists.
  EXPECT_EQ(ChestEvents::A_ChestOpened.Count(), 0);
  run.items.AddItem(EItem::CreditCardRed);
  Chests(1);
  // The new card counts from zero and replaces the old total under the same name, so this is 0.025
  // and not 0.15.
  EXPECT_NEAR(Moving("CreditCardRed"), 0.025f, 1e-6f);
}

TEST_F(CreditCardsTest, DescriptionsShowThePerCopyValues) {
  // Created without an inventory, so the text shows what one copy gives per chest.
  auto red = ItemFactory::CreateItem(EItem::CreditCardRed, nullptr);
  EXPECT_EQ(red->GetDescription("{value1} {stat1}"), "+2.5% Damage Multiplier");
  auto green = ItemFactory::CreateItem(EItem::CreditCardGreen, nullptr);
  EXPECT_EQ(green->GetDescription("{value1} {stat1}, {value2} {stat2}"), "+2% Luck, +10% Chest Price Multiplier");
}

}  // namespace
