/*
 * Draws a snapshot of the player's inventory into pooled entries. Refresh reads the snapshot once,
 * then fills the weapon and tome rows slot by slot and the item and banished rows by count, with
 * Entry growing each pool on demand. A final layout rebuild places the entries that were added,
 * shown or hidden.
 */
#include "ui/hud/upgrade_inventory_ui.h"

#include <algorithm>

InventoryItemPrefabUI* UpgradeInventoryUI::Entry(std::vector<engine::Handle<InventoryItemPrefabUI>>& list,
                                                 engine::RectTransform* parent, int index) {
  // Fills the pool up to `index`: asking for entry 3 of an empty list makes four copies. The list
  // grows even if a copy lacks the component, so the loop ends and the caller gets null.
  while (static_cast<int>(list.size()) <= index) {
    if (!itemContainerPrefab || !parent) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*itemContainerPrefab, &parent->transform());
    list.push_back(copy->GetComponent<InventoryItemPrefabUI>());
  }
  InventoryItemPrefabUI* entry = list[static_cast<size_t>(index)].get();
  if (entry) entry->gameObject().SetActive(true);
  return entry;
}

void UpgradeInventoryUI::Refresh() {
  if (!readInventory || !itemContainerPrefab) return;
  std::optional<InventorySnapshot> held = readInventory();
  if (!held) return;
  auto slots = [this](std::vector<engine::Handle<InventoryItemPrefabUI>>& list, engine::RectTransform* parent,
                      int maxSlots, int available, const std::vector<const UnlockableBase*>& entries) {
    // Held entries count as usable even beyond the available slots: with 3 held, 2 available and 4
    // at most, slots 0 to 2 show what is held and slot 3 is locked.
    const int usable = std::max(static_cast<int>(entries.size()), available);
    for (int i = 0; i < maxSlots; ++i) {
      InventoryItemPrefabUI* e = Entry(list, parent, i);
      if (!e) return;
      if (i >= usable) e->SetUnavailable();
      else e->SetItem(i < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(i)] : nullptr);
    }
  };
  slots(weaponContainers, weaponParent.get(), held->maxWeaponSlots, held->availableWeaponSlots, held->weapons);
  slots(tomeContainers, tomeParent.get(), held->maxTomeSlots, held->availableTomeSlots, held->tomes);

  // Hide the whole pool first; Entry then shows as many as are held, so leftovers of a longer list
  // stay hidden.
  for (auto& e : itemContainers)
    if (InventoryItemPrefabUI* entry = e.get()) entry->gameObject().SetActive(false);
  for (size_t i = 0; i < held->items.size(); ++i)
    if (InventoryItemPrefabUI* e = Entry(itemContainers, itemParent.get(), static_cast<int>(i))) e->SetItem(held->items[i]);

  if (engine::RectTransform* banished = banishedItemsParent.get()) {
    // Without a separate row object the parent itself is switched, so an empty banished list takes
    // its title away too when the row holds one.
    engine::GameObject* row = banishedRow ? banishedRow.get() : &banished->gameObject();
    row->SetActive(!held->banishedItems.empty());
    for (auto& e : banishedItemContainers)
      if (InventoryItemPrefabUI* entry = e.get()) entry->gameObject().SetActive(false);
    for (size_t i = 0; i < held->banishedItems.size(); ++i)
      if (InventoryItemPrefabUI* e = Entry(banishedItemContainers, banished, static_cast<int>(i))) {
        e->SetItem(held->banishedItems[i]);
        e->SetBanished();
      }
  }
  Rebuild();
}

void UpgradeInventoryUI::Rebuild() {
  for (engine::RectTransform* parent : {weaponParent.get(), tomeParent.get(), itemParent.get(), banishedItemsParent.get()})
    if (parent) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
}
