// The enemy stat formulas against the run's inputs: stage, character level, final swarm time,
// crypt overtime, elite and boss status, and a content map's factors.
#include "enemies/enemy_stats.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy_special_attack.h"
#include "enemy_stage.h"

using namespace enemytest;

namespace {

// The formulas read their inputs through replaceable static functions. The fixture saves those
// functions, neutralises growth and the map factor, and puts everything back afterwards, so each
// test sets only the input it is about.
class EnemyStatsTest : public EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    // Filled by position, so the order must match the members of `saved`. A swap of the crypt and
    // time limit functions could still compile, because their bool and float results convert to
    // each other.
    saved = {RunState::stageIndex, RunState::stageCharacterLevel, RunState::isCrypt,
             RunState::dungeonTimeToComplete};
    savedMap = EnemyStats::contentMapMultiplier;
    savedAdditions[0] = EnemyStats::hpScalingAddition;
    savedAdditions[1] = EnemyStats::speedScalingAddition;
    savedAdditions[2] = EnemyStats::damageScalingAddition;
    // No growth over time: the factors under test stand alone.
    EnemyStats::hpScalingAddition = EnemyStats::speedScalingAddition =
        EnemyStats::damageScalingAddition = [] { return 0.0f; };
    // With no function set, no map factor applies.
    EnemyStats::contentMapMultiplier = nullptr;
  }
  void TearDown() override {
    RunState::stageIndex = saved.stageIndex;
    RunState::stageCharacterLevel = saved.level;
    RunState::isCrypt = saved.crypt;
    RunState::dungeonTimeToComplete = saved.limit;
    EnemyStats::contentMapMultiplier = savedMap;
    EnemyStats::hpScalingAddition = savedAdditions[0];
    EnemyStats::speedScalingAddition = savedAdditions[1];
    EnemyStats::damageScalingAddition = savedAdditions[2];
    // The timers are plain numbers and go back to 0, not to a saved value.
    MyTime::finalSwarmTimer = 0;
    MyTime::cryptTimer = 0;
    EnemyStageTest::TearDown();
  }
  void OnStage(int index) {
    // The index is captured by value, because the function is called long after this helper has
    // returned.
    RunState::stageIndex = [index] { return index; };
  }

  struct {
    std::function<int()> stageIndex;
    std::function<std::optional<int>()> level;
    std::function<bool()> crypt;
    std::function<float()> limit;
  } saved;
  std::function<float(const EnemyData&, int, EnemyStats::MapValue)> savedMap;
  std::function<float()> savedAdditions[3];
};

TEST_F(EnemyStatsTest, HpByEliteBossAndStage) {
  struct Row {
    EEnemyFlag flag;
    int stage;
    float factor;  // on the kind's 100 hp
  };
  // The rows show how the factors combine. Elite with Challenge gives 15, not 10 * 7, while elite
  // and boss do multiply: 100 hp * 10 * 2.5 = 2500 at index 1. The stage factor needs a boss flag,
  // as the plain enemy at index 2 keeps its 100.
  const Row rows[] = {
      {EEnemyFlag::None, 2, 1},
      {EEnemyFlag::Elite, 0, 10},
      {EEnemyFlag::Challenge, 0, 7},
      {EEnemyFlag::Elite | EEnemyFlag::Challenge, 0, 15},
      {EEnemyFlag::Elite | EEnemyFlag::Boss, 1, 10 * 2.5f},
      {EEnemyFlag::Elite | EEnemyFlag::Boss, 2, 10 * 5},
      {EEnemyFlag::StageBoss, 2, 5},
      {EEnemyFlag::SummonerMiniboss | EEnemyFlag::Elite, 3, 10},  // no stage factor after the third stage
  };
  for (const Row& r : rows) {
    OnStage(r.stage);
    Enemy* e = Spawn({0, 0, 0}, EEnemyFlag::None, 0, true);
    // The flag is set on a living enemy, so the result comes from the formula reading it now and
    // not from the spawn.
    e->enemyFlag = r.flag;
    EXPECT_FLOAT_EQ(EnemyStats::GetHp(*e), 100 * r.factor) << static_cast<int>(r.flag) << " on " << r.stage;
    e->ReleaseToPool();
  }
}

TEST_F(EnemyStatsTest, LevelledKindsAndTheInvincibleGhost) {
  RunState::stageCharacterLevel = [] { return std::optional<int>(10); };
  struct Row {
    EEnemy kind;
    float hp;
  };
  const Row rows[] = {{EEnemy::GoldenSkeleton, 40},
                      {EEnemy::XpSkeleton, 40},
                      {EEnemy::FrogBlue, 700},
                      {EEnemy::GhostInvincible, FLT_MAX}};
  for (const Row& r : rows) {
    // Every kind is given 5 hp, so the expected values show what the level makes of it; the
    // invincible ghost gets the largest float whatever its data says.
    auto kind = Kind(r.kind, 5);
    Enemy* e = Spawn({0, 0, 0}, EEnemyFlag::None, 0, true, kind.get());
    EXPECT_FLOAT_EQ(EnemyStats::GetHp(*e), r.hp) << static_cast<int>(r.kind);
    e->ReleaseToPool();
  }
}

TEST_F(EnemyStatsTest, TheSpeedCapAndTheCrowdControlCapGrowAndShrinkWithTheFinalSwarm) {
  struct Row {
    float swarm;
    float speedCap;
    int ccCap;
  };
  // The speed cap fits 90 plus 0.1 per second after 720 s, up to 250: at 780 s it is 90 + 6 = 96.
  // The crowd control cap fits 15 * (3000 - t) / 1800 rounded up, from 1200 s on: at 2320 s that
  // is 5.67, so 6, and at 2999 s still 1.
  const Row rows[] = {{0, 90, 15},    {719, 90, 15},  {780, 96, 15},  {1200, 138, 15}, {1320, 150, 14},
                      {2320, 250, 6}, {2999, 250, 1}, {3000, 250, 0}, {5000, 250, 0}};
  for (const Row& r : rows) {
    MyTime::finalSwarmTimer = r.swarm;
    MyTime::time += 1;  // the cap is cached per clock value
    EXPECT_FLOAT_EQ(EnemyStats::GetMaxSpeed(), r.speedCap) << r.swarm;
    EXPECT_EQ(EnemyStats::GetCapCC(), r.ccCap) << r.swarm;
  }
  // A fast kind meets the cap.
  auto fast = Kind(EEnemy::Wolf, 10);
  fast->speed = 400;
  MyTime::finalSwarmTimer = 0;
  EXPECT_FLOAT_EQ(EnemyStats::GetSpeed(*fast), 90);
  // The ghost king ignores everything, the cap included.
  auto king = Kind(EEnemy::GhostKing, 10);
  king->speed = 400;
  EXPECT_FLOAT_EQ(EnemyStats::GetSpeed(*king), 400);
}

TEST_F(EnemyStatsTest, CryptOvertimeAddsAFifthPerSecondToTheSpeedFactor) {
  data->speed = 3;
  RunState::dungeonTimeToComplete = [] { return 100.0f; };
  bool crypt = true;
  RunState::isCrypt = [&crypt] { return crypt; };
  struct Row {
    float cryptTimer;
    float factor;
  };
  // The limit is 100 s, and reaching it exactly adds nothing. At 105 s the extra is 5 * 0.2 = 1,
  // so the factor is 2 and the speed 6.
  for (Row r : {Row{50, 1}, Row{100, 1}, Row{105, 2}, Row{110, 3}}) {
    MyTime::cryptTimer = r.cryptTimer;
    EXPECT_NEAR(EnemyStats::GetParkourMultiplier(), r.factor - 1, 1e-4f) << r.cryptTimer;
    EXPECT_NEAR(EnemyStats::GetSpeed(*data), 3 * r.factor, 1e-4f) << r.cryptTimer;
  }
  // The timer still stands 10 s past the limit, so only the crypt check can bring the speed back
  // to 3.
  crypt = false;
  EXPECT_NEAR(EnemyStats::GetSpeed(*data), 3, 1e-4f) << "outside a crypt the overtime does not count";
}

TEST_F(EnemyStatsTest, DamageIsOneAndAHalfForElitesAndAContentMapScalesEachValue) {
  data->damage = 8;
  data->speed = 3;
  Enemy* e = Spawn({0, 0, 0}, EEnemyFlag::None, 0, true);
  EXPECT_FLOAT_EQ(EnemyStats::GetDamage(*e), 8);
  e->enemyFlag = EEnemyFlag::Elite;
  EXPECT_FLOAT_EQ(EnemyStats::GetDamage(*e), 12);

  auto strike = std::make_shared<EnemySpecialAttack>();
  strike->damageMultiplier = 2.5f;
  // The attack multiplies the enemy's final damage, elite bonus included: 8 * 1.5 * 2.5 = 30.
  EXPECT_FLOAT_EQ(strike->GetDamage(*e), 30);

  // Starts at a value that is no stage number, so the last check also proves the function was
  // called.
  int askedStage = -1;
  EnemyStats::contentMapMultiplier = [&askedStage](const EnemyData&, int stageNumber,
                                                   EnemyStats::MapValue what) {
    askedStage = stageNumber;
    return what == EnemyStats::MapValue::Hp ? 2.0f : what == EnemyStats::MapValue::Speed ? 0.5f : 3.0f;
  };
  OnStage(1);
  // Without this the elite factors would mix with the map's; now hp is 100 * 2, speed 3 * 0.5 and
  // damage 8 * 3.
  e->enemyFlag = EEnemyFlag::None;
  EXPECT_FLOAT_EQ(EnemyStats::GetHp(*e), 200);
  EXPECT_FLOAT_EQ(EnemyStats::GetSpeed(*data), 1.5f);
  EXPECT_FLOAT_EQ(EnemyStats::GetDamage(*e), 24);
  EXPECT_EQ(askedStage, 2) << "the map is asked for the stage number, not the index";
}

TEST_F(EnemyStatsTest, PenetrationGrowsPerWholeMinuteAfterAnHourOfFinalSwarm) {
  struct Row {
    float swarm, penetration;
  };
  // Only whole minutes past 3600 s count: 3659 s still gives 0, 3660 s gives one step of 0.0002,
  // and 4200 s gives ten.
  for (Row r : {Row{3599, 0}, Row{3600, 0}, Row{3659, 0}, Row{3660, 0.0002f}, Row{3600 + 600, 0.002f}}) {
    MyTime::finalSwarmTimer = r.swarm;
    EXPECT_NEAR(EnemyStats::GetEvasionAndArmorPenetration(), r.penetration, 1e-7f) << r.swarm;
  }
}

}  // namespace
