#include "ui/framework/localization_utility.h"

#include <gtest/gtest.h>

namespace {

class LocalizationUtilityTest : public testing::Test {
 protected:
  void SetUp() override {
    LocalizationUtility::tables.clear();
    LocalizationUtility::tables["Stats"] = {{"MaxHealth_NAME", "Max HP"},
                                            {"MaxHealth_DESC", "Health you can have"},
                                            {"Armor_NAME", "Armour"},
                                            {"Armor_DESC", ""}};
    LocalizationUtility::tables["Enemies"] = {{"Skeleton", "Skelly"}};
    LocalizationUtility::tables["PopupText"] = {{"GOLD", "+{amount} gold for {who}"}};
  }
  void TearDown() override { LocalizationUtility::tables.clear(); }
};

TEST_F(LocalizationUtilityTest, LookupsAndMissingEntries) {
  struct Row {
    const char* table;
    const char* key;
    const char* expected;
  };
  const Row rows[] = {{"Enemies", "Skeleton", "Skelly"},
                      {"Enemies", "Wisp", "Missing localization for Enemies.Wisp"},
                      {"Nowhere", "X", "Missing localization for Nowhere.X"}};
  for (const Row& r : rows) EXPECT_EQ(LocalizationUtility::GetLocalizedString(r.table, r.key), r.expected);
  EXPECT_EQ(LocalizationUtility::GetEnemyName(EEnemy::Skeleton), "Skelly");
}

TEST_F(LocalizationUtilityTest, NamedArgumentsFillTheirPlaceholders) {
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "GOLD", {{"amount", "5"}, {"who", "you"}}),
            "+5 gold for you");
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "GOLD", {{"amount", "5"}}), "+5 gold for {who}")
      << "an unknown placeholder stays";
}

TEST_F(LocalizationUtilityTest, StatNamesAndDescriptions) {
  EXPECT_EQ(LocalizationUtility::GetStatName(EStat::MaxHealth), "Max HP");
  EXPECT_EQ(LocalizationUtility::GetStatDesc(EStat::MaxHealth), "Health you can have");
  EXPECT_EQ(LocalizationUtility::GetStatDesc(EStat::Armor), "LOCALIZATION ERROR in LocalizationUtility.GetStatDesc");
  EXPECT_EQ(LocalizationUtility::GetStatName(EStat::Evasion), "LOCALIZATION ERROR in LocalizationUtility.GetStatName");
  EXPECT_EQ(LocalizationUtility::GetStatDesc(EStat::Evasion), "LOCALIZATION ERROR in LocalizationUtility.GetStatName")
      << "a missing description falls back to the name";
  LocalizationUtility::tables.erase("Stats");
  EXPECT_EQ(LocalizationUtility::GetStatName(EStat::MaxHealth), "LOCALIZATION ERROR in LocalizationUtility.GetStatName");
}

}  // namespace
