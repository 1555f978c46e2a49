/*
 * Builds data objects in memory, without content files, and checks the values they derive: base
 * stats, prices, names, upgrade offers, orderings and progress. What a record cannot know by
 * itself, such as the silver held, shop levels, lifetime statistics and translated texts, comes
 * through static function slots in DataServices, which the tests fill with lambdas. The fixture
 * resets the slots around each test. Many tests walk a table of rows, setting the locals that the
 * lambdas read before each query.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/enemy_data.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "engine/render/render.h"

namespace {

// The slots are static and many of the lambdas capture a test's locals by reference. The reset in
// TearDown keeps code that runs later from calling one whose locals are gone.
class Assets : public ::testing::Test {
 protected:
  void SetUp() override { DataServices::Reset(); }
  void TearDown() override { DataServices::Reset(); }
};

TEST_F(Assets, WeaponBaseStatsInTheirOrder) {
  WeaponData w;
  w.eWeapon = EWeapon::Bow;
  w.damage = 13;
  w.knockback = 0.5f;
  w.projectiles = 2;
  w.projectileBounces = 1;
  w.attackDuration = 1.5f;
  w.projectileSpeed = 2;
  w.critChance = 0.06f;
  ASSERT_TRUE(w.Init().ok());
  EXPECT_EQ(w.damageSourceName, "Bow");
  // Vectors compare element by element, so the order counts as much as the values. Fields the test
  // leaves alone appear with their defaults: 1 for attack speed and size, 0 for crit damage.
  const std::vector<std::pair<EStat, float>> expected = {
      {EStat::AttackSpeed, 1},          {EStat::DamageMultiplier, 13},  {EStat::KnockbackMultiplier, 0.5f},
      {EStat::Projectiles, 2},          {EStat::ProjectileBounces, 1},  {EStat::DurationMultiplier, 1.5f},
      {EStat::ProjectileSpeedMultiplier, 2}, {EStat::SizeMultiplier, 1}, {EStat::CritChance, 0.06f},
      {EStat::CritDamage, 0},
  };
  EXPECT_EQ(w.baseStats, expected);
  EXPECT_EQ(w.GetBaseStat(EStat::SizeMultiplier), 1.0f);
  // A stat that is not in the list throws, so a caller cannot mistake it for a base value of 0.
  EXPECT_THROW(w.GetBaseStat(EStat::Evasion), std::out_of_range);
  // Init again (a content weapon re-registered under a new id) rebuilds, it does not append.
  w.eWeapon = static_cast<EWeapon>(0x40000001);
  // Appending would give 20 entries, not 10. The id 0x40000001 is 1073741825 in decimal, and as it
  // has no enum name, the number itself becomes the damage source name.
  ASSERT_TRUE(w.Init().ok());
  EXPECT_EQ(w.baseStats.size(), 10u);
  EXPECT_EQ(w.damageSourceName, "1073741825");
}

TEST_F(Assets, TotalDistance) {
  // The first argument is added up while the second is taken off it at each step, until nothing is
  // left.
  EXPECT_EQ(WeaponData::CalculateTotalDistance(10, 3), 10 + 7 + 4 + 1);
  // Without the cap the steps would be 150, 100 and 50. The cap leaves the first step alone, and
  // the next step counts down from the capped value, so 99 is followed by 49.
  EXPECT_EQ(WeaponData::CalculateTotalDistance(150, 50), 150 + 99 + 49);  // later steps capped at 99
  EXPECT_EQ(WeaponData::CalculateTotalDistance(0, 1), 0);
  EXPECT_EQ(WeaponData::CalculateTotalDistance(10, 0), 0);  // would never end
  EXPECT_EQ(WeaponData::CalculateTotalDistance(10, -2), 0);
}

TEST_F(Assets, Prices) {
  struct Row {
    ESkinType type;
    int price;
  };
  for (const Row row : {Row{ESkinType::Default, 0}, Row{ESkinType::Kills, 10}, Row{ESkinType::Speedrun, 21},
                        Row{ESkinType::FinalBoss, 32}, Row{ESkinType::Gold, 42}}) {
    SkinData skin;
    skin.skinType = row.type;
    skin.price = 999;  // the authored price is not used
    EXPECT_EQ(skin.GetPrice(), row.price) << static_cast<int>(row.type);
  }
  HatData hat;
  // The pairs fit a factor of 1.75 with halves rounded to even: 10 gives 17.5 and so 18, 2 gives
  // 3.5 and so 4, and 6 gives 10.5 and so 10.
  for (const auto& [base, price] : {std::pair{10, 18}, {2, 4}, {6, 10}, {0, 0}}) {
    hat.price = base;
    EXPECT_EQ(hat.GetPrice(), price) << base;
  }
  ShopItemData shop;
  shop.price = 10;
  shop.exponentialMultiplier = 1.5f;
  shop.linearIncrease = 3;
  // The base price is multiplied by 1.5 once per level and rounded, then 3 is added per level.
  // Level 1 is 10 × 1.5 = 15, plus 3; level 2 is 10 × 2.25 = 22.5, rounded to 22, plus 6.
  EXPECT_EQ(shop.GetLevelPrice(0), 10);
  EXPECT_EQ(shop.GetLevelPrice(1), 15 + 3);
  EXPECT_EQ(shop.GetLevelPrice(2), 22 + 6);  // 22.5 rounds to even
  // GetPrice takes the level from this slot, so it has to answer the level 2 price worked out
  // above, 28.
  DataServices::getShopItemLevel = [](EShopItem) { return 2; };
  EXPECT_EQ(shop.GetPrice(), 28);
}

TEST_F(Assets, InternalNames) {
  // A hat adds a suffix and a skin adds its character's name, so Gilded skins of two characters
  // get different internal names. Characters and shop items go by their enum name alone.
  HatData hat;
  hat.name = "Tophat";
  EXPECT_EQ(hat.GetInternalName(), "Tophat_hat");
  SkinData skin;
  skin.name = "Gilded";
  skin.character = ECharacter::Cl4nk;
  EXPECT_EQ(skin.GetInternalName(), "GildedCl4nk");
  CharacterData c;
  c.eCharacter = ECharacter::Roberto;
  EXPECT_EQ(c.GetInternalName(), "Roberto");
  ShopItemData shop;
  shop.eShopItem = EShopItem::Banish;
  EXPECT_EQ(shop.GetInternalName(), "Banish");
}

TEST_F(Assets, BlackedOutInCharacterSelection) {
  auto achievement = std::make_shared<MyAchievement>();
  achievement->internalName = "a_unlockMe";
  bool unlocked = false;
  float quests = 0;
  // Compares addresses, so it answers true only for the very object set as the character's
  // requirement, not for an equal one.
  DataServices::isAchievementUnlocked = [&](const MyAchievement& a) { return unlocked && &a == achievement.get(); };
  // Another statistic's name gets -1, which is below each required count, so reading the wrong
  // statistic would black out the row with 5 of 5 quests and fail it.
  DataServices::getLifetimeStat = [&](std::string_view name) { return name == "questsCompleted" ? quests : -1.0f; };

  struct Row {
    bool hasRequirement;
    bool unlocked;
    float quests;
    int required;
    bool blackedOut;
  };
  // Reaching the required count is enough: 5 of 5 shows the character, 4 of 5 does not. An
  // unlocked achievement overrides the count, so the first row is visible with 0 of 5.
  const Row rows[] = {
      {true, true, 0, 5, false},    // unlocked: never blacked out
      {true, false, 4, 5, true},    // locked, too few quests
      {true, false, 5, 5, false},   // locked but enough quests to show it
      {false, false, 0, 0, false},  // nothing to unlock, nothing required
      {false, false, 2, 3, true},   // no achievement still waits for the quests
  };
  for (const auto& row : rows) {
    CharacterData c;
    c.achievementRequirement = row.hasRequirement ? achievement : nullptr;
    c.numQuestsRequiredForVisibilityInCharacterSelection = row.required;
    // The lambdas hold references to these two locals, so the values must be in place before the
    // character is asked.
    unlocked = row.unlocked;
    quests = row.quests;
    EXPECT_EQ(c.IsBlackedOutInCharacterSelectionScreen(), row.blackedOut)
        << row.hasRequirement << row.unlocked << row.quests << "/" << row.required;
  }
}

TEST_F(Assets, TomeOffers) {
  TomeData tome;
  tome.eTome = ETome::Damage;
  tome.statModifier = MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f);
  const auto first = tome.GetUpgradeOffer(ERarity::New);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], tome.statModifier);  // the asset's own object
  first[0]->modification = 0.25f;
  EXPECT_EQ(tome.statModifier->modification, 0.25f);
  // Put back because the offers below are scaled from the value held in the tome.
  tome.statModifier->modification = 0.1f;

  // A Legendary offer is a separate object with the same stat and type, so changing it leaves the
  // tome as it was. The amount doubles from 0.1 to 0.2, while Common below keeps 0.1.
  const auto legendary = tome.GetUpgradeOffer(ERarity::Legendary);
  ASSERT_EQ(legendary.size(), 1u);
  EXPECT_NE(legendary[0], tome.statModifier);
  EXPECT_EQ(legendary[0]->stat, EStat::DamageMultiplier);
  EXPECT_EQ(legendary[0]->modifyType, EStatModifyType::Addition);
  EXPECT_FLOAT_EQ(legendary[0]->modification, 0.2f);
  EXPECT_FLOAT_EQ(tome.GetUpgradeOffer(ERarity::Common)[0]->modification, 0.1f);

  tome.statModifier->modification = 0.15f;
  EXPECT_FLOAT_EQ(tome.GetUpgradeOffer(ERarity::Uncommon)[0]->modification, 0.18f);

  TomeData balance;
  balance.eTome = ETome::Balance;
  // A caller that takes the first entry of an offer must check for an empty one, which Balance
  // gives here for New and for Epic.
  EXPECT_TRUE(balance.GetUpgradeOffer(ERarity::New).empty());
  EXPECT_TRUE(balance.GetUpgradeOffer(ERarity::Epic).empty());
}

TEST_F(Assets, RarityScaledValueRoundsHalfToEven) {
  EXPECT_FLOAT_EQ(RarityScaledValue(0.1f, ERarity::Legendary, 2), 0.2f);
  EXPECT_FLOAT_EQ(RarityScaledValue(0.15f, ERarity::Uncommon, 2), 0.18f);
  EXPECT_FLOAT_EQ(RarityScaledValue(15, ERarity::Legendary, 3), 30);
  // The third argument is the number of decimals kept. With none, 2.5 lies halfway and goes to the
  // even 2, not to 3.
  EXPECT_FLOAT_EQ(RarityScaledValue(2.5f, ERarity::Common, 0), 2);
  // A rarity outside the enum leaves the value unscaled.
  EXPECT_FLOAT_EQ(RarityScaledValue(0.12f, static_cast<ERarity>(42), 2), 0.12f);
}

TEST_F(Assets, CharacterInitBuildsRatiosAndPreparesThePassive) {
  CharacterData c;
  c.StatCategoryRatios = std::vector<StatCategoryRatio>{
      {EStatCategory::Offensive, 1.5f}, {EStatCategory::Utility, 0.5f}, {EStatCategory::Offensive, 2}};
  auto passive = std::make_shared<PassiveData>();
  c.passive = passive;
  int made = 0;
  // The slot answers an empty pointer and Init still succeeds, so a missing ability is no error at
  // this point. The counter shows that Init asks exactly once.
  DataServices::createPassive = [&](const PassiveData&) {
    ++made;
    return std::shared_ptr<PassiveAbility>();
  };
  ASSERT_TRUE(c.Init().ok());
  // Three entries but two categories: the map keeps one ratio per category, so Offensive is first
  // 1.5 and then replaced by 2.
  EXPECT_EQ(c.categoryRatios.size(), 2u);
  EXPECT_EQ(c.categoryRatios.at(EStatCategory::Offensive), 2);  // a later entry wins
  EXPECT_EQ(made, 1);
}

TEST_F(Assets, StartingWeaponAsUnlockableRequirement) {
  auto weapon = std::make_shared<WeaponData>();
  CharacterData c;
  c.weapon = weapon;
  // A weapon without an achievement requirement does not hold the character back, so the answer is
  // null. Once it has one, the weapon itself is returned, not its achievement.
  EXPECT_EQ(c.GetUnlockableRequirement(), nullptr);
  weapon->AchievementRequirement = std::make_shared<MyAchievement>();
  EXPECT_EQ(c.GetUnlockableRequirement(), weapon.get());
}

TEST_F(Assets, Orderings) {
  SkinData a, b, c;
  a.character = ECharacter::Fox;
  a.skinType = ESkinType::Gold;
  b.character = ECharacter::Fox;
  b.skinType = ESkinType::Kills;
  c.character = ECharacter::Cl4nk;
  c.skinType = ESkinType::Default;
  EXPECT_EQ(a.CompareTo(&a), 0);
  // The cast gives the null pointer a type and so selects the comparison between skins.
  EXPECT_GT(a.CompareTo(static_cast<const SkinData*>(nullptr)), 0);
  EXPECT_GT(a.CompareTo(&b), 0);  // same character: by skin type
  // The character is compared before the skin type: a is Gold and c is Default, yet a comes first
  // because Fox precedes Cl4nk.
  EXPECT_LT(a.CompareTo(&c), 0);  // else by character

  HatData x, y;
  x.name = "Beret";
  y.name = "Antlers";
  EXPECT_GT(x.CompareTo(&y), 0);  // equal priority and price: by name
  // A lower sortingPriority comes first and outweighs the name, which turns the result of the
  // previous check around.
  x.sortingPriority = -1;
  EXPECT_LT(x.CompareTo(&y), 0);

  ShopItemData s1, s2;
  s1.sortingOrder = 10;
  s2.sortingOrder = 90;
  // The direction is the reverse of the hats' sortingPriority and the achievements' sortingOrder,
  // where the lower number comes first.
  EXPECT_GT(s1.CompareTo(&s2), 0);  // higher order first

  CharacterData cheap, dear;
  dear.price = 10;
  EXPECT_LT(cheap.CompareTo(&dear), 0);
}

TEST_F(Assets, EnemyDerivedValues) {
  EnemyData e;
  e.enemyName = EEnemy::Ghoul;
  e.xp = 3;
  e.damage = 7;
  // With the services just reset the default multiplier applies, turning 3 into 30; the 2.5 set on
  // the next line takes its place.
  EXPECT_EQ(e.GetEliteXp(), 30);
  DataServices::getEliteEnemyXpMultiplier = [] { return 2.5f; };
  e.xp = 1;
  EXPECT_EQ(e.GetEliteXp(), 2);  // 2.5 rounds to even
  e.xp = 3;
  EXPECT_EQ(e.GetEliteXp(), 8);  // 7.5 rounds to even
  EXPECT_EQ(e.GetDamage(), 7.0f);
  EXPECT_EQ(e.GetGold(), 1);
  EXPECT_EQ(e.GetKnockback(), 3.0f);
  EXPECT_EQ(e.GetName(), "Ghoul");
  e.forceName = "";
  // A forceName that is set but empty counts as not given, so the enum name stays.
  EXPECT_EQ(e.GetName(), "Ghoul");
  e.forceName = "Bob";
  EXPECT_EQ(e.GetName(), "Bob");
}

TEST_F(Assets, NamesGoThroughLocalization) {
  // Answers with the table and key it was asked for and ignores the fallback, so the expected
  // strings show exactly which entry each name looks up.
  DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
    return std::string(table) + ":" + std::string(key);
  };
  SkinData skin;
  skin.character = ECharacter::Fox;
  // Without a localized name the placeholder stands alone; the character's name is not added to
  // it.
  EXPECT_EQ(skin.GetName(), "[MISSING LOCALIZATION]");
  skin.localizedName = {"Skins", "GILDED"};
  EXPECT_EQ(skin.GetName(), "Skins:GILDED Characters:Fox_NAME") << "no registry: the kind's name key";
  {
    // The character's record names it, whatever table its text lives in.
    DataManager registry;
    auto fox = std::make_shared<CharacterData>();
    fox->eCharacter = ECharacter::Fox;
    fox->localizedName = {"Heroes", "FOX"};
    registry.characterData.Add(ECharacter::Fox, fox);
    DataManager::Instance = &registry;
    EXPECT_EQ(skin.GetName(), "Skins:GILDED Heroes:FOX");
    skin.character = ECharacter::Cl4nk;
    EXPECT_EQ(skin.GetName(), "Skins:GILDED Characters:Cl4nk_NAME") << "a character the registry lacks";
    // Instance is a plain pointer to a registry that ends with this block, so it has to be cleared
    // here or later name lookups would read a destroyed object.
    DataManager::Instance = nullptr;
    skin.character = ECharacter::Fox;
  }

  WeaponData w;
  w.localizedName = {"Weapons", "SWORD_{level}"};
  w.serializedLocalizationKeysName = {{"level", {"Numbers", "TWO"}}};
  // The argument for {level} is itself a table entry, so it goes through localize before it is put
  // into the name.
  EXPECT_EQ(w.GetName(), "Weapons:SWORD_Numbers:TWO");
  EXPECT_EQ(w.GetUnlockableTypeDisplayString(), "Unlockables:WEAPON");

  TomeData tome;
  tome.statModifier = MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.04f);
  // With no description of its own, the tome builds one from the name and description entries of
  // its stat; the amount, 0.04, does not appear.
  EXPECT_EQ(tome.GetDescription(), "+Stats:Armor_NAME - Stats:Armor_DESC");
  MapData map;
  EXPECT_EQ(map.GetName(), "");  // unset name
}

TEST_F(Assets, StageMaterialsAndTimeline) {
  StageData s;
  s.m_fillTop = "top";
  s.m_fillTopEdge = "topEdge";
  s.m_fillMiddle = "middle";
  s.m_fillMiddleEdge = "middleEdge";
  // Of the fill types, Top and Both use the top materials while Bottom and Nothing use the middle
  // ones. The flag picks the edge variant of either.
  EXPECT_EQ(s.GetSideMaterial(EFillType::Top, false), "top");
  EXPECT_EQ(s.GetSideMaterial(EFillType::Both, true), "topEdge");
  EXPECT_EQ(s.GetSideMaterial(EFillType::Bottom, false), "middle");
  EXPECT_EQ(s.GetSideMaterial(EFillType::Nothing, true), "middleEdge");

  TimelineEvent e;
  e.timeMinutes = 1.5f;
  EXPECT_EQ(e.GetTimeSeconds(), 90);
  StageTimeline t;
  t.stageTime = 480;
  EXPECT_EQ(t.GetStageTime(false), 480);
  EXPECT_EQ(t.GetStageTime(true), 600);
  // Listed with 3 ahead of 1, so the mini boss comes first only if Sort really reorders them.
  t.events = {{ETimelineEvent::ESwarm, {}, 3, 0}, {ETimelineEvent::EMiniBoss, {}, 1, 0}};
  t.Sort();
  EXPECT_EQ(t.events[0].eTimelineEvent, ETimelineEvent::EMiniBoss);
}

TEST_F(Assets, StageLook) {
  StageData s;
  // A stage without flat materials answers an empty name and does not index into the empty list.
  EXPECT_EQ(s.GetTopMaterial(), "");
  s.flatMaterials = {"grass", "moss"};
  // Either material is accepted, so the test does not depend on which one a call picks; repeating
  // the call gives a wrong pick more chances to show.
  for (int i = 0; i < 20; ++i) {
    const std::string& m = s.GetTopMaterial();
    EXPECT_TRUE(m == "grass" || m == "moss") << m;
  }
  s.fogIntensity = 0.02f;
  s.fogColor = engine::Color(0.1f, 0.2f, 0.3f, 1);
  s.ambienceColor = engine::Color(0.4f, 0.4f, 0.5f, 1);
  // The results go into the static RenderSettings, and the fog and ambient light are set even
  // though null is passed.
  s.ApplyFogAndSky(nullptr);
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_EQ(engine::RenderSettings::fogDensity, 0.02f);
  EXPECT_EQ(engine::RenderSettings::fogColor, s.fogColor);
  EXPECT_EQ(engine::RenderSettings::ambientLight, s.ambienceColor);
  // An intensity of 0 switches the fog off altogether, where it could also have stayed on with a
  // density of 0.
  s.fogIntensity = 0;
  s.ApplyFogAndSky(nullptr);
  EXPECT_FALSE(engine::RenderSettings::fog);
  EXPECT_EQ(s.SpawnParticles(), nullptr);  // no particles template
  // The fixture resets only DataServices, so the render settings must be put back here or they
  // would leak into later tests.
  engine::RenderSettings::Reset();
}

TEST_F(Assets, AchievementRewards) {
  MyAchievement a;
  // The reward doubles from one difficulty to the next, 1 to 8, and a value outside the enum, such
  // as 9, pays the same 1 as Easy.
  for (const auto& [difficulty, silver] :
       {std::pair{EAchievementDifficulty::Easy, 1}, {EAchievementDifficulty::Medium, 2},
        {EAchievementDifficulty::Hard, 4}, {EAchievementDifficulty::Cooked, 8},
        {static_cast<EAchievementDifficulty>(9), 1}}) {
    a.difficulty = difficulty;
    EXPECT_EQ(a.GetSilverReward(), silver);
  }
}

// A string table of a few entries; anything else answers its fallback, else its key.
void UseTexts(std::map<std::string, std::string> entries) {
  // The entries are moved into the lambda, so the slot owns its table and nothing refers to the
  // caller's map after this function returns.
  DataServices::localize = [entries = std::move(entries)](std::string_view table, std::string_view key,
                                                          std::string_view fallback) {
    const auto it = entries.find(std::string(table) + "/" + std::string(key));
    if (it != entries.end()) return it->second;
    return std::string(fallback.empty() ? key : fallback);
  };
}

TEST_F(Assets, AchievementTitlesArgumentsAndLines) {
  UseTexts({{"Achievements/a_aim_NAME", "Sharpshooter"},
            {"Achievements/a_aim_DESC", "Hit {value} times as {who} in {where}"},
            {"Achievements/BRACES", "Keep {value} as written"},
            {"Characters/FOX", "Fox"},
            {"Maps/FOREST", "the Forest"},
            {"Weapons/Bow_NAME", "Bow"},
            {"Unlockables/WEAPON", "Weapon"},
            {"Other/SILVER", "Silver"}});
  WeaponData bow;
  bow.localizedName = {"Weapons", "Bow_NAME"};

  struct Title {
    const char* what;
    bool titled, withUnlockable, useIterations;
    std::string title;
  };
  // The achievement's own title wins, then the unlockable's name, then an empty string. With
  // useIterations the step number follows the title.
  for (const Title& row :
       {Title{"no title: the unlockable's name", false, true, false, "Bow"},
        Title{"neither: empty", false, false, false, ""}, Title{"a title", true, true, false, "Sharpshooter"},
        Title{"the first step of a quest in steps", true, false, true, "Sharpshooter 1"}}) {
    MyAchievement a;
    a.internalName = "a_aim";
    if (row.titled) a.localizedName = {"Achievements", "a_aim_NAME"};
    if (row.withUnlockable) a.SetUnlockable(&bow);
    a.useIterations = row.useIterations;
    EXPECT_EQ(a.GetDisplayName(), row.title) << row.what;
  }

  const std::vector<LocalizationKey> who = {{"who", {"Characters", "FOX"}}, {"where", {"Maps", "FOREST"}}};
  struct Keys {
    const char* what;
    int target;
    float targetFloat;
    std::string targetString;
    std::vector<LocalizationKey> authored;
    NamedArguments keys;
  };
  // Only one of the three targets becomes {value}: the fraction first, then the text, then the
  // whole number, so 1500, 3.5 and "ten" together give 3.5. Zero and the empty string count as not
  // set. The target's argument stands ahead of the authored ones, and the order is checked too.
  const Keys keyRows[] = {
      {"a whole target with group separators", 1500, 0, "", {}, {{"value", "1,500"}}},
      {"a fraction wins over the text and the number", 1500, 3.5f, "ten", {}, {{"value", "3.5"}}},
      {"the text wins over the number", 1500, 0, "ten", {}, {{"value", "ten"}}},
      {"authored keys follow the target in list order",
       7,
       0,
       "",
       who,
       {{"value", "7"}, {"who", "Fox"}, {"where", "the Forest"}}},
      {"no target, no value", 0, 0, "", who, {{"who", "Fox"}, {"where", "the Forest"}}},
      {"nothing at all", 0, 0, "", {}, {}},
  };
  for (const Keys& row : keyRows) {
    MyAchievement a;
    a.targetValue = row.target;
    a.targetValueFloat = row.targetFloat;
    a.targetValueString = row.targetString;
    a.serializedLocalizationKeys = row.authored;
    EXPECT_EQ(a.IsUsingTargetValue(), row.target != 0 || row.targetFloat != 0 || !row.targetString.empty())
        << row.what;
    EXPECT_EQ(a.GetKeys(), row.keys) << row.what;
  }

  MyAchievement a;
  a.localizedDescription = {"Achievements", "a_aim_DESC"};
  a.targetValue = 1500;
  a.serializedLocalizationKeys = who;
  // The arguments come from two sources: 1,500 is the target with its separator, while the names
  // are the authored keys looked up in their tables.
  EXPECT_EQ(a.GetUnlockDescription(), "Hit 1,500 times as Fox in the Forest");
  EXPECT_EQ(a.GetUnlockRequirement(), a.GetUnlockDescription());
  MyAchievement plain;
  plain.localizedDescription = {"Achievements", "BRACES"};
  EXPECT_EQ(plain.GetUnlockDescription(), "Keep {value} as written") << "no arguments: the text as it stands";
  plain.localizedDescription = {};
  EXPECT_EQ(plain.GetUnlockDescription(), "");

  EXPECT_EQ(plain.GetUnlockedString(), "") << "it unlocks nothing";
  plain.SetUnlockable(&bow);
  // Weapon is the text for the kind of unlockable and Bow its own name; the markup is part of the
  // string and has to match as well.
  EXPECT_EQ(plain.GetUnlockedString(), "<sprite name=unlock> Weapon - Bow");
  plain.difficulty = EAchievementDifficulty::Hard;
  EXPECT_EQ(plain.GetRewardString(), "<size=110%><sprite name=silver></size> 4 Silver");

  // The unlockables' own names and descriptions take their named arguments the same way.
  bow.localizedDescription = {"Achievements", "a_aim_DESC"};
  bow.serializedLocalizationKeys = who;
  // Unlike an achievement, the weapon has no target to supply {value}, so that placeholder is left
  // in the text.
  EXPECT_EQ(bow.GetDescription(), "Hit {value} times as Fox in the Forest") << "an argument not given stays";
  EXPECT_EQ(bow.GetKeysDesc(), (NamedArguments{{"who", "Fox"}, {"where", "the Forest"}}));
  EXPECT_TRUE(bow.GetKeysName().empty());
}

TEST_F(Assets, AchievementProgressFollowsItsStatistic) {
  float stat = 0;
  bool unlocked = false;
  DataServices::getLifetimeStat = [&](std::string_view name) { return name == "kills" ? stat : 0.0f; };
  DataServices::isAchievementUnlocked = [&](const MyAchievement&) { return unlocked; };
  struct Row {
    const char* what;
    std::string statName;
    int target;
    float stat;
    bool unlocked;
    float progress;
    int current;
  };
  // Progress is the statistic divided by the target and stops at 1, while the current value is not
  // capped: 150 of 100 gives 1 and 150. A target of 0 counts as reached, so nothing is divided by
  // zero. Without a statName both results follow the unlocked state alone, and the 40 in the last
  // two rows has no effect.
  const Row rows[] = {
      {"past the target: 1, not 1.5", "kills", 100, 150, false, 1.0f, 150},
      {"halfway", "kills", 100, 50, false, 0.5f, 50},
      {"a half rounds to even, down", "kills", 100, 2.5f, false, 0.025f, 2},
      {"a half rounds to even, up", "kills", 100, 3.5f, false, 0.035f, 4},
      {"a target of 0 is reached", "kills", 0, 0, false, 1.0f, 0},
      {"no statistic, unlocked", "", 100, 40, true, 1.0f, 1},
      {"no statistic, locked", "", 100, 40, false, 0.0f, 0},
  };
  for (const Row& row : rows) {
    MyAchievement a;
    a.statName = row.statName;
    a.targetValue = row.target;
    // The services read these locals by reference, so each row must set them before it asks for
    // progress.
    stat = row.stat;
    unlocked = row.unlocked;
    EXPECT_FLOAT_EQ(a.GetProgress(), row.progress) << row.what;
    EXPECT_EQ(a.GetCurrentValue(), row.current) << row.what;
  }
}

TEST_F(Assets, AchievementOrder) {
  HatData cheapHat, dearHat;
  cheapHat.name = "Beret";
  dearHat.name = "Antlers";
  dearHat.price = 10;
  ItemData common, rare;
  common.rarity = EItemRarity::Common;
  // The common item is given the price, so an order by price would put the rare one first; the row
  // on rarity passes only if rarity is compared before price.
  common.price = 50;
  rare.rarity = EItemRarity::Rare;
  auto make = [](const char* name, int order, const UnlockableBase* unlockable = nullptr,
                 EAchievementDifficulty difficulty = EAchievementDifficulty::Easy) {
    MyAchievement a;
    a.internalName = name;
    a.sortingOrder = order;
    // Kept as a bare pointer, so the hats and items must outlive the rows; they are declared ahead
    // of them for that reason.
    a.unlockable = unlockable;
    a.difficulty = difficulty;
    return a;
  };
  const MyAchievement first = make("a_first", 0);
  struct Row {
    const char* what;
    MyAchievement a, b;
    int sign;
  };
  // The keys are tried in turn: sortingOrder, the unlockables' own order if both have one,
  // internalName, then the reward. In the rows for the first two keys the names would give the
  // opposite result, so a pass shows that the earlier key decided. Ordinal comparison puts a_B
  // before a_b because capital letters have lower codes.
  const Row rows[] = {
      {"by sortingOrder, ascending", make("a_z", 1), make("a_a", 2), -1},
      {"the hats' own order (price) before the names", make("a_z", 0, &cheapHat), make("a_a", 0, &dearHat),
       -1},
      {"the items' own order (rarity) before the names", make("a_a", 0, &rare), make("a_z", 0, &common), 1},
      {"equal unlockables: by name", make("a_a", 0, &cheapHat), make("a_b", 0, &cheapHat), -1},
      {"only one with an unlockable: by name", make("a_b", 0, &dearHat), make("a_a", 0), 1},
      {"names compare ordinally", make("a_B", 0), make("a_b", 0), -1},
      {"then the reward, ascending", make("a_same", 0, nullptr, EAchievementDifficulty::Cooked),
       make("a_same", 0, nullptr, EAchievementDifficulty::Medium), 1},
      {"equal in every key", make("a_same", 0), make("a_same", 0), 0},
  };
  // Only the sign of a comparison has a meaning, so results are reduced to -1, 0 or 1 before they
  // are compared.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Row& row : rows) {
    EXPECT_EQ(sign(row.a.CompareTo(&row.b)), row.sign) << row.what;
    // Swapping the two must flip the sign. Sorting with an order that contradicts itself is
    // undefined behaviour in std::sort.
    EXPECT_EQ(sign(row.b.CompareTo(&row.a)), -row.sign) << row.what << " (turned round)";
  }
  EXPECT_EQ(first.CompareTo(&first), 0) << "the same object";
  EXPECT_EQ(first.CompareTo(nullptr), 1) << "before none";
}

TEST_F(Assets, UnlockablesAndShopItemsCanBeBoughtWithTheSilverTheirPriceNeeds) {
  int silver = 0;
  int level = 0;
  DataServices::getSilver = [&] { return silver; };
  DataServices::getShopItemLevel = [&](EShopItem) { return level; };
  WeaponData weapon;
  weapon.price = 10;  // 18 silver
  SkinData skin;
  skin.skinType = ESkinType::Kills;  // its own price: 10
  ShopItemData shop;
  // At level 1 the next one costs 100 × 1.5 + 10 = 160, so 160 silver is enough and 159 is not. At
  // level 3, the maximum, even 100000 does not buy another.
  shop.price = 100;
  shop.exponentialMultiplier = 1.5f;
  shop.linearIncrease = 10;
  shop.maxLevel = 3;
  struct Row {
    const char* what;
    const UnlockableBase* unlockable;
    int silver, level;
    bool canBuy;
  };
  const Row rows[] = {
      {"a weapon at its price", &weapon, 18, 0, true},
      {"a weapon one below", &weapon, 17, 0, false},
      {"a skin counts its own price", &skin, 10, 0, true},
      {"a skin one below its own price", &skin, 9, 0, false},
      {"a shop level at its price", &shop, 160, 1, true},
      {"a shop level one below", &shop, 159, 1, false},
      {"a shop item at its maximum", &shop, 100000, 3, false},
  };
  for (const Row& row : rows) {
    silver = row.silver;
    level = row.level;
    // Called through the base class, so the skin's and the shop item's own price rules must take
    // effect by virtual dispatch.
    EXPECT_EQ(row.unlockable->CanBuy(), row.canBuy) << row.what;
  }
}

}  // namespace
