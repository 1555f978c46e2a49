#pragma once
// The per-stage tally of interactables: how many of each kind were placed and how many were used,
// by debug name. Cleared before every stage generation, so it always describes the current stage.
#include <map>
#include <string>

#include "engine/core/event.h"
#include "engine/core/scope.h"

class BaseInteractable;

class InteractableShadyGuy;

class InteractablesStatus {
 public:
  struct InteractableStatusContainer {
    int numTotal = 0;  // placed minus switched off before use
    int numUsed = 0;
    std::string debugName;
    bool IsDone() const { return numUsed >= numTotal; }
  };

  static inline std::map<std::string, InteractableStatusContainer> interactablesByName;
  QR_SCOPE(Process, interactablesByName);

  static inline engine::Event<const std::string&> A_InteractableUsed;
  QR_SCOPE(Process, A_InteractableUsed);
  static inline engine::Event<const std::string&> A_InteractableSpawned;
  QR_SCOPE(Process, A_InteractableSpawned);

  static void Init();
  static void Cleanup();

  static void OnPreGeneration();
  static void OnDebugSpawn(const std::string& debugName);
  static void OnDebugDisable(const std::string& debugName);
  static void OnInteracted(BaseInteractable* interactable, bool result);
  static void OnChargeShrineCharged(bool noChargeInterruption);
  static void OnShadyGuyDone(InteractableShadyGuy* merchant);  // any merchant: the kind counts
  static void OnMicrowaveExploded();
  static void OnDungeonEnded();

  static void MarkUsed(const std::string& debugName);
};
