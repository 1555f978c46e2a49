// The floating enemy bar: it sits 1.2 above its enemy's head, shows health over maximum health
// (an overhealed enemy overflows, a broken maximum shows empty) and goes with its enemy.
#include "ui/hud/enemy_hp_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/loop/loop.h"
#include "support/combat_stage.h"

namespace {

class EnemyHpBarTest : public ::testing::Test {
 protected:
  void SetUp() override { stage = std::make_unique<combattest::CombatStage>(); }
  void TearDown() override { stage.reset(); }
  // Clones the shared template and ties the copy to the enemy. Null is accepted and gives a bar
  // that removes itself.
  EnemyHpBar* Attach(Enemy* enemy) {
    auto* bar = engine::Instantiate(EnemyHpBar::SharedTemplate())->GetComponent<EnemyHpBar>();
    bar->Set(enemy);
    return bar;
  }
  std::unique_ptr<combattest::CombatStage> stage;
};

TEST_F(EnemyHpBarTest, ItFloatsAboveTheHeadAndFollowsTheEnemy) {
  Enemy* enemy = stage->AddDummy({4, 1, 2});
  EnemyHpBar* bar = Attach(enemy);
  stage->Frames(1);
  // Compares the distance between two points, so an error on any axis counts.
  EXPECT_LE((bar->transform().position() - (enemy->GetHeadPosition() + engine::Vector3(0, 1.2f, 0))).magnitude(), 1e-5f);
  enemy->transform().SetPosition({-3, 1, 7});
  stage->Frames(1);
  EXPECT_LE((bar->transform().position() - (enemy->GetHeadPosition() + engine::Vector3(0, 1.2f, 0))).magnitude(), 1e-5f);
}

// One bar serves all the rows, so its fill has to be worked out again each frame. 150 of 100 gives
// 1.5 with no upper limit, while a maximum of 0 or -5, or a NaN health, gives 0 and keeps a bad
// division out of the scale.
TEST_F(EnemyHpBarTest, TheFillIsHealthOverMaximum) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    float hp, maxHp, fill;
    const char* what;
  };
  const Row rows[] = {
      {100, 100, 1, "full"},
      {25, 100, 0.25f, "a quarter"},
      {150, 100, 1.5f, "an overhealed enemy overflows the back"},
      {30, 0, 0, "no maximum: empty"},
      {30, -5, 0, "a negative maximum: empty"},
      {nan, 100, 0, "NaN health: empty"},
  };
  Enemy* enemy = stage->AddDummy({0, 1, 5});
  EnemyHpBar* bar = Attach(enemy);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The bar reads the numbers only; a dead-looking enemy would take the bar with it.
    enemy->hp = r.hp;
    enemy->maxHp = r.maxHp;
    if (std::isnan(r.hp)) enemy->hp = nan;
    stage->Frames(1);
    ASSERT_TRUE(bar->hpBar);
    EXPECT_FLOAT_EQ(bar->hpBar->localScale().x, r.fill);
    // The fill changes the width alone; the height stays at 1.
    EXPECT_EQ(bar->hpBar->localScale().y, 1);
  }
}

TEST_F(EnemyHpBarTest, ItGoesWithItsEnemysDeathOrWhenTheEnemyIsGone) {
  Enemy* dying = stage->AddDummy({0, 1, 5});
  Enemy* removed = stage->AddDummy({3, 1, 5});
  // Handles are used because they turn false once their object is destroyed, so they can still be
  // tested when the bar is gone.
  engine::Handle<EnemyHpBar> first = Attach(dying);
  engine::Handle<EnemyHpBar> second = Attach(removed);
  engine::Handle<EnemyHpBar> unset = Attach(nullptr);
  stage->Frames(1);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(unset) << "a bar without an enemy goes at once";
  // One enemy is killed and the other destroyed outright, so the second bar must notice the loss
  // without a death.
  dying->Kill("test");
  engine::Destroy(&removed->gameObject());
  stage->Frames(2);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
}

}  // namespace
