/*
 * Fills the DataServices hooks with captureless lambdas that look up the live progression on each
 * call, so no hook holds a model that a reload has replaced.
 */
#include "progression/saves/save_data_services.h"

#include "core/data/character_data.h"
#include "core/data/data_services.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"

namespace {

// Null until a load finishes; after LoadNoSave it gives the default model. The pointer is
// borrowed, so use it within the call, since ResetAll replaces the model.
const ProgressionSaveFile* LoadedProgression() {
  SaveManager* saves = SaveManager::Instance;
  return saves && SaveManager::loaded ? saves->progression.get() : nullptr;
}

}  // namespace

void InstallSaveDataServices() {
  DataServices::getShopItemLevel = [](EShopItem item) {
    const ProgressionSaveFile* progression = LoadedProgression();
    return progression ? static_cast<int>(progression->GetShopItemLevel(item)) : 0;
  };
  DataServices::getSilver = [] {
    const ProgressionSaveFile* progression = LoadedProgression();
    return progression ? static_cast<int>(progression->silver) : 0;
  };
  DataServices::getCharacterRank = [](const CharacterData& character) {
    const ProgressionSaveFile* progression = LoadedProgression();
    if (!progression) return 0;
    // Find works through the const pointer, which the non-const GetCharacterProgression cannot; a
    // character without an entry ranks 0.
    const CharacterProgression* entry = progression->characterProgression.Find(character.eCharacter);
    return entry ? entry->GetRank() : 0;
  };
  DataServices::isAchievementClaimed = [](std::string_view internalName) {
    const ProgressionSaveFile* progression = LoadedProgression();
    return progression && progression->claimedAchievements.Contains(std::string(internalName));
  };
  DataServices::getLifetimeStat = [](std::string_view name) {
    // Statistics need no progression model, so the loaded flag alone guards this.
    return SaveManager::loaded ? MyStats::GetStat(name) : 0.0f;
  };
}
