#include "enemies/spawning/summoner_controller.h"

#include "core/run/map_controller.h"
#include "core/time/my_time.h"
#include "world/rsg_controller.h"

float SummonerController::GetStageTimeMax() const {
  if (MapController::isFinalBossStage || RsgController::HasSpawnedBossRoomBoss()) return finalBossStageTime;
  return stageTime;
}

void SummonerController::Tick() {
  if (!isFinalSwarm && MyTime::stageTimer >= GetStageTimeMax()) isFinalSwarm = true;
}
