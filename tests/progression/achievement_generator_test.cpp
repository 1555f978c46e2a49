/*
 * Checks the names and target values that the generator gives to skin achievements, then compares
 * those names with the skins in the content folder. The first two tests call the generator with no
 * content loaded. The last one loads a local DataManager and installs it as the global instance,
 * which has to be cleared before that object goes out of scope.
 */
#include "progression/achievement_generator.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/progression_data.h"
#include "engine/text/enum.h"

namespace {

TEST(AchievementGeneratorTest, SkinQuestNamesAreBuiltOnceFromTheCharacterAndTheType) {
  struct Case {
    ECharacter character;
    ESkinType type;
    const char* name;
  } cases[] = {{ECharacter::Fox, ESkinType::Kills, "a_skin_foxKills"},
               {ECharacter::SirChadwell, ESkinType::Crypt, "a_skin_sirChadwellCrypt"},
               {ECharacter::Cl4nk, ESkinType::Speedrun, "a_skin_cl4nkSpeedrun"},
               {ECharacter::DodaVeVove, ESkinType::FinalBoss, "a_skin_dodaVeVoveFinalBoss"}};
  for (const Case& c : cases) {
    const std::string& name = AchievementGenerator::GetSkinAchievementName(c.character, c.type);
    EXPECT_EQ(name, c.name);
    // Compares addresses, not text: a string rebuilt on each call would still be equal but would
    // not be the same object. Callers may therefore hold the returned reference.
    EXPECT_EQ(&AchievementGenerator::GetSkinAchievementName(c.character, c.type), &name) << "cached";
  }
  // A content character whose name starts with a digit or a lower-case letter keeps it.
  EXPECT_EQ(
      AchievementGenerator::GetSkinAchievementName(static_cast<ECharacter>(0x40000000), ESkinType::Gold),
      "a_skin_Gold");
}

TEST(AchievementGeneratorTest, SkinValuesFollowTheTable) {
  struct Case {
    ESkinType type;
    int value;
  } cases[] = {{ESkinType::Kills, 15000},   {ESkinType::Speedrun, 6},    {ESkinType::FinalBoss, 0},
               {ESkinType::Gold, 100},      {ESkinType::Extra1, 50000},  {ESkinType::Extra2, 100000},
               {ESkinType::Extra3, 250000}, {ESkinType::Extra4, 500000}, {ESkinType::Extra5, 0},
               {ESkinType::Crypt, 0},       {ESkinType::Default, 0},     {ESkinType::Custom1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(AchievementGenerator::GetSkinAchValue(c.type), c.value) << engine::EnumName(c.type);
  EXPECT_EQ(AchievementGenerator::GetSkinDifficulty(ESkinType::Kills), 0);
  EXPECT_EQ(AchievementGenerator::GetPath(), nullptr);
}

TEST(AchievementGeneratorTest, EveryShippedSkinNamesItsGeneratedQuest) {
  DataManager data;
  DataManager::Instance = &data;
  ASSERT_TRUE(data.Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"));
  int checked = 0;
  for (const auto& [character, skins] : data.skinData)
    for (const auto& skin : skins) {
      if (!skin || skin->skinType == ESkinType::Default) continue;
      // Has to be an ASSERT, because the next check dereferences the requirement.
      ASSERT_NE(skin->GetUnlockRequirement(), nullptr) << skin->GetInternalName();
      EXPECT_EQ(skin->GetUnlockRequirement()->internalName,
                AchievementGenerator::GetSkinAchievementName(skin->character, skin->skinType))
          << skin->GetInternalName();
      ++checked;
    }
  // A lower bound lets content grow, yet still fails if the loop met few or no skins and so
  // compared almost nothing.
  EXPECT_GT(checked, 50);
  DataManager::Instance = nullptr;
}

}  // namespace
