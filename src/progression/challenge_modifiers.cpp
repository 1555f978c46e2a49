/*
 * Connects two challenge rules to combat events: damage to an enemy kills the player, and a boss's
 * defeat on the tier's final stage completes the challenge. Init subscribes and Cleanup
 * unsubscribes.
 */
#include "progression/challenge_modifiers.h"

#include "enemies/bosses/final_fight_controller.h"
#include "world/rsg_controller.h"
#include "enemies/enemy.h"
#include "enemies/spawning/summoner_controller.h"
#include "progression/challenges_tracker.h"

void ChallengeModifierNoDamageToEnemies::Init(const ChallengeData&) {
  Cleanup();
  token_ = Enemy::A_Damage.AddLambda([](Enemy*, DamageContainer&) { KillPlayer(); });
}

void ChallengeModifierNoDamageToEnemies::Cleanup() {
  if (token_) Enemy::A_Damage.RemoveToken(token_);
  token_ = 0;
}

void ChallengeWinConditionKillTierBoss::Init(const ChallengeData&) {
  // The three handlers hold this, so they must be gone before the object is. Clearing first also
  // keeps a repeated Init from doubling them.
  Cleanup();
  altar_ = SummonerController::A_BossDefeated.AddLambda([this](bool) { OnBossDefeated(); });
  final_ = FinalFightController::A_BossDefeated.AddLambda([this](bool) { OnBossDefeated(); });
  graveyard_ = CryptBossRoom::A_BossDied.AddLambda([this] { OnBossDefeated(); });
}

void ChallengeWinConditionKillTierBoss::Cleanup() {
  if (altar_) SummonerController::A_BossDefeated.RemoveToken(altar_);
  if (final_) FinalFightController::A_BossDefeated.RemoveToken(final_);
  if (graveyard_) CryptBossRoom::A_BossDied.RemoveToken(graveyard_);
  altar_ = final_ = graveyard_ = 0;
}

void ChallengeWinConditionKillTierBoss::OnBossDefeated() {
  // Bosses beaten on earlier stages are ignored.
  if (ChallengesTracker::IsTierFinalStage()) ChallengeCompleted();
}
