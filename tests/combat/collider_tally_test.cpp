// The per-collider tally the area weapons count into: counts add up per collider, entries keep
// their first-count order, and clearing leaves nothing behind even where keys shared a probe run.
#include "combat/collider_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const engine::Collider* Fake(std::uintptr_t i) {
  return reinterpret_cast<const engine::Collider*>(i * 16);
}

TEST(ColliderTally, CountsInFirstCountOrderAndClearsCompletely) {
  ColliderTally tally(64);
  // Enough keys that probe runs form in the 128 slots.
  for (int round = 0; round < 3; ++round) {
    for (std::uintptr_t i = 1; i <= 60; ++i) tally.Add(Fake(i), static_cast<int>(i));
    tally.Add(Fake(7), 1);
    tally.Add(nullptr, 5);
    ASSERT_EQ(tally.size(), 60u);
    EXPECT_EQ(tally.Count(Fake(7)), 8);
    EXPECT_EQ(tally.Count(Fake(60)), 60);
    EXPECT_EQ(tally.Count(Fake(61)), 0);
    EXPECT_EQ(tally.Count(nullptr), 0);
    std::uintptr_t expected = 1;
    for (const auto& [collider, n] : tally) {
      EXPECT_EQ(collider, Fake(expected));
      ++expected;
      (void)n;
    }
    tally.clear();
    EXPECT_TRUE(tally.empty());
    for (std::uintptr_t i = 1; i <= 60; ++i)
      EXPECT_EQ(tally.Count(Fake(i)), 0) << "round " << round << " key " << i;
  }
}

TEST(ColliderTally, BeyondItsCapacityNewCollidersAreLeftOutAndCountedOnesStillAdd) {
  ColliderTally tally(4);
  for (std::uintptr_t i = 1; i <= 6; ++i) tally.Add(Fake(i));
  tally.Add(Fake(2), 3);
  EXPECT_EQ(tally.size(), 4u);
  EXPECT_EQ(tally.Count(Fake(5)), 0);
  EXPECT_EQ(tally.Count(Fake(2)), 4);
}

}  // namespace
