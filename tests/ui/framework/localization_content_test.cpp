// The game's own English texts: every key the code reads is in content/localization.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "support/localization_tables.h"
#include "ui/framework/localization_utility.h"

namespace {

class LocalizationContentTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Localization::SetSource(
        std::make_unique<engine::FileTableSource>(std::string(QUILLRUN_SOURCE_DIR) + "/content/localization"));
    engine::Localization::Initialize();
    engine::Localization::Tick();
  }
  void TearDown() override { testsupport::ClearLocalization(); }
  static void ExpectFound(const std::string& text, const std::string& what) {
    EXPECT_EQ(text.find("Missing localization for"), std::string::npos) << what << ": " << text;
    EXPECT_EQ(text.find("LOCALIZATION ERROR"), std::string::npos) << what << ": " << text;
    EXPECT_FALSE(text.empty()) << what;
  }
};

TEST_F(LocalizationContentTest, EveryEnumTextAndKeyTheGameReadsIsThere) {
  ASSERT_TRUE(LocalizationUtility::IsEnglish());
  int stats = 0;
  for (const auto& entry_s : engine::EnumEntries<EStat>()) if (EStat s = entry_s.value; true) {
    ExpectFound(LocalizationUtility::GetStatName(s), std::string(engine::EnumName(s)));
    ExpectFound(LocalizationUtility::GetStatDesc(s), std::string(engine::EnumName(s)));
    EXPECT_NE(LocalizationUtility::GetStatDesc(s), LocalizationUtility::GetStatName(s)) << engine::EnumName(s);
    ++stats;
  }
  EXPECT_EQ(stats, 57);
  for (const auto& entry_e : engine::EnumEntries<EEnemy>()) if (EEnemy e = entry_e.value; true) ExpectFound(LocalizationUtility::GetEnemyName(e), std::string(engine::EnumName(e)));
  for (const auto& entry_r : engine::EnumEntries<ERarity>()) if (ERarity r = entry_r.value; true) ExpectFound(LocalizationUtility::GetRarity(r), std::string(engine::EnumName(r)));
  for (const auto& entry_r : engine::EnumEntries<EItemRarity>()) if (EItemRarity r = entry_r.value; true)
    ExpectFound(LocalizationUtility::GetRarity(r), std::string(engine::EnumName(r)));
  for (const auto& entry_t : engine::EnumEntries<EAchievementType>()) if (EAchievementType t = entry_t.value; true)
    ExpectFound(LocalizationUtility::GetAchievementType(t), std::string(engine::EnumName(t)));
  for (const char* source : {"Enemy", "Thorns", "Poison", "Bleed", "Burn", "Echo", "Water", "EnemyManager", "Zap", "Cactus",
                             "Ghost", "BobDead", "EnergyCore"})
    ExpectFound(LocalizationUtility::GetLocalizedDamageSource(source), source);
  struct Key {
    const char* table;
    const char* key;
  } keys[] = {{"PopupText", "CANT_AFFORD"},           {"PopupText", "CHARACTER_NOT_UNLOCKED"},
              {"PopupText", "CANT_BANISH"},           {"PopupText", "MICROWAVE_MAX_ITEMS"},
              {"PopupText", "MICROWAVE_NEED_RARITY"}, {"MainMenuOther", "LOADING"},
              {"MainMenuOther", "PHOTOSENSITIVITY_HEADER"}, {"MainMenuOther", "PHOTOSENSITIVITY_TEXT"},
              {"MainMenuOther", "PHOTOSENSITIVITY_CONFIRM"}, {"MainMenuOther", "RESOLUTION_HEADER"},
              {"Game_Ui", "SHRINE_CHARGE_UPGRADE"},   {"Tomes", "TOME_BALANCE_DESC"}};
  for (const Key& k : keys) ExpectFound(LocalizationUtility::GetLocalizedString(k.table, k.key), k.key);
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "MICROWAVE_MAX_ITEMS", {{"maxAmount", "3"}, {"itemName", "Borgor"}}),
            "You can only hold 3 of Borgor");
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "MICROWAVE_NEED_RARITY", {{"rarity", "Epic"}}),
            "Needs an item of Epic rarity");
}

// Each achievement has a name and a description of its own, and a description of an achievement with a
// target states that target (as 5000 or as 5,000), so a retuned target cannot leave a stale text behind.
TEST_F(LocalizationContentTest, EveryAchievementHasANameAndADescription) {
  std::ifstream file(std::string(QUILLRUN_SOURCE_DIR) + "/content/data/achievements.json");
  std::stringstream text;
  text << file.rdbuf();
  auto achievements = engine::json::Parse(text.str(), "achievements.json");
  ASSERT_TRUE(achievements) << achievements.message();
  ASSERT_GT(achievements->Size(), 0u);
  for (const engine::json::Value& a : achievements->Items()) {
    const engine::json::Value* id = a.Find("id");
    ASSERT_NE(id, nullptr);
    std::string name = LocalizationUtility::GetLocalizedString("Achievements", id->AsString() + "_NAME");
    ExpectFound(name, id->AsString());
    std::string description = LocalizationUtility::GetLocalizedString("Achievements", id->AsString() + "_DESC");
    ExpectFound(description, id->AsString() + "_DESC");
    EXPECT_NE(description, name) << id->AsString();
    const engine::json::Value* target = a.Find("targetValue");
    const long long value = target ? static_cast<long long>(target->AsInt()) : 0;
    if (value > 0) {
      std::string plain = std::to_string(value), grouped = plain;
      for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(static_cast<size_t>(at), ",");
      EXPECT_TRUE(description.find(plain) != std::string::npos || description.find(grouped) != std::string::npos)
          << id->AsString() << " (target " << value << "): " << description;
    }
  }
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("Achievements", "a_kills5000_NAME"), "Kills 5000");
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("Achievements", "a_kills5000_DESC"), "Kill more than 5,000 enemies in one run");
}

}  // namespace
