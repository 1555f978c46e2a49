/*
 * Checks how a chest turns into an item: a fixed sequence of rarities for the first chests, then a
 * roll by chest kind and luck, then a pick from that rarity's pool. ItemUtility and Rarity read
 * their pools and statistics through static function hooks, which the fixture points at its own
 * maps and puts back afterwards. Random draws come from two static generators, so tests seed them
 * or put in a scripted one where the outcome must repeat.
 */
#include "items/item_utility.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/offers/rarity.h"
#include "core/util/my_random.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "support/game_statics.h"

namespace {

// Draws the listed values in turn, then repeats the last.
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::vector<double> v) : engine::SystemRandom(0), values(std::move(v)) {}
  double Sample() override {
    ++draws;
    // The position is held at the last entry once the list runs out, so the list must hold at
    // least one value.
    return values[std::min(next++, values.size() - 1)];
  }
  std::vector<double> values;
  size_t next = 0;
  int draws = 0;
};

std::shared_ptr<ItemData> Item(EItem e, EItemRarity rarity) {
  auto item = std::make_shared<ItemData>();
  item->eItem = e;
  item->rarity = rarity;
  return item;
}

class ItemUtilityTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    savedPool = ItemUtility::runItemPool;
    savedStat = ItemUtility::lifetimeStat;
    savedAvailable = Rarity::hasAvailableItems;
    // Follows the same map as the pool hook below, so emptying a pool in a test changes both
    // answers together.
    Rarity::hasAvailableItems = [this](EItemRarity r) { return pools.count(r) && !pools[r].empty(); };
    // One item per rarity, so the drawn item names its rarity.
    for (auto [e, r] : {std::pair{EItem::Oats, EItemRarity::Common}, {EItem::Beer, EItemRarity::Rare},
                        {EItem::Battery, EItemRarity::Epic}, {EItem::ZaWarudo, EItemRarity::Legendary},
                        {EItem::CursedDoll, EItemRarity::Corrupted}})
      pools[r] = {Item(e, r)};
    ItemUtility::runItemPool = [this](EItemRarity r) -> const ItemUtility::ItemPool* {
      auto it = pools.find(r);
      return it == pools.end() ? nullptr : &it->second;
    };
    // A name that is not in the map gives no value, which is different from a statistic of 0.
    ItemUtility::lifetimeStat = [this](std::string_view name) -> std::optional<float> {
      auto it = stats.find(std::string(name));
      if (it == stats.end()) return std::nullopt;
      return it->second;
    };
  }
  void TearDown() override {
    ItemUtility::runItemPool = savedPool;
    ItemUtility::lifetimeStat = savedStat;
    Rarity::hasAvailableItems = savedAvailable;
    MyRandom::random.reset();
    DataManager::Instance = nullptr;
  }

  // Dereferences the item directly, as a failed pick throws and does not return null.
  EItemRarity Roll(EChest chest, float luck = 0) { return ItemUtility::GetRandomChestItem(chest, luck)->rarity; }

  std::map<EItemRarity, ItemUtility::ItemPool> pools;
  std::map<std::string, float> stats;
  decltype(ItemUtility::runItemPool) savedPool;
  decltype(ItemUtility::lifetimeStat) savedStat;
  decltype(Rarity::hasAvailableItems) savedAvailable;
};

TEST_F(ItemUtilityTest, TheFirstSixChestsFollowTheSequenceForEveryChestKind) {
  // The count of opened chests is the index into the sequence. A fraction is dropped, so 3.7 still
  // gives the Epic of 3 and 6.99 the Legendary of 6, and a negative count gives the first entry.
  const std::vector<std::pair<float, EItemRarity>> table = {
      {-2, EItemRarity::Common},  {0, EItemRarity::Common},  {0.9f, EItemRarity::Common}, {1, EItemRarity::Rare},
      {2, EItemRarity::Common},   {3, EItemRarity::Epic},    {3.7f, EItemRarity::Epic},   {4, EItemRarity::Common},
      {5, EItemRarity::Common},   {6, EItemRarity::Legendary}, {6.99f, EItemRarity::Legendary}};
  engine::Random::InitState(7);
  for (auto [k, rarity] : table) {
    stats["chestsOpened"] = k;
    for (EChest chest : {EChest::Normal, EChest::Corrupt, EChest::Free, EChest::FreeCrypt, EChest::Ghost})
      EXPECT_EQ(Roll(chest), rarity) << "k " << k << ", " << engine::EnumName(chest);
  }
}

TEST_F(ItemUtilityTest, FromTheSeventhChestOrWithoutTheStatisticTheKindDecides) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "no statistic" : "seventh chest");
    if (missing) stats.erase("chestsOpened");
    else stats["chestsOpened"] = 7;
    // Zero luck with every pool filled: the common weight wins for a low draw.
    engine::Random::InitState(1);
    // A corrupt chest gives its own rarity on each roll, while a normal chest below never does.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Roll(EChest::Corrupt), EItemRarity::Corrupted);
    std::map<EItemRarity, int> seen;
    for (int i = 0; i < 400; ++i) ++seen[Roll(EChest::Normal)];
    EXPECT_GT(seen[EItemRarity::Common], 200) << "the luck roll, not the sequence";
    EXPECT_GT(seen[EItemRarity::Rare], 20);
    EXPECT_EQ(seen[EItemRarity::Corrupted], 0);
  }
  try {
    // The last round left the statistic erased, so the sequence does not apply and the unknown
    // kind is really looked at.
    ItemUtility::GetRandomChestItem(static_cast<EChest>(9), 0);
    ADD_FAILURE() << "an unknown chest kind gave an item";
  } catch (const std::runtime_error& e) {
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Unknown chest type: ", 0), 0u) << e.what();
  }
}

TEST_F(ItemUtilityTest, AnEmptyOrMissingPoolIsAnError) {
  // A count of 3 forces Epic, which leads the roll straight to the pool that is emptied and then
  // removed.
  stats["chestsOpened"] = 3;
  pools[EItemRarity::Epic].clear();
  EXPECT_THROW(Roll(EChest::Normal), std::runtime_error);
  pools.erase(EItemRarity::Epic);
  EXPECT_THROW(Roll(EChest::Normal), std::runtime_error);
  // Here the hook itself is unset, not just its answer.
  ItemUtility::runItemPool = nullptr;
  EXPECT_THROW(ItemUtility::GetRandomItemFromRarity(EItemRarity::Common), std::runtime_error);
}

TEST_F(ItemUtilityTest, TheGoldenRingNeedsSixRunsAndALowDraw) {
  DataManager data;
  DataManager::Instance = &data;
  ASSERT_TRUE(data.Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"));
  ASSERT_NE(data.GetItem(EItem::GoldenRing), nullptr);
  // The pool holds no ring, so a ring that turns up must have come from the loaded data.
  pools[EItemRarity::Legendary] = {Item(EItem::ZaWarudo, EItemRarity::Legendary)};
  for (auto [runs, expectRing] : {std::pair{5.0f, false}, {6.0f, true}}) {
    stats["runs"] = runs;
    engine::Random::InitState(11);
    int rings = 0;
    const int draws = 40000;
    for (int i = 0; i < draws; ++i)
      if (ItemUtility::GetRandomItemFromRarity(EItemRarity::Legendary)->eItem == EItem::GoldenRing) ++rings;
    if (expectRing) {
      // 40000 draws at one in 400 give about 100 rings, and the bounds leave 40 on either side.
      // The seed is fixed, so the count repeats from run to run.
      EXPECT_GT(rings, 60) << "about one in 400";
      EXPECT_LT(rings, 140);
    } else {
      EXPECT_EQ(rings, 0);
    }
  }
  // Also when no pool holds a legendary: the ring comes from the registry.
  pools[EItemRarity::Legendary].clear();
  stats["runs"] = 6;
  engine::Random::InitState(11);
  int rings = 0;
  for (int i = 0; i < 4000; ++i) {
    // With the pool empty, a draw that does not give the ring throws. It is caught inside the loop
    // so that the remaining draws still happen, with about ten rings expected in 4000.
    try {
      if (ItemUtility::GetRandomItemFromRarity(EItemRarity::Legendary)->eItem == EItem::GoldenRing) ++rings;
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_GT(rings, 0);
}

TEST_F(ItemUtilityTest, TheSameSeedsGiveTheSameItems) {
  // Past the fixed sequence, so the rarity is rolled as well.
  stats["chestsOpened"] = 20;
  // Several items of one rarity are needed here, since with a single one the draw of the index
  // could not be seen.
  pools[EItemRarity::Common] = {Item(EItem::Oats, EItemRarity::Common), Item(EItem::Clover, EItemRarity::Common),
                                Item(EItem::Medkit, EItemRarity::Common)};
  auto sequence = [&] {
    // Both generators are set again at the start of each run, as leftover state in either could
    // make the second list differ.
    engine::Random::InitState(5);
    MyRandom::random = std::make_unique<engine::SystemRandom>(9);
    std::vector<EItem> out;
    for (int i = 0; i < 50; ++i) out.push_back(ItemUtility::GetRandomChestItem(EChest::Normal, 0.5f)->eItem);
    return out;
  };
  const std::vector<EItem> first = sequence();
  EXPECT_EQ(sequence(), first);
  EXPECT_GT(std::count(first.begin(), first.end(), EItem::Clover), 0) << "the index into the pool is drawn";
}

// The chance is the product 0.5 * 0.2 = 0.1, and a draw must lie strictly below it. So 0.05 and
// 0.0999 succeed, while 0.1000001 and 0.5 fail.
TEST_F(ItemUtilityTest, TryProcIsOneDrawBelowTheProduct) {
  auto* scripted = new ScriptedRandom({0.05, 0.0999, 0.1000001, 0.5, 0.0});
  // The generator now belongs to MyRandom, and TearDown frees it. The raw pointer is kept only to
  // read the number of draws.
  MyRandom::random.reset(scripted);
  EXPECT_TRUE(ItemUtility::TryProc(0.5f, 0.2f));
  EXPECT_TRUE(ItemUtility::TryProc(0.5f, 0.2f));
  EXPECT_FALSE(ItemUtility::TryProc(0.5f, 0.2f));
  EXPECT_FALSE(ItemUtility::TryProc(0.5f, 0.2f));
  // The draw here is 0.0, which is not below a product of 0, so even the lowest draw fails.
  EXPECT_FALSE(ItemUtility::TryProc(0, 1)) << "proc coefficient 0 never procs";
  EXPECT_EQ(scripted->draws, 5) << "every call uses one draw";
}

}  // namespace
