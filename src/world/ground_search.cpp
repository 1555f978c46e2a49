/*
 * Tries random columns over a box one after another and returns the first hit that passes the
 * water, tag, layer and slope tests. Each refusal costs one attempt, and INVALID_POS comes back
 * when they run out, so callers have to test the result with IsInvalid.
 * GetRandomSpawnPositionOnMap runs the same search with the box that MapInfo holds.
 */
#include "world/ground_search.h"

#include <algorithm>
#include <cmath>

#include "core/run_state/run_state.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "world/map_info.h"

using engine::Vector3;

namespace {

// Existence is asked first, so CompareTag is not reached with an undefined tag.
bool Tagged(const engine::Collider& c, const char* tag) { return engine::Tags::Exists(tag) && c.CompareTag(tag); }

float SlopeDegrees(Vector3 normal) {
  const float lengths = normal.magnitude();
  // A zero normal counts as flat, which avoids dividing by zero.
  if (lengths < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents that.
  const float c = std::clamp(Vector3::Dot(Vector3::up, normal) / lengths, -1.0f, 1.0f);
  return std::acos(c) * engine::Mathf::Rad2Deg;
}

}  // namespace

Vector3 GroundSearch::GetObjectSpawnPosition(Vector3 center, Vector3 size, float checkRadius, int layerMask,
                                             Vector3& normal, int attempts, bool onlyUseGroundLayer,
                                             bool canSpawnInWater, float maxSlopeAngle, float extraRayFromHeight) {
  const float top = center.y + size.y + 999 + extraRayFromHeight;
  const float length = extraRayFromHeight + 9999;
  const int water = engine::LayerMask::NameToLayer("Water");
  const int ground = engine::LayerMask::NameToLayer("Ground");
  // "All layers" leaves out Ignore Raycast, where the stage's world box lives.
  const int everything = ~(1 << 2);
  for (int i = 0; i < attempts; ++i) {
    // Spans the whole box: a width of 100 gives offsets from -50 to 50.
    const float x = center.x + size.x * engine::Random::Range(-1.0f, 1.0f) * 0.5f;
    const float z = center.z + size.z * engine::Random::Range(-1.0f, 1.0f) * 0.5f;
    const Vector3 from(x, top, z);
    if (!canSpawnInWater) {
      engine::RaycastHit w;
      // Triggers are included and the nearest hit decides, so water lying under another collider
      // does not refuse the column here.
      if (engine::Physics::Raycast(from, Vector3::down, w, length, everything, engine::QueryTriggerInteraction::Collide) &&
          w.collider() && water >= 0 && w.collider()->gameObject().layer() == water)
        continue;
    }
    engine::RaycastHit hit;
    if (!engine::Physics::SphereCast(from, checkRadius, Vector3::down, hit, length, layerMask,
                                     engine::QueryTriggerInteraction::Collide))
      continue;
    engine::Collider* c = hit.collider();
    if (!c || Tagged(*c, "Ignore") || Tagged(*c, "NoSpawnArea")) continue;
    if (onlyUseGroundLayer && c->gameObject().layer() != ground) continue;
    if (SlopeDegrees(hit.normal) > maxSlopeAngle) continue;
    normal = hit.normal;
    return hit.point;
  }
  // Reached only when all attempts are spent, or when attempts is 0.
  normal = Vector3::zero;
  return INVALID_POS;
}

Vector3 GroundSearch::GetRandomSpawnPositionOnMap(float extraHeight) {
  if (!RunState::HasStage()) return INVALID_POS;
  Vector3 normal;
  return GetObjectSpawnPosition(MapInfo::mapCenter, MapInfo::mapSize, 0.5f, RunState::Masks().whatIsGroundAndObjects,
                                normal, 999, true, false, 44, extraHeight);
}
