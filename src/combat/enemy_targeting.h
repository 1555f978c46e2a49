#pragma once
// The static enemy scan that weapons, projectiles and items share. A sphere query's answer is
// cached and handed to any later query close enough in place, time and radius; callers that must
// keep an answer while other queries run get a copy in a buffer of their own class.
#include <map>
#include <typeindex>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
}

// The parameters of one sphere query.
struct EnemyScanContainer {
  static constexpr float distThreshold = 2;
  static constexpr float distThresholdSqr = 4;
  static constexpr float timeThreshold = 0.04f;
  static constexpr float rangeThreshold = 1;

  float range = -1;
  float time = -9999;
  engine::Vector3 position{-9999, -9999, -9999};

  EnemyScanContainer() = default;
  EnemyScanContainer(engine::Vector3 p, float t, float r) { Set(p, t, r); }
  void Set(engine::Vector3 p, float t, float r) {
    position = p;
    time = t;
    range = r;
  }
  // Close enough to reuse: all three differences strictly inside their thresholds.
  bool IsEqual(engine::Vector3 p, float t, float r) const;
  bool IsEqual(const EnemyScanContainer& other) const { return IsEqual(other.position, other.time, other.range); }
};

class EnemyTargeting {
 public:
  using ColliderBuffer = std::vector<engine::Handle<engine::Collider>>;

  // Per-class copy buffers; all objects of one class share one. Emptied at every run start.
  static inline std::map<std::type_index, ColliderBuffer> buffers;
  static inline EnemyScanContainer currentBufferContainer;
  static inline int currentBufferCount = 0;

  static void Init();
  static void Cleanup();
  static void Reset();
};
