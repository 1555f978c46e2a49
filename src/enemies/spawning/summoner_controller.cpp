/*
 * Directs the stage's spawning by changing a list of summoners as the stage clock advances. Each
 * Tick starts at most one due timeline event, which may add a swarm or spawn minibosses, and then
 * ticks the listed summoners. When the stage time is up the final swarm replaces the list, and a
 * boss defeat empties it and moves the clock forward. The raw summoner pointers own nothing:
 * ownership lies in `summoners` and passes to `stopped_` when the summoners are stopped.
 */
#include "enemies/spawning/summoner_controller.h"

#include <cfloat>
#include <cmath>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/spawn_positions.h"
#include "enemies/spawning/summoners.h"
#include "engine/random/random.h"
#include "world/rsg_controller.h"

SummonerController::SummonerController() {
  const StageData* stage = RunState::CurrentStage();
  timeline = stage && stage->stageTimeline ? stage->stageTimeline : std::make_shared<StageTimeline>();
  stageTime = timeline->stageTime;
  if (!RunState::IsFinalBossStage()) {
    AddStageSummoner();
    auto special = BaseSummoner::Create<SpecialSkeletonSummoner>(id++, {});
    specialSkeletonSummoner = special.get();
    summoners.push_back(std::move(special));
  }
  A_BossDefeated.Add(this, &SummonerController::OnBossDied);
  subscribed_ = true;
}

SummonerController::~SummonerController() {
  Cleanup();
}

void SummonerController::AddStageSummoner() {
  auto stage = BaseSummoner::Create<StageSummoner>(id++, timeline->startEnemies);
  // The pointer is taken before the move and stays valid after it, since only ownership changes
  // hands.
  stageSummoner = stage.get();
  summoners.push_back(std::move(stage));
}

float SummonerController::GetStageTimeMax() const {
  if (RunState::IsFinalBossStage() || RsgController::HasSpawnedBossRoomBoss()) return finalBossStageTime;
  return stageTime;
}

bool SummonerController::EventsDisabled() const {
  return RunState::IsFinalBossStage() || RsgController::HasSpawnedBossRoomBoss();
}

void SummonerController::Tick() {
  if (!RunState::IsPlaying()) return;
  TickTimeline();
  // A summoner's spending never adds or drops summoners, so indices stay valid.
  for (size_t i = 0; i < summoners.size(); ++i) summoners[i]->Tick();
}

void SummonerController::TickTimeline() {
  float t = MyTime::stageTimer;
  hadEventThisTick = false;
  // This comes before the EventsDisabled return because the final swarm also has to start on the
  // final-boss stage and after a boss's death.
  if (t >= GetStageTimeMax() && !isFinalSwarmStarted) StartFinalSwarm();
  if (EventsDisabled() || isFinalSwarmStarted || isFinalBossDead) return;
  if (swarmSummoner && swarmOverAtTime <= t) {
    for (size_t i = 0; i < summoners.size(); ++i) {
      if (summoners[i].get() != swarmSummoner) continue;
      summoners[i]->Cleanup();
      summoners.erase(summoners.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    swarmSummoner = nullptr;
  }
  // If the clock has passed several events at once, they start in order on successive ticks.
  int next = currentTimelineEvent + 1;
  if (next >= 0 && next < static_cast<int>(timeline->events.size()) &&
      t >= static_cast<float>(timeline->events[static_cast<size_t>(next)].GetTimeSeconds())) {
    StartEvent(next);
    hadEventThisTick = true;
  }
  if (t >= lastAddedNewEnemyTime + timeline->checkNewEnemyInterval) TryAddNewEnemyCard(t);
}

void SummonerController::StartEvent(int index) {
  // Recorded before the switch, so an event of an unhandled type counts as played and does not
  // block the ones after it.
  currentTimelineEvent = index;
  const TimelineEvent& e = timeline->events[static_cast<size_t>(index)];
  switch (e.eTimelineEvent) {
    case ETimelineEvent::ESwarm:
      StartSwarm(e);
      break;
    case ETimelineEvent::EMiniBoss:
      StartMiniboss();
      break;
    default:
      break;  // consumed
  }
}

void SummonerController::StartSwarm(const TimelineEvent& e) {
  // An earlier swarm still running keeps buying until the summoners stop.
  auto swarm = BaseSummoner::Create<SwarmSummoner>(id++, e.enemies);
  swarmSummoner = swarm.get();
  summoners.push_back(std::move(swarm));
  if (stageSummoner) stageSummoner->SetSlowmode(0, e.duration);
  // Counted from the scheduled time, not from the tick that started it: an event at 120 s lasting
  // 30 s ends at 149.
  swarmOverAtTime = static_cast<float>(e.GetTimeSeconds()) + e.duration - 1;
  A_SwarmStarted();
}

void SummonerController::StartMiniboss() {
  // Entries are drawn without being put back, so the list is refilled only after each one has been
  // used.
  if (minibossPool.empty()) minibossPool = timeline->minibosses;
  if (minibossPool.empty()) return;
  size_t pick = static_cast<size_t>(MyRandom::Get().Next(static_cast<int32_t>(minibossPool.size())));
  EEnemy kind = minibossPool[pick];
  minibossPool.erase(minibossPool.begin() + static_cast<std::ptrdiff_t>(pick));
  EnemyManager* manager = EnemyManager::Instance.get();
  int count = RunState::BossCurses() + 1;
  for (int i = 0; i < count; ++i) {
    // The cap of 15 is below the ring's smallest radius of 20, so minibosses aim for a distance of
    // 15 from the predicted position.
    engine::Vector3 pos = SpawnPositions::GetEnemySpawnPosition(nullptr, 50, true, 15);
    if (SpawnPositions::IsInvalid(pos)) pos = RunState::PlayerPosition().value_or(engine::Vector3{});
    if (manager) manager->SpawnBoss(kind, id, EEnemyFlag::SummonerMiniboss, pos, 1);
  }
  if (stageSummoner) stageSummoner->SetSlowmode(0.25f, 20);
  minibossCount += 1;
  A_MiniBoss();
}

void SummonerController::TryAddNewEnemyCard(float t) {
  // Set before the checks, so a blocked try waits a full interval. Rounding keeps small tick
  // overshoots from adding up: 30.02 is stored as 30.
  lastAddedNewEnemyTime = std::nearbyint(t);
  if (hadEventThisTick || isFinalSwarmStarted || swarmSummoner || !stageSummoner) return;
  EEnemy selected;
  if (stageSummoner->AddEnemyToPoolAndPickNewCard(selected))
    stageSummoner->SetWaveMode({selected}, timeline->checkNewEnemyInterval * 0.5f);
}

void SummonerController::StartFinalSwarm() {
  isFinalSwarmStarted = true;
  // The old summoners must be stopped before the swarm is added, or it would be stopped along with
  // them.
  TryStopSummoners();
  auto swarm = BaseSummoner::Create<SwarmSummoner>(id++, {EEnemy::Ghost});
  finalSwarmSummoner = swarm.get();
  summoners.push_back(std::move(swarm));
  A_FinalSwarmStarted();
}

void SummonerController::TryStopSummoners() {
  if (areSummonersDestroyed) return;
  areSummonersDestroyed = true;
  // The references stay readable (the enemy counter asks the stage summoner for its target), so
  // the stopped summoners are kept, unticked, until the controller goes.
  for (auto& s : summoners) {
    s->Cleanup();
    stopped_.push_back(std::move(s));
  }
  summoners.clear();
}

std::vector<Enemy*> SummonerController::SpawnStageBoss(engine::Vector3 pos) {
  std::vector<Enemy*> bosses;
  if (stageSummoner) stageSummoner->SetSlowmode(0.5f, 30);
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager || !timeline->boss) return bosses;
  int count = RunState::BossCurses() + 1;
  for (int i = 0; i < count; ++i) {
    engine::Vector3 r = engine::Random::insideUnitSphere();
    // The offset builds on the previous boss's position, so each boss stands up to 7 from the last
    // one and the group can drift away from the altar.
    pos = pos + engine::Vector3{r.x * 7, 0, r.z * 7};
    if (Enemy* boss = manager->SpawnBoss(timeline->boss->enemyName, -1, EEnemyFlag::StageBoss, pos, 1))
      bosses.push_back(boss);
  }
  return bosses;
}

void SummonerController::OnBossDied(bool) {
  TryStopSummoners();
  isFinalBossDead = true;
  // With a stage time of 600 and a grace period of 10, the clock jumps to 590, leaving 10 s until
  // the final swarm. A clock already past that is not set back.
  float jumpTo = GetStageTimeMax() - bossDeadGracePeriod;
  if (MyTime::stageTimer < jumpTo) MyTime::stageTimer = jumpTo;
}

void SummonerController::StopFinalSwarm() {
  isFinalSwarmStarted = false;
  // StartFinalSwarm left this true, and TryStopSummoners would return at once without removing the
  // swarm. It is cleared again below so that the new stage summoner can be stopped later.
  areSummonersDestroyed = false;
  TryStopSummoners();
  AddStageSummoner();
  areSummonersDestroyed = false;
  A_FinalSwarmStopped();
}

void SummonerController::Cleanup() {
  // The event is static and outlives the controller, so the listener has to be removed. The flag
  // lets the destructor run this again after an explicit call.
  if (subscribed_) {
    subscribed_ = false;
    A_BossDefeated.Remove(this, &SummonerController::OnBossDied);
  }
  for (auto& s : summoners) s->Cleanup();
  summoners.clear();
}
