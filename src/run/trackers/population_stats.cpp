/*
 * Counts what the player does with the stage's interactables by translating their events into
 * TrackStats rows, addressed here by string keys. Init subscribes the static handlers and Cleanup
 * removes them; they keep no state of their own. Shrines, microwaves and merchants have events of
 * their own, while pots and magnet shrines are picked out of the general interaction event by
 * their type.
 */
#include "run/trackers/population_stats.h"

#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactable_shady_guy.h"
#include "interactables/small_rewards.h"
#include "progression/track_stats.h"
#include "world/map_events.h"

void PopulationStats::Init() {
  // Without this a second Init would subscribe the handlers again and double the counts.
  Cleanup();
  ChargeShrine::A_Charged.Add(&PopulationStats::OnShrineCharged);
  InteractableShrineChallenge::A_Completed.Add(&PopulationStats::OnChallengeCompleted);
  InteractableMicrowave::A_Exploded.Add(&PopulationStats::OnMicrowaveExploded);
  InteractableShadyGuy::A_ShadyGuyDone.Add(&PopulationStats::OnShadyGuyDone);
  DetectInteractables::A_Interacted.Add(&PopulationStats::OnInteracted);
}

void PopulationStats::Cleanup() {
  ChargeShrine::A_Charged.Remove(&PopulationStats::OnShrineCharged);
  InteractableShrineChallenge::A_Completed.Remove(&PopulationStats::OnChallengeCompleted);
  InteractableMicrowave::A_Exploded.Remove(&PopulationStats::OnMicrowaveExploded);
  InteractableShadyGuy::A_ShadyGuyDone.Remove(&PopulationStats::OnShadyGuyDone);
  DetectInteractables::A_Interacted.Remove(&PopulationStats::OnInteracted);
}

void PopulationStats::OnShrineCharged(bool) {
  TrackStats::AddValue("shrineCharge", 1);
  // Charged inside a desert storm that has blown for at least two seconds of the stage.
  const MapData* map = RunState::CurrentMap();
  // The map test comes first, so the storm state is read on the desert map alone. For a storm that
  // began at stage time 100, a charge at 101.5 adds just the general row, and one at 102 adds
  // both.
  if (map && map->eMap == EMap::Desert && MapEventsDesert::IsActiveStorm() &&
      MyTime::stageTimer >= MapEventsDesert::currentStormStartedAtTime + sandstormGraceSeconds)
    TrackStats::AddValue("shrineChargeSandstorm", 1);
}

void PopulationStats::OnChallengeCompleted() {
  TrackStats::AddValue("shrineChallenge", 1);
}

void PopulationStats::OnMicrowaveExploded() {
  TrackStats::AddValue("microwavesExploded", 1);
}

void PopulationStats::OnShadyGuyDone(InteractableShadyGuy* merchant) {
  if (!merchant) return;
  // A rarity without a case here adds to no row.
  switch (merchant->rarity) {
    case EItemRarity::Common:
      TrackStats::AddValue("shadyGuysBlack", 1);
      break;
    case EItemRarity::Rare:
      TrackStats::AddValue("shadyGuysBlue", 1);
      break;
    case EItemRarity::Epic:
      TrackStats::AddValue("shadyGuysPink", 1);
      break;
    case EItemRarity::Legendary:
      TrackStats::AddValue("shadyGuysGold", 1);
      break;
    default:
      break;
  }
}

// A failed interaction counts nothing, and a successful one with another type of interactable is
// ignored.
void PopulationStats::OnInteracted(BaseInteractable* interactable, bool result) {
  if (!result || !interactable) return;
  if (dynamic_cast<InteractablePot*>(interactable)) {
    TrackStats::AddValue("potsBroken", 1);
    // Raised after the row is updated, so listeners run once this pot has been counted.
    TrackStats::A_PotBroken.Raise();
  } else if (dynamic_cast<InteractableShrineMagnet*>(interactable)) {
    TrackStats::AddValue("shrineSucc", 1);
  }
}
