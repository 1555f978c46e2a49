/*
 * Pins the numeric behaviour of the math library with worked values: number conversions, scalar
 * helpers, vectors, quaternions, matrices, boxes, colours and splines. Many cases sit just on
 * either side of a threshold or feed in NaN, infinity or zero-length input, since other code may
 * depend on exactly those results. Vector results go through a helper with a tolerance, while
 * EXPECT_EQ on vectors uses their own approximate equality. The cases are independent of each
 * other and keep no shared state.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares each component with an absolute tolerance, so a failure names the axis; callers pass a
// wider one where rounding errors add up.
void ExpectNear(Vector3 actual, Vector3 expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// The fraction is dropped first, then the range is checked. 2147483647 fits, but 2147483648 does
// not and gives INT32_MIN, as do NaN and both infinities. INT32_MIN is also the correct result for
// -2147483648, so a caller cannot tell that input from an invalid one.
TEST(ToIntTest, TruncatesTowardZeroAndMapsInvalidToIntMin) {
  struct Row {
    double in;
    int32_t out;
  } rows[] = {
      {-2.7, -2},         {2.7, 2},        {-0.5, 0},       {0.0, 0},
      {2147483647.0, 2147483647},          {-2147483648.0, INT32_MIN},
      {2147483648.0, INT32_MIN},           {-2147483649.0, INT32_MIN},
      {1e10, INT32_MIN},  {-1e10, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MIN},
      {-std::numeric_limits<double>::infinity(), INT32_MIN},
  };
  for (const Row& r : rows) EXPECT_EQ(ToInt(r.in), r.out) << r.in;
  EXPECT_EQ(ToInt(kNaN), INT32_MIN);
  EXPECT_EQ(ToInt(kInf), INT32_MIN);
  EXPECT_EQ(ToInt(-kInf), INT32_MIN);
  EXPECT_EQ(ToInt(1e10f), INT32_MIN);
  EXPECT_EQ(ToInt(-2.7f), -2);
  // 2147483520 is the largest float below 2^31.
  EXPECT_EQ(ToInt(2147483520.0f), 2147483520);
}

TEST(ToIntTest, SaturatingAnd64BitVariants) {
  // The saturating form sends NaN to 0 and clamps to the nearest limit, where ToInt gives
  // INT32_MIN for all of these.
  EXPECT_EQ(SatToInt(kNaN), 0);
  EXPECT_EQ(SatToInt(kInf), INT32_MAX);
  EXPECT_EQ(SatToInt(-kInf), INT32_MIN);
  EXPECT_EQ(SatToInt(1e10f), INT32_MAX);
  EXPECT_EQ(SatToInt(-3.9f), -3);
  EXPECT_EQ(ToInt64(1e10), 10000000000LL);
  EXPECT_EQ(ToInt64(-2.7), -2);
  // 1e19 is above the signed 64-bit limit of about 9.22e18.
  EXPECT_EQ(ToInt64(1e19), INT64_MIN);
  EXPECT_EQ(ToInt64(kNaN), INT64_MIN);
  EXPECT_EQ(SatToInt64(1e19), INT64_MAX);
  // Truncates to -1, which wraps to 2^32 - 1.
  EXPECT_EQ(ToUInt(-1.5), 0xFFFFFFFFu);
  EXPECT_EQ(ToUInt(kNaN), 0u);
  EXPECT_EQ(ToUInt(3e9), 3000000000u);
  // Fits in unsigned 64 bits but not in signed, so the conversion cannot go through int64_t.
  EXPECT_EQ(ToUInt64(1.5e19), 15000000000000000000ull);
}

// Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. The values 2.4999 and 2.51 show that
// anything off the tie goes to the nearest integer.
TEST(MathfTest, RoundIsHalfToEven) {
  struct Row {
    float in;
    float round;
  } rows[] = {{2.5f, 2}, {-2.5f, -2}, {3.5f, 4}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2}, {2.4999f, 2}, {2.51f, 3}};
  for (const Row& r : rows) {
    EXPECT_EQ(Mathf::Round(r.in), r.round) << r.in;
    EXPECT_EQ(Mathf::RoundToInt(r.in), static_cast<int>(r.round)) << r.in;
  }
  EXPECT_EQ(Mathf::RoundToInt(kNaN), INT32_MIN);
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  // Rounding up gives negative zero, which becomes plain 0 as an integer.
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::CeilToInt(kInf), INT32_MIN);
}

// The tolerance is the larger of 1e-6 times the bigger magnitude and a tiny fixed floor. Around 1
// a gap of 5e-7 passes and 2e-6 fails.
TEST(MathfTest, Approximately) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0f + 2e-6f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative: 1e-6 * 1e6 = 1
  EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 1.5f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-44f));   // below 8 * the smallest denormal
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-43f));
  // Next to zero the relative part shrinks with the value, here to 1e-13, so 1e-7 does not count
  // as zero.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
}

TEST(MathfTest, ScalarHelpers) {
  // Zero of either sign counts as positive; the result is not 0.
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
  // An empty range gives 0 instead of dividing by zero.
  EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
  EXPECT_EQ(Mathf::InverseLerp(0, 10, 5), 0.5f);
  EXPECT_EQ(Mathf::InverseLerp(0, 10, 15), 1.0f);
  EXPECT_EQ(Mathf::Lerp(0, 10, 2.0f), 10.0f);
  EXPECT_EQ(Mathf::Lerp(0, 10, -1.0f), 0.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 2.0f), 20.0f);
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  // NaN fails both comparisons, so it passes through a clamp unchanged.
  EXPECT_TRUE(std::isnan(Mathf::Clamp(kNaN, 0.0f, 1.0f)));
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 2, 3), 2.0f);
  // The step is a positive distance; the direction comes from the target.
  EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3.0f);
  // Wraps into the range from 0 up to the length, also for negative input: -1 + 3 = 2.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(7.0f, 3.0f), 1.0f);
  // Rises to 2 and falls back: 3 is one past the peak, so 1; 5 is one into the next period of 4,
  // so 1 again.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(5.0f, 2.0f), 1.0f);
  // Takes the short way round: 10 - 350 = -340, plus 360 is 20. Exactly half a turn stays +180.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  EXPECT_EQ(Mathf::NextPowerOfTwo(17), 32);
  EXPECT_EQ(Mathf::NextPowerOfTwo(16), 16);
  // 20 is 4 away from 16 and 12 away from 32.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(20), 16);
}

// The first two follow 1 - (1 - t)^n: at 0.25, 1 - 0.75² = 0.4375 and 1 - 0.75³ = 0.578125. The
// circular one eases at both ends and switches formula at 0.5.
TEST(MathfTest, Easings) {
  struct Row {
    float t, quad, cubic, circ;
  } rows[] = {
      {0.0f, 0.0f, 0.0f, 0.0f},
      {0.25f, 0.4375f, 0.578125f, (1.0f - std::sqrt(0.75f)) / 2.0f},
      {0.5f, 0.75f, 0.875f, 0.5f},
      {0.75f, 0.9375f, 0.984375f, (std::sqrt(0.75f) + 1.0f) / 2.0f},
      {1.0f, 1.0f, 1.0f, 1.0f},
  };
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(Mathf::OutQuad(r.t), r.quad) << r.t;
    EXPECT_FLOAT_EQ(Mathf::OutCubic(r.t), r.cubic) << r.t;
    EXPECT_FLOAT_EQ(Mathf::InOutCirc(r.t), r.circ) << r.t;
  }
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
  // v is the velocity SmoothDamp reads and updates. It must be kept between calls and started at 0
  // for a new motion.
  float v = 0, x = 0;
  float prev = x;
  for (int i = 0; i < 300; ++i) {
    x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, 1.0f / 60.0f);
    // With a fixed target, x may neither pass it nor move back. 300 steps of 1/60 s are 5 s, long
    // compared with the smoothing time of 0.3.
    EXPECT_LE(x, 10.0f);
    EXPECT_GE(x, prev);
    prev = x;
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  // maxSpeed caps the approach.
  v = 0;
  x = Mathf::SmoothDamp(0.0f, 100.0f, v, 0.1f, 1.0f, 0.1f);
  EXPECT_LT(x, 1.0f);
}

TEST(MathfTest, PerlinNoiseIsFixedAndInRange) {
  // Seeded at opposite ends so that the samples pull them apart.
  float lo = 1, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    // Fractional steps that avoid staying on lattice points, where the noise is 0.5; x also covers
    // negative coordinates.
    float x = i * 0.173f - 50.0f, y = i * 0.311f + 7.0f;
    float n = Mathf::PerlinNoise(x, y);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    EXPECT_EQ(n, Mathf::PerlinNoise(x, y));
  }
  // The noise may overshoot 0 to 1 slightly, so the bounds allow 0.1 on both sides.
  EXPECT_GE(lo, -0.1f);
  EXPECT_LE(hi, 1.1f);
  EXPECT_LT(lo, 0.3f);  // it actually varies
  EXPECT_GT(hi, 0.7f);
  EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3.0f, 4.0f), 0.5f);  // lattice points are 0 before the offset
  EXPECT_FLOAT_EQ(Mathf::PerlinNoise(kNaN, 1.0f), 0.5f);
}

// Vectors of length 1e-5 or less normalize to zero instead of blowing up rounding noise into a
// direction; 2e-5 is already long enough.
TEST(Vector3Test, NormalizeThreshold) {
  EXPECT_EQ(Vector3(1e-5f, 0, 0).normalized(), Vector3::zero);
  EXPECT_EQ(Vector3(0, 0, 0).normalized(), Vector3::zero);
  ExpectNear(Vector3(2e-5f, 0, 0).normalized(), Vector3::right);
  ExpectNear(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f));
  Vector3 v(0, -5, 0);
  v.Normalize();
  ExpectNear(v, Vector3::down);
  EXPECT_EQ(Vector2(0, 1e-5f).normalized(), Vector2::zero);
  EXPECT_NEAR(Vector2(0, 3e-5f).normalized().y, 1.0f, 1e-6f);
}

// Equality means a squared distance below 1e-10. An offset of 9e-6 gives 8.1e-11 and passes,
// 1.1e-5 gives 1.21e-10 and fails, so == is not transitive and unsuitable for exact matching.
TEST(Vector3Test, EqualityUsesSquaredDistance) {
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1 + 9e-6f, 2, 3));
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1 + 1.1e-5f, 2, 3));
  EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(6e-6f, 6e-6f, 0));   // 7.2e-11 < 1e-10
  EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(6e-6f, 6e-6f, 6e-6f));  // 1.08e-10
}

TEST(Vector3Test, Angles) {
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::right), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f);
  EXPECT_EQ(Vector3::Angle(Vector3::forward, Vector3::forward), 0.0f);
  EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::forward), 0.0f);
  EXPECT_EQ(Vector3::Angle(Vector3(1e-8f, 0, 0), Vector3(0, 1e-8f, 0)), 0.0f);  // below the 1e-15 floor
  // The lengths multiply to 1e-12, well above the floor, so the angle is computed; in the case
  // before they give 1e-16.
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1e-6f, 0, 0), Vector3(0, 1e-6f, 0)), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f);
  // A zero triple product counts as positive.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::back, Vector3::up), 180.0f);
  // The 2D sign is positive counterclockwise, from right to up.
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f);
}

TEST(Vector3Test, ProjectionsAndMoves) {
  // The normal need not be unit length: the dot product 4 over the squared length 4 removes
  // exactly (0, 2, 0). A zero normal leaves the vector as it is, while Project onto zero gives
  // zero.
  ExpectNear(Vector3::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(1, 0, 3));
  ExpectNear(Vector3::ProjectOnPlane(Vector3(1, 2, 3), Vector3::zero), Vector3(1, 2, 3));
  ExpectNear(Vector3::Project(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(0, 2, 0));
  ExpectNear(Vector3::Project(Vector3(1, 2, 3), Vector3::zero), Vector3::zero);
  ExpectNear(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
  ExpectNear(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2));
  ExpectNear(Vector3::ClampMagnitude(Vector3(0, 0, 1), 2), Vector3(0, 0, 1));
  ExpectNear(Vector3::MoveTowards(Vector3::zero, Vector3(10, 0, 0), 3), Vector3(3, 0, 0));
  ExpectNear(Vector3::MoveTowards(Vector3::zero, Vector3(1, 0, 0), 3), Vector3(1, 0, 0));
  ExpectNear(Vector3::Lerp(Vector3::zero, Vector3::one, 1.5f), Vector3::one);
  ExpectNear(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 1.5f), Vector3(1.5f, 1.5f, 1.5f));
  // Fixes the handedness: up cross forward is right.
  ExpectNear(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
  ExpectNear(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
  // Angle and length move separately: 45 of the 90 degrees, and length 1 towards 2 by at most 0.5,
  // so 1.5.
  ExpectNear(Vector3::RotateTowards(Vector3::forward, Vector3::right * 2.0f, Mathf::PI / 4, 0.5f),
             Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 1.5f);
  // Halfway along the arc the length is still 1; a straight Lerp would give about 0.707.
  ExpectNear(Vector3::Slerp(Vector3::forward, Vector3::right, 0.5f), Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)));
}

TEST(QuaternionTest, EulerConventions) {
  // Sign conventions: positive yaw turns forward to the right, positive pitch turns it down,
  // positive roll turns right to up.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right);
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);
  // Z first, then X, then Y.
  Quaternion e = Quaternion::Euler(30, 60, 45);
  // The rightmost factor acts first, so roll is written last.
  Quaternion composed = Quaternion::AngleAxis(60, Vector3::up) * Quaternion::AngleAxis(30, Vector3::right) *
                        Quaternion::AngleAxis(45, Vector3::forward);
  EXPECT_TRUE(e == composed);
  // a * b applies b first.
  Quaternion yaw = Quaternion::Euler(0, 90, 0), pitch = Quaternion::Euler(90, 0, 0);
  ExpectNear((yaw * pitch) * Vector3::forward, yaw * (pitch * Vector3::forward));
  // Pitch takes up to forward, then yaw takes forward to right; in the opposite order up would end
  // at forward.
  ExpectNear((yaw * pitch) * Vector3::up, Vector3::right);
}

TEST(QuaternionTest, EulerRoundTrips) {
  struct Row {
    Vector3 in, out;
  } rows[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},    {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},      {{45, 180, 0}, {45, 180, 0}},   {{80, 200, 170}, {80, 200, 170}},
      {{0, 0, -90}, {0, 0, 270}},     {{300, 10, 10}, {300, 10, 10}},
  };
  for (const Row& r : rows) {
    // Angles come back in the range from 0 up to but not including 360: -10 returns as 350 and 370
    // as 10.
    Vector3 e = Quaternion::Euler(r.in).eulerAngles();
    ExpectNear(e, r.out, 2e-3f);
    for (float c : {e.x, e.y, e.z}) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 360.0f);
    }
  }
  // Straight up/down keeps the orientation even though yaw and roll merge.
  for (float pitch : {90.0f, -90.0f}) {
    // At a pitch of 90 degrees yaw and roll turn about the same axis, so the returned numbers may
    // differ from 30 and 20. The check therefore compares where the axes point.
    Quaternion q = Quaternion::Euler(pitch, 30, 20);
    Quaternion back = Quaternion::Euler(q.eulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << pitch;
    ExpectNear(back * Vector3::forward, q * Vector3::forward, 1e-4f);
    ExpectNear(back * Vector3::right, q * Vector3::right, 1e-4f);
  }
}

TEST(QuaternionTest, ConstructionAndInterpolation) {
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero) == Quaternion::identity);
  ExpectNear(Quaternion::LookRotation(Vector3::right) * Vector3::forward, Vector3::right);
  Quaternion look = Quaternion::LookRotation(Vector3(1, 1, 0), Vector3::up);
  ExpectNear(look * Vector3::forward, Vector3(1, 1, 0).normalized());
  // A tilted forward cannot keep up exactly vertical, but up must stay on the upper side.
  EXPECT_GT((look * Vector3::up).y, 0.0f);
  ExpectNear(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up);  // parallel to upwards
  ExpectNear(Quaternion::FromToRotation(Vector3::forward, Vector3::up) * Vector3::forward, Vector3::up);
  // Opposite vectors have no unique rotation axis, so just the result of the turn is checked.
  ExpectNear(Quaternion::FromToRotation(Vector3::forward, Vector3::back) * Vector3::forward, Vector3::back);
  EXPECT_TRUE(Quaternion::FromToRotation(Vector3::up, Vector3::up) == Quaternion::identity);
  // No axis means no rotation, whatever the angle.
  EXPECT_TRUE(Quaternion::AngleAxis(30, Vector3::zero) == Quaternion::identity);

  Quaternion a = Quaternion::identity, b = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Angle(b, b), 0.0f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-3f);
  EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b);  // t clamped
  EXPECT_TRUE(Quaternion::Lerp(a, b, -1.0f) == a);
  // The unclamped form continues past b: 1.5 times 90 is 135.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::SlerpUnclamped(a, b, 1.5f)), 135.0f, 1e-2f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30.0f)), 30.0f, 1e-2f);
  // A step of 200 is more than the 90 available and stops at b without overshooting.
  EXPECT_TRUE(Quaternion::RotateTowards(a, b, 200.0f) == b);
  Quaternion q = Quaternion::Euler(20, 40, 60);
  EXPECT_TRUE(q * Quaternion::Inverse(q) == Quaternion::identity);
  // q and -q are the same orientation for Angle.
  EXPECT_EQ(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f);
}

TEST(MatrixTest, TrsInverseAndProjection) {
  Vector3 t(1, 2, 3), s(2, 3, 4);
  Quaternion r = Quaternion::Euler(10, 20, 30);
  Matrix4x4 m = Matrix4x4::TRS(t, r, s);
  Vector3 p(0.5f, -1, 2);
  // Scale is applied first, then rotation, then translation. MultiplyVector leaves the translation
  // out, as suits directions.
  ExpectNear(m.MultiplyPoint3x4(p), t + r * Vector3::Scale(s, p), 1e-4f);
  ExpectNear(m.MultiplyPoint(p), m.MultiplyPoint3x4(p), 1e-4f);
  ExpectNear(m.MultiplyVector(p), r * Vector3::Scale(s, p), 1e-4f);
  ExpectNear(m.inverse().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f);
  Matrix4x4 id = m * m.inverse();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(id(i, j), i == j ? 1.0f : 0.0f, 1e-5f);
  // The product of the scales, 2 * 3 * 4; rotation and translation do not change it.
  EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
  // A scale of 0 on one axis makes the determinant 0. There is no inverse then, and the zero
  // matrix is returned.
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);
  ExpectNear(m.lossyScale(), s, 1e-4f);
  EXPECT_TRUE(m.rotation() == r);

  // The camera looks along negative z. With a 90 degree vertical angle the view is 1 high on each
  // side of the axis at distance 1, and aspect 2 makes it 2 wide, so (2, 1, -1) is a corner. Depth
  // maps to -1 at the near plane and 1 at the far one.
  Matrix4x4 proj = Matrix4x4::Perspective(90, 2, 1, 100);
  ExpectNear(proj.MultiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1));   // near plane -> -1
  ExpectNear(proj.MultiplyPoint(Vector3(0, 0, -100)), Vector3(0, 0, 1), 1e-4f);
  ExpectNear(proj.MultiplyPoint(Vector3(2, 1, -1)), Vector3(1, 1, -1));  // corner of the frustum
}

TEST(BoundsTest, InclusiveFaces) {
  Bounds a(Vector3::zero, Vector3(2, 2, 2));
  // The second argument is the full size, so a spans -1 to 1 and this box 1 to 3: they share a
  // face, which counts as intersecting. The next box starts at 1.01 and does not.
  Bounds touching(Vector3(2, 0, 0), Vector3(2, 2, 2));
  Bounds apart(Vector3(2.01f, 0, 0), Vector3(2, 2, 2));
  EXPECT_TRUE(a.Intersects(touching));
  EXPECT_TRUE(touching.Intersects(a));
  EXPECT_FALSE(a.Intersects(apart));
  EXPECT_TRUE(a.Contains(Vector3(1, 1, 1)));
  EXPECT_FALSE(a.Contains(Vector3(1, 1, 1.001f)));
  // Each axis is clamped to the box separately; a point inside comes back unchanged.
  ExpectNear(a.ClosestPoint(Vector3(5, 0.5f, -3)), Vector3(1, 0.5f, -1));
  ExpectNear(a.ClosestPoint(Vector3(0.2f, 0.3f, 0.4f)), Vector3(0.2f, 0.3f, 0.4f));
  a.Encapsulate(Vector3(3, 0, 0));
  ExpectNear(a.min(), Vector3(-1, -1, -1));
  ExpectNear(a.max(), Vector3(3, 1, 1));
  // This box reaches from 4.5 to 5.5 in y, so the upper corner rises to 5.5.
  a.Encapsulate(Bounds(Vector3(0, 5, 0), Vector3(1, 1, 1)));
  ExpectNear(a.max(), Vector3(3, 5.5f, 1));
  float d;
  EXPECT_TRUE(Bounds(Vector3::zero, Vector3::one).IntersectRay(Ray(Vector3(0, 0, -5), Vector3::forward), d));
  // The ray starts at -5 and the unit box begins at -0.5, so the distance is 4.5.
  EXPECT_FLOAT_EQ(d, 4.5f);
  EXPECT_FALSE(Bounds(Vector3::zero, Vector3::one).IntersectRay(Ray(Vector3(0, 2, -5), Vector3::forward), d));
}

TEST(RectTest, MaxEdgesExclusive) {
  Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(Vector2(0, 0)));
  EXPECT_FALSE(r.Contains(Vector2(10, 2)));
  EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
  // Rectangles that just share an edge do not overlap, unlike Bounds, where touching counts.
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));
  // A negative size extends back from the corner, so this covers 0 to 10 by 0 to 5.
  EXPECT_TRUE(Rect(10, 5, -10, -5).Contains(Vector2(1, 1)));
}

TEST(ColorTest, HsvAndHtml) {
  // Each row is checked in both directions. Hue is a fraction of a full turn, so green is 1/3.
  // Grey has no hue of its own and returns 0, which lets its row survive the way back.
  struct Row {
    float h, s, v;
    Color rgb;
  } rows[] = {
      {0, 1, 1, Color::red},          {1.0f / 3, 1, 1, Color::green}, {2.0f / 3, 1, 1, Color::blue},
      {0, 0, 0.5f, {0.5f, 0.5f, 0.5f}}, {1.0f / 6, 1, 1, {1, 1, 0}},   {0.5f, 0.5f, 1, {0.5f, 1, 1}},
  };
  for (const Row& r : rows) {
    Color c = HSVToRGB(r.h, r.s, r.v);
    EXPECT_TRUE(c == r.rgb) << r.h << " " << r.s << " " << r.v;
    float h, s, v;
    RGBToHSV(r.rgb, h, s, v);
    EXPECT_NEAR(h, r.h, 1e-5f);
    EXPECT_NEAR(s, r.s, 1e-5f);
    EXPECT_NEAR(v, r.v, 1e-5f);
  }
  EXPECT_TRUE(HSVToRGB(1.0f / 3 + 2.0f, 1, 1) == Color::green);  // hue wraps
  // The last argument limits the result to the normal range: a value of 2 comes out as white at 1.
  EXPECT_TRUE(HSVToRGB(0, 0, 2.0f, false) == Color(1, 1, 1));

  // An empty optional marks text that must be refused. Short forms double each digit, so #abc is
  // aabbcc; without an alpha part the colour is opaque, and names ignore case.
  struct Html {
    const char* text;
    std::optional<Color32> color;
  } html[] = {
      {"#FF0000", Color32(255, 0, 0, 255)},     {"#00ff0080", Color32(0, 255, 0, 128)},
      {"#abc", Color32(0xaa, 0xbb, 0xcc, 255)}, {"#abcd", Color32(0xaa, 0xbb, 0xcc, 0xdd)},
      {"red", Color32(255, 0, 0, 255)},         {"Orange", Color32(255, 165, 0, 255)},
      {"FF0000", std::nullopt},                 {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},                {"", std::nullopt},
      {"#", std::nullopt},                      {"notacolour", std::nullopt},
  };
  for (const Html& h : html) {
    auto c = ParseHtmlColor(h.text);
    // Stops the test on a mismatch, so the expected value is not read when it is empty.
    ASSERT_EQ(c.has_value(), h.color.has_value()) << h.text;
    if (c) {
      EXPECT_EQ(Color32(*c), *h.color) << h.text;
    }
  }
  // 0.5 * 255 is 127.5, which rounds to 128, or 80 in hex.
  EXPECT_EQ(ToHtmlStringRGBA(Color(1, 0.5f, 0, 1)), "FF8000FF");
  // Channels are clamped to 0 and 1 before conversion, and NaN becomes 0.
  EXPECT_EQ(Color32(Color(2, -1, 0.5f, kNaN)), Color32(255, 0, 128, 0));
}

}  // namespace

namespace {

TEST(SplineTest, EvaluatesByArcLength) {
  // A straight line whose control points bunch up near the start: by curve parameter the speed is
  // uneven, by arc length t = 0.25 must be a quarter of the way.
  BezierKnot a{{0, 0, 0}, {}, {0.1f, 0, 0}};
  // Tangents are offsets from the knot, so the control points lie at 0.1 and 1. Curve parameter
  // 0.25 would give x of about 0.34, whereas a quarter of the length is 2.5.
  BezierKnot b{{10, 0, 0}, {-9.0f, 0, 0}, {}};
  Spline line({a, b});
  EXPECT_NEAR(line.GetLength(), 10.0f, 1e-3f);
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) ExpectNear(line.EvaluatePosition(t), Vector3(10 * t, 0, 0), 2e-2f);
  ExpectNear(line.EvaluatePosition(-1.0f), Vector3::zero);  // clamped
  ExpectNear(line.EvaluatePosition(2.0f), Vector3(10, 0, 0));
  EXPECT_GT(line.EvaluateTangent(0.5f).x, 0.0f);
  ExpectNear(line.EvaluateUpVector(0.5f), Vector3::up);

  // A quarter circle of radius 5 from Bezier handles: length close to 2.5 pi.
  const float k = 0.5522847f * 5.0f;
  // 0.5522847 times the radius is the usual handle length for approximating a quarter circle with
  // one cubic curve.
  Spline arc({BezierKnot{{5, 0, 0}, {}, {0, 0, k}}, BezierKnot{{0, 0, 5}, {k, 0, 0}, {}}});
  EXPECT_NEAR(arc.GetLength(), 2.5f * Mathf::PI, 0.01f);
  for (float t : {0.1f, 0.5f, 0.8f}) {
    EXPECT_NEAR(arc.EvaluatePosition(t).magnitude(), 5.0f, 0.01f);
    Vector3 up = arc.EvaluateUpVector(t);
    // The up vector has to stay at right angles to the direction of travel and keep length 1 along
    // the bend.
    EXPECT_NEAR(Vector3::Dot(up, arc.EvaluateTangent(t).normalized()), 0.0f, 1e-4f);
    EXPECT_NEAR(up.magnitude(), 1.0f, 1e-4f);
  }
  // Equal arc-length steps: the angle advances evenly.
  float angle = Mathf::Atan2(arc.EvaluatePosition(0.5f).z, arc.EvaluatePosition(0.5f).x) * Mathf::Rad2Deg;
  EXPECT_NEAR(angle, 45.0f, 0.2f);
}

TEST(SplineTest, ThroughPointsTransformsAndEdgeCases) {
  // Closing the spline adds a curve from the last point to the first, so four points give four
  // curves.
  Spline s = Spline::ThroughPoints({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true);
  EXPECT_EQ(s.CurveCount(), 4);
  ExpectNear(s.EvaluatePosition(0.0f), Vector3::zero);
  ExpectNear(s.EvaluatePosition(1.0f), Vector3::zero);  // closed: back at the start
  EXPECT_GT(s.GetLength(), 14.0f);
  // By symmetry each curve has a quarter of the length, so t = 0.25 falls close to the second
  // point.
  ExpectNear(s.EvaluatePosition(0.25f), Vector3(4, 0, 0), 0.3f);

  Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2));
  Spline w = s.Transformed(m);
  // The uniform scale of 2 doubles the length; the turn about the vertical axis leaves the up
  // vectors unchanged.
  EXPECT_NEAR(w.GetLength(), 2.0f * s.GetLength(), 1e-2f);
  for (float t : {0.1f, 0.6f}) {
    // Transforming the spline and evaluating it must match evaluating first and transforming the
    // point.
    ExpectNear(w.EvaluatePosition(t), m.MultiplyPoint3x4(s.EvaluatePosition(t)), 1e-3f);
    ExpectNear(w.EvaluateUpVector(t), Vector3::up, 1e-3f);
  }

  // Without knots the length is 0 and any position is the origin; with a single knot its position
  // is returned.
  Spline empty;
  EXPECT_EQ(empty.GetLength(), 0.0f);
  ExpectNear(empty.EvaluatePosition(0.5f), Vector3::zero);
  Spline one({BezierKnot{{1, 2, 3}}});
  ExpectNear(one.EvaluatePosition(0.7f), Vector3(1, 2, 3));
  // Two knots in the same place give a curve of zero length, and t is NaN as well; the result must
  // still be the knot's position, not NaN.
  Spline dot({BezierKnot{{1, 1, 1}}, BezierKnot{{1, 1, 1}}});
  ExpectNear(dot.EvaluatePosition(std::nanf("")), Vector3(1, 1, 1));
}

}  // namespace
