/*
 * Answers ground drops and enemy cone queries. A ground drop is one downward ray. The flat cone
 * filters the shared enemy scan by bearing, while the sphere chain overlaps its spheres one after
 * another into a single static buffer, copying the finds out as handles before the next overlap
 * reuses it.
 */
#include "combat/raycast_utility.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"

namespace {

// y dropped, normalised; 1e-5 long or shorter gives zero.
engine::Vector3 Flat(engine::Vector3 v) {
  v.y = 0;
  float length = v.magnitude();
  return length > 1e-5f ? v / length : engine::Vector3::zero;
}

// Degrees, 0 to 180. A zero-length input gives 0, so in ConeCastAll an enemy straight above or
// below the origin passes whenever the cone angle is positive.
float UnsignedAngle(engine::Vector3 a, engine::Vector3 b) {
  double root = std::sqrt(static_cast<double>(a.sqrMagnitude()) * static_cast<double>(b.sqrMagnitude()));
  if (root < 1e-15) return 0;
  // Rounding can push the cosine slightly past 1, where acos would return NaN.
  double c = std::clamp(static_cast<double>(engine::Vector3::Dot(a, b)) / root, -1.0, 1.0);
  return static_cast<float>(std::acos(c) * 57.29578);
}

}  // namespace

std::vector<engine::Collider*>& RaycastUtility::ConeCastBuffer() {
  static std::vector<engine::Collider*> coneCastBuffer(static_cast<size_t>(EnemyManager::maxNumEnemiesPooled + 1));
  return coneCastBuffer;
}

engine::Vector3 RaycastUtility::RayToGround(engine::Vector3 pos, float maxDistance) {
  return RayToGround(pos, CombatContext::Layers().whatIsGround, maxDistance);
}

engine::Vector3 RaycastUtility::RayToGround(engine::Vector3 pos, int layerMask, float maxDistance) {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(pos, engine::Vector3::down, hit, maxDistance, layerMask)) return pos;
  engine::Collider* collider = hit.collider();
  // Only the first hit is examined, so ground lying beneath the world collider is not searched
  // for.
  if (collider && collider->gameObject().name() == worldColliderName) return pos;
  return hit.point;
}

std::vector<engine::Handle<engine::Collider>> RaycastUtility::ConeCastAll(engine::Vector3 origin,
                                                                          engine::Vector3 direction, float maxDistance,
                                                                          float coneAngle) {
  std::vector<engine::Handle<engine::Collider>> kept;
  engine::Vector3 f = Flat(direction);
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(EnemyTargeting::nullType, origin, maxDistance, found);
  for (int i = 0; i < count; ++i) {
    const auto& entry = (*found)[static_cast<size_t>(i)];
    engine::Collider* collider = entry.get();
    if (!collider) continue;
    engine::Vector3 t = Flat(collider->transform().position() - origin);
    if (coneAngle * 0.5f > UnsignedAngle(f, t)) kept.push_back(entry);
  }
  return kept;
}

std::vector<engine::Handle<engine::Collider>> RaycastUtility::ConeCastNew(engine::Vector3 origin,
                                                                          engine::Vector3 direction, float distance,
                                                                          float coneAngle) {
  std::vector<engine::Handle<engine::Collider>> touched;
  if (!CombatContext::HasStage()) return touched;
  const int mask = CombatContext::Layers().whatIsEnemy;
  std::vector<engine::Collider*>& buffer = ConeCastBuffer();
  std::unordered_set<const engine::Collider*> seen;
  for (const ConeSphere& sphere : GetConecastPositions(origin, direction, distance, coneAngle)) {
    int n = engine::Physics::OverlapSphereNonAlloc(sphere.pos, sphere.radius, buffer, mask);
    for (int i = 0; i < n; ++i) {
      engine::Collider* c = buffer[static_cast<size_t>(i)];
      // The insert succeeds only on first sight, so a collider spanning several spheres is kept
      // once, at its earliest place.
      if (c && seen.insert(c).second) touched.emplace_back(c);
    }
  }
  return touched;
}

std::vector<RaycastUtility::ConeSphere> RaycastUtility::GetConecastPositions(engine::Vector3 pos,
                                                                             engine::Vector3 dir, float dist,
                                                                             float coneAngle) {
  std::vector<ConeSphere> spheres;
  if (!(dist > 0)) return spheres;
  const float endRadius = std::tan(coneAngle * 0.017453292f) * dist;
  // Radius at distance e is g * e + 1. With dist 10 and an end radius of 6, g and c are both 0.5:
  // the second sphere sits at 4 with radius 3, and the next would fall at 16, past the end.
  const float g = (endRadius - 1) / dist;
  const float c = 1 - g;
  spheres.push_back({pos, 1});
  // At c of zero or less the radius grows at least as fast as the distance, so the spacing formula
  // has no usable answer and the two end spheres stand alone.
  if (c > 0) {
    float e = 2 / c;
    while (e < dist && static_cast<int>(spheres.size()) < maxConeSpheres) {
      float r = g * e + 1;
      spheres.push_back({pos + dir * e, r});
      // The step 2r / c equals this radius plus the next one.
      float next = e + r * 2 / c;
      // Stops the loop when the step is too small to change e in float precision.
      if (!(next > e)) break;
      e = next;
    }
  }
  spheres.push_back({pos + dir * dist, endRadius});
  return spheres;
}
