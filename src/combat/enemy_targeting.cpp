/*
 * Finds the enemies around a point and picks one to aim at. A sphere query fills one shared
 * buffer, which later queries reuse while its stored parameters still match; the copying variant
 * then duplicates that answer into a buffer kept per owner class. GetEnemy scans first, then hands
 * the buffer to the random, closest or smart choice. These filter entries through Candidate and,
 * when vision is asked for, cast a ray against obstructions. Init hooks Reset to the run start,
 * which drops the per-class copies.
 */
#include "combat/enemy_targeting.h"

#include <array>
#include <cmath>
#include <limits>

#include "combat/combat_context.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

namespace {

float SqrDistance(engine::Vector3 a, engine::Vector3 b) { return (a - b).sqrMagnitude(); }

// Normalised, or zero when 1e-5 long or shorter.
engine::Vector3 Direction(engine::Vector3 v) {
  float length = v.magnitude();
  return length > 1e-5f ? v / length : engine::Vector3::zero;
}

// The overlap writes raw pointers here before they become handles.
std::vector<engine::Collider*>& Scratch() {
  // As long as the shared buffer, so whatever fits here also fits there when GetEnemiesInRadius
  // copies it.
  static std::vector<engine::Collider*> scratch(static_cast<size_t>(EnemyTargeting::BufferSize()));
  return scratch;
}

}  // namespace

// Compares squared lengths to spare a root. A query 1.9 units away, 0.03 s later and 0.5 wider
// matches (3.61 < 4); one exactly 2 units away does not.
bool EnemyScanContainer::IsEqual(engine::Vector3 p, float t, float r) const {
  engine::Vector3 d = position - p;
  float sqr = d.x * d.x + d.y * d.y + d.z * d.z;
  return sqr < distThresholdSqr && std::fabs(time - t) < timeThreshold && std::fabs(range - r) < rangeThreshold;
}

int EnemyTargeting::BufferSize() { return EnemyManager::maxNumEnemiesPooled + 1; }

EnemyTargeting::ColliderBuffer& EnemyTargeting::EnemyBuffer() {
  static ColliderBuffer enemyBuffer(static_cast<size_t>(BufferSize()));
  return enemyBuffer;
}

void EnemyTargeting::Init() { RunState::A_RunStarted.Add(&EnemyTargeting::Reset); }

void EnemyTargeting::Cleanup() { RunState::A_RunStarted.Remove(&EnemyTargeting::Reset); }

// The shared scan cache is never reset; its far-away initial container makes the first query miss.
void EnemyTargeting::Reset() { buffers.clear(); }

int EnemyTargeting::GetEnemiesInRadius(engine::Vector3 position, float range, const ColliderBuffer*& enemies) {
  ColliderBuffer& buffer = EnemyBuffer();
  enemies = &buffer;
  if (currentBufferContainer.IsEqual(position, MyTime::time, range)) return currentBufferCount;
  std::vector<engine::Collider*>& scratch = Scratch();
  int count = engine::Physics::OverlapSphereNonAlloc(position, range, scratch, CombatContext::Layers().whatIsEnemy,
                                                     engine::QueryTriggerInteraction::Ignore);
  // Only the first count entries are rewritten. Those behind them are left from earlier queries,
  // so callers must stop at the returned count.
  for (int i = 0; i < count; ++i) buffer[static_cast<size_t>(i)] = scratch[static_cast<size_t>(i)];
  currentBufferCount = count;
  currentBufferContainer.Set(position, MyTime::time, range);
  queriesRun += 1;
  return count;
}

// The copy survives other classes' queries, but the next call from the same class overwrites it.
// Map nodes do not move on insertion, so the returned pointer holds until Reset clears the map.
int EnemyTargeting::GetEnemiesInRadiusSafe(std::type_index ownerClass, engine::Vector3 position, float range,
                                           const ColliderBuffer*& buffer) {
  const ColliderBuffer* shared = nullptr;
  int count = GetEnemiesInRadius(position, range, shared);
  auto it = buffers.find(ownerClass);
  if (it == buffers.end()) it = buffers.emplace(ownerClass, ColliderBuffer(static_cast<size_t>(BufferSize()))).first;
  ColliderBuffer& copy = it->second;
  for (int i = 0; i < count; ++i) copy[static_cast<size_t>(i)] = (*shared)[static_cast<size_t>(i)];
  buffer = &copy;
  return count;
}

Enemy* EnemyTargeting::GetEnemy(engine::Vector3 position, float range, int projectileIndex, bool useVision,
                                const engine::GameObject* exceptObject) {
  const ColliderBuffer* enemies = nullptr;
  int count = GetEnemiesInRadius(position, range, enemies);
  if (ShouldPickRandom(projectileIndex, CombatContext::Targeting().randomEnemyTargeting))
    return GetRandomEnemy(*enemies, count, position, useVision, exceptObject);
  return GetTargetedEnemy(*enemies, count, position, useVision, exceptObject);
}

// With a ratio of 0.25, index 3 is the first random pick (floor(1) > floor(0.75)), then 7 and 11.
// A negative or NaN ratio picks none.
bool EnemyTargeting::ShouldPickRandom(int idx, float ratio) {
  if (idx < 1 || ratio < 0 || std::isnan(ratio)) return false;
  if (ratio >= 1) return true;
  if (!(ratio > 0)) return false;
  // Adding 1 after the conversion to double keeps the largest index from overflowing.
  double next = std::floor((static_cast<double>(idx) + 1) * ratio);
  double here = std::floor(static_cast<double>(idx) * ratio);
  return next > here;
}

Enemy* EnemyTargeting::GetTargetedEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position,
                                        bool useVision, const engine::GameObject* exceptObject) {
  if (CombatContext::Targeting().enemyTargetingMode != static_cast<int>(EEnemyTargetingMode::SmartAim))
    return GetClosestEnemy(colliders, count, position, useVision, exceptObject);
  return GetSmartEnemy(colliders, count, position, useVision, exceptObject);
}

// The exclusion compares the collider's own game object, so exceptObject must be the object that
// carries the collider.
Enemy* EnemyTargeting::Candidate(const engine::Handle<engine::Collider>& entry,
                                 const engine::GameObject* exceptObject) {
  engine::Collider* collider = entry.get();
  if (!collider || &collider->gameObject() == exceptObject) return nullptr;
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager) return nullptr;
  Enemy* enemy = nullptr;
  if (!manager->GetEnemy(collider, enemy) || !enemy || enemy->IsDeadOrDyingNextFrame()) return nullptr;
  return enemy;
}

// The ray ends at the target, so obstructions behind it do not count. A zero distance returns
// early, since it has no direction to divide out.
bool EnemyTargeting::IsVisible(engine::Vector3 from, engine::Vector3 to) {
  engine::Vector3 d = to - from;
  float distance = d.magnitude();
  if (distance <= 0) return true;
  return !engine::Physics::Raycast(from, d / distance, distance, CombatContext::Layers().whatIsProjectileObstruction,
                                   engine::QueryTriggerInteraction::Ignore);
}

// Wraps around the end: with 5 entries and start 3 the order is 3, 4, 0, 1, 2. Null comes back
// only after each entry has been rejected.
Enemy* EnemyTargeting::GetRandomEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position,
                                      bool useVision, const engine::GameObject* exceptObject) {
  if (count <= 0) return nullptr;
  int start = engine::Random::Range(0, count);
  for (int k = 0; k < count; ++k) {
    const auto& entry = colliders[static_cast<size_t>((start + k) % count)];
    Enemy* enemy = Candidate(entry, exceptObject);
    if (!enemy) continue;
    if (useVision) {
      engine::Vector3 centre = enemy->GetCenterPosition();
      // With vision on, an enemy whose centre practically coincides with the position is passed
      // over, although IsVisible would accept a zero distance.
      if (SqrDistance(centre, position) < 0.001f * 0.001f || !IsVisible(position, centre)) continue;
    }
    return enemy;
  }
  return nullptr;
}

// The distance test comes before the ray, so rays are spent only on enemies nearer than the best
// so far. A hidden enemy does not lower bestSqr, so a farther visible one can still win. On a tie
// the earlier entry stays.
Enemy* EnemyTargeting::GetClosestEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position,
                                       bool useVision, const engine::GameObject* exceptObject) {
  Enemy* best = nullptr;
  float bestSqr = std::numeric_limits<float>::infinity();
  for (int i = 0; i < count; ++i) {
    Enemy* enemy = Candidate(colliders[static_cast<size_t>(i)], exceptObject);
    if (!enemy) continue;
    engine::Vector3 centre = enemy->GetCenterPosition();
    float sqr = SqrDistance(centre, position);
    if (!(sqr < bestSqr)) continue;
    if (useVision && (sqr < 0.001f * 0.001f || !IsVisible(position, centre))) continue;
    best = enemy;
    bestSqr = sqr;
  }
  return best;
}

// The +2 outranks everything else, as even a boss straight ahead stays below 1.7. An enemy 4 units
// behind scores 0.2 + 2 = 2.2, one 1 unit ahead 0.5 + 0.2 = 0.7.
Enemy* EnemyTargeting::GetSmartEnemy(const ColliderBuffer& colliders, int count, engine::Vector3 position,
                                     bool useVision, const engine::GameObject* exceptObject) {
  if (count <= 0) return nullptr;
  engine::Vector3 f = Direction(CombatContext::PlayerModelForward());
  Enemy* best = nullptr;
  float bestScore = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < count; ++i) {
    Enemy* enemy = Candidate(colliders[static_cast<size_t>(i)], exceptObject);
    if (!enemy) continue;
    engine::Vector3 toEnemy = enemy->GetCenterPosition() - position;
    if (toEnemy.sqrMagnitude() < 0.001f) continue;
    float d = toEnemy.magnitude();
    engine::Vector3 u = d > 1e-5f ? toEnemy / d : engine::Vector3::zero;
    // Clamped so that an enemy behind counts like one at the side instead of losing score.
    float a = std::max(0.0f, engine::Vector3::Dot(f, u));
    float score = 1 / (d + 1) + 0.2f * a;
    if (a < 0.2f && d < 6) score += 2;
    if (enemy->IsBoss()) score += 0.5f;
    if (!(score > bestScore)) continue;
    if (useVision && engine::Physics::Raycast(position, u, d, CombatContext::Layers().whatIsProjectileObstruction,
                                              engine::QueryTriggerInteraction::Ignore))
      continue;
    best = enemy;
    bestScore = score;
  }
  return best;
}

// Skips the aiming settings: neither the random share nor the targeting mode is read.
Enemy* EnemyTargeting::GetRandomEnemyInRadius(engine::Vector3 position, float range, bool useVision,
                                              const engine::GameObject* exceptObject) {
  const ColliderBuffer* enemies = nullptr;
  int count = GetEnemiesInRadius(position, range, enemies);
  return GetRandomEnemy(*enemies, count, position, useVision, exceptObject);
}
