/*
 * Holds a run to its time limit through three event subscriptions and a check on each tick. A
 * stage start clears the boss flag and works out the time left, a final boss's defeat sets the
 * flag, and Tick kills the player at the limit while it is unset.
 */
#include "progression/challenge_modifier_speedrun.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/math/math.h"
#include "progression/challenges_tracker.h"

void ChallengeModifierSpeedrun::Init(const ChallengeData&) {
  Cleanup();
  stageToken_ = RunState::A_StageStarted.AddLambda([this] { OnStageStarted(); });
  altarToken_ = SummonerController::A_BossDefeated.AddLambda([this](bool) {
    if (ChallengesTracker::IsTierFinalStage()) isFinalBossKilled = true;
  });
  // The final fight announces its boss on the altars' event: on the final-boss stage it is the final boss.
  finalToken_ = FinalFightController::A_BossDefeated.AddLambda([this](bool) {
    if (RunState::IsFinalBossStage()) isFinalBossKilled = true;
  });
}

void ChallengeModifierSpeedrun::Cleanup() {
  if (stageToken_) RunState::A_StageStarted.RemoveToken(stageToken_);
  if (altarToken_) SummonerController::A_BossDefeated.RemoveToken(altarToken_);
  if (finalToken_) FinalFightController::A_BossDefeated.RemoveToken(finalToken_);
  stageToken_ = altarToken_ = finalToken_ = 0;
}

std::unique_ptr<ChallengeModifier> ChallengeModifierSpeedrun::Clone() const {
  auto copy = std::make_unique<ChallengeModifierSpeedrun>(*this);
  // The copied tokens belong to the original; if kept, the copy's destructor would end the
  // original's subscriptions.
  copy->stageToken_ = copy->altarToken_ = copy->finalToken_ = 0;  // a copy subscribes in its own Init
  return copy;
}

void ChallengeModifierSpeedrun::OnStageStarted() {
  isFinalBossKilled = false;
  // With a limit of 12 minutes and 500.4 s on the run timer, 720 - 500.4 = 219.6 becomes 220.
  timeLeftOnStage = engine::Mathf::Round(timeLimitMinutes * 60.0f - MyTime::runTimer);
}

void ChallengeModifierSpeedrun::Tick() {
  if (!RunState::HasStage() || !RunState::IsPlaying() || isFinalBossKilled) return;
  if (MyTime::runTimer >= timeLimitMinutes * 60.0f) KillPlayer();
}
