#pragma once
// The shady merchant; its sale goes through a reward window, so Interact itself never counts.
#include <memory>
#include <string>
#include <vector>

#include "core/data/item_data.h"
#include "interactables/base_interactable.h"
#include "ui/hud/upgrade_picker.h"

class InteractableShadyGuy : public BaseInteractable {
 public:
  static inline const std::string debugName = "Shady Guy";

  // An item was bought in this merchant's window (raised by the level-up screen's picker).
  static inline engine::Event<>& A_ShadyGuyDone = UpgradePicker::A_ShadyGuyDone;  // the same event

  bool used = false;
  // What the merchant sells, with one price per item, in the order the window shows them.
  std::vector<std::shared_ptr<ItemData>> items;
  std::vector<int> prices;
  // The merchant whose window is open; the purchase is credited to it.
  static inline engine::Handle<InteractableShadyGuy> currentlyInteracting;

  bool Interact() override { return false; }
  std::string GetInteractString() override { return "SHADY_GUY_INTERACT"; }
  bool CanInteract() override { return !used; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};
