#include "interactables/interactable_desert_grave.h"

bool InteractableDesertGrave::Interact() {
  if (used) return false;
  used = true;
  if (engine::Component* next = nextShrine.get()) next->SendMessage("Activate");
  return true;
}
