#pragma once
// The statistics rows of the stage's interactables: shrines charged and challenges won, microwaves
// exploded (and shrines charged in a desert storm), merchants used by their rarity, pots broken and
// magnet shrines used. Each counts in the
// run and in the lifetime statistics (TrackStats::AddValue).
class BaseInteractable;
class InteractableShadyGuy;

class PopulationStats {
 public:
  // A shrine charged this long after a desert storm's start counts as charged in the storm.
  static constexpr float sandstormGraceSeconds = 2;

  // Repeated Init calls leave one subscription each.
  static void Init();
  static void Cleanup();

  static void OnShrineCharged(bool notInterrupted);
  static void OnChallengeCompleted();
  static void OnMicrowaveExploded();
  static void OnShadyGuyDone(InteractableShadyGuy* merchant);
  static void OnInteracted(BaseInteractable* interactable, bool result);
};
