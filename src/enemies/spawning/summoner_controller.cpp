#include "enemies/spawning/summoner_controller.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "world/rsg_controller.h"

float SummonerController::GetStageTimeMax() const {
  if (RunState::IsFinalBossStage() || RsgController::HasSpawnedBossRoomBoss()) return finalBossStageTime;
  return stageTime;
}

void SummonerController::Tick() {
  if (!isFinalSwarm && MyTime::stageTimer >= GetStageTimeMax()) isFinalSwarm = true;
}
