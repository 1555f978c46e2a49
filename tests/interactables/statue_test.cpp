/*
 * Follows the figures that turn into a boss: a use is accepted once, the boss appears a second
 * later, and its death triggers the follow-up. For the statue that is an unlock, for a grave an
 * arrow to the next one. The fixture records both through static hooks and builds either figure
 * with one helper; the tests then step game time past the delay, since the boss cannot be read
 * before that.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "enemies/enemy_stage.h"
#include "interactables/crypt_interactables.h"
#include "interactables/interactable_desert_grave.h"
#include "interactables/small_rewards.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// The statue and the graves on an enemy stage; unlocks and arrows are recorded.
class StatueTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    RewardServices::tryUnlock = [this](const std::string& n) {
      unlocked.push_back(n);
      return true;
    };
    // The arrow settings are checked inside the hook, so any arrow raised during a test must match
    // them; the list keeps only the targets.
    CryptServices::pointArrow = [this](engine::Transform& t, Vector3 offset, float hide, float timeout,
                                       float scale) {
      arrows.push_back(&t);
      EXPECT_EQ(offset, Vector3(0, 2, 0));
      EXPECT_FLOAT_EQ(hide, 15);
      EXPECT_FLOAT_EQ(timeout, 60);
      EXPECT_FLOAT_EQ(scale, 0.5f);
    };
  }
  void TearDown() override {
    // The hooks capture this fixture, so they are cleared before the stage is torn down.
    RewardServices::Reset();
    CryptServices::Reset();
    EnemyStageTest::TearDown();
  }
  // Works for both figure types because each has an enemyData field. Without a boss kind that
  // field stays unset and hp is not used.
  template <class T>
  T* Figure(std::optional<EEnemy> boss, int hp, Vector3 at) {
    auto* figure = GameObject::Create("Figure")->AddComponent<T>();
    figure->transform().SetPosition(at);
    if (boss) figure->enemyData = Kind(*boss, hp);
    return figure;
  }
  std::vector<std::string> unlocked;
  std::vector<engine::Transform*> arrows;
};

TEST_F(StatueTest, TheStatuesBossComesASecondLaterSixtyFiveTimesAsStrongAndItsDeathOpensTheGraveyard) {
  auto* statue = Figure<InteractableSkeletonKingStatue>(EEnemy::SkeletonKing, 10, {0, 0, 8});
  ASSERT_TRUE(statue->Interact());
  EXPECT_FALSE(statue->Interact());
  // 0.9 s and then 0.2 s more put the two checks on either side of the 1 s delay.
  Seconds(0.9f);
  EXPECT_FALSE(statue->myEnemy) << "1 s after the use";
  Seconds(0.2f);
  Enemy* boss = statue->myEnemy.get();
  ASSERT_NE(boss, nullptr);
  EXPECT_FLOAT_EQ(boss->teleportTime, 0.01f);
  // The kind has 10 hp, so the quotient is the multiplier itself; the tolerance of 13 accepts 520
  // to 780 hp.
  EXPECT_NEAR(boss->maxHp / 10.0f, 65, 65 * 0.2f) << "x 65 over the kind's scaled hp";
  EXPECT_FALSE(statue->gameObject().activeSelf());
  boss->Kill("Test");
  EXPECT_EQ(unlocked, (std::vector<std::string>{"a_graveyard"}));
}

TEST_F(StatueTest, AGravesBossIsStrongerAndItsDeathRaisesTheNextGrave) {
  auto* grave = Figure<InteractableDesertGrave>(EEnemy::Mummy, 10, {0, 0, 8});
  // Set before the use, so the boss gets them when it spawns; the speed value is read back from it
  // below.
  grave->speedMultiplier = 0.8f;
  grave->sizeMultiplier = 1.5f;
  GameObject* next = GameObject::Create("NextGrave");
  grave->nextShrine = next->AddComponent<engine::BoxCollider>();
  ASSERT_TRUE(grave->Interact());
  Seconds(1.1f);
  Enemy* boss = grave->myEnemy.get();
  ASSERT_NE(boss, nullptr);
  EXPECT_FLOAT_EQ(boss->teleportTime, 0.25f);
  EXPECT_FLOAT_EQ(boss->speedMultiplier, 0.8f);
  EXPECT_FLOAT_EQ(boss->GetExtraKnockback(), 3);
  // A factor of 100 here against 65 for the statue, with the same 20 % tolerance: 800 to 1200 hp.
  EXPECT_NEAR(boss->maxHp / 10.0f, 100, 100 * 0.2f);
  Seconds(0.5f);  // risen
  boss->Kill("Test");
  // Compares addresses, so the arrow must point at this very transform and be raised exactly once.
  EXPECT_EQ(arrows, (std::vector<engine::Transform*>{&next->transform()}));
  EXPECT_TRUE(unlocked.empty()) << "only the statue unlocks";
  EXPECT_FALSE(grave->myEnemy);
}

// The return value of Interact only says the use was accepted, not that a boss will come. With no
// data the figure never gets as far as hiding, yet it cannot be tried again.
TEST_F(StatueTest, WithoutItsBossDataTheFigureStaysUsed) {
  auto* statue = Figure<InteractableSkeletonKingStatue>(std::nullopt, 0, {0, 0, 8});
  ASSERT_TRUE(statue->Interact());
  // Past the 1 s delay, so a boss would have appeared by now.
  Seconds(1.2f);
  EXPECT_FALSE(statue->myEnemy);
  EXPECT_TRUE(statue->gameObject().activeSelf()) << "visible";
  EXPECT_FALSE(statue->Interact()) << "but used";
}

}  // namespace
