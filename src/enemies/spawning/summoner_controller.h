#pragma once
// Spends the stage's spawn credits along its timeline. This holds the stage length and the final
// swarm, which the game clock and the game manager read; the spending itself grows here.
class SummonerController {
 public:
  static constexpr float finalBossStageTime = 600.0f;

  float stageTime = 0;        // the stage timeline's length in seconds
  bool isFinalSwarm = false;  // the final swarm has started; it never stops on this stage
  int minibossCount = 0;      // miniboss events already run on this stage

  // 600 once the crypt boss room has spawned its boss or on the final-boss stage, else stageTime.
  float GetStageTimeMax() const;
  // Per physics step: the final swarm starts once the stage timer reaches the stage length.
  void Tick();
};
