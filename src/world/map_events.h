#pragma once
// A map's ambient events during a stage. The stage scene's MapEventsManager picks the events of
// the current map when it starts and ticks them every physics step; only the desert has any: 25
// tornadoes, one to three sandstorms at planned times, and a tumbleweed every 2.2 s.
#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/core.h"

class DesertStorm;
class MapData;

class MapEvents {
 public:
  virtual ~MapEvents() = default;
  virtual void Tick() = 0;
  virtual void Init() = 0;
  virtual void Cleanup() = 0;
};

class MapEventsDesert : public MapEvents {
 public:
  int numStorms = 0;
  std::vector<float> stormTimes;  // planned starts in stage seconds, ascending
  float minDuration = 8;
  float maxDuration = 18;
  float nextStormTime = FLT_MAX;
  float stormOverAtTime = 0;
  int stormIndex = 0;
  float tumbleweedSpawnInterval = 2.2f;
  float lastSpawnedTumbleweedTime = 0;

  // Process scope: they outlive stages; Init and Cleanup clear the storm.
  static inline bool isActiveStorm = false;
  static inline float currentStormStartedAtTime = 0;
  static bool IsActiveStorm() { return isActiveStorm; }
  float minGapBetweenStorms() const { return maxDuration + 5; }

  // What the events ask of the effect hub (installed by the run layer with the stage scene).
  static inline std::function<void(int)> spawnTornadoes;
  static inline std::function<void(int)> spawnTumbleWeeds;
  static inline std::function<DesertStorm*()> desertStorm;

  void Init() override;
  void Tick() override;
  void Cleanup() override;
  // The storm plan for a stage of `stageTime` seconds: `numStorms` starts, each gap -ln(u) of the
  // draws `u` (numStorms + 1 of them) scaled so that the gaps fill the free time. Empty when the
  // stage is too short for them.
  static std::vector<float> PlanStorms(float stageTime, int numStorms, const std::vector<float>& u);
  void StartStorm();
  void StopStorm();
  void TickStorms();
  void SpawnTumbleWeeds();

 private:
  bool finalBossStage_ = false;
};

class MapEventsManager : public engine::Component {
 public:
  std::unique_ptr<MapEvents> mapEvents;

  // Desert, or a content map built on the desert's enemy pool.
  static bool HasDesertEvents(const MapData* map);

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
};
