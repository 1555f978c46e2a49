#pragma once
// One inventory entry: a weapon, tome or item with its icon, level and tooltip text; the disabled
// look of a switched-off weapon, the banished and locked looks, and, inside the pause window, a
// button and a controller selection frame so a controller can move through the entries. The
// upgrade picker's inventory panel, the HUD's rows and the death screen's list all use it.
//
// What the player holds lives in the run, above the HUD: the run layer installs the item count,
// the weapon switch and the toggle event at boot (without them counts read 0 and weapons enabled).
#include <functional>
#include <optional>
#include <string>

#include "core/data/unlockable_base.h"
#include "core/enums/item.h"
#include "core/enums/weapon.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"

class ToolTipObject;
class WeaponBase;

struct InventoryEntryServices {
  std::function<int(EItem)> itemCount;                        // 0 without a game manager
  std::function<std::optional<bool>(EWeapon)> weaponEnabled;  // none without that weapon
  engine::Event<WeaponBase*>* weaponToggled = nullptr;
};

class InventoryItemPrefabUI : public engine::Component, public engine::ISelectHandler, public engine::IDeselectHandler {
 public:
  // What the entry shows, for the panels that tell held, empty, locked and banished slots apart.
  enum class EState : int32_t { Held = 0, Empty = 1, Locked = 2, Banished = 3 };

  static inline InventoryEntryServices services;

  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Label> t_level;
  engine::Handle<engine::GameObject> lockedOverlay;
  engine::Handle<ToolTipObject> toolTipObject;
  const UnlockableBase* item = nullptr;  // a WeaponData, TomeData or ItemData; data assets outlive entries
  engine::Handle<engine::Button> controllerButton;  // only inside the pause window
  engine::Handle<engine::GameObject> controllerSelection;  // made on the first selection
  engine::Handle<engine::GameObject> banishedIcon;
  EState state = EState::Empty;

  void SetItem(const UnlockableBase* newItem);
  void SetItem(EItem eItem);  // the item's data from the registry
  void SetBanished();
  void SetUnavailable();
  void ClearTooltip();
  static int GetLevel(const UnlockableBase* of);
  void RefreshEnabled(bool isEnabled);
  void CreateControllerSelection();
  void OnWeaponToggled(WeaponBase* weapon);
  void OnSelect(engine::BaseEventData& e) override;
  void OnDeselect(engine::BaseEventData& e) override;

  // The tooltip text the entry carries ("" without a tooltip object).
  std::string tooltipText() const;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The template the panels use: a 72 x 72 tile with an icon, a level label, a lock, a banished
  // mark and a tooltip.
  static engine::GameObject* CreateTemplate();

 private:
  void HideSelection();
  engine::Handle<engine::Image> background_;
  uint64_t toggleToken_ = 0;
  bool subscribed_ = false;
};
