#include "progression/saves/progression_save_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/xp_utility.h"
#include "engine/json/json.h"
#include "progression/my_achievements.h"
#include "progression/saves/json_overlay.h"
#include "progression/saves/save_data_services.h"
#include "saves_fixture.h"

namespace {

using savetest::SavesTest;

std::string Write(const ProgressionSaveFile& p) { return engine::json::WriteSave(p.ToJson()); }

ProgressionSaveFile Read(const std::string& text) {
  ProgressionSaveFile p;
  bool isNull = false;
  engine::Status s = saves::ReadDocument(text, p, isNull);
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.message());
  return p;
}

TEST(ProgressionSaveFile, FileWithoutShopItemsGetsAllNineAtZero) {
  ProgressionSaveFile p = Read(R"({"silver": 40, "shopItems": {"Banish": 2}, "gold": -5})");
  p.Init();
  EXPECT_EQ(p.shopItems.size(), 9u);
  EXPECT_EQ(p.GetShopItemLevel(EShopItem::Banish), 2);
  EXPECT_TRUE(p.HasShopItem(EShopItem::Banish));
  EXPECT_FALSE(p.HasShopItem(EShopItem::Toggler));
  EXPECT_EQ(p.gold, 0);
  EXPECT_EQ(p.silver, 40);
  p.Teardown();

  ProgressionSaveFile bare = Read("{}");
  bare.Init();
  for (const auto& e : engine::EnumEntries<EShopItem>()) EXPECT_EQ(bare.shopItems[e.value], 0) << e.name;
  EXPECT_EQ(bare.shopItems.Keys().front(), EShopItem::Refresh);
}

TEST_F(SavesTest, AddSilverSaturatesAndStillAnnouncesTheChange) {
  NewManager();
  manager->stats = std::make_unique<StatsSaveFile>();
  manager->stats->Init();
  std::vector<int> changes;
  ProgressionSaveFile::A_SilverChanged.AddLambda([&](int c) { changes.push_back(c); });
  ProgressionSaveFile p;
  p.silver = 2147483645;
  p.AddSilver(5);
  EXPECT_EQ(p.silver, INT_MAX);
  EXPECT_EQ(changes, std::vector<int>{5});
  EXPECT_EQ(MyStats::GetStat("silver"), static_cast<float>(INT_MAX));
  p.RemoveSilver(INT_MAX);
  p.RemoveSilver(10);
  EXPECT_EQ(p.silver, -10);  // spending may go below zero; callers check the price first
  EXPECT_EQ(changes.back(), -10);
}

TEST(ProgressionSaveFile, RunExperienceRoundsHalfToEven) {
  struct Row {
    int runXp;
    int gained;
  };
  const Row rows[] = {{25, 2}, {35, 4}, {5, 0}, {15, 2}, {14, 1}, {16, 2}, {0, 0}, {1000, 100}};
  for (const Row& r : rows) {
    CharacterProgression c;
    c.xp = 7;
    c.OnRunFinished(r.runXp);
    EXPECT_EQ(c.xp, 7 + r.gained) << r.runXp;
    EXPECT_EQ(c.numRuns, 1);
  }
  XpUtility::Init();
  CharacterProgression fresh;
  EXPECT_EQ(fresh.GetRank(), 1);
  EXPECT_FALSE(fresh.HasStar());
}

TEST(ProgressionSaveFile, TierCompletion) {
  MapProgress m;
  m.OnRunFinished(ECharacter::Fox, true, 0);
  EXPECT_EQ(m.completedTiers, std::vector<int32_t>{0});
  EXPECT_EQ(m.tierNotifications.Items(), std::vector<int32_t>{1});
  EXPECT_EQ(m.tierChallengeNotifications.Items(), std::vector<int32_t>{0});
  m.OnRunFinished(ECharacter::Ninja, true, 0);
  m.OnRunFinished(ECharacter::Fox, true, 0);
  m.OnRunFinished(ECharacter::Vlad, false, 0);
  EXPECT_EQ(m.completedTiers, std::vector<int32_t>{0});
  EXPECT_EQ(m.tierNotifications.size(), 1u);
  EXPECT_EQ(m.GetNumTierRuns(0), 4);
  EXPECT_EQ(m.GetTierCompletionCharacters(0), (std::vector<ECharacter>{ECharacter::Fox, ECharacter::Ninja}));
  EXPECT_EQ(m.GetNumTierRuns(3), 0);
  EXPECT_TRUE(m.GetTierCompletionCharacters(2).empty());

  MenuMeta meta;
  EXPECT_EQ(meta.GetHighestCompletedTier(EMap::Desert), -1);
  meta.SetTierCompletion(EMap::Desert, 2);
  meta.SetTierCompletion(EMap::Desert, 0);
  EXPECT_EQ(meta.GetHighestCompletedTier(EMap::Desert), 2);
  EXPECT_TRUE(meta.IsTierCompleted(EMap::Desert, 0));
  EXPECT_FALSE(meta.IsTierCompleted(EMap::Forest, 0));
  meta.SetTier(EMap::Hell, 2);
  EXPECT_EQ(meta.GetLastSelectedTier(EMap::Hell), 2);
}

TEST(ProgressionSaveFile, RecordsKeepTheBestUnderTheSelectedTier) {
  MapProgress m;
  m.lastSelectTier = 1;
  m.SetCompletedTime(300.0f);
  m.SetCompletedTime(400.0f);
  m.SetCompletedTime(250.5f);
  m.SetKills(100);
  m.SetKills(90);
  m.SetKills(1200);
  EXPECT_EQ(*m.tierFastestTimes.Find(1), 250.5f);
  EXPECT_EQ(*m.tierHighscores.Find(1), 1200.0f);
  EXPECT_EQ(m.tierFastestTimes.Find(0), nullptr);
}

TEST(ProgressionSaveFile, FastestTimeText) {
  struct Row {
    float seconds;
    const char* digits;  // after the clock sprite
  };
  const Row rows[] = {
      {83.46f, "01:23<size=75%>.4</size>"},
      {3723.5f, "02:03<size=75%>.5</size>"},  // hours are not shown
      {0.3f, "00:00<size=75%>.3</size>"},
      {59.99f, "00:59<size=75%>.9</size>"},  // tenths cut, not rounded
      {600.0f, "10:00<size=75%>.0</size>"},
  };
  for (const Row& r : rows) {
    MapProgress m;
    m.SetCompletedTime(r.seconds);
    EXPECT_EQ(m.GetTierFastestTimeString(0), std::string("<size=110%><sprite name=clock></size> ") + r.digits)
        << r.seconds;
  }
  EXPECT_EQ(MapProgress().GetTierFastestTimeString(0), "-");
}

TEST(ProgressionSaveFile, HighscoreTextIsTheBestKillsUnderTheirTier) {
  MapProgress m;
  EXPECT_EQ(m.GetTierHighscoreString(0), "-");
  m.lastSelectTier = 2;
  m.SetKills(12345);
  m.SetKills(400);  // fewer kills keep the record
  EXPECT_EQ(m.GetTierHighscoreString(2), "<size=110%><sprite name=skull></size> 12.3K");
  EXPECT_EQ(m.GetTierHighscoreString(0), "-");
  m.lastSelectTier = 0;
  m.SetKills(9999);
  EXPECT_EQ(m.GetTierHighscoreString(0), "<size=110%><sprite name=skull></size> 9,999");
}

TEST_F(SavesTest, MenuGatesFollowLifetimeRuns) {
  MenuMeta meta;
  EXPECT_FALSE(meta.HasMenuUnlocks());  // no save manager
  NewManager();
  EXPECT_FALSE(meta.HasMenuUnlocks());  // no statistics
  manager->stats = std::make_unique<StatsSaveFile>();
  manager->stats->Init();
  manager->config = std::make_unique<ConfigSaveFile>();
  ASSERT_TRUE(MyStats::AddValue(EMyStat::runs, 3).ok());
  EXPECT_TRUE(meta.HasMenuUnlocks());
  EXPECT_TRUE(meta.HasLeaderboards());
  EXPECT_FALSE(meta.HasMenuQuests());
  EXPECT_FALSE(meta.HasQuickQuests());
  EXPECT_FALSE(meta.HasMenuShop());
  ASSERT_TRUE(MyStats::AddValue(EMyStat::runs, 3).ok());
  EXPECT_TRUE(meta.HasMenuQuests());
  EXPECT_TRUE(meta.HasQuickQuests());
  EXPECT_TRUE(meta.HasMenuShop());
  manager->config->cfGameSettings.hide_leaderboards = 1;
  EXPECT_FALSE(meta.HasLeaderboards());
}

TEST(ProgressionSaveFile, WrittenFormRoundTrips) {
  ProgressionSaveFile p;
  p.Init();
  p.silver = 1234;
  p.GetCharacterProgression(ECharacter::Ninja).xp = 40;
  p.achievements.Add("a_kill100");
  p.achievements.Add("a_first");
  p.purchases.Add("Ninja");
  MapProgress& forest = p.menuMeta.GetMapProgress(EMap::Forest);
  forest.lastSelectTier = 1;
  forest.OnRunFinished(ECharacter::Ninja, true, 1);
  forest.SetCompletedTime(812.25f);
  forest.SetKills(5321);
  p.menuMeta.lastSelectedMap = EMap::Graveyard;
  const std::string text = Write(p);
  // Enum values as numbers, enum keys as names, tier keys as text, sets as arrays.
  EXPECT_NE(text.find("\"lastSelectedMap\": 8,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Ninja\": {\n      \"xp\": 40,\n      \"numRuns\": 0\n    }"), std::string::npos) << text;
  EXPECT_NE(text.find("\"tierCompletionsWithCharacters\": {\n          \"1\": [\n            4\n          ]"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"tierFastestTimes\": {\n          \"1\": 812.25\n        }"), std::string::npos) << text;
  EXPECT_NE(text.find("\"achievements\": [\n    \"a_kill100\",\n    \"a_first\"\n  ],"), std::string::npos);
  EXPECT_NE(text.find("\"tierHighscores\": {\n          \"1\": 5321.0\n        }"), std::string::npos) << text;
  ProgressionSaveFile back = Read(text);
  EXPECT_EQ(Write(back), text);
  EXPECT_FALSE(back.IsSubscribed());
  p.Teardown();
}

TEST(ProgressionSaveFile, ReadingAppendsToListsAndRefusesBadKeys) {
  ProgressionSaveFile p = Read(R"({"menuMeta": {"mapsProgress": {"Forest": {"completedTiers": [0, 1],
      "numRunsByTier": {"0": 3}}, "Desert": null}}, "achievements": ["a", "b", "a"]})");
  EXPECT_EQ(p.menuMeta.GetMapProgress(EMap::Forest).completedTiers, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(p.menuMeta.GetMapProgress(EMap::Forest).GetNumTierRuns(0), 3);
  EXPECT_EQ(p.menuMeta.GetMapProgress(EMap::Desert), MapProgress());
  EXPECT_EQ(p.achievements.size(), 2u);
  struct Row {
    const char* json;
    const char* message;
  };
  const Row rows[] = {
      {R"({"menuMeta": {"mapsProgress": {"Forest": {"numRunsByTier": {"one": 3}}}}})",
       "menuMeta.mapsProgress.Forest.numRunsByTier.one: \"one\" is not an integer key"},
      {R"({"shopItems": {"Jetpack": 1}})", "shopItems.Jetpack: \"Jetpack\" is not a EShopItem name"},
      {R"({"achievements": ["a", 3]})", "achievements[1]: expected text, found a number"},
      {R"({"menuMeta": {"mapsProgress": {"Forest": {"completedTiers": {}}}}})",
       "menuMeta.mapsProgress.Forest.completedTiers: expected an array, found an object"},
  };
  for (const Row& r : rows) {
    ProgressionSaveFile m;
    bool isNull = false;
    engine::Status s = saves::ReadDocument(r.json, m, isNull);
    ASSERT_FALSE(s.ok()) << r.json;
    EXPECT_EQ(s.message(), r.message);
  }
}

TEST_F(SavesTest, OnlyTheInitializedModelListensToGameOver) {
  ProgressionSaveFile::runExperienceSource = [](ECharacter& c, int32_t& xp) {
    c = ECharacter::Vlad;
    xp = 50;
    return true;
  };
  auto listening = std::make_unique<ProgressionSaveFile>();
  ProgressionSaveFile idle;
  listening->Init();
  listening->Init();  // twice keeps one subscription
  GameManager::A_GameOver.Raise();
  EXPECT_EQ(listening->GetCharacterProgression(ECharacter::Vlad).xp, 5);
  EXPECT_EQ(listening->GetCharacterProgression(ECharacter::Vlad).numRuns, 1);
  EXPECT_FALSE(idle.characterProgression.Contains(ECharacter::Vlad));
  listening->Teardown();
  GameManager::A_GameOver.Raise();
  EXPECT_EQ(listening->GetCharacterProgression(ECharacter::Vlad).numRuns, 1);
  // Dropping a model that is still subscribed takes its subscription with it.
  listening->Init();
  listening.reset();
  EXPECT_EQ(GameManager::A_GameOver.Count(), 0);
  GameManager::A_GameOver.Raise();
}

TEST_F(SavesTest, CopiesCarryTheSavedFieldsButNotTheSubscription) {
  ProgressionSaveFile original =
      Read(R"({"silver": 12, "achievements": ["a_first"], "menuMeta": {"hasVisitedShop": true}})");
  original.Init();
  const ProgressionSaveFile copy = original;
  EXPECT_EQ(Write(copy), Write(original));
  EXPECT_FALSE(copy.IsSubscribed());
  // Assigning onto a listening model replaces its fields and keeps it listening.
  const ProgressionSaveFile other = Read(R"({"silver": 7})");
  original = other;
  EXPECT_EQ(Write(original), Write(other));
  EXPECT_TRUE(original.IsSubscribed());
  EXPECT_FALSE(other.IsSubscribed());
  original.Teardown();
  EXPECT_EQ(GameManager::A_GameOver.Count(), 0);
}

TEST_F(SavesTest, CompletingAchievementsMarksWhatTheyUnlockAsNew) {
  NewManager();
  manager->stats = std::make_unique<StatsSaveFile>();
  manager->stats->Init();
  ProgressionSaveFile p;
  MapData map;
  map.name = "Desert";
  MyAchievement unlocksMap;
  unlocksMap.internalName = "a_desert";
  unlocksMap.unlockable = &map;
  MyAchievement plain;
  plain.internalName = "a_plain";
  plain.difficulty = EAchievementDifficulty::Hard;
  p.CompleteAchievement(unlocksMap);
  p.CompleteAchievement(plain);
  EXPECT_TRUE(p.hasNewQuestDone);
  EXPECT_EQ(p.achievements.Items(), (std::vector<std::string>{"a_desert", "a_plain"}));
  EXPECT_EQ(p.newMaps.Items(), std::vector<std::string>{map.GetInternalName()});
  EXPECT_TRUE(p.newUnlockables.empty());
  EXPECT_TRUE(p.HasUnclaimedQuests());
}

// The loaded progression of a live save manager, as the menus spend from it, with the services the
// data assets read it through.
class SpendingTest : public SavesTest {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    NewManager();
    manager->stats = std::make_unique<StatsSaveFile>();
    manager->stats->Init();
    manager->progression = std::make_shared<ProgressionSaveFile>();
    manager->progression->Init();
    SaveManager::loaded = true;
    DataManager::Instance = &data;
    InstallSaveDataServices();
    MyAchievements::Init();
    ProgressionSaveFile::A_SilverChanged.AddLambda([this](int change) { changes.push_back(change); });
  }
  void TearDown() override {
    MyAchievements::Cleanup();
    DataServices::Reset();
    DataManager::Instance = nullptr;
    SavesTest::TearDown();
  }
  ProgressionSaveFile& progression() { return *manager->progression; }
  std::shared_ptr<MyAchievement> Quest(const std::string& name, EAchievementDifficulty difficulty) {
    auto a = std::make_shared<MyAchievement>();
    a->internalName = name;
    a->difficulty = difficulty;
    data.achievementsData[name] = a;
    data.unsortedAchievements.push_back(a);
    return a;
  }

  DataManager data;
  std::vector<int> changes;
};

TEST_F(SpendingTest, AQuestPaysOnceAndOnlyWhenCompleted) {
  auto hard = Quest("a_hard", EAchievementDifficulty::Hard);
  auto open = Quest("a_open", EAchievementDifficulty::Cooked);
  MyAchievements::TryUnlock("a_hard");
  std::vector<const MyAchievement*> claimed;
  ProgressionSaveFile::A_AchievementClaimed.AddLambda([&](const MyAchievement* a) { claimed.push_back(a); });
  struct Row {
    const char* what;
    const MyAchievement& quest;
    bool pays;
    int silver;
  };
  const Row rows[] = {
      {"completed and unclaimed: pays its reward", *hard, true, 4},
      {"claimed before (a second row of the same quest)", *hard, false, 4},
      {"not completed", *open, false, 4},
  };
  for (const Row& row : rows) {
    changes.clear();
    claimed.clear();
    EXPECT_EQ(progression().ClaimAchievement(row.quest), row.pays) << row.what;
    EXPECT_EQ(progression().silver, row.silver) << row.what;
    EXPECT_EQ(changes, row.pays ? std::vector<int>{row.quest.GetSilverReward()} : std::vector<int>{})
        << row.what;
    EXPECT_EQ(claimed.size(), row.pays ? 1u : 0u) << row.what;
  }
  EXPECT_EQ(progression().claimedAchievements.Items(), std::vector<std::string>{"a_hard"});
  EXPECT_FALSE(progression().HasUnclaimedQuests());
}

TEST_F(SpendingTest, ShopLevelsAreBoughtAndSoldBackForWhatTheyCost) {
  auto slots = Quest("a_weaponSlots", EAchievementDifficulty::Easy);
  ShopItemData refresh;  // 100, 160, 245 silver for levels 1, 2, 3
  refresh.eShopItem = EShopItem::Refresh;
  refresh.price = 100;
  refresh.exponentialMultiplier = 1.5f;
  refresh.linearIncrease = 10;
  refresh.maxLevel = 3;
  ShopItemData kept = refresh;
  kept.eShopItem = EShopItem::Skip;
  kept.canRefund = false;
  ShopItemData weapons = refresh;
  weapons.eShopItem = EShopItem::Weapons;  // its maximum is its slot quests done

  enum Op { Buy, Refund };
  struct Row {
    const char* what;
    const ShopItemData& item;
    bool slotQuestDone;
    int level, silver;
    Op op;
    bool done;
    int silverAfter, levelAfter;
  };
  const Row rows[] = {
      {"buys the second level", refresh, false, 1, 200, Buy, true, 40, 2},
      {"sells the second level back", refresh, false, 2, 40, Refund, true, 200, 1},
      {"one silver short", refresh, false, 1, 159, Buy, false, 159, 1},
      {"just enough", refresh, false, 1, 160, Buy, true, 0, 2},
      {"at its maximum level", refresh, false, 3, 100000, Buy, false, 100000, 3},
      {"weapon slots before their quest", weapons, false, 0, 100000, Buy, false, 100000, 0},
      {"weapon slots after their first quest", weapons, true, 0, 100, Buy, true, 0, 1},
      {"an item that cannot be sold back", kept, false, 2, 0, Refund, false, 0, 2},
      {"nothing to sell back at level 0", refresh, false, 0, 0, Refund, false, 0, 0},
  };
  for (const Row& row : rows) {
    progression().achievements.Clear();
    if (row.slotQuestDone) MyAchievements::TryUnlock(slots->internalName);
    progression().shopItems[row.item.eShopItem] = row.level;
    progression().silver = row.silver;
    changes.clear();
    const int price = row.op == Buy ? row.item.GetPrice() : row.item.GetRefundPrice();
    const bool done =
        row.op == Buy ? progression().PurchaseShopItem(row.item) : progression().RefundShopItem(row.item);
    EXPECT_EQ(done, row.done) << row.what;
    EXPECT_EQ(progression().silver, row.silverAfter) << row.what;
    EXPECT_EQ(progression().GetShopItemLevel(row.item.eShopItem), row.levelAfter) << row.what;
    const std::vector<int> announced =
        !row.done ? std::vector<int>{} : std::vector<int>{row.op == Buy ? -price : price};
    EXPECT_EQ(changes, announced) << row.what;
  }
  EXPECT_EQ(MyStats::GetStat("silver"), 200.0f) << "a refund is added silver, which sets the lifetime total";
}

TEST_F(SpendingTest, AnUnlockableIsBoughtOnceForItsPrice) {
  WeaponData bow;
  bow.eWeapon = EWeapon::Bow;
  bow.price = 10;  // 18 silver
  std::vector<const UnlockableBase*> bought;
  ProgressionSaveFile::A_UnlockablePurchased.AddLambda([&](const UnlockableBase* u) { bought.push_back(u); });
  progression().silver = 17;
  EXPECT_FALSE(progression().PurchaseUnlockable(bow));
  EXPECT_EQ(progression().silver, 17);
  EXPECT_TRUE(changes.empty());
  progression().silver = 18;
  EXPECT_TRUE(progression().PurchaseUnlockable(bow));
  EXPECT_EQ(progression().silver, 0);
  EXPECT_TRUE(progression().purchases.Contains(bow.GetInternalName()));
  EXPECT_EQ(changes, std::vector<int>{-18});
  EXPECT_EQ(bought, std::vector<const UnlockableBase*>{&bow});
  progression().silver = 100;
  EXPECT_FALSE(progression().PurchaseUnlockable(bow)) << "bought already";
  EXPECT_EQ(progression().silver, 100);
  EXPECT_EQ(bought.size(), 1u);
  EXPECT_EQ(changes.size(), 1u);
}

}  // namespace
