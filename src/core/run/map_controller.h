#pragma once
// The static run controller: it outlives scenes and carries a run from stage to stage. This is the
// part of it the game clock and the static services read; the run flow itself (starting a run,
// loading stages, carrying the inventory) grows here.
#include <string>

#include "engine/core/event.h"

class MapController {
 public:
  // Stage index of the run: 0 at start-up, -1 once a run starts, 0 on its first stage.
  static inline int index = 0;
  // The final-boss scene is (being) played.
  static inline bool isFinalBossStage = false;

  static inline const std::string mainMenuSceneName = "MainMenu";

  // A run starts (before its first stage loads).
  static inline engine::Event<> A_NewRunStarted;

  static int GetStageIndex() { return index; }
  static bool IsFirstStage() { return index == 0; }
  static bool IsFinalBossStage() { return isFinalBossStage; }
  // The active scene is the main menu.
  static bool IsMainMenu();
};
