/*
 * Runs the stage's announcements and its crypt state. One instance claims the static handle in
 * TryInit, and Start and OnDestroy do nothing for any other. Starting a crypt sets its state and
 * lifts enemy collisions with the world before announcing it; stopping undoes both, sends the
 * living enemies away, then announces the end.
 */
#include "core/run/game_manager.h"

#include "core/run/map_controller.h"
#include "core/time/my_time.h"
#include "engine/physics/physics.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy_manager.h"
#include "progression/challenges_tracker.h"

namespace {

// Inside a crypt enemies pass through ground and objects, so they can reach the player from
// wherever they spawn.
void SetEnemiesIgnoreWorld(bool ignore) {
  int enemy = engine::LayerMask::NameToLayer("Enemy");
  // A negative index means the layer name is unknown, and it must not reach the collision call.
  if (enemy < 0) return;
  for (const char* other : {"Ground", "Object"}) {
    int layer = engine::LayerMask::NameToLayer(other);
    if (layer >= 0) engine::Physics::IgnoreLayerCollision(enemy, layer, ignore);
  }
}

}  // namespace

void GameManager::TryInit() {
  if (inited) return;
  // Set before the claim, so a rejected duplicate doesn't try again on a later call.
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

void GameManager::OnTeleportAway() {
  isGameOver = true;
  A_GameOver.Raise();
}

void GameManager::StartDungeon(float timeToComplete) {
  isDungeonOvertime = false;
  isCrypt = true;
  cryptIndex += 1;
  dungeonTimeToComplete = timeToComplete;
  MyTime::cryptTimer = 0;
  // Under this challenge modifier the challenge's target value replaces the caller's time limit,
  // before subscribers can read it.
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_CRYPT)) {
    if (const ChallengeData* challenge = ChallengesTracker::GetCurrentChallenge())
      dungeonTimeToComplete = static_cast<float>(challenge->targetValue);
  }
  SetEnemiesIgnoreWorld(true);
  A_DungeonStarted.Raise();
}

void GameManager::StopDungeon() {
  isCrypt = false;
  isDungeonOvertime = false;
  // The crypt's enemies leave with it.
  if (EnemyManager* enemies = EnemyManager::Instance.get()) {
    for (auto& [id, handle] : enemies->enemies)
      if (Enemy* enemy = handle.get(); enemy && !enemy->IsDead()) enemy->ReleaseToPoolNextFrame();
  }
  SetEnemiesIgnoreWorld(false);
  A_DungeonEnded.Raise();
}

void GameManager::Start() {
  // A duplicate that is on its way out must not announce the stage a second time.
  if (Instance.get() != this) return;
  // The flag is static and outlives a stage, so it is cleared before subscribers hear of the new
  // one.
  FinalFightController::isFightingFinalBoss = false;
  A_StageStarted.Raise();
  if (MapController::IsFirstStage()) {
    HasRaisedRunStarted = true;
    A_RunStarted.Raise();
  }
}

void GameManager::OnDestroy() {
  // Without this check, a duplicate's removal would restore enemy collisions while the real
  // manager's crypt is still running.
  if (Instance.get() != this) return;
  SetEnemiesIgnoreWorld(false);
}
