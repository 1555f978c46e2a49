#pragma once
// The microwave's reward window: it lists the player's own items of the microwave's rarity, each
// once, in inventory order; the chosen one is cooked (the microwave takes the gold and the item it
// gives up). Cancel leaves without cooking.
#include <functional>
#include <optional>
#include <vector>

#include "core/data/item_data.h"
#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "ui/framework/my_button.h"
#include "ui/hud/encounter_windows.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class MicrowaveUi;

class MicrowaveItemButton : public MyButton {
 public:
  engine::Handle<engine::Image> icon;
  engine::Handle<MicrowaveUi> microwaveUi;
  std::shared_ptr<ItemData> itemData;

  void Set(MicrowaveUi* window, EItem eItem);
  // The button's click action.
  void SelectUpgrade();
  void StartHover() override { isHovering = true; }
  void StopHover() override { isHovering = false; }
  void OnClick() override {}
};

class MicrowaveUi : public BaseEncounterWindow {
 public:
  // The microwave being used and the player's items (both above the HUD); the run layer installs
  // these at boot. None: no microwave, no item inventory.
  static inline std::function<std::optional<EItemRarity>()> microwaveRarity;
  QR_SCOPE(Process, microwaveRarity);
  static inline std::function<int()> microwavePrice;
  QR_SCOPE(Process, microwavePrice);
  static inline std::function<void(EItem)> useMicrowave;
  QR_SCOPE(Process, useMicrowave);
  static inline std::function<std::optional<std::vector<EItem>>()> heldItems;
  QR_SCOPE(Process, heldItems);
  static inline std::function<int(EItem)> itemAmount;
  QR_SCOPE(Process, itemAmount);
  static void ResetHooks();

  engine::Handle<engine::GameObject> itemPrefab;  // its own MicrowaveItemButton is the first button
  std::vector<engine::Handle<MicrowaveItemButton>> itemPrefabs;
  engine::Handle<engine::Label> t_price;

  void Open(EEncounter encounterType) override;
  void OnClose() override;
  void ChooseOffer(int index) override { (void)index; }
  void SelectUpgrade(EItem eItem);
  void CloseScreen();
  void Update() override;

  // The window under the HUD root: a panel, a row of item buttons and the price line.
  static MicrowaveUi* Build(engine::GameObject& hud);
};
