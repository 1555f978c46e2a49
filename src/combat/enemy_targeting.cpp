#include "combat/enemy_targeting.h"

#include <cmath>

#include "core/run/game_manager.h"

bool EnemyScanContainer::IsEqual(engine::Vector3 p, float t, float r) const {
  engine::Vector3 d = position - p;
  float sqr = d.x * d.x + d.y * d.y + d.z * d.z;
  return sqr < distThresholdSqr && std::fabs(time - t) < timeThreshold && std::fabs(range - r) < rangeThreshold;
}

void EnemyTargeting::Init() { GameManager::A_RunStarted.Add(&EnemyTargeting::Reset); }

void EnemyTargeting::Cleanup() { GameManager::A_RunStarted.Remove(&EnemyTargeting::Reset); }

// The shared scan cache is never reset; its far-away initial container makes the first query miss.
void EnemyTargeting::Reset() { buffers.clear(); }
