#pragma once
// The stage's spawn director: owns the stage's summoners and plays its timeline (start kinds, timed
// swarms and minibosses, a new kind every interval, the final swarm when the stage time is up, the
// stage boss from the altar).
#include <memory>
#include <vector>

#include "core/data/map_data.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

class BaseSummoner;
class StageSummoner;
class SpecialSkeletonSummoner;
class Enemy;

class SummonerController {
 public:
  static constexpr float finalBossStageTime = 600.0f;

  // A timeline swarm started; a miniboss event spawned its minibosses; the final swarm started or
  // was stopped.
  static inline engine::Event<> A_SwarmStarted;
  static inline engine::Event<> A_MiniBoss;
  static inline engine::Event<> A_FinalSwarmStarted;
  static inline engine::Event<> A_FinalSwarmStopped;
  // The boss altar's last boss is gone, or the crypt's boss fight is over (argument not read).
  // Raised by whoever holds the boss; the director listens.
  static inline engine::Event<bool> A_BossDefeated;

  std::shared_ptr<StageTimeline> timeline;  // never none: an empty timeline when the stage has none
  float stageTime = 0;                      // the stage timeline's length in seconds
  std::vector<std::unique_ptr<BaseSummoner>> summoners;
  StageSummoner* stageSummoner = nullptr;
  SpecialSkeletonSummoner* specialSkeletonSummoner = nullptr;
  BaseSummoner* swarmSummoner = nullptr;
  BaseSummoner* finalSwarmSummoner = nullptr;
  int id = 0;  // the next summoner id
  int currentTimelineEvent = -1;
  float lastAddedNewEnemyTime = 0;
  bool hadEventThisTick = false;
  float swarmOverAtTime = 0;
  std::vector<EEnemy> minibossPool;
  int minibossCount = 0;  // miniboss events already run on this stage
  bool isFinalSwarmStarted = false;
  float bossDeadGracePeriod = 10;
  bool isFinalBossDead = false;
  bool areSummonersDestroyed = false;

  // Reads the current stage's timeline and makes the stage and special skeleton summoners (none
  // on the final-boss stage).
  SummonerController();
  ~SummonerController();
  SummonerController(const SummonerController&) = delete;
  SummonerController& operator=(const SummonerController&) = delete;

  // 600 once the crypt boss room has spawned its boss or on the final-boss stage, else stageTime.
  float GetStageTimeMax() const;
  bool IsFinalSwarm() const { return isFinalSwarmStarted; }
  // Per physics step while the game plays: the timeline, then every summoner in order.
  void Tick();
  std::vector<Enemy*> SpawnStageBoss(engine::Vector3 pos);
  void StopFinalSwarm();
  void Cleanup();

 private:
  void TickTimeline();
  bool EventsDisabled() const;
  void StartEvent(int index);
  void StartSwarm(const TimelineEvent& e);
  void StartMiniboss();
  void TryAddNewEnemyCard(float t);
  void StartFinalSwarm();
  void TryStopSummoners();
  void OnBossDied(bool isLastStage);
  void AddStageSummoner();
  bool subscribed_ = false;
  std::vector<std::unique_ptr<BaseSummoner>> stopped_;  // cleaned up, never ticked again
};
