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

namespace engine::physics_detail {

// Closest points of two segments; returns the squared distance.
float ClosestSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& onFirst, Vector3& onSecond);
// Closest points of a segment and a triangle; returns the squared distance (0 when they cross).
float ClosestSegmentTriangle(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c, Vector3& onSegment,
                             Vector3& onTriangle);
// Closest points of a segment and an oriented box (onBox is the segment point itself when inside).
float ClosestSegmentBox(Vector3 p, Vector3 q, Vector3 center, Quaternion rotation, Vector3 halfExtents,
                        Vector3& onSegment, Vector3& onBox);

}  // namespace engine::physics_detail
