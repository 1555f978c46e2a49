/*
 * Keeps the tally by listening: Init hooks static handlers to the events of map generation,
 * interactables and the run, and Cleanup unhooks them. Spawn and disable events move a kind's
 * total. Uses arrive by four paths, the general interaction event and one event each for the
 * charge shrine, the merchant and the microwave, and all four end in MarkUsed. MarkUsed raises its
 * own event only for a kind that has an entry, so a spawn has to come before a use for the use to
 * count.
 */
#include "interactables/interactables_status.h"

#include "core/run_state/run_state.h"
#include "interactables/base_interactable.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactable_shady_guy.h"
#include "world/map_generation_controller.h"

void InteractablesStatus::Init() {
  // Unhooks first, so that a repeated Init does not stack a second set of handlers and count one
  // spawn twice.
  Cleanup();
  MapGenerationController::A_PreGeneration.Add(&InteractablesStatus::OnPreGeneration);
  BaseInteractable::A_DebugSpawn.Add(&InteractablesStatus::OnDebugSpawn);
  BaseInteractable::A_DebugDisable.Add(&InteractablesStatus::OnDebugDisable);
  DetectInteractables::A_Interacted.Add(&InteractablesStatus::OnInteracted);
  ChargeShrine::A_Charged.Add(&InteractablesStatus::OnChargeShrineCharged);
  InteractableShadyGuy::A_ShadyGuyDone.Add(&InteractablesStatus::OnShadyGuyDone);
  InteractableMicrowave::A_Exploded.Add(&InteractablesStatus::OnMicrowaveExploded);
  RunState::A_DungeonEnded.Add(&InteractablesStatus::OnDungeonEnded);
}

void InteractablesStatus::Cleanup() {
  MapGenerationController::A_PreGeneration.Remove(&InteractablesStatus::OnPreGeneration);
  BaseInteractable::A_DebugSpawn.Remove(&InteractablesStatus::OnDebugSpawn);
  BaseInteractable::A_DebugDisable.Remove(&InteractablesStatus::OnDebugDisable);
  DetectInteractables::A_Interacted.Remove(&InteractablesStatus::OnInteracted);
  ChargeShrine::A_Charged.Remove(&InteractablesStatus::OnChargeShrineCharged);
  InteractableShadyGuy::A_ShadyGuyDone.Remove(&InteractablesStatus::OnShadyGuyDone);
  InteractableMicrowave::A_Exploded.Remove(&InteractablesStatus::OnMicrowaveExploded);
  RunState::A_DungeonEnded.Remove(&InteractablesStatus::OnDungeonEnded);
}

void InteractablesStatus::OnPreGeneration() { interactablesByName.clear(); }

void InteractablesStatus::OnDebugSpawn(const std::string& debugName) {
  if (debugName.empty()) return;
  // An existing entry is kept with its counts, so the third spawn of a kind takes numTotal from 2
  // to 3.
  auto [it, created] = interactablesByName.try_emplace(debugName);
  if (created) it->second.debugName = debugName;
  it->second.numTotal += 1;
  A_InteractableSpawned.Raise(debugName);
}

void InteractablesStatus::OnDebugDisable(const std::string& debugName) {
  auto it = interactablesByName.find(debugName);
  // An unknown name is passed over; indexing the map instead would create an entry with a total of
  // -1.
  if (it != interactablesByName.end()) it->second.numTotal -= 1;
}

void InteractablesStatus::OnInteracted(BaseInteractable* interactable, bool result) {
  // The null check has to come before typeid, which throws when it is given a dereferenced null
  // pointer.
  if (!result || !interactable) return;
  // The microwave's uses hand over cooked items; it counts once, when it explodes.
  if (typeid(*interactable) == typeid(InteractableMicrowave)) return;
  MarkUsed(interactable->GetDebugName());
}

void InteractablesStatus::OnChargeShrineCharged(bool) { MarkUsed(ChargeShrine::debugName); }

void InteractablesStatus::OnShadyGuyDone(InteractableShadyGuy*) { MarkUsed(InteractableShadyGuy::debugName); }

void InteractablesStatus::OnMicrowaveExploded() { MarkUsed(InteractableMicrowave::debugName); }

void InteractablesStatus::OnDungeonEnded() {
  // Once these entries are gone, a late use of either kind finds nothing in MarkUsed and raises no
  // event.
  interactablesByName.erase("Crypt Chests");
  interactablesByName.erase("Crypt Pots");
}

void InteractablesStatus::MarkUsed(const std::string& debugName) {
  auto it = interactablesByName.find(debugName);
  if (it == interactablesByName.end()) return;  // kinds never placed here are not counted
  it->second.numUsed += 1;
  A_InteractableUsed.Raise(debugName);
}
