/*
 * Checks how the per-run item pools fill when a run starts and change as copies are gained, lost
 * or banished. The tests register items in the fixture's own DataManager, raise A_RunStarted by
 * hand so the pools are built from them, then act on the inventory or the banish calls and ask
 * InPool for the result. Items have to be registered before that event. The pools, banish lists
 * and events are static, so the fixture resets the statics around each test.
 */
#include "run/offers/run_unlockables.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "run/run/game_manager.h"
#include "engine/loop/loop.h"
#include "items/item_inventory.h"
#include "support/game_statics.h"

namespace {

class RunUnlockablesTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    DataManager::Instance = &data;
    RunUnlockables::Init();
    // The hook is static but hands out a pointer into this fixture, so it must not be called once
    // the test object is gone.
    ItemInventory::findPlayerItemInventory = [this] { return &inventory; };
  }
  void TearDown() override {
    RunUnlockables::Cleanup();
    inventory.Cleanup();
    DataManager::Instance = nullptr;
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

  // Enters the same item in the list and in the id lookup. A limit of 0 means no limit: socks with
  // maxAmount 0 stay in the pool while a copy is held.
  std::shared_ptr<ItemData> Item(EItem id, EItemRarity rarity, int maxAmount, int maxPerRun, bool inPool = true) {
    auto item = std::make_shared<ItemData>();
    item->eItem = id;
    item->rarity = rarity;
    item->maxAmount = maxAmount;
    item->maxAmountPerRun = maxPerRun;
    item->inItemPool = inPool;
    data.unsortedItems.push_back(item);
    data.itemData.Add(id, item);
    return item;
  }
  bool InPool(const std::shared_ptr<ItemData>& item) { return RunUnlockables::IsInPool(item.get()); }

  DataManager data;
  ItemInventory inventory;
};

TEST_F(RunUnlockablesTest, RunStartFillsOnePoolPerRarity) {
  auto beer = Item(EItem::Beer, EItemRarity::Common, 0, 0);
  auto clover = Item(EItem::Clover, EItemRarity::Rare, 0, 0);
  auto hidden = Item(EItem::Key, EItemRarity::Common, 0, 0, false);
  int inited = 0;
  RunUnlockables::A_Inited.AddLambda([&] { ++inited; });

  EXPECT_FALSE(RunUnlockables::availableItems) << "nothing before the first run";
  GameManager::A_RunStarted.Raise();
  ASSERT_TRUE(RunUnlockables::availableItems);
  EXPECT_EQ(RunUnlockables::availableItems->size(), engine::EnumCount<EItemRarity>());
  EXPECT_TRUE(InPool(beer));
  EXPECT_TRUE(InPool(clover));
  EXPECT_FALSE(InPool(hidden)) << "an item outside the item pool is never found";
  EXPECT_EQ((*RunUnlockables::availableItems)[EItemRarity::Rare].size(), 1u);
  EXPECT_EQ(inited, 1);
}

TEST_F(RunUnlockablesTest, HoldingLimitLeavesAndReturns) {
  auto ring = Item(EItem::SlipperyRing, EItemRarity::Epic, 1, 0);
  GameManager::A_RunStarted.Raise();
  inventory.AddItem(EItem::SlipperyRing);
  EXPECT_FALSE(InPool(ring));
  inventory.RemoveItem(EItem::SlipperyRing, false);
  EXPECT_TRUE(InPool(ring));
}

TEST_F(RunUnlockablesTest, RunLimitLeavesForGood) {
  auto socks = Item(EItem::TurboSocks, EItemRarity::Common, 0, 2);
  GameManager::A_RunStarted.Raise();
  inventory.AddItem(EItem::TurboSocks);
  EXPECT_TRUE(InPool(socks));
  // With a run limit of 2, the first pick-up leaves one to go and the second closes the item for
  // this run.
  inventory.AddItem(EItem::TurboSocks);
  EXPECT_FALSE(InPool(socks));
  inventory.RemoveItem(EItem::TurboSocks, false);
  EXPECT_FALSE(InPool(socks)) << "losing a copy does not undo the run's pick-ups";
}

TEST_F(RunUnlockablesTest, HoldingLimitReturnsEvenAfterTheRunLimit) {
  auto cheese = Item(EItem::MoldyCheese, EItemRarity::Rare, 3, 3);
  GameManager::A_RunStarted.Raise();
  inventory.AddItem(EItem::MoldyCheese, 3);
  EXPECT_FALSE(InPool(cheese));
  // Three copies met both limits at once. Dropping to 2 is below maxAmount 3, and that alone
  // readmits the cheese.
  inventory.RemoveItem(EItem::MoldyCheese, false);
  EXPECT_TRUE(InPool(cheese));
  inventory.RemoveItem(EItem::MoldyCheese, false);
  EXPECT_EQ((*RunUnlockables::availableItems)[EItemRarity::Rare].size(), 1u) << "never added twice";
}

TEST_F(RunUnlockablesTest, BanishesLastUntilTheNextRun) {
  auto beer = Item(EItem::Beer, EItemRarity::Common, 0, 0);
  GameManager::A_RunStarted.Raise();
  RunUnlockables::BanishItem(beer);
  EXPECT_FALSE(InPool(beer));
  EXPECT_EQ(RunUnlockables::banishedItems->count(beer.get()), 1u);
  // The beer doubles as an upgradable so that both banish lists hold an entry for the second run
  // start to clear.
  RunUnlockables::BanishUpgradable(beer.get());
  GameManager::A_RunStarted.Raise();
  EXPECT_TRUE(InPool(beer));
  EXPECT_TRUE(RunUnlockables::banishedItems->empty());
  EXPECT_TRUE(RunUnlockables::banishedUpgradables->empty());
}

}  // namespace
