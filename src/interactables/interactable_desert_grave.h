#pragma once
// One grave of the desert's grave chain. Using it raises the next grave out of the ground: its
// `nextShrine` is that grave's rise (a component with an "Activate" method, called by name so this
// layer needs nothing of the effects that own it). The last grave of a chain has none.
#include <string>

#include "engine/core/core.h"
#include "interactables/base_interactable.h"

class InteractableDesertGrave : public BaseInteractable {
 public:
  engine::Handle<engine::Component> nextShrine;
  bool used = false;

  bool Interact() override;
  std::string GetInteractString() override { return "Search the grave"; }
  bool CanInteract() override { return !used; }
};
