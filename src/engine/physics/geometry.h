#pragma once
// Exact ray and closest-point tests on the primitive shapes, in world space. Queries use these
// rather than the solver's margin-padded shapes so distances and normals are exact, and a ray that
// starts inside a shape misses it.
#include "engine/math/math.h"

namespace engine::physics_detail {

struct RayShapeHit {
  float distance = 0.0f;
  Vector3 normal;
};

// Ray with unit direction; a hit must lie within [0, maxDistance]. Origins inside miss.
bool RaySphere(Vector3 origin, Vector3 dir, float maxDistance, Vector3 center, float radius, RayShapeHit& hit);
bool RayCapsule(Vector3 origin, Vector3 dir, float maxDistance, Vector3 p0, Vector3 p1, float radius,
                RayShapeHit& hit);
bool RayBox(Vector3 origin, Vector3 dir, float maxDistance, Vector3 center, Quaternion rotation, Vector3 halfExtents,
            RayShapeHit& hit);

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);
Vector3 ClosestPointSphere(Vector3 p, Vector3 center, float radius);
Vector3 ClosestPointCapsule(Vector3 p, Vector3 p0, Vector3 p1, float radius);
Vector3 ClosestPointBox(Vector3 p, Vector3 center, Quaternion rotation, Vector3 halfExtents);

}  // namespace engine::physics_detail
