#pragma once
// A shrine charged by standing in its zone; never used through Interact.
#include <string>

#include "interactables/base_interactable.h"

class ChargeShrine : public BaseInteractable {
 public:
  static inline const std::string debugName = "Charge Shrines";

  static inline engine::Event<> A_ChargeShrineSpawned;
  // The shrine is fully charged; true when the player never left the zone.
  static inline engine::Event<bool> A_Charged;
  // The shrine whose reward window is being paid out; its golden flag forces legendary offers.
  static inline engine::Handle<ChargeShrine> lastRewardShrine;

  bool isGolden = false;

  bool Interact() override { return false; }
  std::string GetInteractString() override { return ""; }
  bool CanInteract() override { return false; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};
