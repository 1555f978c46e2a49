// The hand-written closest-point and ray tests against brute-force sampling on seeded random
// cases: a wrong branch in a Voronoi walk shows up as a distance the sampling beats.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/geometry.h"
#include "support/physics_scenes.h"

namespace {

using namespace engine;
using namespace engine::physics_detail;

struct Rng {
  quillrun_test::Lcg lcg{12345};
  float Range(float a, float b) { return a + (b - a) * lcg.Next01(); }
  Vector3 Point(float s) { return Vector3(Range(-s, s), Range(-s, s), Range(-s, s)); }
};

float SampledSegmentTriangle(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c) {
  float best = FLT_MAX;
  for (int i = 0; i <= 400; ++i) {
    Vector3 s = p + (q - p) * (i / 400.0f);
    best = std::min(best, (ClosestPointOnTriangle(s, a, b, c) - s).sqrMagnitude());
  }
  return std::sqrt(best);
}

TEST(PhysicsGeometry, SegmentTriangleMatchesSampling) {
  Rng rng;
  for (int i = 0; i < 3000; ++i) {
    Vector3 a = rng.Point(2), b = rng.Point(2), c = rng.Point(2);
    Vector3 p = rng.Point(3), q = i % 3 == 0 ? p + rng.Point(0.01f) : rng.Point(3);  // some nearly points
    Vector3 onSeg, onTri;
    float d = std::sqrt(ClosestSegmentTriangle(p, q, a, b, c, onSeg, onTri));
    float sampled = SampledSegmentTriangle(p, q, a, b, c);
    ASSERT_LE(d, sampled + 1e-3f) << "case " << i;
    ASSERT_GE(d, sampled - 0.05f) << "case " << i;  // sampling is coarse, so it may only be a bit above
    // The reported pair is real: the points lie on their shapes and are d apart.
    ASSERT_NEAR((onSeg - onTri).magnitude(), d, 1e-3f) << "case " << i;
    ASSERT_NEAR((ClosestPointOnTriangle(onTri, a, b, c) - onTri).magnitude(), 0.0f, 1e-3f) << "case " << i;
    ASSERT_NEAR((ClosestPointOnSegment(onSeg, p, q) - onSeg).magnitude(), 0.0f, 1e-3f) << "case " << i;
  }
}

TEST(PhysicsGeometry, SegmentSegmentAndSegmentBoxMatchSampling) {
  Rng rng;
  for (int i = 0; i < 2000; ++i) {
    Vector3 p1 = rng.Point(3), q1 = rng.Point(3), p2 = rng.Point(3), q2 = rng.Point(3);
    Vector3 c1, c2;
    float d = std::sqrt(ClosestSegmentSegment(p1, q1, p2, q2, c1, c2));
    float best = FLT_MAX;
    for (int k = 0; k <= 300; ++k) {
      Vector3 s = p1 + (q1 - p1) * (k / 300.0f);
      best = std::min(best, (ClosestPointOnSegment(s, p2, q2) - s).magnitude());
    }
    ASSERT_LE(d, best + 1e-3f) << "segments " << i;
    ASSERT_GE(d, best - 0.05f) << "segments " << i;

    Vector3 he(rng.Range(0.1f, 2), rng.Range(0.1f, 2), rng.Range(0.1f, 2));
    Quaternion rot = Quaternion::Euler(rng.Range(0, 360), rng.Range(0, 360), rng.Range(0, 360));
    Vector3 center = rng.Point(1);
    Vector3 onSeg, onBox;
    float db = std::sqrt(ClosestSegmentBox(p1, q1, center, rot, he, onSeg, onBox));
    float bestBox = FLT_MAX;
    for (int k = 0; k <= 300; ++k) {
      Vector3 s = p1 + (q1 - p1) * (k / 300.0f);
      bestBox = std::min(bestBox, (ClosestPointBox(s, center, rot, he) - s).magnitude());
    }
    ASSERT_NEAR(db, bestBox, 0.05f) << "box " << i;
  }
}

// A segment along one of the box's axes (a standing capsule on a floor or against a wall) takes
// the closed form: same distance as sampling, its point on the segment, the first such point on
// ties when the axes are exact (a capsule sunk into a floor touches at its lower end), the box
// point on the box.
TEST(PhysicsGeometry, SegmentAlongABoxAxisMatchesSamplingAndTakesTheFirstClosestPoint) {
  Rng rng;
  const Quaternion turns[] = {Quaternion::identity, Quaternion::Euler(0, 90, 0), Quaternion::Euler(90, 0, 0)};
  for (int i = 0; i < 3000; ++i) {
    Vector3 he(rng.Range(0.1f, 3), rng.Range(0.1f, 3), rng.Range(0.1f, 3));
    Vector3 center = rng.Point(2);
    Quaternion rot = turns[i % 3];
    int axis = i % 4;  // 3: both ends the same point
    Vector3 lp = rng.Point(5), lq = lp;
    if (axis < 3) lq[axis] += rng.Range(-6, 6);
    Vector3 p = center + rot * lp, q = center + rot * lq;
    // Built from exact local coordinates: check against the same local segment.
    Vector3 onSeg, onBox;
    float d = std::sqrt(ClosestSegmentBox(p, q, center, rot, he, onSeg, onBox));
    float best = FLT_MAX;
    for (int k = 0; k <= 600; ++k) {
      Vector3 s = p + (q - p) * (k / 600.0f);
      best = std::min(best, (ClosestPointBox(s, center, rot, he) - s).magnitude());
    }
    ASSERT_NEAR(d, best, 2e-3f) << "case " << i;
    ASSERT_NEAR((onSeg - onBox).magnitude(), d, 1e-3f) << "case " << i;
    ASSERT_LE((ClosestPointOnSegment(onSeg, p, q) - onSeg).magnitude(), 1e-3f) << "case " << i;
    ASSERT_LE((ClosestPointBox(onBox, center, rot, he) - onBox).magnitude(), 1e-3f) << "case " << i;
    if (i % 3 == 0 && axis < 3 && (q - p).magnitude() > 0.1f) {  // exact local axes: the closed form
      // Outside the slab of the moving axis, the gap along it grows linearly: no earlier point of
      // the segment is as close along that axis.
      auto gap = [&](Vector3 s) {
        float x = s[axis] - center[axis];
        return std::max({0.0f, x - he[axis], -he[axis] - x});
      };
      float t = Vector3::Dot(onSeg - p, q - p) / (q - p).sqrMagnitude();
      for (int k = 0; k <= 600 && k / 600.0f < t - 0.01f; ++k)
        ASSERT_GT(gap(p + (q - p) * (k / 600.0f)), gap(onSeg)) << "case " << i << " at " << k;
    }
  }
}

TEST(PhysicsGeometry, RayHitsLieOnTheSurfaceAndMissesReallyMiss) {
  Rng rng;
  for (int i = 0; i < 2000; ++i) {
    Vector3 origin = rng.Point(6);
    Vector3 dir = Vector3::Normalize(rng.Point(1));
    if (dir.sqrMagnitude() == 0.0f) continue;
    Vector3 p0 = rng.Point(1), p1 = rng.Point(1);
    float r = rng.Range(0.2f, 1.5f);
    RayShapeHit hit;
    bool got = RayCapsule(origin, dir, 20.0f, p0, p1, r, hit);
    bool inside = (ClosestPointOnSegment(origin, p0, p1) - origin).magnitude() <= r;
    // March along the ray: the first sample inside the capsule tells whether and where it enters.
    float firstInside = -1.0f;
    for (int k = 1; k <= 4000 && !inside; ++k) {
      float t = 20.0f * k / 4000.0f;
      Vector3 x = origin + dir * t;
      if ((ClosestPointOnSegment(x, p0, p1) - x).magnitude() <= r) {
        firstInside = t;
        break;
      }
    }
    if (inside) {
      ASSERT_FALSE(got) << "a ray from inside misses " << i;
      continue;
    }
    ASSERT_EQ(got, firstInside >= 0.0f) << "capsule " << i;
    if (!got) continue;
    ASSERT_NEAR(hit.distance, firstInside, 0.01f) << "capsule " << i;
    Vector3 x = origin + dir * hit.distance;
    ASSERT_NEAR((ClosestPointOnSegment(x, p0, p1) - x).magnitude(), r, 1e-3f) << "capsule " << i;
    ASSERT_LE(Vector3::Dot(hit.normal, dir), 1e-4f) << "the normal faces the ray " << i;
  }
}

}  // namespace
