/*
 * Checks the levels that stacked copies grant, with gains that shrink per copy, both as copies are
 * added and as one is removed.
 */
#include "items/item_level_cap.h"

#include <gtest/gtest.h>

#include "engine/loop/loop.h"
#include "items/item_inventory.h"
#include "support/game_statics.h"

namespace {

TEST(ItemLevelCapTest, EachCopyAddsLessDownToTwo) {
  engine::Engine::Reset();
  testsupport::ResetStaticServices();
  ItemInventory inv;
  // Running totals: the gains are 10, 9, 8 and so on down to 2, then stay at 2, so copies nine to
  // eleven give 54, 56 and 58.
  const int expected[] = {10, 19, 27, 34, 40, 45, 49, 52, 54, 56, 58};
  for (int n = 1; n <= 11; ++n) {
    inv.AddItem(EItem::Pot);
    auto* pot = dynamic_cast<ItemPotSteel*>(inv.GetItem(EItem::Pot));
    ASSERT_NE(pot, nullptr);
    EXPECT_EQ(pot->weaponLevels, expected[n - 1]) << n << " copies";
  }
  inv.AddItem(EItem::WizardsHat, 2);
  EXPECT_EQ(dynamic_cast<ItemWizardsHat*>(inv.GetItem(EItem::WizardsHat))->tomeLevels, 19);
  inv.RemoveItem(EItem::WizardsHat, false);
  EXPECT_EQ(dynamic_cast<ItemWizardsHat*>(inv.GetItem(EItem::WizardsHat))->tomeLevels, 10);
  inv.Cleanup();
  testsupport::ResetStaticServices();
}

}  // namespace
