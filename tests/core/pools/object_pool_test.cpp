#include "core/pools/object_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Elements are numbers; 0 is "nothing". The create operation refuses once the created count has
// reached the cap, as the stage's pools do.
struct CountingPool {
  explicit CountingPool(int cap, int maxFree = -1)
      : pool([this, cap](const ObjectPool<int>& p) { return p.CountAll() < cap ? ++made : 0; },
             [this](int& e) { taken.push_back(e); }, [this](int& e) { returned.push_back(e); },
             [this](int& e) { destroyed.push_back(e); }, 4, maxFree < 0 ? cap : maxFree) {}
  int made = 0;
  std::vector<int> taken, returned, destroyed;
  ObjectPool<int> pool;
};

TEST(ObjectPoolTest, CapBoundsWhatIsMadeAndAReturnMakesTheNextTakeSucceed) {
  CountingPool p(5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(p.pool.Get(), i);
  EXPECT_EQ(p.pool.Get(), 0) << "a sixth take with none returned yields nothing";
  // The created count rises with every call of the create operation, also when it made nothing.
  EXPECT_EQ(p.pool.CountAll(), 6);
  EXPECT_EQ(p.pool.Get(), 0);
  EXPECT_EQ(p.pool.CountAll(), 7);
  EXPECT_EQ(p.made, 5);
  EXPECT_EQ(p.taken.back(), 0) << "the on-take action sees the empty result too";

  p.pool.Release(3);
  EXPECT_EQ(p.pool.CountInactive(), 1);
  EXPECT_EQ(p.pool.Get(), 3);
  EXPECT_EQ(p.pool.CountInactive(), 0);
  EXPECT_EQ(p.made, 5);
}

TEST(ObjectPoolTest, TheMostRecentlyReturnedIsTakenFirst) {
  CountingPool p(3);
  int a = p.pool.Get(), b = p.pool.Get(), c = p.pool.Get();
  p.pool.Release(b);
  p.pool.Release(a);
  p.pool.Release(c);
  EXPECT_EQ(p.pool.Get(), c);
  EXPECT_EQ(p.pool.Get(), a);
  EXPECT_EQ(p.pool.Get(), b);
  EXPECT_EQ(p.returned, (std::vector<int>{b, a, c}));
}

TEST(ObjectPoolTest, AReturnPastTheFreeLimitDestroysAndLowersTheCreatedCount) {
  CountingPool p(/*cap*/ 10, /*maxFree*/ 1);
  int a = p.pool.Get(), b = p.pool.Get();
  p.pool.Release(a);
  p.pool.Release(b);
  EXPECT_EQ(p.destroyed, (std::vector<int>{b}));
  EXPECT_EQ(p.pool.CountAll(), 1);
  EXPECT_EQ(p.pool.CountInactive(), 1);
  EXPECT_EQ(p.returned, (std::vector<int>{a, b})) << "the on-return action runs before the choice";
}

}  // namespace
