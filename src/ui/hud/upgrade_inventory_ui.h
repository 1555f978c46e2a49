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

struct InventoryEntryInfo {
  std::string icon;
  std::string name;
  int level = 0;   // weapons and tomes
  int amount = 0;  // items
  engine::Color color = engine::Color::white;
};

struct InventorySnapshot {
  int maxWeaponSlots = 4, availableWeaponSlots = 0;
  int maxTomeSlots = 4, availableTomeSlots = 0;
  std::vector<InventoryEntryInfo> weapons, tomes, items, banishedItems;
};

// One inventory entry: a held weapon, tome or item, an empty slot, a locked slot or a banished item.
class InventoryItemPrefabUI : public engine::Component {
 public:
  enum class EState : int32_t { Held = 0, Empty = 1, Locked = 2, Banished = 3 };
  EState state = EState::Empty;
  InventoryEntryInfo info;

  void SetEntry(const InventoryEntryInfo& entry);
  void SetEmpty();
  void SetUnavailable();
  void SetBanished(const InventoryEntryInfo& entry);

  void Awake() override;

 private:
  void Show();
  engine::Handle<engine::Image> background_, icon_, lock_;
  engine::Handle<engine::Label> label_;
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

  // The template the stage's panels use: a 72 x 72 tile with an icon, a lock and a level label.
  static engine::GameObject* CreateItemTemplate();
};
