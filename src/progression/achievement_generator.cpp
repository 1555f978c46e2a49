/*
 * Builds a character skin's achievement name on first request and keeps it in a map shared by the
 * whole process, while a skin type's target value comes straight from a fixed switch.
 */
#include "progression/achievement_generator.h"

#include <cctype>

#include "engine/text/enum.h"

const std::string& AchievementGenerator::GetSkinAchievementName(ECharacter character, ESkinType skinType) {
  const auto key = std::make_pair(character, skinType);
  auto it = skinAchievementNameCache.find(key);
  // Map entries keep their place when others are added, so a reference handed out earlier stays
  // valid as the cache grows.
  if (it != skinAchievementNameCache.end()) return it->second;
  std::string who(engine::EnumName(character));
  // tolower is undefined for negative char values, hence the cast through unsigned char.
  if (!who.empty()) who[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(who[0])));
  std::string name = "a_skin_" + who + std::string(engine::EnumName(skinType));
  return skinAchievementNameCache.emplace(key, std::move(name)).first->second;
}

int AchievementGenerator::GetSkinAchValue(ESkinType skinType) {
  switch (skinType) {
    case ESkinType::Kills:
      return 15000;
    case ESkinType::Speedrun:
      return 6;
    case ESkinType::Gold:
      return 100;
    case ESkinType::Extra1:
      return 50000;
    case ESkinType::Extra2:
      return 100000;
    case ESkinType::Extra3:
      return 250000;
    case ESkinType::Extra4:
      return 500000;
    default:
      return 0;
  }
}
