/*
 * Checks two kinds of generator: RandomStream with the static Random, and SystemRandom with its
 * integer ranges. Repeatability is tested by running twin generators from one seed side by side,
 * so both twins must make the same calls in the same order. Ranges and shapes are tested over many
 * draws from a fixed seed, which keeps each run identical. Exact rounding is tested through a
 * subclass that replaces the sample from which SystemRandom derives its results.
 */
#include "engine/random/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace engine;

namespace {

TEST(RandomTest, SameSeedSameSequenceAndStateRoundTrips) {
  RandomStream a(1234), b(1234), c(1235);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    float va = a.value();
    EXPECT_EQ(va, b.value());
    differs |= va != c.value();
  }
  EXPECT_TRUE(differs);

  Random::InitState(77);
  // Taken before the first draw, so restoring it must replay the sequence from first[0] on.
  auto saved = Random::state();
  std::vector<int> first;
  for (int i = 0; i < 10; ++i) first.push_back(Random::Range(0, 1000));
  Random::SetState(saved);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), first[i]);
  Random::InitState(77);
  EXPECT_EQ(Random::Range(0, 1000), first[0]);

  RandomStream z;
  z.SetState({});  // an all-zero xorshift state would be stuck at zero
  uint32_t x = z.NextUInt();
  // One zero may be a legitimate draw; the OR is zero only if two draws in a row are, which is the
  // stuck state.
  EXPECT_NE(x | z.NextUInt(), 0u);
}

TEST(RandomTest, Ranges) {
  RandomStream r(42);
  float lo = 1, hi = 0;
  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 200000; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    int k = r.Range(3, 7);
    ASSERT_GE(k, 3);
    ASSERT_LT(k, 7);
    sawMin |= k == 3;
    sawMaxMinusOne |= k == 6;
    int back = r.Range(7, 3);  // reversed: (3, 7]
    ASSERT_GT(back, 3);
    ASSERT_LE(back, 7);
    float f = r.Range(-2.0f, 5.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 5.0f);
  }
  // With 200000 uniform draws, about 20 should land in each outer band of width 1e-4, so both ends
  // of the interval must be reachable.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1.0f - 1e-4f);
  EXPECT_TRUE(sawMin && sawMaxMinusOne);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < 1000; ++i) {
    // The span here is 4294967295, more than an int holds, so a plain int subtraction of the
    // bounds would overflow.
    int w = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(w, INT_MAX);
  }
}

TEST(RandomTest, GeometryDraws) {
  RandomStream r(9);
  for (int i = 0; i < 5000; ++i) {
    Vector3 in = r.insideUnitSphere();
    ASSERT_LE(in.sqrMagnitude(), 1.0f + 1e-5f);
    Vector3 on = r.onUnitSphere();
    ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
    Vector2 c = r.insideUnitCircle();
    ASSERT_LE(c.sqrMagnitude(), 1.0f + 1e-5f);
    Quaternion q = r.rotationUniform();
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  }
  // Points fill the ball rather than crowding its centre: about half lie beyond radius 0.79.
  int outer = 0;
  // The volume within radius r grows as r cubed, and 0.7937 cubed is 0.5. A radius drawn uniformly
  // would put only about 21 percent of the points out here.
  for (int i = 0; i < 10000; ++i) outer += r.insideUnitSphere().magnitude() > 0.7937f;
  EXPECT_NEAR(outer / 10000.0, 0.5, 0.03);
}

TEST(RandomTest, ColorHsvDrawsHueSaturationValueAlphaInOrder) {
  RandomStream a(5), b(5);
  Color c = a.ColorHSV(0, 1, 0.5f, 1, 0.25f, 0.75f, 0.1f, 0.2f);
  // Each draw has its own statement because C++ leaves the evaluation order of function arguments
  // unspecified.
  float h = Mathf::Lerp(0, 1, b.value());
  float s = Mathf::Lerp(0.5f, 1, b.value());
  float v = Mathf::Lerp(0.25f, 0.75f, b.value());
  float alpha = Mathf::Lerp(0.1f, 0.2f, b.value());
  Color expected = HSVToRGB(h, s, v);
  EXPECT_EQ(c.r, expected.r);
  EXPECT_EQ(c.g, expected.g);
  EXPECT_EQ(c.b, expected.b);
  EXPECT_EQ(c.a, alpha);
  EXPECT_EQ(a.state(), b.state());  // exactly four draws, even with a fixed alpha range
  RandomStream d(5), e(5);
  d.ColorHSV();
  for (int i = 0; i < 4; ++i) e.value();
  EXPECT_EQ(d.state(), e.state());
}

class FixedSample : public SystemRandom {
 public:
  FixedSample() : SystemRandom(0) {}
  double next = 0;
  double Sample() override { return next; }
};

TEST(SystemRandomTest, DotNetRangesOverAReplacedSample) {
  FixedSample r;
  // Expected values are the low bound plus the sample times the span, rounded down. For 0.5 over
  // the full int range, 4294967295 * 0.5 drops to 2147483647, and adding INT_MIN gives -1.
  struct Row {
    double sample;
    int n, expectN;
    int lo, hi, expectRange;
  } rows[] = {
      {0.0, 10, 0, -5, 5, -5},
      {0.999999999, 10, 9, -5, 5, 4},
      {0.5, 10, 5, 0, 3, 1},
      {0.5, 1, 0, INT_MIN, INT_MAX, -1},
      {0.25, 0, 0, 7, 7, 7},
      {1.0, 10, 9, 0, 10, 9},  // a faulty override cannot push past the range
  };
  for (const Row& row : rows) {
    r.next = row.sample;
    EXPECT_EQ(r.Next(row.n), row.expectN) << row.sample;
    EXPECT_EQ(r.Next(row.lo, row.hi), row.expectRange) << row.sample;
    EXPECT_EQ(r.NextDouble(), row.sample);
  }
}

TEST(SystemRandomTest, DeterministicPerSeedAndInRange) {
  SystemRandom a(3), b(3), c(-3);
  bool differs = false;
  for (int i = 0; i < 10000; ++i) {
    double d = a.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    EXPECT_EQ(d, b.NextDouble());
    int n = a.Next(6);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 6);
    EXPECT_EQ(n, b.Next(6));
    int m = a.Next(-10, -2);
    ASSERT_GE(m, -10);
    ASSERT_LT(m, -2);
    EXPECT_EQ(m, b.Next(-10, -2));
    int big = a.Next();
    ASSERT_GE(big, 0);
    ASSERT_LT(big, INT_MAX);
    EXPECT_EQ(big, b.Next());
    differs |= c.Next() != big;
  }
  EXPECT_TRUE(differs);
  uint8_t bytes[8] = {}, again[8] = {};
  SystemRandom x(11), y(11);
  x.NextBytes(bytes, 8);
  y.NextBytes(again, 8);
  // Copied into vectors because comparing the arrays themselves would compare their addresses.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(again, again + 8));
}

}  // namespace
