#pragma once
// Chest kinds and their reward windows, and granting a chest's item without the window. The item
// roll and the player's items live above the base layer: the run layer installs the two hooks.
#include <functional>
#include <memory>

#include "core/enums/chest.h"
#include "core/enums/encounter.h"
#include "core/enums/item.h"
#include "engine/core/scope.h"

struct ItemData;

class ChestUtility {
 public:
  // ItemUtility.GetRandomChestItem(kind, luck); it throws on a failed roll. Not installed: throws.
  static inline std::function<std::shared_ptr<ItemData>(EChest, float luck)> rollChestItem;
  QR_SCOPE(Process, rollChestItem);
  // Adds one copy to the stage player's items; not installed: nothing is added.
  static inline std::function<void(EItem)> addPlayerItem;
  QR_SCOPE(Process, addPlayerItem);

  // Throw std::invalid_argument "Unknown chest type: <name>" / "Unknown chest encounter: <name>"
  // outside the five chest kinds.
  static EEncounter ChestTypeToEncounter(EChest chestType);
  static EChest EncounterToChestType(EEncounter encounter);
  // The chest's item with the player's luck; a roll that throws is logged as an error and gives
  // the registry's first item (none without a registry or items).
  static std::shared_ptr<ItemData> RollItem(EChest chestType);
  // Rolls and adds the item at once.
  static void OpenChestNoAnimation(EChest chestType);
};
