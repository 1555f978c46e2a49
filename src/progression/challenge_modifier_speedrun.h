#pragma once
// The speedrun rule: each stage allows only what is left of the challenge's time limit (the game
// manager caps the stage length at timeLeftOnStage while this rule's name is "speedrun"), and the
// run ends at the limit.
#include <memory>

#include "progression/challenge_data.h"

class ChallengeModifierSpeedrun : public ChallengeModifier {
 public:
  float timeLimitMinutes = 30;
  bool isFinalBossKilled = false;
  float timeLeftOnStage = 0;  // seconds; set when a stage starts

  ChallengeModifierSpeedrun() = default;
  ChallengeModifierSpeedrun(const ChallengeModifierSpeedrun& other) = default;
  ~ChallengeModifierSpeedrun() override { Cleanup(); }

  void Init(const ChallengeData& challengeData) override;
  void Cleanup() override;
  std::unique_ptr<ChallengeModifier> Clone() const override;
  // At the limit the player is killed, unless the final boss or the tier-final altar's bosses fell.
  void Tick() override;

  // The limit minus the run so far, rounded half to even.
  void OnStageStarted();

 private:
  uint64_t stageToken_ = 0, altarToken_ = 0, finalToken_ = 0;
};
