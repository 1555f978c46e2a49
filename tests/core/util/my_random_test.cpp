/*
 * Checks the life of a shared generator kept in static state: the seed fixes its draws, the end of
 * a run drops the generator but keeps the seed, and a process reset clears both. The fixture
 * resets the process scope before and after each test because static state would otherwise carry
 * over.
 */
#include "core/util/my_random.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scope.h"

namespace {

std::vector<int32_t> Draw(int n) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(MyRandom::Get().Next());
  return out;
}

class MyRandomTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::ResetScope(engine::Scope::Process); }
  void TearDown() override { engine::ResetScope(engine::Scope::Process); }
};

TEST_F(MyRandomTest, ASeededProcessDrawsTheSameRollsInEveryRun) {
  MyRandom::seed = 17;
  std::vector<int32_t> first = Draw(5);
  // The run ends: its generator goes, the process's seed stays.
  engine::ResetScope(engine::Scope::Run);
  EXPECT_EQ(MyRandom::random, nullptr);
  ASSERT_EQ(MyRandom::seed, 17);
  // Get builds a new generator from the kept seed, so the rolls start over.
  EXPECT_EQ(Draw(5), first);
  engine::SystemRandom fresh(17);
  std::vector<int32_t> expected;
  for (int i = 0; i < 5; ++i) expected.push_back(fresh.Next());
  EXPECT_EQ(first, expected);
}

TEST_F(MyRandomTest, WithinARunTheGeneratorGoesOnAndAProcessResetForgetsTheSeed) {
  MyRandom::seed = 3;
  engine::SystemRandom& made = MyRandom::Get();
  std::vector<int32_t> a = Draw(3);
  EXPECT_EQ(&MyRandom::Get(), &made);
  EXPECT_NE(Draw(3), a) << "the stream goes on within a run";
  engine::ResetScope(engine::Scope::Process);
  EXPECT_FALSE(MyRandom::seed.has_value());
  EXPECT_EQ(MyRandom::random, nullptr);
}

}  // namespace
