#pragma once
// Names the per-character skin quests ("a_skin_foxKills") and gives the value a skin type's quest
// asks for. Quests themselves are content; this builds no records at run time.
#include <map>
#include <string>
#include <utility>

#include "core/enums/character.h"
#include "core/enums/cosmetics.h"

class AchievementGenerator {
 public:
  // "a_skin_" + the character's name with its first letter in lower case + the skin type's name;
  // built once per pair.
  static const std::string& GetSkinAchievementName(ECharacter character, ESkinType skinType);
  // Kills 15000, Speedrun 6 (minutes of run time), Gold 100, Extra1..Extra4 50000, 100000,
  // 250000, 500000; every other type 0.
  static int GetSkinAchValue(ESkinType skinType);

  // Authoring operations: nothing is generated in this build.
  static const char* GetPath() { return nullptr; }
  static const char* GetSkinAchValueStat(ESkinType, ECharacter) { return nullptr; }
  static const char* GetLocalizedDescription(ESkinType) { return nullptr; }
  static const char* GetLocalizedKeys(ESkinType, ECharacter) { return nullptr; }
  static int GetSkinDifficulty(ESkinType) { return 0; }

 private:
  // Process scope: a pure cache of names.
  static inline std::map<std::pair<ECharacter, ESkinType>, std::string> skinAchievementNameCache;
};
