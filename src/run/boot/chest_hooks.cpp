/*
 * Fills static callbacks of the chest, chest-window and interaction code with functions that reach
 * the run's items, prices and item pools. The player's items and the pools are looked up at each
 * call, so the hooks may be set before a run exists. When they are absent the answer is neutral:
 * nothing is added, there is no key chance, or the item list is empty.
 */
#include "run/boot/chest_hooks.h"

#include "core/data/item_data.h"
#include "core/offers/chest_utility.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_chest.h"
#include "items/amount_items.h"
#include "items/item_inventory.h"
#include "items/item_utility.h"
#include "pickups/money_utility.h"
#include "platform/android/input/my_glyph_display.h"
#include "run/offers/run_unlockables.h"
#include "ui/hud/chest_window_ui.h"

void InstallChestHooks() {
  ChestUtility::rollChestItem = [](EChest chestType, float luck) {
    return ItemUtility::GetRandomChestItem(chestType, luck);
  };
  ChestUtility::addPlayerItem = [](EItem item) {
    if (ItemInventory* items = ItemInventory::PlayerItems()) items->AddItem(item);
  };
  ChestServices::increaseChestPrice = [] { MoneyUtility::IncreaseChestPrice(); };
  ChestServices::keyChance = []() -> std::optional<float> {
    ItemInventory* items = ItemInventory::PlayerItems();
    // A dynamic_cast of null gives null, so this one test covers a missing inventory, no held key
    // and an item of another type.
    if (const auto* key = dynamic_cast<const ItemKey*>(items ? items->GetItem(EItem::Key) : nullptr))
      return key->GetChance();
    // No value means no key is held, which a caller can tell apart from a held key whose chance is
    // zero.
    return std::nullopt;
  };
  ChestOpening::availableItems = [](EItemRarity rarity) {
    std::vector<std::shared_ptr<ItemData>> found;
    // The pools themselves may be absent, so they are tested before the search by rarity.
    if (!RunUnlockables::availableItems) return found;
    if (auto it = RunUnlockables::availableItems->find(rarity); it != RunUnlockables::availableItems->end())
      found = it->second;
    // The caller gets its own list and may reorder or shorten it without changing the run's pools;
    // the item records in it are still shared.
    return found;
  };
  ChestWindowUi::banishFromPools = [](const std::shared_ptr<ItemData>& item) { RunUnlockables::BanishItem(item); };
  ChestWindowUi::goldReservedForChest = [] { return InteractableChest::GoldOwedByOpeningChest(); };
  DetectInteractables::setGlyphAction = [](engine::Component& container, const std::string& action) {
    // A container of another component type is left as it is.
    if (auto* glyph = dynamic_cast<MyGlyphDisplay*>(&container)) glyph->SetAction(action);
  };
}

void RemoveChestHooks() {
  ChestUtility::rollChestItem = nullptr;
  ChestUtility::addPlayerItem = nullptr;
  ChestServices::increaseChestPrice = nullptr;
  ChestServices::keyChance = nullptr;
  ChestOpening::availableItems = nullptr;
  ChestWindowUi::banishFromPools = nullptr;
  ChestWindowUi::goldReservedForChest = nullptr;
}

bool ChestHooksInstalled() {
  return ChestUtility::rollChestItem && ChestUtility::addPlayerItem && ChestServices::increaseChestPrice &&
         ChestServices::keyChance && ChestOpening::availableItems && ChestWindowUi::banishFromPools &&
         ChestWindowUi::goldReservedForChest;
}
