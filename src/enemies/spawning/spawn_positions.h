#pragma once
// Where enemies, pickups and the stage's objects can stand: points on the ground found by casting
// down.
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/physics.h"

struct EnemyData;

class SpawnPositions {
 public:
  // The value that means no position was found; compare with IsInvalid.
  static inline const engine::Vector3 INVALID_POS{69.69f, 69.69f, 69.69f};
  static bool IsInvalid(engine::Vector3 p) { return (p - INVALID_POS).sqrMagnitude() < 1e-10f; }

  static constexpr int columnMaxHits = 10;

  // A ground point in the ring around the player (20-40 m, widening over the run), in the player's
  // moving direction when `useDirectionBias`; INVALID_POS when no attempt finds ground. The kind
  // is not read.
  static engine::Vector3 GetEnemySpawnPosition(const EnemyData* enemyData, int attempts, bool useDirectionBias,
                                               float maxDistance);
  static engine::Vector3 GetEnemySpawnPositionBiased(const EnemyData* enemyData, float playerDirectionBias,
                                                     int attempts, float maxDistance);
  // Ring radii around the player: 20 and 40 m, growing 4 % per minute of run up to twice that.
  static void GetSpawnDistances(float& min, float& max);
  // A ground point at a horizontal distance between the radii from `pos`: a sphere of 0.5 m cast
  // down from 999 m above, in at most `attempts` tries, on the ground layers only when
  // `onlyGround`, else ground and objects; a collider tagged "Ignore" does not count. `fromHeight`
  // is not read.
  static engine::Vector3 GetEnemySpawnPositionAroundPoint(engine::Vector3 pos, float minRadius, float maxRadius,
                                                          int attempts, bool onlyGround, float fromHeight);
  // A free, dry, flat point on the stage's ground (GroundSearch::GetRandomSpawnPositionOnMap);
  // `extraHeight` raises where the rays start. Needs a stage game manager.
  static engine::Vector3 GetRandomSpawnPositionOnMap(float extraHeight);

  // The player's body position plus its velocity x `time` (the stage player's body, else the one
  // player movement's); the player root's position without a body, zero without a player.
  static engine::Vector3 PredictPlayerPosition(float time);

  // Every hit along one line, nearest first, at most `maxHits`.
  static const std::vector<engine::RaycastHit>& MyRaycastAll(engine::Vector3 origin, engine::Vector3 dir,
                                                             int layerMask, float maxDistance, int maxHits);
  // The usable hit of a column: on mesh stages and the final stage the highest; on tile stages the
  // one nearest the player's height, and none at all when the column holds an object (unless
  // `canChooseObject`, which takes the object).
  static engine::RaycastHit FindHitClosestToPlayerY(const std::vector<engine::RaycastHit>& hits, bool& foundPosition,
                                                    bool canChooseObject);

 private:
  static void FindBounds();
  static inline float nextFindBoundsTime = 0;
  static inline float minX = -9999, maxX = 9999, minZ = -9999, maxZ = 9999;
  static inline std::vector<engine::RaycastHit> hitBuffer_;
};
