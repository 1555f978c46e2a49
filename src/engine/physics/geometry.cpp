/*
 * Answers ray hits and closest-point questions on spheres, capsules, boxes, segments and triangles
 * with closed-form float math and no shared state. The ray tests solve for the first entry into a
 * shape and write the hit only when they return true; the capsule test reuses the sphere test for
 * its round ends. The point functions build on each other, with the capsule reduced to a sphere
 * around the nearest point of its axis. The segment functions return a squared distance and write
 * both closest points, and the triangle case falls back on the segment-segment solver for its
 * edges.
 */
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

// Solves t² + 2bt + c = 0, which has no leading factor because dir has unit length. From (0,0,-5)
// along +z at a unit sphere on the origin, c = 24, b = -5 and disc = 1, so t = 4.
bool RaySphere(Vector3 origin, Vector3 dir, float maxDistance, Vector3 center, float radius, RayShapeHit& hit) {
  Vector3 m = origin - center;
  float c = Vector3::Dot(m, m) - radius * radius;
  if (c <= 0.0f) return false;  // starts inside or on the surface
  float b = Vector3::Dot(m, dir);
  if (b > 0.0f) return false;  // outside and pointing away
  float disc = b * b - c;
  if (disc < 0.0f) return false;
  float t = -b - std::sqrt(disc);
  // The near root is positive in exact arithmetic since c > 0; this only absorbs rounding when the
  // origin almost touches the surface.
  if (t < 0.0f) t = 0.0f;
  if (t > maxDistance) return false;
  hit.distance = t;
  hit.normal = Vector3::Normalize(origin + dir * t - center);
  return true;
}

// Tests both end spheres and then the cylinder between them, keeping the nearest hit. Each test is
// limited to the best distance so far, so a later success can only match or shorten it.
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
  // With coinciding ends there is no axis to project on, and the end spheres already describe the
  // whole shape.
  if (len2 > 1e-12f) {
    Vector3 m = origin - p0;
    float md = Vector3::Dot(m, axis), nd = Vector3::Dot(dir, axis);
    // The quadratic is scaled by len2 to avoid normalising the axis. For an axis from (0,0,0) to
    // (0,2,0), radius 0.5, and a ray from (-3,1,0) along +x: a = 4, b = -12, c = 35, disc = 4, so
    // t = 2.5.
    float a = len2 - nd * nd;
    float k = Vector3::Dot(m, m) - radius * radius;
    float b = len2 * Vector3::Dot(m, dir) - md * nd;
    float c = len2 * k - md * md;
    // A ray parallel to the axis makes a vanish; it can enter only through an end sphere, so the
    // division is skipped.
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

// Clips the ray against the three pairs of face planes in the box's own frame. Rotation keeps
// lengths, so the distance found there holds in world space and only the normal must be turned
// back.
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
    // The ray runs parallel to this pair of faces: it either stays between them for its whole
    // length or misses the box.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -halfExtents[i] || o[i] > halfExtents[i]) return false;
      continue;
    }
    float inv_d = 1.0f / d[i];
    float t1 = (-halfExtents[i] - o[i]) * inv_d;
    float t2 = (halfExtents[i] - o[i]) * inv_d;
    float sign = -1.0f;  // entering through the min face
    // Moving toward negative values meets the max face first, so the two distances swap and the
    // normal's sign flips.
    if (t1 > t2) {
      float tmp = t1;
      t1 = t2;
      t2 = tmp;
      sign = 1.0f;
    }
    // The last slab entered decides the face. The strict comparison leaves an exact edge or corner
    // hit with the lower-numbered axis.
    if (t1 > tMin) tMin = t1, axisHit = i, signHit = sign;
    if (t2 < tMax) tMax = t2;
    // tMax starts at maxDistance, so this rejects both a ray that leaves one slab before entering
    // another and a box out of range.
    if (tMin > tMax) return false;
  }
  if (axisHit < 0) return false;
  Vector3 n;
  n[axisHit] = signHit;
  hit.distance = tMin;
  hit.normal = rotation * n;
  return true;
}

// Projects p on the line and clamps the fraction to the ends; a segment of almost no length yields
// a, which avoids dividing by zero.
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
  // vc, vb and va are the unnormalised weights of c, b and a. A weight of zero or less puts the
  // projection on or beyond the opposite edge. With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p =
  // (1,-1,0), vc = -8 and the fraction along ab is 2/4, giving (1,0,0).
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
  // Treats the sphere as solid, and also keeps p at the exact centre from reaching the division
  // below.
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
  // Returns p itself so that an inside point picks up no rounding from the trip through the box's
  // frame.
  if (inside) return p;
  return center + rotation * local;
}

}  // namespace engine::physics_detail

namespace engine::physics_detail {

// Minimises over the fractions s and t of the two segments, handling a segment shrunk to a point
// separately because its squared length is a divisor.
float ClosestSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
  float s = 0.0f, t = 0.0f;
  const float eps = 1e-12f;
  auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
  if (a <= eps && e <= eps) {
    c1 = p1, c2 = p2;
    return (c1 - c2).sqrMagnitude();
  }
  if (a <= eps) {
    t = clamp01(f / e);
  } else {
    float c = Vector3::Dot(d1, r);
    if (e <= eps) {
      s = clamp01(-c / a);
    } else {
      float b = Vector3::Dot(d1, d2);
      float denom = a * e - b * b;
      // Parallel segments have no unique closest pair, so s starts at the first end and t is
      // derived from it.
      s = denom > eps ? clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      // Clamping t moves the second point, so s must be solved again for that end; otherwise the
      // pair would not be the closest.
      if (t < 0.0f) t = 0.0f, s = clamp01(-c / a);
      else if (t > 1.0f) t = 1.0f, s = clamp01((b - c) / a);
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
  return (c1 - c2).sqrMagnitude();
}

float ClosestSegmentTriangle(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c, Vector3& onSeg, Vector3& onTri) {
  // A segment crossing the triangle touches it at the crossing point.
  Vector3 n = Vector3::Cross(b - a, c - a);
  float dp = Vector3::Dot(p - a, n), dq = Vector3::Dot(q - a, n);
  if ((dp <= 0.0f && dq >= 0.0f) || (dp >= 0.0f && dq <= 0.0f)) {
    float denom = dp - dq;
    if (std::fabs(denom) > 1e-20f) {
      // dp and dq are plane distances scaled by the length of n, which cancels in the ratio: dp =
      // 3 and dq = -1 cross at 3/4 of the way.
      Vector3 x = p + (q - p) * (dp / denom);
      Vector3 onFace = ClosestPointOnTriangle(x, a, b, c);
      // The crossing lies in the triangle when its closest triangle point is itself, within 1e-6
      // units.
      if ((onFace - x).sqrMagnitude() <= 1e-12f) {
        onSeg = onTri = x;
        return 0.0f;
      }
    }
  }
  // Both ends on one side: the closest pair is an end above the face (the plane distance is
  // linear along the segment), or it lies on an edge. That spares the general point tests.
  if ((dp > 0.0f && dq > 0.0f) || (dp < 0.0f && dq < 0.0f)) {
    float n2 = n.sqrMagnitude();
    if (n2 > 1e-20f) {
      Vector3 v0 = b - a, v1 = c - a;
      float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
      float denom = d00 * d11 - d01 * d01;
      if (denom > 1e-20f) {
        float best = FLT_MAX;
        auto endAbove = [&](Vector3 e, float de) {
          // n is not normalised and de carries its length once, so dividing by n2 gives the true
          // offset to the plane.
          Vector3 foot = e - n * (de / n2);
          Vector3 v2 = foot - a;
          float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
          float v = (d11 * d20 - d01 * d21) / denom, w = (d00 * d21 - d01 * d20) / denom;
          if (v < 0.0f || w < 0.0f || v + w > 1.0f) return false;
          float d = (e - foot).sqrMagnitude();
          if (d < best) best = d, onSeg = e, onTri = foot;
          return true;
        };
        // The nearer end above the face is the answer outright: nothing is closer to the plane.
        bool pNearer = std::fabs(dp) <= std::fabs(dq);
        if (endAbove(pNearer ? p : q, pNearer ? dp : dq)) return best;
        // The farther end is only a candidate, so its return value is ignored and the edges still
        // compete with it.
        endAbove(pNearer ? q : p, pNearer ? dq : dp);
        Vector3 s1, s2;
        auto edge = [&](Vector3 e0, Vector3 e1) {
          float d = ClosestSegmentSegment(p, q, e0, e1, s1, s2);
          if (d < best) best = d, onSeg = s1, onTri = s2;
        };
        edge(a, b), edge(b, c), edge(c, a);
        return best;
      }
    }
  }
  // Reached when the ends straddle or touch the plane without a crossing inside, or when the
  // triangle is too thin for the weights above.
  float best = FLT_MAX;
  auto consider = [&](Vector3 s, Vector3 t) {
    float d = (s - t).sqrMagnitude();
    if (d < best) best = d, onSeg = s, onTri = t;
  };
  consider(p, ClosestPointOnTriangle(p, a, b, c));
  consider(q, ClosestPointOnTriangle(q, a, b, c));
  Vector3 s1, s2;
  ClosestSegmentSegment(p, q, a, b, s1, s2), consider(s1, s2);
  ClosestSegmentSegment(p, q, b, c, s1, s2), consider(s1, s2);
  ClosestSegmentSegment(p, q, c, a, s1, s2), consider(s1, s2);
  return best;
}

float ClosestSegmentBox(Vector3 p, Vector3 q, Vector3 center, Quaternion rotation, Vector3 he, Vector3& onSeg,
                        Vector3& onBox) {
  // In the box's frame the squared distance from the point at t along the segment is a sum over
  // the axes the point lies outside of, so it is quadratic between the (at most six) parameters
  // where the segment crosses a face's plane, and convex overall. Each piece's minimum is exact;
  // the first closest point wins ties (a capsule sunk into a floor touches at its lower end).
  Quaternion inv = Quaternion::Inverse(rotation);
  Vector3 lp = inv * (p - center), lq = inv * (q - center);
  Vector3 d = lq - lp;
  auto clampBox = [&](Vector3 v) {
    for (int i = 0; i < 3; ++i) v[i] = v[i] < -he[i] ? -he[i] : (v[i] > he[i] ? he[i] : v[i]);
    return v;
  };
  auto dist2 = [&](float t) {
    Vector3 x = lp + d * t;
    return (clampBox(x) - x).sqrMagnitude();
  };
  // Room for both ends plus two face planes on each of three axes.
  float cuts[8];
  int count = 0;
  cuts[count++] = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0f) continue;
    for (float bound : {-he[i], he[i]}) {
      float t = (bound - lp[i]) / d[i];
      if (t > 0.0f && t < 1.0f) cuts[count++] = t;
    }
  }
  cuts[count++] = 1.0f;
  // Only the crossings need sorting, as 0 and 1 already bracket them.
  std::sort(cuts + 1, cuts + count - 1);
  float bestT = 0.0f, best = dist2(0.0f);
  for (int k = 0; k + 1 < count; ++k) {
    float a = cuts[k], b = cuts[k + 1];
    if (!(b > a)) continue;
    // Which side of each slab the piece lies on, read at its middle.
    float mid = 0.5f * (a + b);
    float qa = 0.0f, qb = 0.0f;
    for (int i = 0; i < 3; ++i) {
      float x = lp[i] + d[i] * mid;
      float bound = x > he[i] ? he[i] : (x < -he[i] ? -he[i] : x);
      if (bound == x) continue;
      // Sums the squared overshoot as qa·t² + 2·qb·t + constant, lowest at -qb/qa. With half
      // extents 1 and a segment from (-3,2,0) to (3,2,0), the first piece has qa = 36 and qb =
      // -12, so t = 1/3.
      qa += d[i] * d[i];
      qb += d[i] * (lp[i] - bound);
    }
    // With qa zero the distance is constant along the piece, so its start serves.
    float t = a;
    if (qa > 0.0f) t = std::clamp(-qb / qa, a, b);
    float value = dist2(t);
    if (value < best) best = value, bestT = t;
  }
  Vector3 x = lp + d * bestT;
  Vector3 cx = clampBox(x);
  onSeg = center + rotation * x;
  onBox = center + rotation * cx;
  return (cx - x).sqrMagnitude();
}

}  // namespace engine::physics_detail
