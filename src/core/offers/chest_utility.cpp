/*
 * Maps chest kinds to their encounters and back, and grants a chest's item directly.
 * OpenChestNoAnimation rolls through RollItem, which asks the installed hook and falls back to the
 * registry, then passes the item's id to the second hook.
 */
#include "core/offers/chest_utility.h"

#include <stdexcept>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/stats/player_stats.h"
#include "engine/log/log.h"

EEncounter ChestUtility::ChestTypeToEncounter(EChest chestType) {
  switch (chestType) {
    case EChest::Normal: return EEncounter::ChestNormal;
    case EChest::Corrupt: return EEncounter::ChestEvil;
    case EChest::Free: return EEncounter::ChestFree;
    case EChest::FreeCrypt: return EEncounter::ChestFreeCrypt;
    case EChest::Ghost: return EEncounter::ChestGhost;
  }
  // Reached only by a value outside the listed kinds, since every case returns. A new kind needs a
  // case here and in EncounterToChestType.
  throw std::invalid_argument("Unknown chest type: " + engine::EnumToString(chestType));
}

EChest ChestUtility::EncounterToChestType(EEncounter encounter) {
  switch (encounter) {
    case EEncounter::ChestNormal: return EChest::Normal;
    case EEncounter::ChestEvil: return EChest::Corrupt;
    case EEncounter::ChestFree: return EChest::Free;
    case EEncounter::ChestFreeCrypt: return EChest::FreeCrypt;
    case EEncounter::ChestGhost: return EChest::Ghost;
    default: break;
  }
  throw std::invalid_argument("Unknown chest encounter: " + engine::EnumToString(encounter));
}

std::shared_ptr<ItemData> ChestUtility::RollItem(EChest chestType) {
  try {
    // The throws here are caught below, so a missing hook, a null result and a hook that throws a
    // std::exception all end in the same logged fallback.
    if (!rollChestItem) throw std::runtime_error("no chest item roll installed");
    // Without player stats the roll goes ahead with luck 0.
    const float luck = PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::Luck) : 0.0f;
    std::shared_ptr<ItemData> item = rollChestItem(chestType, luck);
    if (!item) throw std::runtime_error("the chest item roll gave no item");
    return item;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    DataManager* data = DataManager::Instance;
    if (!data || data->unsortedItems.empty()) return nullptr;
    return data->unsortedItems[0];
  }
}

void ChestUtility::OpenChestNoAnimation(EChest chestType) {
  std::shared_ptr<ItemData> item = RollItem(chestType);
  // The item can be null when the roll failed and the registry had nothing to offer.
  if (item && addPlayerItem) addPlayerItem(item->eItem);
}
