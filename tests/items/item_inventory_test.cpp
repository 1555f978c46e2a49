/*
 * Checks how an inventory counts, announces and orders its items, and how it drives their hooks
 * through the on-hit pass, the tick and the late tick. Tests of plain counting go through AddItem
 * and RemoveItem, while tests of the hooks place logging or hook items straight into the item
 * table and the on-hit lists, then read the log to see which hook ran and when. The item events,
 * the late update announcement and the pause state are static, so the fixture resets the shared
 * statics before and after each test.
 */
#include "items/item_inventory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/time/late_fixed_update.h"
#include "core/data/external_data.h"
#include "core/time/my_time.h"
#include "core/data/data_manager.h"
#include "enemies/enemy.h"
#include "engine/log/assert.h"
#include "engine/loop/loop.h"
#include "items/item_factory.h"
#include "items/item_no_implementation.h"
#include "mods/lua/vantrelo_stacking_item.h"
#include "progression/challenges_tracker.h"
#include "support/game_statics.h"

namespace {

// An item that logs its hooks.
class LoggingItem : public ItemBase {
 public:
  LoggingItem(EItem e, ItemInventory* inv, std::vector<std::string>* log, std::string name)
      : ItemBase(e, inv), log_(log), name_(std::move(name)) {}
  void Init() override {}
  void Cleanup() override { log_->push_back(name_ + ":cleanup"); }
  void OnInitOrAmountChanged() override {}
  void Tick() override { log_->push_back(name_ + ":tick"); }
  void LateFixedUpdate() override { log_->push_back(name_ + ":late"); }
  void PreAttack(DamageContainer&, StatComponents&) override {}
  // Logs the damage source of the record it is handed, not a fixed word, so a test can see which
  // hit's data reached the item.
  void ProcOnHitEffects(DamageContainer& dc) override { log_->push_back(name_ + ":" + dc.damageSource); }
  bool HasOnHitEffectProc() override { return true; }
  bool HasPreAttackProc() override { return false; }

 private:
  // Not owned. The log must outlive the item, which holds here because it is a fixture member and
  // the inventories are locals of the tests.
  std::vector<std::string>* log_;
  std::string name_;
};

// Collects what the static item events announce. The lambdas refer to the fixture's own vectors,
// so they may only be raised while the fixture lives.
class ItemInventoryTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    ItemInventory::A_ItemAdded.AddLambda([&](EItem e) { added.push_back(e); });
    ItemInventory::A_ItemRemoved.AddLambda([&](EItem e, bool fx) { removed.emplace_back(e, fx); });
  }
  void TearDown() override {
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }

  // Puts a logging on-hit item into the inventory in the given on-hit order.
  void HoldOnHit(ItemInventory& inv, EItem e, const std::string& name) {
    // The item is entered by hand in the table, the sorted list, the on-hit set and the on-hit
    // order. The order of calls is the order of the on-hit pass: Zorver before IceCube logs A
    // before B.
    inv.items[e] = std::make_unique<LoggingItem>(e, &inv, &log, name);
    inv.items[e]->amount = 1;
    inv.itemsSorted.push_back(e);
    inv.itemsWithOnHitProcs.Add(e);
    inv.itemsWithOnHitSorted.push_back(e);
  }

  std::vector<EItem> added;
  std::vector<std::pair<EItem, bool>> removed;
  std::vector<std::string> log;
};

TEST_F(ItemInventoryTest, CopiesComeAndGo) {
  ItemInventory inv;
  inv.AddItem(EItem::Beer, 3);
  EXPECT_EQ(inv.GetAmount(EItem::Beer), 3);
  // Three copies raise three events but make one entry in the sorted list.
  EXPECT_EQ(added, (std::vector<EItem>(3, EItem::Beer)));
  EXPECT_EQ(inv.itemsSorted, (std::vector<EItem>{EItem::Beer}));

  inv.RemoveItem(EItem::Beer, true);
  EXPECT_EQ(inv.GetAmount(EItem::Beer), 2);
  ASSERT_NE(inv.GetItem(EItem::Beer), nullptr);
  // The count goes from 2 to 0 over these two calls, and only the last one takes the item out of
  // the table and the sorted list.
  inv.RemoveItem(EItem::Beer, false);
  inv.RemoveItem(EItem::Beer, false);
  EXPECT_EQ(inv.GetItem(EItem::Beer), nullptr);
  EXPECT_TRUE(inv.itemsSorted.empty());
  inv.RemoveItem(EItem::Beer, true);  // not held: nothing at all
  // Four removals were asked for and three announced, as the call for an item no longer held
  // raises no event.
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_EQ(removed[0], std::make_pair(EItem::Beer, true));
  EXPECT_EQ(inv.GetAmount(EItem::Key), 0);
}

TEST_F(ItemInventoryTest, NoItemsRuleRefusesAllButTheKeys) {
  ChallengesTracker::modifierNames.insert("no_items");
  ItemInventory inv;
  inv.AddItem(EItem::Beer);
  inv.AddItem(EItem::CageKey);
  inv.AddItem(EItem::CryptKey);
  EXPECT_EQ(inv.GetAmount(EItem::Beer), 0);
  EXPECT_EQ(inv.GetAmount(EItem::CageKey), 1);
  EXPECT_EQ(inv.GetAmount(EItem::CryptKey), 1);
  EXPECT_EQ(added, (std::vector<EItem>{EItem::CageKey, EItem::CryptKey}));
}

// The on-hit list is walked once plus once more per lamp, as whole passes: two lamps give 1 + 2 =
// 3 passes, logged A B A B A B and not A A A B B B. A proc coefficient of 0 or a record without an
// enemy gives no pass at all.
TEST_F(ItemInventoryTest, OnHitPassesFollowTheLampCount) {
  auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
  struct Row {
    int lamps;
    float proc;
    bool withEnemy;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {0, 1, true, {"A:hit", "B:hit"}},
      {2, 1, true, {"A:hit", "B:hit", "A:hit", "B:hit", "A:hit", "B:hit"}},
      {2, 0, true, {}},
      {1, 0.5f, false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lamps);
    log.clear();
    // A fresh inventory per row keeps the lamps of one row from adding to the next.
    ItemInventory inv;
    HoldOnHit(inv, EItem::Zorver, "A");
    HoldOnHit(inv, EItem::IceCube, "B");
    inv.AddItem(EItem::OverpoweredLamp, r.lamps);
    DamageContainer dc;
    dc.procCoefficient = r.proc;
    dc.damageSource = "hit";
    if (r.withEnemy) dc.enemy = enemy;
    inv.PostDamage(dc);
    EXPECT_EQ(log, r.expected);
  }
}

// The tick is called directly, while the late tick arrives through the static announcement. Each
// is raised once running and once paused, and only the running ones reach the item.
TEST_F(ItemInventoryTest, TicksStandWhilePausedAndCleanupEndsTheLateTick) {
  ItemInventory inv;
  HoldOnHit(inv, EItem::Zorver, "A");
  inv.Tick();
  LateFixedUpdate::A_LateUpdate.Raise();
  MyTime::Pause();
  inv.Tick();
  LateFixedUpdate::A_LateUpdate.Raise();
  MyTime::Unpause();
  EXPECT_EQ(log, (std::vector<std::string>{"A:tick", "A:late"}));

  log.clear();
  inv.Cleanup();
  // Raised after the cleanup, this must not reach the item, so the log holds the cleanup entry
  // alone.
  LateFixedUpdate::A_LateUpdate.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"A:cleanup"}));
  EXPECT_TRUE(inv.itemsWithOnHitProcs.Empty());
}

// The inventory joins the announcement when it is built and must leave it when it is destroyed,
// even without a Cleanup call. Otherwise the next raise would call into a dead object.
TEST_F(ItemInventoryTest, ADroppedInventoryLeavesTheLateAnnouncement) {
  {
    ItemInventory inv;
    EXPECT_EQ(LateFixedUpdate::A_LateUpdate.Count(), 1);
  }
  EXPECT_EQ(LateFixedUpdate::A_LateUpdate.Count(), 0);
}

TEST_F(ItemInventoryTest, FactoryRefusesIdsOutsideTheBuiltInRange) {
  auto built = ItemFactory::CreateItem(EItem::WizardsHat, nullptr);
  ASSERT_NE(built, nullptr);
  // The factory hands out an item with no copies, so whoever adds it has to set the amount.
  EXPECT_EQ(built->amount, 0);
  // Ids on both sides of the range end in an exception, not in a null item.
  EXPECT_THROW(ItemFactory::CreateItem(static_cast<EItem>(88), nullptr), std::out_of_range);
  EXPECT_THROW(ItemFactory::CreateItem(static_cast<EItem>(-1), nullptr), std::out_of_range);
}

// A stack keeps one modifier per bonus and rewrites its value as copies come and go: three copies
// of 5 make 15. With no copies left the modifier stays in the list with the value 0.
TEST_F(ItemInventoryTest, ContentItemBonusesFollowTheStack) {
  auto data = std::make_shared<VantreloItemData>();
  data->externalId = "pack:ring";
  data->bonuses = std::vector<VantreloItemBonus>{{EStat::MaxHealth, EStatModifyType::Flat, 5}};
  ItemInventory inv;
  std::vector<EStat> changed;
  ItemInventory::A_StatsChanged.AddLambda([&](EStat s) { changed.push_back(s); });
  VantreloStackingItem item(data, &inv);
  EXPECT_EQ(item.damageSource, "mod:pack:ring");
  item.AddAmount();
  item.AddAmount();
  item.AddAmount();
  ASSERT_EQ(item.statModifiers[EStat::MaxHealth].GetModifiers().size(), 1u) << "one modifier per type, not one per copy";
  EXPECT_FLOAT_EQ(item.statModifiers[EStat::MaxHealth].GetModifiers()[0].modification, 15);
  item.RemoveAmount();
  item.RemoveAmount();
  item.RemoveAmount();
  ASSERT_EQ(item.statModifiers[EStat::MaxHealth].GetModifiers().size(), 1u);
  EXPECT_FLOAT_EQ(item.statModifiers[EStat::MaxHealth].GetModifiers()[0].modification, 0);
  // Three adds and three removals each announce the one stat of the single bonus.
  EXPECT_EQ(changed.size(), 6u);

  // With no inventory behind it, adding a copy leaves the modifier table empty.
  VantreloStackingItem template_(data, nullptr);
  template_.AddAmount();
  EXPECT_TRUE(template_.statModifiers.empty()) << "a description-only item never changes stats";
}

// An on-hit item that runs a hook of the test on its first call.
class HookItem : public ItemNoImplementation {
 public:
  HookItem(EItem e, ItemInventory* inv, std::function<void(DamageContainer&)> hook)
      : ItemNoImplementation(e, inv), hook_(std::move(hook)) {}
  void ProcOnHitEffects(DamageContainer& dc) override { hook_(dc); }
  bool HasOnHitEffectProc() override { return true; }

 private:
  std::function<void(DamageContainer&)> hook_;
};

// Oats, Beer and Clover take the first three slots. Removing Beer frees the second, Medkit fills
// it, and Battery goes to the end.
TEST_F(ItemInventoryTest, HeldItemsEnumerateInSlotOrder) {
  ItemInventory inv;
  for (EItem e : {EItem::Oats, EItem::Beer, EItem::Clover}) inv.AddItem(e);
  inv.RemoveItem(EItem::Beer, false);
  inv.AddItem(EItem::Medkit);
  inv.AddItem(EItem::Battery);
  EXPECT_EQ(inv.items.Keys(), (std::vector<EItem>{EItem::Oats, EItem::Medkit, EItem::Clover, EItem::Battery}))
      << "the removed item's slot goes to the next add";
  inv.AddItem(EItem::Oats, 0);
  inv.AddItem(EItem::Oats, -3);
  EXPECT_EQ(inv.GetAmount(EItem::Oats), 1) << "a count of 0 or less adds nothing";
  inv.Cleanup();
}

TEST_F(ItemInventoryTest, CopiesKeepTheListsAndCountOnceInARarity) {
  DataManager data;
  DataManager::Instance = &data;
  ASSERT_TRUE(data.Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"));
  ItemInventory inv;
  HoldOnHit(inv, EItem::Zorver, "A");
  // The logging item already counts one copy, so this makes three and the removal below leaves
  // two. The item therefore stays in the lists, though the removal is still announced with its
  // flag.
  inv.AddItem(EItem::Zorver, 2);
  EXPECT_EQ(inv.itemsWithOnHitSorted, (std::vector<EItem>{EItem::Zorver})) << "a second copy joins once";
  inv.RemoveItem(EItem::Zorver, true);
  EXPECT_EQ(removed.back(), std::make_pair(EItem::Zorver, true));
  EXPECT_TRUE(inv.itemsWithOnHitProcs.Contains(EItem::Zorver));
  EXPECT_EQ(inv.itemsSorted, (std::vector<EItem>{EItem::Zorver}));

  const EItemRarity oats = data.GetItem(EItem::Oats)->rarity;
  const int before = inv.GetUniqueItemsInRarity(oats);
  inv.AddItem(EItem::Oats, 3);
  // Three copies of Oats raise the count by one, as the rarity counts different items and not
  // copies.
  EXPECT_EQ(inv.GetUniqueItemsInRarity(oats), before + 1);
  inv.Cleanup();
  DataManager::Instance = nullptr;
}

// The pass hands the items one shared copy of the damage record. A's first call starts a second
// pass, which overwrites that copy and runs A and B on it. Back in the outer pass, B then reads
// "nested" where A had read "outer".
TEST_F(ItemInventoryTest, ANestedDispatchOverwritesTheCopyAndTheOuterPassGoesOn) {
  auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
  ItemInventory inv;
  bool nested = false;
  auto first = [&](DamageContainer& copy) {
    log.push_back("A:" + copy.damageSource);
    // Without this guard the nested pass would call A again, which would start another pass
    // without end.
    if (nested) return;
    nested = true;
    DamageContainer own;
    own.procCoefficient = 1;
    own.damageSource = "nested";
    own.enemy = enemy;
    inv.PostDamage(own);
  };
  inv.items[EItem::Zorver] = std::make_unique<HookItem>(EItem::Zorver, &inv, first);
  inv.items[EItem::IceCube] = std::make_unique<HookItem>(
      EItem::IceCube, &inv, [&](DamageContainer& copy) { log.push_back("B:" + copy.damageSource); });
  for (EItem e : {EItem::Zorver, EItem::IceCube}) {
    inv.items[e]->amount = 1;
    inv.itemsWithOnHitProcs.Add(e);
    inv.itemsWithOnHitSorted.push_back(e);
  }
  DamageContainer dc;
  dc.procCoefficient = 1;
  dc.damageSource = "outer";
  dc.enemy = enemy;
  inv.PostDamage(dc);
  EXPECT_EQ(log, (std::vector<std::string>{"A:outer", "A:nested", "B:nested", "B:nested"}));
}

TEST_F(ItemInventoryTest, AHookThatChangesTheItemsStopsTheWalk) {
  // Changing the items during a pass trips an assert, which must not be fatal here so that the
  // test can see what follows.
  engine::SetAssertsFatal(false);
  auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
  ItemInventory inv;
  inv.items[EItem::Zorver] = std::make_unique<HookItem>(EItem::Zorver, &inv, [&](DamageContainer&) {
    log.push_back("A");
    // This add comes in the middle of the walk. It is refused, and the walk ends before IceCube,
    // so B is not logged.
    inv.AddItem(EItem::Oats);
  });
  inv.items[EItem::IceCube] =
      std::make_unique<HookItem>(EItem::IceCube, &inv, [&](DamageContainer&) { log.push_back("B"); });
  for (EItem e : {EItem::Zorver, EItem::IceCube}) {
    inv.items[e]->amount = 1;
    inv.itemsWithOnHitProcs.Add(e);
    inv.itemsWithOnHitSorted.push_back(e);
  }
  DamageContainer dc;
  dc.procCoefficient = 1;
  dc.enemy = enemy;
  inv.PostDamage(dc);
  engine::SetAssertsFatal(true);
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  EXPECT_EQ(inv.GetAmount(EItem::Oats), 0) << "the change is refused";
  inv.AddItem(EItem::Oats);
  EXPECT_EQ(inv.GetAmount(EItem::Oats), 1) << "after the walk, items change again";
  log.clear();
  // Zorver's hook would try to add Oats again, so it is taken out of the table and the order
  // before the last pass, which then runs B alone.
  inv.items.Remove(EItem::Zorver);
  inv.itemsWithOnHitSorted = {EItem::IceCube};
  inv.PostDamage(dc);
  EXPECT_EQ(log, (std::vector<std::string>{"B"}));
}

}  // namespace
