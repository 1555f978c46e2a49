#pragma once
// The inventory panel beside the level-up offers (and in the pause window): the weapon and tome
// slots (held, empty or locked), the held items, and the items banished this run. Entries are made
// from one template as needed and reused, never destroyed.
//
// What the player holds lives in the run's inventory, above the HUD: the run layer installs
// `readInventory` at boot (without it, or without a player, Refresh does nothing).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/ui/ui.h"
#include "ui/hud/inventory_item_prefab_ui.h"

// What the panel shows: the slot counts and the held data, each list in the inventory's order.
// Data assets live as long as the program, so the panel keeps plain pointers.
struct InventorySnapshot {
  int maxWeaponSlots = 4, availableWeaponSlots = 0;
  int maxTomeSlots = 4, availableTomeSlots = 0;
  std::vector<const UnlockableBase*> weapons, tomes, items, banishedItems;
};

class UpgradeInventoryUI : public engine::Component {
 public:
  static inline std::function<std::optional<InventorySnapshot>()> readInventory;

  engine::GameObject* itemContainerPrefab = nullptr;  // a template object with an InventoryItemPrefabUI
  engine::Handle<engine::RectTransform> weaponParent, tomeParent, itemParent, banishedItemsParent;
  engine::Handle<engine::GameObject> banishedRow;  // the banished row with its title; the parent when unset
  std::vector<engine::Handle<InventoryItemPrefabUI>> weaponContainers, tomeContainers, itemContainers,
      banishedItemContainers;

  void Refresh();
  // Entry `index` of `list`, made from the template under `parent` when missing; shown.
  InventoryItemPrefabUI* Entry(std::vector<engine::Handle<InventoryItemPrefabUI>>& list, engine::RectTransform* parent,
                               int index);
  void Rebuild();
  void OnEnable() override { Refresh(); }

  // The template the stage's panels use (the shared inventory entry).
  static engine::GameObject* CreateItemTemplate() { return InventoryItemPrefabUI::CreateTemplate(); }
};
