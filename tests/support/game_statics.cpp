#include "support/game_statics.h"

#include "core/run/game_manager.h"
#include "core/run/map_controller.h"
#include "core/time/my_time.h"

namespace testsupport {

void ResetRunCoreStatics() {
  MyTime::paused = false;
  MyTime::time = 0;
  MyTime::deltaTime = 0;
  MyTime::fixedDeltaTime = 0;
  MyTime::tick = 0;
  MyTime::unpauseTick = 0;
  MyTime::stageTimer = 0;
  MyTime::runTimer = 0;
  MyTime::finalSwarmTimer = 0;
  MyTime::difficultyTimer = 0;
  MyTime::cryptTimer = 0;
  MyTime::timescaleTimeRemaining = 0;
  MyTime::timeScale = 1;
  MyTime::A_Pause.Clear();
  MyTime::A_Tick.Clear();
  MyTime::A_TimeScaleChange.Clear();

  MapController::index = 0;
  MapController::isFinalBossStage = false;
  MapController::A_NewRunStarted.Clear();

  GameManager::Instance.Reset();
  GameManager::A_StageStarted.Clear();
  GameManager::A_RunStarted.Clear();
  GameManager::A_GameOver.Clear();
  GameManager::A_DungeonStarted.Clear();
  GameManager::A_DungeonEnded.Clear();
}

}  // namespace testsupport
