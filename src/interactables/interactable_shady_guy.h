#pragma once
// The shady merchant; its sale goes through a reward window, so Interact itself never counts.
#include <string>

#include "interactables/base_interactable.h"

class InteractableShadyGuy : public BaseInteractable {
 public:
  static inline const std::string debugName = "Shady Guy";

  static inline engine::Event<> A_ShadyGuyDone;

  bool used = false;
  // The merchant whose window is open; the purchase is credited to it.
  static inline engine::Handle<InteractableShadyGuy> currentlyInteracting;

  bool Interact() override { return false; }
  std::string GetInteractString() override { return "SHADY_GUY_INTERACT"; }
  bool CanInteract() override { return !used; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};
