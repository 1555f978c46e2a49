/*
 * Checks items whose effect depends on how many copies are held. Copies go in and out through a
 * real inventory, which tells the item about the change, and the tests then read the resulting
 * values or draw from a scripted generator. Descriptions are checked on items made straight from
 * the factory, without an inventory. The player's max health and base damage come from static
 * hooks that single tests replace.
 */
#include "items/amount_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/util/my_random.h"
#include "engine/loop/loop.h"
#include "items/item_factory.h"
#include "items/item_inventory.h"
#include "items/item_level_cap.h"
#include "items/item_za_warudo.h"
#include "support/game_statics.h"

namespace {

// Draws the listed values in turn, then repeats the last.
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::vector<double> v) : engine::SystemRandom(0), values(std::move(v)) {}
  // Needs at least one value, because the last index is taken as size() - 1.
  double Sample() override { return values[std::min(next++, values.size() - 1)]; }
  std::vector<double> values;
  size_t next = 0;
};

class AmountItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    savedMaxHp = ItemPlayer::maxHp;
    savedBaseDamage = ItemPlayer::baseDamage;
  }
  void TearDown() override {
    // Runs while the test's hooks are still in place, in case an item reads them as it goes.
    inv.Cleanup();
    ItemPlayer::maxHp = savedMaxHp;
    ItemPlayer::baseDamage = savedBaseDamage;
    // Static, so it would carry over into the next test.
    ItemShatteredWisdom::damage = 0;
    MyRandom::random.reset();
    testsupport::ResetStaticServices();
  }
  template <class T>
  T* Held(EItem e) {
    // Null when the item is not held or the factory made another type.
    return dynamic_cast<T*>(inv.GetItem(e));
  }

  ItemInventory inv;
  decltype(ItemPlayer::maxHp) savedMaxHp;
  decltype(ItemPlayer::baseDamage) savedBaseDamage;
};

TEST_F(AmountItemsTest, GoldenGloveSplitsCertainGoldFromTheChance) {
  struct Row {
    int copies;
    int certain;
    float chance;
  };
  // 0.15 per copy, split into whole gold and a remaining chance: 7 copies make 1.05, so 1 certain
  // and 0.05 left; 14 make 2.1. Going back to 6 in between shows that removal recomputes the split
  // as well.
  for (Row row : {Row{6, 0, 0.9f}, Row{7, 1, 0.05f}, Row{6, 0, 0.9f}, Row{14, 2, 0.1f}}) {
    while (inv.GetAmount(EItem::GoldenGlove) < row.copies) inv.AddItem(EItem::GoldenGlove);
    while (inv.GetAmount(EItem::GoldenGlove) > row.copies) inv.RemoveItem(EItem::GoldenGlove, false);
    auto* glove = Held<ItemGoldenGlove>(EItem::GoldenGlove);
    ASSERT_NE(glove, nullptr);
    EXPECT_EQ(glove->extraGoldFromOverload, row.certain) << row.copies;
    EXPECT_NEAR(glove->chance, row.chance, 1e-5f) << row.copies;
  }
  // Still 14 copies: 2 certain gold and a chance of 0.1. The draw 0.09 is below it and adds one,
  // 0.11 is not.
  MyRandom::random = std::make_unique<ScriptedRandom>(std::vector<double>{0.09, 0.11});
  EXPECT_EQ(Held<ItemGoldenGlove>(EItem::GoldenGlove)->GetExtraGold(), 3);
  EXPECT_EQ(Held<ItemGoldenGlove>(EItem::GoldenGlove)->GetExtraGold(), 2);
}

TEST_F(AmountItemsTest, ReadValuesFollowTheCopies) {
  inv.AddItem(EItem::EchoShard, 2);
  EXPECT_FLOAT_EQ(Held<ItemEchoShard>(EItem::EchoShard)->chance, 0.24f);
  // Two copies give 0.24, so a draw of 0.2 yields a shard and 0.3 does not.
  MyRandom::random = std::make_unique<ScriptedRandom>(std::vector<double>{0.2, 0.3});
  EXPECT_EQ(Held<ItemEchoShard>(EItem::EchoShard)->GetExtraShards(), 1);
  EXPECT_EQ(Held<ItemEchoShard>(EItem::EchoShard)->GetExtraShards(), 0);

  // Made outside the inventory, so it has not been told of any amount yet and shows its starting
  // chance.
  auto fresh = ItemFactory::CreateItem(EItem::Key, &inv);
  EXPECT_FLOAT_EQ(dynamic_cast<ItemKey*>(fresh.get())->GetChance(), 0.1f) << "before its first change";
  inv.AddItem(EItem::Key);
  // The chance flattens out as x / (1 + x) with x = 0.1 per copy: one copy gives about 0.091, ten
  // give 1 / 2.
  EXPECT_NEAR(Held<ItemKey>(EItem::Key)->GetChance(), 0.1f / 1.1f, 1e-6f);
  inv.AddItem(EItem::Key, 9);
  EXPECT_NEAR(Held<ItemKey>(EItem::Key)->GetChance(), 0.5f, 1e-6f);

  inv.AddItem(EItem::Pot, 2);
  // Each further copy is worth one level less than the one before: 10, then 9, then 8, so the
  // totals are 10, 19 and 27.
  EXPECT_EQ(Held<ItemPotSteel>(EItem::Pot)->weaponLevels, 19);
  inv.RemoveItem(EItem::Pot, false);
  EXPECT_EQ(Held<ItemPotSteel>(EItem::Pot)->weaponLevels, 10);
  inv.RemoveItem(EItem::Pot, false);
  EXPECT_EQ(inv.GetItem(EItem::Pot), nullptr) << "the last copy leaves nothing";
  // A new item after the old one was dropped; it reaches 27 from nothing, with no levels left
  // over.
  inv.AddItem(EItem::Pot, 3);
  EXPECT_EQ(Held<ItemPotSteel>(EItem::Pot)->weaponLevels, 27);

  inv.AddItem(EItem::Pumpkin, 3);
  auto* pumpkin = Held<ItemPumpkin>(EItem::Pumpkin);
  // Three copies at 8 small and 2 big pots each, and a multiplier of 1 + 3 x 0.18.
  EXPECT_EQ(pumpkin->GetExtraPotsSmall(), 24);
  EXPECT_EQ(pumpkin->GetExtraPotsBig(), 6);
  EXPECT_FLOAT_EQ(pumpkin->GetRewardMultiplier(), 1.54f);

  inv.AddItem(EItem::Wrench, 2);
  // Per copy 0.04 speed and 0.075 reward, the latter on top of 1.
  EXPECT_FLOAT_EQ(Held<ItemWrench>(EItem::Wrench)->GetChargeSpeedIncrease(), 0.08f);
  EXPECT_FLOAT_EQ(Held<ItemWrench>(EItem::Wrench)->GetChargeRewardMultiplier(), 1.15f);

  ItemPlayer::maxHp = [] { return 200.0f; };
  inv.AddItem(EItem::Beacon, 2);
  auto* beacon = Held<ItemBeacon>(EItem::Beacon);
  EXPECT_EQ(beacon->GetExtraShrines(), 4);
  EXPECT_FLOAT_EQ(beacon->GetRadius(), 12);
  // 5 % of the 200 max health from the hook above.
  EXPECT_FLOAT_EQ(beacon->GetHealingPerInterval(), 10);

  EXPECT_FLOAT_EQ(ItemZaWarudo::freezeTime, 15);
  inv.AddItem(EItem::Anvil);
  EXPECT_NE(Held<ItemAnvil>(EItem::Anvil), nullptr);
  // Only the concrete type is checked; the temporary item lives until the end of this statement.
  EXPECT_NE(dynamic_cast<ItemOverpoweredLamp*>(ItemFactory::CreateItem(EItem::OverpoweredLamp, &inv).get()), nullptr);
}

// The damage is copies times base damage, stored at the moment the count changes: 2 x 10 = 20,
// then 1 x 50 after a removal, and 0 once none is left.
TEST_F(AmountItemsTest, ShatteredWisdomTakesTheBaseDamageAtEachChange) {
  float base = 10;
  ItemPlayer::baseDamage = [&] { return base; };
  inv.AddItem(EItem::ShatteredWisdom, 2);
  EXPECT_FLOAT_EQ(ItemShatteredWisdom::damage, 20);
  base = 50;
  EXPECT_FLOAT_EQ(ItemShatteredWisdom::damage, 20) << "not followed between changes";
  inv.RemoveItem(EItem::ShatteredWisdom, false);
  EXPECT_FLOAT_EQ(ItemShatteredWisdom::damage, 50);
  inv.RemoveItem(EItem::ShatteredWisdom, false);
  EXPECT_FLOAT_EQ(ItemShatteredWisdom::damage, 0);
  EXPECT_FLOAT_EQ(ItemShatteredWisdom::procCoefficient, 0.5f);
}

TEST_F(AmountItemsTest, DescriptionsShowThePerCopyValues) {
  struct Case {
    EItem item;
    std::string text;
    std::string shown;
  };
  // The numbers are those of a single copy. The pot's 10 2 9 reads as 10 for the first copy and 9
  // from the second on, and the key shows its raw 10 % before flattening. The last row has no
  // values to fill in, so its placeholder stays as it is.
  const std::vector<Case> cases = {
      {EItem::Wrench, "{charge_shrine} {value1} {value2}", "Charge Shrine 4 7.5%"},
      {EItem::Pot, "{value1} {value2} {value3}", "10 2 9"},
      {EItem::WizardsHat, "{value1} {value2} {value3}", "10 2 9"},
      {EItem::Beacon, "{charge_shrine} {value}", "Charge Shrine +2"},
      {EItem::EchoShard, "{value1}", "+12%"},
      {EItem::GoldenGlove, "{value1}", "+15%"},
      {EItem::Key, "{value1}", "+10%"},
      {EItem::Pumpkin, "{value} {value2}", "+8 18%"},
      {EItem::ZaWarudo, "plain {value1}", "plain {value1}"},
  };
  for (const Case& c : cases) {
    // No inventory is given, so these descriptions have to manage without one.
    std::unique_ptr<ItemBase> item = ItemFactory::CreateItem(c.item, nullptr);
    EXPECT_EQ(item->GetDescription(c.text), c.shown) << c.text;
  }
}

}  // namespace
