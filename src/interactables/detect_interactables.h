#pragma once
// The player's interaction detector: the hovered interactable and the one call that uses it.
#include "engine/core/core.h"

class BaseInteractable;

class DetectInteractables : public engine::Component {
 public:
  float interactableRange = 5;  // radius of the search sphere

  // After every Interact call, with the object (absent when the use destroyed it at once) and its
  // result.
  static inline engine::Event<BaseInteractable*, bool> A_Interacted;

  engine::Handle<BaseInteractable> currentInteractable;

  // Interaction needs the HUD root with no reward window in progress and a player who is not
  // teleporting.
  bool CanInteract() const;
  void TryInteract();
  void StartHover(BaseInteractable* interactable);
  void StopHover();
};
