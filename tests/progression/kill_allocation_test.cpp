// A kill counts into the run's and the lifetime statistics, the quests and the enemy log without
// a heap allocation once each kind's, source's and character's keys were made.
#include <gtest/gtest.h>

#include "progression/run_stats.h"
#include "progression/saves/my_stats.h"
#include "support/allocation_counter.h"
#include "support/kill_scene.h"

namespace {

TEST(KillAllocationTest, AKillAllocatesNothingAfterItsKeysFirstUse) {
  testsupport::KillScene scene;
  scene.Kill(80);  // every kind with every source once: the keys and their rows exist
  testsupport::g_allocations = 0;
  testsupport::g_counting = true;
  scene.Kill(1000);
  testsupport::g_counting = false;
  EXPECT_EQ(testsupport::g_allocations, 0);
  EXPECT_EQ(RunStats::GetStat("kills"), 1080);
  EXPECT_EQ(MyStats::GetStat("foxKills"), 1080);
  EXPECT_EQ(RunStats::GetStat("fireStaffKills"), 135);
}

}  // namespace
