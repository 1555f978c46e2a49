#pragma once
// Where the program resets the run and stage scopes (engine/core/scope.h). The classes' own Init and
// Cleanup calls stay where they are and run first; after them:
//  - a stage scene's values go once that scene has been torn down (every object's OnDestroy ran);
//  - a run's values (and the stage's with them) go when the ended run is left: when the main menu
//    is entered after a stage (death, victory, quitting), or, for a restart (the quick reset, the
//    death screen's restart), when the old stage has been torn down. The new run starts before
//    that teardown, so run values are set up from the new stage's start (A_RunStarted), never from
//    A_NewRunStarted.
#include <map>

#include "engine/core/core.h"
#include "engine/core/scope.h"

class ScopeResets {
 public:
  // The root object installs the scene listeners at boot (remove, then add: one copy each).
  static void Install();
  static void Remove();
  // The run is left for a new one: its values go with its stage's teardown (at once without one).
  static void EndRun();

  // Handlers of the scene manager's announcements.
  static void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  static void OnSceneUnloaded(engine::Scene scene);
  static void OnActiveSceneChanged(engine::Scene previous, engine::Scene next);

 private:
  // Loaded scenes by handle, and whether each is a stage (anything but the boot and the menu).
  static inline std::map<int, bool> stageScenes;
  QR_SCOPE(Process, stageScenes);
  // A stage was loaded since the run scope was last reset.
  static inline bool runPlayed = false;
  QR_SCOPE(Process, runPlayed);
  // EndRun was called while a stage stood: its teardown resets the run.
  static inline bool runEnding = false;
  QR_SCOPE(Process, runEnding);

  static void ResetRun();
};
