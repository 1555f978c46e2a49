/*
 * Exercises text lookup by table and key against an in-memory localization source, comparing
 * returned strings exactly, error texts included. The fixture fills a small set of tables before
 * each test, and the tests read them through the static functions of LocalizationUtility. Some
 * tests remove a table or replace the source partway, so each test depends on SetUp having rebuilt
 * everything. The damage source test also loads the content folder into a DataManager and
 * publishes it through the static Instance, which has to be cleared again.
 */
#include "ui/framework/localization_utility.h"

#include <gtest/gtest.h>

#include "core/data/data_manager.h"
#include "support/game_statics.h"
#include "support/localization_tables.h"

namespace {

using testsupport::SetLocalizationEntry;

class LocalizationUtilityTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::UseMemoryLocalization();
    SetLocalizationEntry("Stats", "MaxHealth_NAME", "Max HP");
    SetLocalizationEntry("Stats", "MaxHealth_DESC", "Health you can have");
    SetLocalizationEntry("Stats", "Armor_NAME", "Armour");
    // The key exists but holds no value. GetStatDesc then returns its own error text, whereas
    // Luck, with no _DESC key at all, falls back to its name.
    SetLocalizationEntry("Stats", "Armor_DESC", std::nullopt);
    SetLocalizationEntry("Stats", "Luck_NAME", "Luck");
    SetLocalizationEntry("Enemies", "Skeleton", "Skelly");
    SetLocalizationEntry("PopupText", "GOLD", "+{amount} gold for {who}");
    // An entry that is present with empty text: HasLocalizedString answers false for it, as it
    // does for a missing one.
    SetLocalizationEntry("PopupText", "BLANK", "");
    SetLocalizationEntry("PopupText", "HELLO", "Hello from the table");
    SetLocalizationEntry("Rarities", "Legendary", "Legendary!");
    SetLocalizationEntry("QuestsUi", "Weapons", "Weapon quests");
    SetLocalizationEntry("DamageSources", "Thorns", "Thorns damage");
  }
  void TearDown() override {
    testsupport::ClearLocalization();
    // The damage source test points Instance at a local object, and a failed ASSERT there returns
    // before its own reset. Clearing it here keeps a dangling pointer from reaching the next test.
    DataManager::Instance = nullptr;
  }
};

TEST_F(LocalizationUtilityTest, LookupsAndMissingEntries) {
  struct Row {
    const char* table;
    const char* key;
    const char* expected;
  };
  // A missing table, a missing key and a key without a value give the same message, built from the
  // table and key that were asked for.
  const Row rows[] = {{"Enemies", "Skeleton", "Skelly"},
                      {"Enemies", "Wisp", "Missing localization for Enemies.Wisp"},
                      {"Nowhere", "X", "Missing localization for Nowhere.X"},
                      {"Stats", "Armor_DESC", "Missing localization for Stats.Armor_DESC"},
                      {"Stats", "FOO", "Missing localization for Stats.FOO"}};
  for (const Row& r : rows) EXPECT_EQ(LocalizationUtility::GetLocalizedString(r.table, r.key), r.expected);
  EXPECT_EQ(LocalizationUtility::GetEnemyName(EEnemy::Skeleton), "Skelly");
  EXPECT_EQ(LocalizationUtility::GetRarity(ERarity::Legendary), "Legendary!");
  EXPECT_EQ(LocalizationUtility::GetAchievementType(EAchievementType::Weapons), "Weapon quests");
  EXPECT_TRUE(LocalizationUtility::HasLocalizedString("PopupText", "GOLD"));
  EXPECT_FALSE(LocalizationUtility::HasLocalizedString("PopupText", "BLANK"));
  EXPECT_FALSE(LocalizationUtility::HasLocalizedString("Stats", "Armor_DESC"));
  EXPECT_FALSE(LocalizationUtility::HasLocalizedString("Nowhere", "X"));
}

TEST_F(LocalizationUtilityTest, NamedArgumentsFillTheirPlaceholders) {
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "GOLD", {{"amount", "5"}, {"who", "you"}}),
            "+5 gold for you");
  // With no argument named who, its braces and name stay in the output as written.
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "GOLD", {{"amount", "5"}}), "+5 gold for {who}")
      << "an unknown placeholder stays";
}

TEST_F(LocalizationUtilityTest, StatNamesAndDescriptions) {
  EXPECT_EQ(LocalizationUtility::GetStatName(EStat::MaxHealth), "Max HP");
  EXPECT_EQ(LocalizationUtility::GetStatDesc(EStat::MaxHealth), "Health you can have");
  EXPECT_EQ(LocalizationUtility::GetStatDesc(EStat::Armor), "LOCALIZATION ERROR in LocalizationUtility.GetStatDesc");
  EXPECT_EQ(LocalizationUtility::GetStatDesc(EStat::Luck), "Luck") << "no description gives the name";
  EXPECT_EQ(LocalizationUtility::GetStatName(EStat::Evasion), "LOCALIZATION ERROR in LocalizationUtility.GetStatName");
  // Evasion has neither entry, so the description lookup passes on to GetStatName, which fails as
  // well. That is why the message names GetStatName here but GetStatDesc for Armor.
  EXPECT_EQ(LocalizationUtility::GetStatDesc(EStat::Evasion), "LOCALIZATION ERROR in LocalizationUtility.GetStatName")
      << "a missing description falls back to the name";
  // MaxHealth was found a moment ago; with its whole table gone it gives the same error as a key
  // that was not set.
  testsupport::RemoveLocalizationTable("Stats");
  EXPECT_EQ(LocalizationUtility::GetStatName(EStat::MaxHealth), "LOCALIZATION ERROR in LocalizationUtility.GetStatName");
}

TEST_F(LocalizationUtilityTest, DamageSources) {
  // This exact id gives a dash instead of the missing-entry message, although the table has no row
  // for it.
  EXPECT_EQ(LocalizationUtility::GetLocalizedDamageSource("Unkown"), "-");
  // For an id with a colon, the part after it comes back as the name: "mod:nope" gives "nope".
  EXPECT_EQ(LocalizationUtility::GetLocalizedDamageSource("mod:nope"), "nope");
  EXPECT_EQ(LocalizationUtility::GetLocalizedDamageSource("Thorns"), "Thorns damage");
  EXPECT_EQ(LocalizationUtility::GetLocalizedDamageSource("Nothing"), "Missing localization for DamageSources.Nothing");
  // With the registry, a weapon's member name gives the weapon's name, with no DamageSources table.
  testsupport::RemoveLocalizationTable("DamageSources");
  testsupport::ResetSaveAndDataStatics();
  DataManager data;
  DataManager::Instance = &data;
  ASSERT_TRUE(data.Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"));
  auto weapons = data.GetAllWeapons();
  ASSERT_FALSE(weapons.empty());
  // The member name is taken from whichever weapon loads first, so the test does not depend on a
  // particular weapon being in the content.
  std::string member(engine::EnumName(weapons.front()->eWeapon));
  EXPECT_EQ(LocalizationUtility::GetLocalizedDamageSource(member), weapons.front()->GetName());
  DataManager::Instance = nullptr;
}

TEST_F(LocalizationUtilityTest, LanguagesAndTheEnglishDefault) {
  EXPECT_EQ(LocalizationUtility::GetLanguageName("es-419"), "Español (Latinoamérica)");
  EXPECT_EQ(LocalizationUtility::GetLanguageName("zh-Hant"), "中文 (繁體)");
  // An unlisted code is returned unchanged, and a null pointer gives an empty string.
  EXPECT_EQ(LocalizationUtility::GetLanguageName("xx-YY"), "xx-YY");
  EXPECT_EQ(LocalizationUtility::GetLanguageName(""), "");
  EXPECT_EQ(LocalizationUtility::GetLanguageName(nullptr), "");
  EXPECT_TRUE(LocalizationUtility::IsEnglish());
  // HELLO is in the table, so the last argument decides: with true the default text wins while the
  // language is English, with false the table wins. NONE has no entry, so it gets the default even
  // with false.
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "HELLO", "Default hello", true), "Default hello");
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "HELLO", "Default hello", false), "Hello from the table");
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "NONE", "Default hello", false), "Default hello");
  // Neither a regional code nor upper case counts as English.
  for (const char* code : {"en-US", "EN"}) {
    auto& src = testsupport::UseMemoryLocalization();
    src.locales = {{code, "", code}};
    engine::Localization::SetSource(nullptr);
    auto fresh = std::make_unique<engine::MemoryTableSource>();
    fresh->locales = {{code, "", code}};
    // The source is handed over by the move, so its only locale has to be filled in before this
    // line, and fresh must not be used after it.
    engine::Localization::SetSource(std::move(fresh));
    engine::Localization::Initialize();
    EXPECT_FALSE(LocalizationUtility::IsEnglish()) << code;
  }
}

}  // namespace
