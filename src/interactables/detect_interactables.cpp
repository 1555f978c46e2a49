#include "interactables/detect_interactables.h"

#include "interactables/base_interactable.h"
#include "ui/hud/ui_manager.h"

bool DetectInteractables::CanInteract() const {
  UiManager* ui = UiManager::Instance.get();
  if (!ui || !ui->encounterWindows) return false;
  return !ui->encounterWindows->encounterInProgress;
}

void DetectInteractables::TryInteract() {
  if (!CanInteract()) return;
  BaseInteractable* hovered = currentInteractable.get();
  if (!hovered) return;
  bool result = hovered->Interact();
  // A destruction that took effect at once leaves nothing to report but the result.
  BaseInteractable* after = currentInteractable.get();
  if (!after) StopHover();
  A_Interacted.Raise(after, result);
}

void DetectInteractables::StartHover(BaseInteractable* interactable) {
  if (!interactable) return;
  currentInteractable = interactable;
  interactable->StartHover(this);
}

void DetectInteractables::StopHover() {
  if (BaseInteractable* current = currentInteractable.get()) current->StopHover();
  currentInteractable.Reset();
}
