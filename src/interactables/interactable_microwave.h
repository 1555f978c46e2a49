#pragma once
// The microwave: cooks an item into a better one and explodes after its last item. It counts in
// the stage tally when it explodes, not per use.
#include <string>

#include "core/enums/item.h"
#include "interactables/base_interactable.h"

class InteractableMicrowave : public BaseInteractable {
 public:
  static inline const std::string debugName = "Microwaves";

  // A use started cooking this item.
  static inline engine::Event<EItem> A_Used;
  static inline engine::Event<> A_Exploded;

  // Cooking needs the reward windows; until an item is handed over a use does not count.
  bool Interact() override { return false; }
  std::string GetInteractString() override { return "MICROWAVE_USE"; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};
