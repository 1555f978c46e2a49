/*
 * Resolves the texts, rank, visibility and unlock state of characters and passives. Passive
 * creation, passive descriptions and ranks go through optional DataServices hooks, each tested
 * before use, with a plain fallback while it is not set. CharacterData::Init also runs its
 * passive's Init, so one call prepares both.
 */
#include "core/data/character_data.h"

#include "core/data/data_services.h"
#include "core/data/progression_data.h"
#include "engine/text/text.h"

engine::Status PassiveData::Init() {
  if (!dummyPassive_ && DataServices::createPassive) dummyPassive_ = DataServices::createPassive(*this);
  return {};
}

std::string PassiveData::GetName() const {
  return localizedName.IsSet() ? DataServices::Localize(localizedName.table, localizedName.key) : std::string();
}

std::string PassiveData::GetDescription() const {
  const std::string localized = localizedDescription.IsSet()
                                    ? DataServices::Localize(localizedDescription.table, localizedDescription.key)
                                    : std::string();
  if (dummyPassive_ && DataServices::describePassive) return DataServices::describePassive(*dummyPassive_, localized);
  return localized;
}

engine::Status CharacterData::Init() {
  // Cleared first, so a repeated Init keeps no category from an earlier list.
  categoryRatios.clear();
  if (StatCategoryRatios)
    for (const auto& ratio : *StatCategoryRatios) categoryRatios[ratio.category] = ratio.value;
  if (passive) return passive->Init();
  return {};
}

bool CharacterData::IsBlackedOutInCharacterSelectionScreen() const {
  if (achievementRequirement && achievementRequirement->IsUnlocked()) return false;
  // With 0 quests required, 0 < 0 is false and even a locked character is shown from the start.
  return DataServices::GetLifetimeStat("questsCompleted") <
         static_cast<float>(numQuestsRequiredForVisibilityInCharacterSelection);
}

int CharacterData::GetDisplayRank() const {
  return DataServices::getCharacterRank ? DataServices::getCharacterRank(*this) : 0;
}

const UnlockableBase* CharacterData::GetUnlockableRequirement() const {
  // The returned pointer belongs to the shared weapon record, so it must not be kept beyond it.
  if (weapon && weapon->GetUnlockRequirement() != nullptr) return weapon.get();
  return nullptr;
}

std::string CharacterData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "CHARACTER", "Character");
}

std::string CharacterData::GetInternalName() const { return engine::Format("{0}", eCharacter); }
