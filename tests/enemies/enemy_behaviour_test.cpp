// The kinds' step rule called for one enemy on its own: only a boomer spider within 5 m of its
// target, alive and not yet dying, is set to die next frame and handed to the exploder.
#include "enemies/enemy_behaviour.h"

#include <gtest/gtest.h>

#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_stage.h"

namespace {

using enemytest::EnemyStageTest;

TEST_F(EnemyStageTest, TheStepRuleExplodesOnlyANearLiveBoomerSpider) {
  auto spider = Kind(EEnemy::BoomerSpider, 10);
  struct Case {
    const char* name;
    bool boomer;
    float distance;
    bool alreadyDying;
    bool explodes;
  };
  const Case cases[] = {
      {"a spider 1 m away", true, 1, false, true},     {"a spider just inside 5 m", true, 4.99f, false, true},
      {"a spider at 5 m", true, 5, false, false},      {"a spider already dying", true, 1, true, false},
      {"a skeleton 1 m away", false, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy* e = Risen({0, 0, 0}, EEnemyFlag::None, c.boomer ? spider.get() : nullptr);
    e->enemyMovement->distanceToTarget = c.distance;
    e->isDyingNextFrame = c.alreadyDying;
    int exploded = 0;
    Enemy::explodeEnemy = [&](Enemy& which) {
      EXPECT_EQ(&which, e);
      ++exploded;
    };
    EnemyBehaviour::Step(*e);
    EXPECT_EQ(exploded, c.explodes ? 1 : 0);
    EXPECT_EQ(e->IsDeadOrDyingNextFrame(), c.explodes || c.alreadyDying);
    Enemy::explodeEnemy = nullptr;
    e->isDyingNextFrame = false;
    e->ReleaseToPool();
  }
}

}  // namespace
