#include "engine/physics/geometry.h"

#include <cmath>

namespace engine::physics_detail {

bool RaySphere(Vector3 origin, Vector3 dir, float maxDistance, Vector3 center, float radius, RayShapeHit& hit) {
  Vector3 m = origin - center;
  float c = Vector3::Dot(m, m) - radius * radius;
  if (c <= 0.0f) return false;  // starts inside or on the surface
  float b = Vector3::Dot(m, dir);
  if (b > 0.0f) return false;  // outside and pointing away
  float disc = b * b - c;
  if (disc < 0.0f) return false;
  float t = -b - std::sqrt(disc);
  if (t < 0.0f) t = 0.0f;
  if (t > maxDistance) return false;
  hit.distance = t;
  hit.normal = Vector3::Normalize(origin + dir * t - center);
  return true;
}

bool RayCapsule(Vector3 origin, Vector3 dir, float maxDistance, Vector3 p0, Vector3 p1, float radius,
                RayShapeHit& hit) {
  Vector3 onAxis = ClosestPointOnSegment(origin, p0, p1);
  if ((origin - onAxis).sqrMagnitude() <= radius * radius) return false;
  bool found = false;
  float best = maxDistance;
  Vector3 bestNormal;
  RayShapeHit h;
  if (RaySphere(origin, dir, best, p0, radius, h)) found = true, best = h.distance, bestNormal = h.normal;
  if (RaySphere(origin, dir, best, p1, radius, h)) found = true, best = h.distance, bestNormal = h.normal;
  // Cylinder body: solve |(o + t d - p0) x axis|^2 = r^2 with the foot of the point inside the segment.
  Vector3 axis = p1 - p0;
  float len2 = axis.sqrMagnitude();
  if (len2 > 1e-12f) {
    Vector3 m = origin - p0;
    float md = Vector3::Dot(m, axis), nd = Vector3::Dot(dir, axis);
    float a = len2 - nd * nd;
    float k = Vector3::Dot(m, m) - radius * radius;
    float b = len2 * Vector3::Dot(m, dir) - md * nd;
    float c = len2 * k - md * md;
    if (std::fabs(a) > 1e-12f) {
      float disc = b * b - a * c;
      if (disc >= 0.0f) {
        float t = (-b - std::sqrt(disc)) / a;
        if (t >= 0.0f && t <= best) {
          float s = md + t * nd;  // projection along the axis, times len
          if (s >= 0.0f && s <= len2) {
            Vector3 p = origin + dir * t;
            Vector3 foot = p0 + axis * (s / len2);
            found = true, best = t, bestNormal = Vector3::Normalize(p - foot);
          }
        }
      }
    }
  }
  if (!found) return false;
  hit.distance = best;
  hit.normal = bestNormal;
  return true;
}

bool RayBox(Vector3 origin, Vector3 dir, float maxDistance, Vector3 center, Quaternion rotation, Vector3 halfExtents,
            RayShapeHit& hit) {
  Quaternion inv = Quaternion::Inverse(rotation);
  Vector3 o = inv * (origin - center);
  Vector3 d = inv * dir;
  if (std::fabs(o.x) <= halfExtents.x && std::fabs(o.y) <= halfExtents.y && std::fabs(o.z) <= halfExtents.z)
    return false;
  float tMin = 0.0f, tMax = maxDistance;
  int axisHit = -1;
  float signHit = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -halfExtents[i] || o[i] > halfExtents[i]) return false;
      continue;
    }
    float inv_d = 1.0f / d[i];
    float t1 = (-halfExtents[i] - o[i]) * inv_d;
    float t2 = (halfExtents[i] - o[i]) * inv_d;
    float sign = -1.0f;  // entering through the min face
    if (t1 > t2) {
      float tmp = t1;
      t1 = t2;
      t2 = tmp;
      sign = 1.0f;
    }
    if (t1 > tMin) tMin = t1, axisHit = i, signHit = sign;
    if (t2 < tMax) tMax = t2;
    if (tMin > tMax) return false;
  }
  if (axisHit < 0) return false;
  Vector3 n;
  n[axisHit] = signHit;
  hit.distance = tMin;
  hit.normal = rotation * n;
  return true;
}

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
  Vector3 ab = b - a;
  float len2 = ab.sqrMagnitude();
  if (len2 <= 1e-12f) return a;
  float t = Vector3::Dot(p - a, ab) / len2;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + ab * t;
}

Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  // Voronoi-region walk over the vertices, edges and face.
  Vector3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  Vector3 bp = p - b;
  float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  Vector3 cp = p - c;
  float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

Vector3 ClosestPointSphere(Vector3 p, Vector3 center, float radius) {
  Vector3 d = p - center;
  float len2 = d.sqrMagnitude();
  if (len2 <= radius * radius) return p;
  return center + d * (radius / std::sqrt(len2));
}

Vector3 ClosestPointCapsule(Vector3 p, Vector3 p0, Vector3 p1, float radius) {
  return ClosestPointSphere(p, ClosestPointOnSegment(p, p0, p1), radius);
}

Vector3 ClosestPointBox(Vector3 p, Vector3 center, Quaternion rotation, Vector3 halfExtents) {
  Vector3 local = Quaternion::Inverse(rotation) * (p - center);
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (local[i] < -halfExtents[i]) local[i] = -halfExtents[i], inside = false;
    else if (local[i] > halfExtents[i]) local[i] = halfExtents[i], inside = false;
  }
  if (inside) return p;
  return center + rotation * local;
}

}  // namespace engine::physics_detail
