#pragma once
// Where enemies, pickups and the stage's objects can stand: points on the ground found by casting
// down.
#include "engine/math/math.h"

class SpawnPositions {
 public:
  // The value that means no position was found; compare with IsInvalid.
  static inline const engine::Vector3 INVALID_POS{69.69f, 69.69f, 69.69f};
  static bool IsInvalid(engine::Vector3 p) { return (p - INVALID_POS).sqrMagnitude() < 1e-10f; }

  // A ground point at a horizontal distance between the radii from `pos`, cast down from
  // `fromHeight` above it, in at most `attempts` tries; ground layers only when `onlyGround`, else
  // ground and objects.
  static engine::Vector3 GetEnemySpawnPositionAroundPoint(engine::Vector3 pos, float minRadius, float maxRadius,
                                                          int attempts, bool onlyGround, float fromHeight);
  // A random point on the ground or objects of the stage, raised by `extraHeight`. Needs a stage
  // game manager.
  static engine::Vector3 GetRandomSpawnPositionOnMap(float extraHeight);

  static constexpr int randomMapAttempts = 20;
};
