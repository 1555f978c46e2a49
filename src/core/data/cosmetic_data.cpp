/*
 * Gives hats and skins their display names, prices and sort order. Text goes through the
 * localization service, and a skin's name also draws on the character registry, falling back when
 * that has no record. Both comparisons return a signed result and place any item after null.
 */
#include "core/data/cosmetic_data.h"

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "engine/text/text.h"

// The pointer refers into the orientations vector, so changing that vector can invalidate it.
const HatOrientation* HatData::GetOrientation(ECharacter character) const {
  for (const auto& o : orientations)
    if (o.character == character) return &o;
  return nullptr;
}

int HatData::CompareTo(const UnlockableBase* other) const {
  if (other == nullptr) return 1;
  // A nonzero result decides the order; zero means a tie and falls through to the next key.
  if (const int byPriority = CompareValues(sortingPriority, other->sortingPriority)) return byPriority;
  if (const int byPrice = CompareValues(GetPrice(), other->GetPrice())) return byPrice;
  // Comparison is by character code, so "Zebra" sorts before "apple".
  return name.compare(other->name) < 0 ? -1 : (name == other->name ? 0 : 1);
}

std::string HatData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "HAT", "Hat");
}

std::string SkinData::GetName() const {
  if (!localizedName.IsSet()) return "[MISSING LOCALIZATION]";
  // The character's own name, as its record reads it; the kind's name when the registry lacks it.
  const DataManager* data = DataManager::Instance;
  // Stays null without a registry, which selects the localized fallback below.
  std::shared_ptr<CharacterData> owner;
  if (data) data->TryGetCharacterData(character, owner);
  const std::string kind = engine::Format("{0}", character);
  const std::string characterName =
      owner ? owner->GetName() : DataServices::Localize("Characters", kind + "_NAME", kind);
  return UnlockableBase::GetName() + " " + characterName;
}

int SkinData::GetPrice() const {
  // Skin type value 2 passes 12 to PriceOf; value 0 passes 0.
  return PriceOf(static_cast<float>(static_cast<int>(skinType) * 6));
}

std::string SkinData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "CHARACTER_COLOR", "Skin");
}

std::string SkinData::GetInternalName() const { return engine::Format("{0}{1}", name, character); }

int SkinData::CompareTo(const SkinData* other) const {
  if (other == this) return 0;
  if (other == nullptr) return 1;
  if (character == other->character) return CompareValues(skinType, other->skinType);
  return CompareValues(character, other->character);
}
