#include "enemies/spawning/spawn_positions.h"

#include <cmath>

#include "core/run/game_manager.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "world/map_info.h"

namespace {

bool CastDown(engine::Vector3 from, int mask, engine::Vector3& point) {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(from, engine::Vector3::down, hit, FLT_MAX, mask, engine::QueryTriggerInteraction::Ignore))
    return false;
  point = hit.point;
  return true;
}

}  // namespace

engine::Vector3 SpawnPositions::GetEnemySpawnPositionAroundPoint(engine::Vector3 pos, float minRadius,
                                                                 float maxRadius, int attempts, bool onlyGround,
                                                                 float fromHeight) {
  int mask = engine::kAllLayers;
  if (GameManager* gm = GameManager::Instance.get()) mask = onlyGround ? gm->whatIsGround : gm->whatIsGroundAndObjects;
  for (int i = 0; i < attempts; ++i) {
    float angle = engine::Random::Range(0.0f, 2.0f * engine::Mathf::PI);
    float distance = engine::Random::Range(minRadius, maxRadius);
    engine::Vector3 from(pos.x + std::cos(angle) * distance, pos.y + fromHeight, pos.z + std::sin(angle) * distance);
    engine::Vector3 point;
    if (CastDown(from, mask, point)) return point;
  }
  return INVALID_POS;
}

engine::Vector3 SpawnPositions::GetRandomSpawnPositionOnMap(float extraHeight) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return INVALID_POS;
  engine::Vector3 lower = MapInfo::mapBoundsLower;
  engine::Vector3 upper = MapInfo::mapBoundsUpper;
  for (int i = 0; i < randomMapAttempts; ++i) {
    engine::Vector3 from(engine::Random::Range(lower.x, upper.x), upper.y + 1.0f, engine::Random::Range(lower.z, upper.z));
    engine::Vector3 point;
    if (CastDown(from, gm->whatIsGroundAndObjects, point)) return point + engine::Vector3::up * extraHeight;
  }
  return INVALID_POS;
}
