/*
 * Drives the dash ability on a bare physics body: Use picks direction and speed, Tick writes the
 * velocity and ends the dash when its time is up, and physics steps do the moving. The ability
 * reaches the player only through static hooks, which the stage points at its own fields, so a
 * test can change wish direction or ground between calls.
 */
#include "items/active_ability.h"

#include <gtest/gtest.h>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "items/item_player.h"
#include "support/combat_stage.h"
#include "support/game_statics.h"

namespace {

class DashTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
  }
  void TearDown() override {
    // The hooks still point into the test's DashStage, which is already destroyed at this moment,
    // so they must be dropped.
    ItemPlayer::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
};

// A free body on the player layer, moved only by the dash (no gravity, no movement step).
struct DashStage {
  // Declared first, so the combat stage exists before the constructor adds the player to it.
  combattest::CombatStage stage;
  engine::Rigidbody* body = nullptr;
  bool dashing = false;
  engine::Vector3 wish{0, 0, 1};
  bool grounded = false;
  engine::Vector3 normal;

  DashStage() {
    engine::GameObject* player = engine::GameObject::Create("DashPlayer");
    player->SetLayer(combattest::kPlayer);
    player->transform().SetPosition({0, 1, 0});
    player->AddComponent<engine::CapsuleCollider>();
    body = player->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    // The lambdas hold the address of this object, so it must not be copied or moved while they
    // are installed. They read the fields at call time.
    ItemPlayer::body = [this] { return body; };
    ItemPlayer::wishDir = [this] { return wish; };
    ItemPlayer::grounded = [this] { return grounded; };
    ItemPlayer::groundNormal = [this] { return normal; };
    ItemPlayer::setDashing = [this](bool on) { dashing = on; };
  }
};

TEST_F(DashTest, FromStandingItCovers8UnitsIn0_2SecondsThroughAnEnemyAndStops) {
  DashStage s;
  s.stage.AddDummy({0, 1, 4});
  auto dash = ActiveAbilityFactory::CreateAbility(EAbiltiyActive::Dash);
  auto* d = dynamic_cast<AbilityDash*>(dash.get());
  ASSERT_NE(d, nullptr);
  const float start = MyTime::time;
  d->Use();
  EXPECT_TRUE(s.dashing);
  // The setting applies to the whole pair of layers, so it has to be switched off again afterwards
  // or the player would keep passing through enemies.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(combattest::kPlayer, combattest::kEnemy));
  EXPECT_FALSE(d->IsReady());
  int steps = 0;
  // Tick comes before the physics step because the step moves the body by the velocity Tick has
  // set. The limit of 100 ends the loop if the dash never does.
  while (d->isDashing && steps < 100) {
    d->Tick();
    s.stage.Steps(1);
    ++steps;
  }
  d->Tick();
  EXPECT_NEAR(MyTime::time - start, 0.2f, 0.021f);
  EXPECT_FALSE(s.dashing);
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(combattest::kPlayer, combattest::kEnemy));
  // 8 units in 0.2 s is 40 a second; the tolerance is about 0.02 s of travel at that speed.
  EXPECT_NEAR(s.body->transform().position().z, 8, 0.81f) << "through the enemy at 4";
  EXPECT_NEAR(s.body->velocity().magnitude(), 0, 1e-4f);
  // Within 1.5 s of the first, a second Use does nothing.
  d->Use();
  EXPECT_FALSE(d->isDashing);
}

TEST_F(DashTest, RunningFastDashesAtHalfTheDashSpeedMoreAndLeavesAtItsOwnSpeedAlongTheDash) {
  DashStage s;
  s.body->SetVelocity({50, 3, 0});
  s.wish = {0, 0, 1};
  s.grounded = true;
  s.normal = {0, 1, 0};
  AbilityDash dash(0.2f, 40);
  dash.Use();
  // 50 + 40 / 2 = 70. Only the horizontal speed counts; with the upward 3 included it would be
  // about 70.09.
  EXPECT_FLOAT_EQ(dash.dashSpeedToUse, 70);
  dash.Tick();
  EXPECT_NEAR(s.body->velocity().z, 70, 1e-3f);
  // The clock is moved by hand past the 0.2 s, so the next Tick ends the dash without any physics
  // step.
  MyTime::time += 0.25f;
  dash.Tick();
  EXPECT_FALSE(dash.isDashing);
  // The 50 from before the dash is kept but turned from x to z, the direction of the dash.
  EXPECT_NEAR(s.body->velocity().z, 50, 1e-3f);
  EXPECT_NEAR(s.body->velocity().x, 0, 1e-3f);
  // On a slope the direction follows the ground.
  s.normal = engine::Vector3(0, 1, -1).normalized();
  // Gets past the 1.5 s wait between uses.
  MyTime::time += 2;
  dash.Use();
  // The wish (0, 0, 1) points into this slope. Laid along it, it becomes about (0, 0.71, 0.71): at
  // right angles to the normal and of length 1.
  EXPECT_NEAR(engine::Vector3::Dot(dash.dashDir, s.normal), 0, 1e-5f);
  EXPECT_NEAR(dash.dashDir.magnitude(), 1, 1e-5f);
}

}  // namespace
