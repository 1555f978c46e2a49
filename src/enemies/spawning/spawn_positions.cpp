/*
 * Finds standing points by choosing a horizontal spot, casting straight down on it and retrying
 * with new random spots until the attempts run out. For enemy spawns the spot lies in a ring
 * around the player's predicted position, can lean towards its movement, and is clamped to a box
 * refreshed about every 0.1 s of game time. The box and the hit buffer are static and shared
 * between calls, so a list returned by MyRaycastAll holds only until the next call. The map-wide
 * pick is handed to GroundSearch.
 */
#include "enemies/spawning/spawn_positions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/random/random.h"
#include "world/ground_search.h"
#include "world/map_info.h"

namespace {

// The height is dropped before normalising, so a ring radius multiplied by the result is measured
// along the ground.
engine::Vector3 Flat(engine::Vector3 v) {
  v.y = 0;
  return v.normalized();
}

// Only tags the stage defines are asked for: asking for an undefined tag is an error.
bool IgnoredTag(const engine::Collider& collider) {
  for (const char* tag : {"Ignore", "CameraIgnore"})
    if (engine::Tags::Exists(tag) && collider.CompareTag(tag)) return true;
  return false;
}

// A random direction around `biasedTowards`, which has to be a direction from the origin. A larger
// exponent pulls u towards 0 and so the angle towards 0: with bias 0.5 the exponent is 5, a roll
// of 0.5 gives u = 0.031 and cosTheta = 0.94, about 20 degrees off.
engine::Vector3 SampleBiasedDirection(engine::Vector3 biasedTowards, float bias) {
  if (bias <= 0) return engine::Random::onUnitSphere();
  if (bias >= 1) return biasedTowards;
  float u = std::pow(engine::Random::Range(0.0f, 1.0f), bias * 10);
  float cosTheta = 1 - 2 * std::min(u, 1.0f);
  float theta = std::acos(cosTheta);
  float phi = engine::Random::Range(0.0f, 2 * engine::Mathf::PI);
  engine::Vector3 local(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), cosTheta);
  // The sample was built around forward, so it is turned by the rotation that takes forward to the
  // wanted direction.
  return (engine::Quaternion::FromToRotation(engine::Vector3::forward, biasedTowards) * local).normalized();
}

}  // namespace

void SpawnPositions::GetSpawnDistances(float& min, float& max) {
  // At 600 s of run x is 1.4, giving a ring of 28 to 56; the cap of 2 is reached at 1500 s.
  float x = std::clamp(1 + MyTime::runTimer / 60 * 0.04f, 1.0f, 2.0f);
  min = 20 * x;
  max = 40 * x;
}

void SpawnPositions::FindBounds() {
  std::optional<engine::Vector3> player = RunState::StagePlayerPosition();
  if (RunState::IsCrypt() || !player) {
    minX = minZ = -9999;
    maxX = maxZ = 9999;
    return;
  }
  engine::Vector3 p = *player;
  // Normally the box is the map's, drawn in by 2. For a player far outside it stretches to within
  // 25 of them: with an upper bound of 100 and the player at x = 150, maxX is 125 instead of 98,
  // so candidates are not all clamped far behind.
  maxX = std::max(MapInfo::mapBoundsUpper.x - 2, p.x - 25);
  minX = std::min(MapInfo::mapBoundsLower.x + 2, p.x + 25);
  maxZ = std::max(MapInfo::mapBoundsUpper.z - 2, p.z - 25);
  minZ = std::min(MapInfo::mapBoundsLower.z + 2, p.z + 25);
}

engine::Vector3 SpawnPositions::GetEnemySpawnPosition(const EnemyData* enemyData, int attempts, bool useDirectionBias,
                                                       float maxDistance) {
  float bias = 0;
  if (useDirectionBias) {
    bias = RunState::PlayerSpawnDirectionBias();
  }
  return GetEnemySpawnPositionBiased(enemyData, bias, attempts, maxDistance);
}

engine::Vector3 SpawnPositions::GetEnemySpawnPositionBiased(const EnemyData*, float playerDirectionBias, int attempts,
                                                            float maxDistance) {
  engine::Handle<engine::Rigidbody> stageBody = RunState::StagePlayerBody();
  engine::Rigidbody* body = stageBody.get();
  if (!RunState::HasStage() || !body) return INVALID_POS;
  const int groundAndObjects = RunState::Masks().whatIsGroundAndObjects;
  // A clock set back (a fresh game clock in one process) refreshes too, or the box would stay
  // the previous clock's until the new one caught up.
  if (MyTime::time > nextFindBoundsTime || MyTime::time < nextFindBoundsTime - 0.1f) {
    nextFindBoundsTime = MyTime::time + 0.1f;
    FindBounds();
  }
  float min = 0, max = 0;
  GetSpawnDistances(min, max);
  if (maxDistance != FLT_MAX) {
    // A cap below the ring collapses it: with maxDistance 15 both radii become 15, and candidates
    // lie on that circle until the box clamps them.
    min = std::min(min, maxDistance);
    max = std::min(max, maxDistance);
  }
  // The ring is centred where the player will be in 0.75 s; at a speed of 10 that is 7.5 ahead.
  engine::Vector3 centre = PredictPlayerPosition(0.75f);
  engine::Vector3 d0;
  d0 = RunState::StagePlayerMovingDirection().normalized();
  d0.y = 0;
  if (d0.sqrMagnitude() < 1e-10f) d0 = Flat(engine::Random::onUnitSphere());
  // Staying under 1 keeps SampleBiasedDirection from returning d0 itself, so attempts still spread
  // out instead of retrying one line.
  float bias = std::clamp(playerDirectionBias, 0.0f, 0.96f);
  for (int i = 0; i < attempts; ++i) {
    engine::Vector3 d = Flat(SampleBiasedDirection(d0, bias));
    float r = engine::Random::Range(min, max);
    engine::Vector3 origin = centre + d * r + engine::Vector3(0, 999, 0);
    // Clamping moves the point after the radius was chosen, so a spawn near the map's edge can end
    // up closer to the player than min.
    origin.x = std::clamp(origin.x, minX, maxX);
    origin.z = std::clamp(origin.z, minZ, maxZ);
    const auto& hits = MyRaycastAll(origin, engine::Vector3::down, groundAndObjects, 9999, columnMaxHits);
    bool found = false;
    engine::RaycastHit hit = FindHitClosestToPlayerY(hits, found, false);
    if (found) return hit.point;
  }
  return INVALID_POS;
}

engine::Vector3 SpawnPositions::PredictPlayerPosition(float time) {
  engine::Handle<engine::Rigidbody> found = RunState::StagePlayerBody();
  if (!found) found = RunState::PlayerBody();
  if (engine::Rigidbody* body = found.get()) return body->position() + body->velocity() * time;
  return RunState::PlayerPosition().value_or(engine::Vector3::zero);
}

const std::vector<engine::RaycastHit>& SpawnPositions::MyRaycastAll(engine::Vector3 origin, engine::Vector3 dir,
                                                                    int layerMask, float maxDistance, int maxHits) {
  hitBuffer_.clear();
  float travelled = 0;
  while (travelled < maxDistance) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, dir, hit, maxDistance - travelled, layerMask,
                                  engine::QueryTriggerInteraction::Ignore))
      break;
    hitBuffer_.push_back(hit);
    if (static_cast<int>(hitBuffer_.size()) >= maxHits) break;
    travelled += hit.distance;
    // The next cast starts 0.01 past the surface just hit, or it could report the same surface
    // again. This relies on `dir` having unit length.
    origin = hit.point + dir * 0.01f;
  }
  return hitBuffer_;
}

engine::RaycastHit SpawnPositions::FindHitClosestToPlayerY(const std::vector<engine::RaycastHit>& hits,
                                                           bool& foundPosition, bool canChooseObject) {
  foundPosition = false;
  engine::RaycastHit result;
  const MapData* map = RunState::CurrentMap();
  if ((map && map->mapType == EMapType::ProceduralMesh) || RunState::IsFinalBossStage()) {
    for (const engine::RaycastHit& hit : hits) {
      engine::Collider* collider = hit.collider();
      if (!collider || IgnoredTag(*collider)) continue;
      if (!foundPosition || hit.point.y > result.point.y) {
        result = hit;
        foundPosition = true;
      }
    }
    return result;
  }
  // Tile stages compare heights with the player's, or with 0 when there is no player.
  float reference = 0;
  if (std::optional<engine::Vector3> player = RunState::PlayerPosition()) reference = player->y;
  const int objectLayer = engine::LayerMask::NameToLayer("Object");
  float best = FLT_MAX;
  for (const engine::RaycastHit& hit : hits) {
    engine::Collider* collider = hit.collider();
    if (!collider || IgnoredTag(*collider)) continue;
    if (objectLayer >= 0 && collider->gameObject().layer() == objectLayer) {
      if (canChooseObject) {
        foundPosition = true;
        return hit;
      }
      // An earlier hit in the column may already have set this, so it is cleared again to reject
      // the whole column.
      foundPosition = false;
      return engine::RaycastHit{};
    }
    float difference = std::abs(hit.point.y - reference);
    if (difference < best) {
      best = difference;
      result = hit;
      foundPosition = true;
    }
  }
  return result;
}

engine::Vector3 SpawnPositions::GetEnemySpawnPositionAroundPoint(engine::Vector3 pos, float minRadius,
                                                                 float maxRadius, int attempts, bool onlyGround,
                                                                 float fromHeight) {
  (void)fromHeight;
  int mask = engine::kAllLayers;
  if (RunState::HasStage()) {
    StageMasks masks = RunState::Masks();
    mask = onlyGround ? masks.whatIsGround : masks.whatIsGroundAndObjects;
  }
  for (int i = 0; i < attempts; ++i) {
    const float distance = engine::Random::Range(minRadius, maxRadius);
    engine::Vector3 d = engine::Random::insideUnitSphere();
    d.y = 0;
    // A sample straight above or below the centre has no horizontal direction; the cast then goes
    // down on `pos` itself.
    d = d.magnitude() <= 1e-5f ? engine::Vector3::zero : d.normalized();
    const engine::Vector3 from = pos + d * distance + engine::Vector3(0, 999, 0);
    engine::RaycastHit hit;
    if (!engine::Physics::SphereCast(from, 0.5f, engine::Vector3::down, hit, 9999, mask,
                                     engine::QueryTriggerInteraction::Ignore))
      continue;
    const engine::Collider* c = hit.collider();
    // An ignored first hit uses up the attempt; the ground beneath it is not searched.
    if (!c || (engine::Tags::Exists("Ignore") && c->CompareTag("Ignore"))) continue;
    return hit.point;
  }
  return INVALID_POS;
}

engine::Vector3 SpawnPositions::GetRandomSpawnPositionOnMap(float extraHeight) {
  return GroundSearch::GetRandomSpawnPositionOnMap(extraHeight);
}
