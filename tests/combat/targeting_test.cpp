// The shared enemy scan, the aiming choices and the cone casts on the combat stage.
#include "combat/enemy_targeting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "combat/raycast_utility.h"
#include "core/time/my_time.h"
#include "core/util/vector_extensions.h"
#include "support/combat_stage.h"

namespace {

using engine::Vector3;

class TargetingTest : public ::testing::Test {
 protected:
  // Sets how targets are chosen: ratio is the share of random picks, mode 0 is smart aim and mode
  // 1 the closest enemy. The values are captured by copy, since the service is called after this
  // returns.
  void Aim(float ratio, int mode) {
    CombatContext::services.targetingSettings = [ratio, mode] { return TargetingSettings{ratio, mode}; };
  }
  std::unique_ptr<combattest::CombatStage> stage = std::make_unique<combattest::CombatStage>();
};

TEST_F(TargetingTest, NearbyQueriesShareOneAnswerWithinTwoUnitsAndFortyMilliseconds) {
  stage->AddDummy({-3, 0, 3});
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  // The counter is static and keeps its value between tests, so the checks compare differences and
  // not totals.
  int64_t runs = EnemyTargeting::queriesRun;
  EXPECT_EQ(EnemyTargeting::GetEnemiesInRadius({0, 0, 0}, 5, found), 1);
  EXPECT_EQ(EnemyTargeting::GetEnemiesInRadius({1.9f, 0, 0}, 5.9f, found), 1) << "the first query's answer";
  EXPECT_EQ(EnemyTargeting::queriesRun, runs + 1);
  // Exactly 2 units away no longer shares. The enemy is about 5.83 from here, 5.33 to its near
  // side, so a radius of 5 misses it.
  EXPECT_EQ(EnemyTargeting::GetEnemiesInRadius({2.0f, 0, 0}, 5, found), 0) << "its own query: out of reach";
  EXPECT_EQ(EnemyTargeting::queriesRun, runs + 2);
  MyTime::time += 0.039f;
  EnemyTargeting::GetEnemiesInRadius({2.0f, 0, 0}, 5, found);
  EXPECT_EQ(EnemyTargeting::queriesRun, runs + 2);
  MyTime::time += 0.002f;
  EnemyTargeting::GetEnemiesInRadius({2.0f, 0, 0}, 5, found);
  EXPECT_EQ(EnemyTargeting::queriesRun, runs + 3) << "0.04 s later";

  const EnemyTargeting::ColliderBuffer* mine = nullptr;
  const EnemyTargeting::ColliderBuffer* none = nullptr;
  // The Safe variant copies the answer into the caller's own buffer. The far query that follows
  // replaces the shared answer but must leave this copy alone.
  int n = EnemyTargeting::GetEnemiesInRadiusSafe(this, {0, 0, 0}, 6, mine);
  EnemyTargeting::GetEnemiesInRadiusSafe(EnemyTargeting::nullType, {50, 0, 0}, 1, none);
  EXPECT_EQ(n, 1);
  EXPECT_NE(mine, none) << "one copy buffer per caller class";
  EXPECT_TRUE((*mine)[0].get()) << "the copy survives a later real query";
}

TEST_F(TargetingTest, TheRandomShareSpreadsEvenlyThroughABurst) {
  struct Case {
    int idx;
    float ratio;
    bool random;
  };
  // At 0.75, indices 1, 2, 3 and 5 are random while 0 and 4 are aimed, three in four. A ratio of
  // zero or less gives no random pick, and index 0 is aimed even at ratio 1.
  const Case cases[] = {{0, 0.75f, false}, {1, 0.75f, true}, {2, 0.75f, true}, {3, 0.75f, true}, {4, 0.75f, false},
                        {5, 0.75f, true},  {3, 0, false},    {3, -1, false},   {0, 1, false},    {7, 1, true}};
  for (const Case& c : cases)
    EXPECT_EQ(EnemyTargeting::ShouldPickRandom(c.idx, c.ratio), c.random) << c.idx << " at " << c.ratio;
}

TEST_F(TargetingTest, SmartAimPrefersCloseEnemiesBesideOrBehindAndBosses) {
  Aim(0, 0);
  // The score is 1 / (distance + 1) plus a bonus for direction, so the enemy behind wins although
  // the one in front is nearer.
  Enemy* behind = stage->AddDummy({0, 0, -3});  // 1/4 + 2 = 2.25
  stage->AddDummy({0, 0, 1});                   // 1/2 + 0.2 = 0.7
  EXPECT_EQ(EnemyTargeting::GetEnemy({0, 0, 0}, 10, 0, false, nullptr), behind);

  stage.reset();
  stage = std::make_unique<combattest::CombatStage>();
  Aim(0, 0);
  stage->AddDummy({3, 0, 0});
  Enemy* boss = stage->AddDummy({-3, 0, 0}, 100, EEnemyFlag::Boss);
  EXPECT_EQ(EnemyTargeting::GetEnemy({0, 0, 0}, 10, 0, false, nullptr), boss) << "+0.5 for the boss";
  Aim(0, 1);
  Enemy* nearest = stage->AddDummy({0, 0, 2});
  // Moves past the 0.04 s for which a scan is shared. Without it the answer could come from the
  // scan made before this enemy was added.
  MyTime::time += 1;
  EXPECT_EQ(EnemyTargeting::GetEnemy({0, 0, 0}, 10, 0, false, nullptr), nearest) << "closest mode";
}

TEST_F(TargetingTest, DeadExcludedAndHiddenEnemiesAreNeverChosen) {
  for (int mode : {0, 1}) {
    stage.reset();
  stage = std::make_unique<combattest::CombatStage>();
    Enemy* dead = stage->AddDummy({0, 0, 2});
    dead->hp = 0;
    Enemy* excluded = stage->AddDummy({2, 0, 0});
    Enemy* hidden = stage->AddDummy({-6, 0, 0});
    stage->AddWall({-3, 0, 0}, {0.5f, 4, 4});
    Enemy* open = stage->AddDummy({0, 0, -7});
    for (float ratio : {0.0f, 1.0f}) {
      Aim(ratio, mode);
      for (int i = 0; i < 20; ++i) {
        // Index 1 and not 0, because index 0 is never picked at random, even at ratio 1. The 20
        // repeats give a random pick many chances to land on a forbidden enemy.
        Enemy* chosen = EnemyTargeting::GetEnemy({0, 0, 0}, 10, 1, true, &excluded->gameObject());
        EXPECT_EQ(chosen, open) << "mode " << mode << " ratio " << ratio;
      }
    }
    Aim(0, 1);
    MyTime::time += 1;
    EXPECT_EQ(EnemyTargeting::GetEnemy({0, 0, 0}, 10, 0, false, &excluded->gameObject()), hidden)
        << "without vision the hidden one is the closest";
  }
}

TEST_F(TargetingTest, TheSphereChainAndTheFlatCone) {
  auto chain = RaycastUtility::GetConecastPositions({0, 0, 0}, {0, 0, 1}, 10, 0);
  ASSERT_GE(chain.size(), 3u);
  // The radius shrinks evenly from 1 at the start to 0 at the end, and each inner sphere touches
  // the one before. The second sits at z = 1 + r with r = 1 - z / 10, which gives z = 1.82 and r =
  // 0.82.
  EXPECT_FLOAT_EQ(chain[0].radius, 1);
  EXPECT_NEAR(chain[1].pos.z, 1.82f, 0.01f);
  EXPECT_NEAR(chain[1].radius, 0.82f, 0.01f);
  for (size_t i = 2; i + 1 < chain.size(); ++i) EXPECT_LT(chain[i].radius, chain[i - 1].radius);
  EXPECT_FLOAT_EQ(chain.back().pos.z, 10);
  EXPECT_NEAR(chain.back().radius, 0, 1e-6f);
  EXPECT_EQ(RaycastUtility::GetConecastPositions({0, 0, 0}, {0, 0, 1}, 10, 60).size(), 2u) << "g >= 1: ends only";
  EXPECT_TRUE(RaycastUtility::GetConecastPositions({0, 0, 0}, {0, 0, 1}, 0, 30).empty());

  // One enemy just inside and one just outside the 45 degrees that a 90 degree cone allows on
  // either side. This one is also raised by 3, which must not count.
  Enemy* at44 = stage->AddDummy({std::sin(44 * 0.0174533f) * 5, 3, std::cos(44 * 0.0174533f) * 5});
  stage->AddDummy({std::sin(46 * 0.0174533f) * 5, 0, std::cos(46 * 0.0174533f) * 5});
  auto kept = RaycastUtility::ConeCastAll({0, 0, 0}, {0, 5, 1}, 8, 90);
  ASSERT_EQ(kept.size(), 1u) << "below 45 degrees off the flat bearing, height ignored";
  EXPECT_EQ(kept[0].get(), at44->collider.get());
  EXPECT_EQ(RaycastUtility::ConeCastNew({0, 0, 0}, {0, 0, 1}, 8, 40).size(), 2u);

  stage->AddWall({0, 0, 0}, {4, 1, 4});
  engine::GameObject* world = stage->AddWall({20, 0, 0}, {4, 1, 4});
  world->SetName("WorldCollider");
  // The wall is 1 high around y = 0, so its top is at 0.5. When no ground is found, the starting
  // point comes back, hence the 5 in the next two checks.
  EXPECT_NEAR(RaycastUtility::RayToGround({0, 5, 0}, 20).y, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(RaycastUtility::RayToGround({20, 5, 0}, 20).y, 5) << "the world collider is no ground";
  EXPECT_FLOAT_EQ(RaycastUtility::RayToGround({50, 5, 0}, 20).y, 5) << "nothing below";
  EXPECT_EQ(VectorExtensions::ClampVector({-3, 0.5f, 9}, 0, 1).z, 1);
  EXPECT_EQ(VectorExtensions::XZVector({1, 2, 3}).y, 0);

  stage.reset();
  EXPECT_TRUE(RaycastUtility::ConeCastNew({0, 0, 0}, {0, 0, 1}, 8, 40).empty()) << "no stage";
}

}  // namespace
