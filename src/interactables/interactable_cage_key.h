#pragma once
// A key lying in the world (the cage's key, the crypt's keys in the coffins): using it puts one of
// its item into the player's items and the key is gone. Its prompt is the item's name.
#include <string>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "interactables/base_interactable.h"

class InteractableCageKey : public BaseInteractable {
 public:
  engine::Handle<engine::GameObject> fx;  // shown where the key lay; optional
  bool done = false;
  EItem eItem = EItem::CageKey;  // the item it gives

  InteractableCageKey() { showOutline = true; }

  // The first use gives the item and destroys the key at the end of the frame, so the interaction
  // event still finds its object; later uses return false.
  bool Interact() override;
  std::string GetInteractString() override;
};
