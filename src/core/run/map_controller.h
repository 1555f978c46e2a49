#pragma once
// The static run controller: it outlives scenes and carries a run from stage to stage. This is the
// part of it the game clock and the static services read; the run flow itself (starting a run,
// loading stages, carrying the inventory) grows here.
#include <memory>
#include <string>

#include "core/run/run_config.h"
#include "engine/core/event.h"

class MapController {
 public:
  // Stage index of the run: 0 at start-up, -1 once a run starts, 0 on its first stage.
  static inline int index = 0;
  // The final-boss scene is (being) played.
  static inline bool isFinalBossStage = false;
  // The configuration of the current run; none before the first run.
  static inline std::shared_ptr<RunConfig> runConfig;

  static inline const std::string mainMenuSceneName = "MainMenu";

  // A run starts (before its first stage loads).
  static inline engine::Event<> A_NewRunStarted;

  static int GetStageIndex() { return index; }
  static bool IsFirstStage() { return index == 0; }
  static bool IsFinalBossStage() { return isFinalBossStage; }
  // A configuration exists and this stage's boss completes its tier.
  static bool IsTierFinalStage() { return runConfig && index == runConfig->mapTierIndex; }
  // The active scene is the main menu.
  static bool IsMainMenu();
};
