/*
 * Checks the multipliers a bare RunConfig derives from its map, tier and challenge, with no run
 * started.
 */
#include "run/run/run_config.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/data/map_data.h"
#include "engine/log/assert.h"
#include "progression/challenge_data.h"
#include "support/engine_fixture.h"

namespace {

TEST(RunConfigTest, EnemyNumbersScaleByMapAndTier) {
  struct Row {
    EMap map;
    int tier;
    float hp, speed, damage;
  };
  // Forest scales by tier for 0 to 2, and tier 5, past the table, leaves the numbers unscaled.
  // Graveyard ignores its tier and reads the row of index 2, so both of its rows equal Forest's
  // tier 2.
  const Row rows[] = {
      {EMap::Forest, 0, 0.8f, 0.85f, 0.75f},       {EMap::Forest, 1, 0.95f, 0.98f, 0.95f},
      {EMap::Forest, 2, 1.05f, 1.065f, 1.1f},      {EMap::Forest, 5, 1, 1, 1},
      {EMap::Graveyard, 0, 1.05f, 1.065f, 1.1f},   {EMap::Graveyard, 1, 1.05f, 1.065f, 1.1f},
  };
  for (const Row& r : rows) {
    RunConfig c;
    c.mapData = std::make_shared<MapData>();
    c.mapData->eMap = r.map;
    c.mapTierIndex = r.tier;
    EXPECT_FLOAT_EQ(c.GetEnemyHp(100), 100 * r.hp) << static_cast<int>(r.map) << " tier " << r.tier;
    EXPECT_FLOAT_EQ(c.GetEnemySpeed(10), 10 * r.speed);
    EXPECT_FLOAT_EQ(c.GetEnemyDamage(20), 20 * r.damage);
    EXPECT_EQ(c.GetIndexToMultiplier(), r.map == EMap::Graveyard ? 2 : r.tier);
  }
}

TEST(RunConfigTest, SilverMultiplierAddsTheChallengesShare) {
  RunConfig c;
  c.mapTierIndex = 1;
  EXPECT_FLOAT_EQ(c.GetSilverMultiplier(), 1.1f);
  auto challenge = std::make_shared<ChallengeData>();
  challenge->silverMultiplier = 1.5f;
  c.challenge = challenge;
  // The challenge adds only its part above 1: 1.1 + (1.5 - 1) = 1.6, where multiplying would give
  // 1.65.
  EXPECT_FLOAT_EQ(c.GetSilverMultiplier(), 1.6f);
  EXPECT_EQ(c.GetFormattedSilverMultiplier(), "1.6");
}

TEST(RunConfigTest, ASilverMultiplierForATierOutsideTheTableIsACallerError) {
  RunConfig c;
  c.mapTierIndex = 3;
  // With fatal asserts the call would not return a value to check; they are switched back on right
  // after it, as the setting is global.
  engine::SetAssertsFatal(false);
  testsupport::LogCapture log;
  const float multiplier = c.GetSilverMultiplier();
  engine::SetAssertsFatal(true);
  EXPECT_TRUE(log.Contains("Assertion failed"));
  EXPECT_FLOAT_EQ(multiplier, 1.0f) << "read as no tier bonus";
}

}  // namespace
