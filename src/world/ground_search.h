#pragma once
// Free ground points in a box, found by casting down from far above: the search stage generation
// uses for the spawn point, the boss portal and every placed object.
#include "engine/math/math.h"

class GroundSearch {
 public:
  // The value that means no point was found.
  static inline const engine::Vector3 INVALID_POS{69.69f, 69.69f, 69.69f};
  static bool IsInvalid(engine::Vector3 p) { return (p - INVALID_POS).sqrMagnitude() < 1e-10f; }

  // Up to `attempts` columns at random (x, z) in the box (engine generator): unless water is
  // allowed, a first ray rejects a column over water; a sphere of `checkRadius` cast down on
  // `layerMask` must hit a collider tagged neither "Ignore" nor "NoSpawnArea" (on "Ground" when
  // `onlyUseGroundLayer`) whose normal leans at most `maxSlopeAngle` degrees. The hit point, or
  // INVALID_POS with a zero normal.
  static engine::Vector3 GetObjectSpawnPosition(engine::Vector3 center, engine::Vector3 size, float checkRadius,
                                                int layerMask, engine::Vector3& normal, int attempts,
                                                bool onlyUseGroundLayer, bool canSpawnInWater, float maxSlopeAngle,
                                                float extraRayFromHeight);
  // A free, dry point anywhere on the stage (MapInfo's box): radius 0.5 on the stage's ground and
  // objects, 999 tries, "Ground" only, slopes up to 44 degrees; the rays start `extraHeight` higher.
  // INVALID_POS without a stage.
  static engine::Vector3 GetRandomSpawnPositionOnMap(float extraHeight);
};
