#pragma once
// The static enemy scan that weapons, projectiles and items share. A sphere query's answer is
// cached and handed to any later query close enough in place, time and radius (the answer then
// belongs to the earlier query's centre and radius); callers that must keep an answer while other
// queries run get a copy in a buffer of their own class. The aiming choice follows two settings:
// smart or closest aim, and a share of a burst's later projectiles that pick a random enemy.
#include <map>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/text/enum.h"

class Enemy;
namespace engine {
class Collider;
}

#define QR_EENEMYTARGETINGMODE(X) X(SmartAim, 0) X(ClosestEnemy, 1)
QR_ENUM(EEnemyTargetingMode, int32_t, QR_EENEMYTARGETINGMODE)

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

  // The enemy pool's maximum + 1 entries: room for every enemy that can exist.
  static int BufferSize();
  // The result of the last real sphere query and its parameters. Made on first use.
  static ColliderBuffer& EnemyBuffer();
  static inline EnemyScanContainer currentBufferContainer;
  static inline int currentBufferCount = 0;
  // Real sphere queries run so far (the cache's misses).
  static inline int64_t queriesRun = 0;
  // Per-class copy buffers; all objects of one class share one. Emptied at every run start.
  static inline std::map<std::type_index, ColliderBuffer> buffers;
  static inline const std::type_index nullType{typeid(void)};

  static void Init();
  static void Cleanup();
  static void Reset();

  // The shared scan: the cached answer when the last real query lies within 2 units, 0.04 s of
  // game time and 1 unit of range, else a new overlap query on the enemy layers (triggers
  // ignored). `enemies` is the shared buffer, valid until the next real query.
  static int GetEnemiesInRadius(engine::Vector3 position, float range, const ColliderBuffer*& enemies);
  // The shared scan, copied into the buffer of the owner's class (nullType without an owner).
  static int GetEnemiesInRadiusSafe(std::type_index ownerClass, engine::Vector3 position, float range,
                                    const ColliderBuffer*& buffer);
  template <class T>
  static int GetEnemiesInRadiusSafe(const T* owner, engine::Vector3 position, float range,
                                    const ColliderBuffer*& buffer) {
    return GetEnemiesInRadiusSafe(owner ? std::type_index(typeid(*owner)) : nullType, position, range, buffer);
  }

  // The enemy a projectile of a burst aims at: random by the settings' share, else targeted.
  static Enemy* GetEnemy(engine::Vector3 position, float range, int projectileIndex, bool useVision,
                         const engine::GameObject* exceptObject);
  // Index 0 never; a ratio of 1 or more always; else exactly when floor((idx + 1) x ratio) >
  // floor(idx x ratio), which spreads the random picks evenly through the burst.
  static bool ShouldPickRandom(int idx, float ratio);
  // Closest when the targeting mode is not smart aim, else the smart aim.
  static Enemy* GetTargetedEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position, bool useVision,
                                 const engine::GameObject* exceptObject);
  // From a random start (the engine's random), the first candidate walking the entries once.
  static Enemy* GetRandomEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position, bool useVision,
                               const engine::GameObject* exceptObject);
  static Enemy* GetClosestEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position, bool useVision,
                                const engine::GameObject* exceptObject);
  // Score 1 / (d + 1) + 0.2 x facing; +2 for a close enemy beside or behind the player's model;
  // +0.5 for bosses. The best score that is in sight (with useVision) wins.
  static Enemy* GetSmartEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position, bool useVision,
                              const engine::GameObject* exceptObject);
  static Enemy* GetRandomEnemyInRadius(engine::Vector3 position, float range, bool useVision,
                                       const engine::GameObject* exceptObject);

 private:
  // A live registered enemy that is not the excluded object and not dying; null otherwise.
  static Enemy* Candidate(const engine::Handle<engine::Collider>& entry, const engine::GameObject* exceptObject);
  static bool IsVisible(engine::Vector3 from, engine::Vector3 to);
};
