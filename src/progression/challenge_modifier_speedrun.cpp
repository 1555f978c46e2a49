#include "progression/challenge_modifier_speedrun.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/math/math.h"

void ChallengeModifierSpeedrun::Init(const ChallengeData&) {
  Cleanup();
  stageToken_ = RunState::A_StageStarted.AddLambda([this] { OnStageStarted(); });
}

void ChallengeModifierSpeedrun::Cleanup() {
  if (stageToken_) RunState::A_StageStarted.RemoveToken(stageToken_);
  stageToken_ = 0;
}

std::unique_ptr<ChallengeModifier> ChallengeModifierSpeedrun::Clone() const {
  auto copy = std::make_unique<ChallengeModifierSpeedrun>(*this);
  copy->stageToken_ = 0;  // a copy subscribes in its own Init
  return copy;
}

void ChallengeModifierSpeedrun::OnStageStarted() {
  isFinalBossKilled = false;
  timeLeftOnStage = engine::Mathf::Round(timeLimitMinutes * 60.0f - MyTime::runTimer);
}
