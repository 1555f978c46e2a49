/*
 * Pins a seeded integer generator by its exact output, by how many raw draws each operation uses
 * up, and by its bounds and exceptions. Several cases run two generators from one seed side by
 * side, because equal state gives equal draws and a call that took one step more or fewer would
 * shift what follows. The last two cases reach the generator through its engine base class and
 * through a subclass with a fixed Sample.
 */
#include "core/util/consistent_random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <stdexcept>
#include <vector>

namespace {

std::vector<int32_t> Draw(ConsistentRandom& r, int n) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.Next());
  return out;
}

TEST(ConsistentRandom, KnownSequences) {
  ConsistentRandom zero(0);
  EXPECT_EQ(Draw(zero, 3), (std::vector<int32_t>{1559595546, 1755192844, 1649316166}));
  ConsistentRandom one(1);
  EXPECT_EQ(Draw(one, 3), (std::vector<int32_t>{534011718, 237820880, 1002897798}));
  ConsistentRandom terrain(42);
  std::vector<int32_t> offsets;
  for (int i = 0; i < 4; ++i) offsets.push_back(terrain.Next(-100000, 100000));
  EXPECT_EQ(offsets, (std::vector<int32_t>{33621, -71819, -74897, 4552}));
}

TEST(ConsistentRandom, SeedSignIsIgnoredAndMinimumSeedMapsToMaximum) {
  ConsistentRandom plus(5), minus(-5);
  EXPECT_EQ(Draw(plus, 20), Draw(minus, 20));
  // INT32_MIN has no positive counterpart in 32 bits, so dropping its sign needs a special case;
  // it must give the stream of INT32_MAX.
  ConsistentRandom lowest(INT32_MIN), highest(INT32_MAX);
  EXPECT_EQ(Draw(lowest, 20), Draw(highest, 20));
  ConsistentRandom other(6);
  ConsistentRandom five(5);
  EXPECT_NE(Draw(five, 5), Draw(other, 5));
}

// How many steps an operation consumed: compare the next raw draw with a twin generator.
template <class Op>
int StepsTaken(Op op) {
  ConsistentRandom probe(1234);
  op(probe);
  const int32_t after = probe.Next();
  ConsistentRandom twin(1234);
  // The index of the twin's matching draw is the step count: a match on its first draw means 0, on
  // its third 2. Counts above 4 come back as -1.
  for (int steps = 0; steps < 5; ++steps) {
    if (twin.Next() == after) return steps;
  }
  return -1;
}

TEST(ConsistentRandom, StepsPerOperation) {
  EXPECT_EQ(StepsTaken([](ConsistentRandom& r) { EXPECT_EQ(r.Next(7, 7), 7); }), 1);
  // The width here is 4294967295, too large for int32_t, and such a range costs two steps instead
  // of one.
  EXPECT_EQ(StepsTaken([](ConsistentRandom& r) { r.Next(INT32_MIN, INT32_MAX); }), 2);
  EXPECT_EQ(StepsTaken([](ConsistentRandom& r) { r.Next(-5, 5); }), 1);
  EXPECT_EQ(StepsTaken([](ConsistentRandom& r) { r.NextDouble(); }), 1);
  EXPECT_EQ(StepsTaken([](ConsistentRandom& r) { r.NextBytes(std::span<uint8_t>()); }), 0);
  EXPECT_EQ(StepsTaken([](ConsistentRandom& r) {
              std::array<uint8_t, 3> b{};
              r.NextBytes(b);
            }),
            3);
}

TEST(ConsistentRandom, RangesStayInBounds) {
  ConsistentRandom r(99);
  for (int i = 0; i < 2000; ++i) {
    const int32_t wide = r.Next(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
    const int32_t small = r.Next(-3, 4);
    EXPECT_GE(small, -3);
    EXPECT_LT(small, 4);
    const int32_t n = r.Next(10);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 10);
    const double d = r.NextDouble();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
  }
}

TEST(ConsistentRandom, NextBytesUsesLowBitsOfEachStep) {
  ConsistentRandom a(7), b(7);
  std::array<uint8_t, 4> bytes{};
  a.NextBytes(bytes);
  // b is still at the starting state of a, so its draws line up one to one with the bytes.
  for (uint8_t byte : bytes) EXPECT_EQ(byte, static_cast<uint8_t>(b.Next() & 0xFF));
}

TEST(ConsistentRandom, ArgumentErrors) {
  ConsistentRandom r(3);
  EXPECT_THROW(r.Next(5, 4), std::out_of_range);
  EXPECT_THROW(r.Next(-1), std::out_of_range);
  EXPECT_THROW(r.NextBytes(nullptr, 4), std::invalid_argument);
  // A bound of zero is accepted and gives 0; only the negative bound above throws.
  EXPECT_EQ(r.Next(0), 0);
}

TEST(ConsistentRandom, StandsInForTheEngineGenerator) {
  ConsistentRandom seeded(0);
  engine::SystemRandom& general = seeded;
  EXPECT_EQ(general.Next(), 1559595546);
  EXPECT_EQ(general.Next(), 1755192844);
}

// A subtype that replaces Sample changes every double-based draw.
class FixedSample : public ConsistentRandom {
 public:
  FixedSample() : ConsistentRandom(0) {}
  double Sample() override { return 0.5; }
};

TEST(ConsistentRandom, DoubleDrawsGoThroughSample) {
  FixedSample f;
  EXPECT_EQ(f.NextDouble(), 0.5);
  // 0.5 * 10 gives 5, and 0 + 0.5 * 100 gives 50 below.
  EXPECT_EQ(f.Next(10), 5);
  EXPECT_EQ(f.Next(0, 100), 50);
  EXPECT_EQ(f.Next(), 1559595546);  // the raw draw is not a Sample
}

}  // namespace
