#include "core/run/game_manager.h"

#include "core/run/map_controller.h"
#include "core/time/my_time.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy_manager.h"
#include "progression/challenges_tracker.h"

void GameManager::TryInit() {
  if (inited) return;
  inited = true;
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
}

bool GameManager::IsFinalSwarm() const {
  EnemyManager* enemies = EnemyManager::Instance.get();
  return enemies && enemies->IsFinalSwarm();
}

void GameManager::StartDungeon(float timeToComplete) {
  isDungeonOvertime = false;
  isCrypt = true;
  cryptIndex += 1;
  dungeonTimeToComplete = timeToComplete;
  MyTime::cryptTimer = 0;
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_CRYPT)) {
    if (const ChallengeData* challenge = ChallengesTracker::GetCurrentChallenge())
      dungeonTimeToComplete = static_cast<float>(challenge->targetValue);
  }
  A_DungeonStarted.Raise();
}

void GameManager::StopDungeon() {
  isCrypt = false;
  isDungeonOvertime = false;
  A_DungeonEnded.Raise();
}

void GameManager::Start() {
  if (Instance.get() != this) return;
  FinalFightController::isFightingFinalBoss = false;
  A_StageStarted.Raise();
  if (MapController::IsFirstStage()) {
    HasRaisedRunStarted = true;
    A_RunStarted.Raise();
  }
}
