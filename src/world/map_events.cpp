/*
 * Runs the desert's storms and tumbleweeds from the physics step. Init fixes the whole storm plan
 * once; after that TickStorms compares the stage timer with either the next start or the current
 * end, so StartStorm and StopStorm alternate. The manager owns the events object and leaves it
 * null on maps without events. The effects are reached through optional hooks, so the timing works
 * the same when none is installed.
 */
#include "world/map_events.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "core/data/external_data.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "world/desert_storm.h"

namespace {
constexpr int kTornadoes = 25;
}  // namespace

// ---- Desert ----------------------------------------------------------------------------------------

std::vector<float> MapEventsDesert::PlanStorms(float stageTime, int numStorms, const std::vector<float>& u) {
  std::vector<float> times;
  // The longest storm, 18 s, and 5 s of calm after it.
  const float gapSlot = 18 + 5;
  // Time left to share among the gaps: a 600 s stage with 3 storms has 600 - 120 - 69 = 411 s.
  const float free = stageTime - 120 - gapSlot * static_cast<float>(numStorms);
  if (free < 0 || numStorms < 1 || u.size() < static_cast<size_t>(numStorms) + 1) return times;
  // -ln(u) is infinite at u = 0 and a sum of 0 (every u 1) divides by zero: both are held to the
  // smallest positive float, far below any draw but those.
  constexpr float kTiny = std::numeric_limits<float>::min();
  std::vector<float> gaps;
  float sum = 0;
  for (int i = 0; i <= numStorms; ++i) {
    const float g = -std::log(std::max(u[static_cast<size_t>(i)], kTiny));
    gaps.push_back(g);
    sum += g;
  }
  sum = std::max(sum, kTiny);
  for (float& g : gaps) g = free * (g / sum);
  // No storm starts before 30 s. The last gap is scaled with the others but not added to a start:
  // it is the free time left after the last storm.
  float t = 30 + gaps[0];
  times.push_back(t);
  for (int i = 1; i < numStorms; ++i) {
    // Successive starts lie at least 23 s apart, so even an 18 s storm is over before the next is
    // due.
    t += gapSlot + gaps[static_cast<size_t>(i)];
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  return times;
}

// The active flag is static and may still be set from an earlier stage, so it is cleared before
// the final boss return.
void MapEventsDesert::Init() {
  isActiveStorm = false;
  finalBossStage_ = RunState::IsFinalBossStage();
  if (finalBossStage_) return;
  if (spawnTornadoes) spawnTornadoes(kTornadoes);
  numStorms = MyRandom::Get().Next(1, 4);
  const StageData* stage = RunState::CurrentStage();
  const float stageTime = stage && stage->stageTimeline ? stage->stageTimeline->stageTime : 600.0f;
  std::vector<float> u;
  // One draw more than there are storms, for the gap after the last one; PlanStorms returns no
  // times if given fewer.
  for (int i = 0; i <= numStorms; ++i) u.push_back(engine::Random::value());
  stormTimes = PlanStorms(stageTime, numStorms, u);
  stormIndex = 0;
  // With no plan the next start is FLT_MAX, which the timer does not pass, so TickStorms needs no
  // empty case.
  nextStormTime = stormTimes.empty() ? FLT_MAX : stormTimes.front();
  std::string plan;
  for (float t : stormTimes) plan += (plan.empty() ? "" : ", ") + std::to_string(static_cast<int>(t));
  engine::Log::Info("Desert events: {0} storm(s) planned at [{1}] s of a {2} s stage", static_cast<int>(stormTimes.size()),
                    plan, static_cast<int>(stageTime));
}

void MapEventsDesert::Tick() {
  if (finalBossStage_) return;
  TickStorms();
  SpawnTumbleWeeds();
}

void MapEventsDesert::Cleanup() { isActiveStorm = false; }

void MapEventsDesert::TickStorms() {
  const float timer = MyTime::stageTimer;
  // One change at most per tick: a storm that ends here can be followed by a new one on the next
  // tick at the earliest.
  if (!isActiveStorm && nextStormTime < timer) StartStorm();
  else if (isActiveStorm && stormOverAtTime < timer) StopStorm();
}

void MapEventsDesert::StartStorm() {
  const float timer = MyTime::stageTimer;
  isActiveStorm = true;
  stormOverAtTime = timer + engine::Random::Range(minDuration, maxDuration);
  currentStormStartedAtTime = timer;
  engine::Log::Info("Desert storm starts at {0} s of the stage, until {1} s", static_cast<int>(timer),
                    static_cast<int>(stormOverAtTime));
  if (DesertStorm* storm = desertStorm ? desertStorm() : nullptr) storm->FadeIn();
}

void MapEventsDesert::StopStorm() {
  isActiveStorm = false;
  // The index moves on when a storm ends, not when it starts, so during a storm it still names the
  // running one.
  ++stormIndex;
  nextStormTime = stormIndex < static_cast<int>(stormTimes.size()) ? stormTimes[static_cast<size_t>(stormIndex)] : FLT_MAX;
  if (DesertStorm* storm = desertStorm ? desertStorm() : nullptr) storm->FadeOut();
}

// Timed by MyTime::time rather than the stage timer. A long gap between ticks yields one
// tumbleweed, not a backlog, because the last time is set to now.
void MapEventsDesert::SpawnTumbleWeeds() {
  if (MyTime::time < lastSpawnedTumbleweedTime + tumbleweedSpawnInterval) return;
  lastSpawnedTumbleweedTime = MyTime::time;
  if (spawnTumbleWeeds) spawnTumbleWeeds(1);
}

// ---- Manager ---------------------------------------------------------------------------------------

bool MapEventsManager::HasDesertEvents(const MapData* map) {
  if (!map) return false;
  if (map->eMap == EMap::Desert) return true;
  const auto* content = dynamic_cast<const VantreloExternalMapData*>(map);
  // The typeid test asks for exactly this class: an object of a class derived from it passes the
  // cast but gets no desert events.
  return content && typeid(*map) == typeid(VantreloExternalMapData) && content->enemyPoolMap == EMap::Desert;
}

void MapEventsManager::Start() {
  if (HasDesertEvents(RunState::CurrentMap())) mapEvents = std::make_unique<MapEventsDesert>();
  if (mapEvents) mapEvents->Init();
}

void MapEventsManager::FixedUpdate() {
  if (mapEvents) mapEvents->Tick();
}

// Cleared here because the static storm flag would otherwise outlive the scene.
void MapEventsManager::OnDestroy() {
  if (mapEvents) mapEvents->Cleanup();
}
