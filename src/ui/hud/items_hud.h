#pragma once
// What the player carries, on the HUD: the strip of item icons with their counts (ItemsHud), the
// weapon and tome rows with their levels (InventoryHud, also in the pause window), and the extra
// panels shown while a reward window is open (InventoryOverlay).
//
// The inventories live in the run, above the HUD. The rows read them through the inventory panel's
// snapshot (UpgradeInventoryUI::readInventory) and the entry's item count; the run layer points the
// events below at the inventories' own at boot (a missing event is simply not listened to).
#include <map>
#include <vector>

#include "core/enums/item.h"
#include "core/enums/stat.h"
#include "core/enums/tome.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/hud/upgrade_inventory_ui.h"

class ItemData;
class PlayerInventory;
class WeaponBase;
class InventoryItemPrefabUI;
class PauseUi;

struct InventoryHudEvents {
  static inline engine::Event<EItem>* itemAdded = nullptr;          // ItemInventory::A_ItemAdded
  static inline engine::Event<EItem, bool>* itemRemoved = nullptr;  // ItemInventory::A_ItemRemoved
  static inline engine::Event<WeaponBase*>* weaponAdded = nullptr;  // WeaponInventory::A_WeaponAdded
};

class ItemsHudElementPrefab : public engine::Component {
 public:
  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Label> t_amount;
  void Set(const ItemData& item);
  void SetAmount(int amount);
};

class ItemsHud : public engine::Component {
 public:
  engine::Handle<engine::GameObject> prefab;  // one element; its parent holds the strip
  std::map<EItem, engine::Handle<ItemsHudElementPrefab>> itemToPrefab;

  void OnInventoryInitialized(PlayerInventory* inventory);
  void OnItemAdded(EItem item);
  void OnItemRemoved(EItem item, bool showEffect);
  // The strip's elements in their drawn order, for inspection.
  std::vector<EItem> Order() const;

  void Start() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  bool subscribed_ = false;
  uint64_t addedToken_ = 0, removedToken_ = 0, initToken_ = 0;
};

class InventoryHud : public engine::Component {
 public:
  engine::GameObject* itemContainerPrefab = nullptr;  // a template with an InventoryItemPrefabUI
  engine::Handle<engine::RectTransform> weaponParent, tomeParent;
  std::vector<engine::Handle<InventoryItemPrefabUI>> weaponContainers, tomeContainers;

  void Refresh();
  void SetEntry(std::vector<engine::Handle<InventoryItemPrefabUI>>& entries, engine::RectTransform* parent, int index,
                const class UnlockableBase* item);
  void SeparateRows();
  void OnInventoryInit(PlayerInventory*) { Refresh(); }
  void OnTomeAdded(ETome, EStat) { Refresh(); }
  void OnWeaponAdded(WeaponBase*) { Refresh(); }

  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  uint64_t initToken_ = 0, tomeToken_ = 0, weaponToken_ = 0;
};

class InventoryOverlay : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> windows;
  engine::Handle<UpgradeInventoryUI> inventoryUi;
  bool active = false;

  void OnWindowOpened();
  void OnWindowClosed();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  bool subscribed_ = false;
  uint64_t openedToken_ = 0, closedToken_ = 0;
};

// The HUD's strip and rows under the HUD proper, the rows in the pause window (when there is one)
// and the overlay that shows the rows over the reward windows (refreshing `pickerInventory`).
void BuildItemsHud(engine::RectTransform& hud, PauseUi* pause, UpgradeInventoryUI* pickerInventory);
