// Enemy scaling by difficulty time, final-swarm time and stage index, against the player's
// EnemyScalingMultiplier and Difficulty stats.
#include "combat/combat_scaling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "run/run/map_controller.h"
#include "core/time/my_time.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

// One result of an addition function: its return value in total and the three shares it writes
// through its reference parameters.
struct Parts {
  float total, base, swarm, stage;
};

using Addition = float (*)(float&, float&, float&);
// The references are passed in the order base, swarm, stage. All three are floats, so the compiler
// would not notice a swap. The parts start at zero, so a share the function leaves unwritten reads
// as 0.
Parts Split(Addition addition) {
  Parts p{};
  p.total = addition(p.base, p.swarm, p.stage);
  return p;
}

class CombatScalingTest : public testing::Test {
 protected:
  // The statics are reset before the run's player is installed, and the stats are set after that.
  // Scaling 1 and difficulty 0 are the neutral values, so a test changes only the stat it is
  // about.
  void SetUp() override {
    testsupport::ResetRunCoreStatics();
    run.BecomeStagePlayer();
    SetStat(EStat::EnemyScalingMultiplier, 1);
    SetStat(EStat::Difficulty, 0);
    MapController::index = 0;
  }
  void TearDown() override { testsupport::ResetRunCoreStatics(); }
  void SetStat(EStat stat, float value) { run.stats->stats[stat] = value; }
  // Sets all three inputs of the scaling at once. Leaving two of them at 0 isolates one share,
  // which is how the tests below check base, swarm and stage separately.
  void At(float difficultySeconds, float swarmSeconds, int stageIndex) {
    MyTime::difficultyTimer = difficultySeconds;
    MyTime::finalSwarmTimer = swarmSeconds;
    MapController::index = stageIndex;
  }

  testsupport::StatRun run;
};

TEST_F(CombatScalingTest, NothingIsAddedAtTheStartOfTheFirstStage) {
  At(0, 0, 0);
  for (Addition a : {&CombatScaling::GetSpeedMultiplierAddition, &CombatScaling::GetHpMultiplierAddition,
                     &CombatScaling::GetDamageMultiplierAddition,
                     &CombatScaling::GetKnockbackResistanceMultiplierAddition}) {
    Parts p = Split(a);
    EXPECT_FLOAT_EQ(p.total, 0);
    EXPECT_FLOAT_EQ(p.base, 0);
    EXPECT_FLOAT_EQ(p.swarm, 0);
    EXPECT_FLOAT_EQ(p.stage, 0);
  }
}

TEST_F(CombatScalingTest, DifficultyTimeGrowsEachAdditionPerMinuteTimesTheScalingStat) {
  struct Row {
    float scaling, hp, speed, damage, knockback;
  };
  // Ten minutes of difficulty time.
  const Row rows[] = {{1, 1.0f, 0.25f, 0.28f, 0.28f}, {2, 2.0f, 0.5f, 0.56f, 0.56f}, {0, 0, 0, 0, 0}};
  for (const Row& r : rows) {
    SetStat(EStat::EnemyScalingMultiplier, r.scaling);
    At(600, 0, 0);
    EXPECT_FLOAT_EQ(CombatScaling::GetMinutes(), 10);
    Parts hp = Split(&CombatScaling::GetHpMultiplierAddition);
    Parts speed = Split(&CombatScaling::GetSpeedMultiplierAddition);
    Parts damage = Split(&CombatScaling::GetDamageMultiplierAddition);
    Parts knockback = Split(&CombatScaling::GetKnockbackResistanceMultiplierAddition);
    EXPECT_NEAR(hp.total, r.hp, 1e-5f) << r.scaling;
    EXPECT_NEAR(hp.base, r.hp, 1e-5f) << r.scaling;
    EXPECT_NEAR(speed.total, r.speed, 1e-5f) << r.scaling;
    EXPECT_NEAR(damage.total, r.damage, 1e-5f) << r.scaling;
    EXPECT_NEAR(knockback.total, r.knockback, 1e-5f) << r.scaling;
    EXPECT_FLOAT_EQ(knockback.swarm + knockback.stage, 0) << r.scaling;
  }
}

TEST_F(CombatScalingTest, TheFinalSwarmDoublesHealthTwiceAMinuteAndDamageOnce) {
  At(0, 60, 0);
  // One minute gives 2^(2 x 1) - 1 = 3 for health and knockback resistance, and 2^1 - 1 = 1 for
  // damage. The speed share is half of the 3.
  EXPECT_FLOAT_EQ(CombatScaling::GetFinalSwarmMultiplier(), 3);
  Parts hp = Split(&CombatScaling::GetHpMultiplierAddition);
  EXPECT_FLOAT_EQ(hp.swarm, 3);
  EXPECT_FLOAT_EQ(hp.total, 3);
  EXPECT_FLOAT_EQ(Split(&CombatScaling::GetKnockbackResistanceMultiplierAddition).swarm, 3);
  EXPECT_FLOAT_EQ(Split(&CombatScaling::GetDamageMultiplierAddition).swarm, 1);
  EXPECT_FLOAT_EQ(Split(&CombatScaling::GetSpeedMultiplierAddition).swarm, 1.5f);

  // The speed part stops at 20 while the others go on growing: 2^(2 x 5) - 1 = 1023.
  At(0, 300, 0);
  EXPECT_FLOAT_EQ(CombatScaling::GetSwarmSpeedMultiplier(), 20);
  EXPECT_FLOAT_EQ(Split(&CombatScaling::GetHpMultiplierAddition).swarm, 1023);
  EXPECT_FLOAT_EQ(Split(&CombatScaling::GetDamageMultiplierAddition).swarm, 31);
}

TEST_F(CombatScalingTest, StagesStepUpByTheirTablesThenByPowers) {
  struct Row {
    int index;
    float difficulty;
    float hp, damage, speed, knockback;
  };
  // Stages 1 and 2 use fixed values, and a difficulty of 1 multiplies only their health: 145 x
  // 1.45 = 210.25. The other rows follow powers less one: health and damage 20^3 - 1 = 7999, speed
  // 5^3 - 1 = 124. At index -1 this gives 1/20 - 1 = -0.95 and 1/5 - 1 = -0.8. Knockback
  // resistance is 0.5 per stage throughout.
  const Row rows[] = {
      {0, 0, 0, 0, 0, 0},
      {1, 0, 27, 2, 0.18f, 0.5f},
      {1, 1, 27 * 1.45f, 2, 0.18f, 0.5f},
      {2, 0, 145, 4, 0.46f, 1},
      {2, 1, 210.25f, 4, 0.46f, 1},
      {3, 0, 7999, 7999, 124, 1.5f},
      {3, 2, 7999, 7999, 124, 1.5f},  // past the tuned stages difficulty no longer counts
      {4, 0, 159999, 159999, 624, 2},
      {-1, 0, -0.95f, -0.95f, -0.8f, -0.5f},  // no run yet: the power rows cover it
  };
  for (const Row& r : rows) {
    SetStat(EStat::Difficulty, r.difficulty);
    // Both timers are 0, so the base and swarm shares vanish and the total must equal the stage
    // share.
    At(0, 0, r.index);
    EXPECT_FLOAT_EQ(CombatScaling::GetStageMultiplier(), static_cast<float>(r.index));
    Parts hp = Split(&CombatScaling::GetHpMultiplierAddition);
    EXPECT_FLOAT_EQ(hp.stage, r.hp) << r.index << " " << r.difficulty;
    EXPECT_FLOAT_EQ(hp.total, r.hp) << r.index;
    EXPECT_FLOAT_EQ(Split(&CombatScaling::GetDamageMultiplierAddition).stage, r.damage) << r.index;
    EXPECT_FLOAT_EQ(Split(&CombatScaling::GetSpeedMultiplierAddition).stage, r.speed) << r.index;
    EXPECT_FLOAT_EQ(Split(&CombatScaling::GetKnockbackResistanceMultiplierAddition).stage, r.knockback) << r.index;
  }
}

TEST_F(CombatScalingTest, ThePartsAddUp) {
  SetStat(EStat::EnemyScalingMultiplier, 1.5f);
  SetStat(EStat::Difficulty, 1);
  // All three shares are active: 450 s are 7.5 minutes, 30 s are half a swarm minute, and the
  // stage is the second tuned one. Health comes to 1.125 + 1 + 210.25 = 212.375. The scaling stat
  // of 1.5 enters the base share only, and difficulty the stage share only.
  At(450, 30, 2);
  Parts hp = Split(&CombatScaling::GetHpMultiplierAddition);
  EXPECT_NEAR(hp.base, 7.5f * 0.1f * 1.5f, 1e-5f);
  EXPECT_NEAR(hp.swarm, 1, 1e-5f);  // 2^1 - 1
  EXPECT_FLOAT_EQ(hp.stage, 210.25f);
  EXPECT_FLOAT_EQ(hp.total, hp.base + hp.swarm + hp.stage);
  Parts damage = Split(&CombatScaling::GetDamageMultiplierAddition);
  // Damage doubles once a minute, so half a minute gives 2^0.5 - 1, about 0.414, where health has
  // already reached 1.
  EXPECT_NEAR(damage.swarm, std::sqrt(2.0f) - 1, 1e-5f);
  EXPECT_FLOAT_EQ(damage.total, damage.base + damage.swarm + damage.stage);
}

}  // namespace
