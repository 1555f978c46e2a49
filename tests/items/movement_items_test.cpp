// The feathers and the scarf on the player test floor: real jumps and landings of the player's
// movement raise the events the items answer, through the hooks the boot installs.
#include <gtest/gtest.h>

#include <memory>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "items/player_event_items.h"
#include "player/player_movement.h"
#include "run/boot/combat_services.h"
#include "run/boot/run_hooks.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"

namespace {

using engine::Vector3;
using testsupport::PlayerStage;

class MovementItemsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
    InstallRunHooks();
    InstallCombatServices();
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer(Vector3(0, 0, 0));
    stage->RunSteps(40);
    ASSERT_TRUE(stage->player.movement->grounded);
  }
  void TearDown() override {
    stage->stats.items.Cleanup();
    engine::Engine::Reset();
    stage.reset();
  }
  InputState& Input() { return stage->player.driver->input; }
  engine::Rigidbody& Body() { return *stage->player.rb; }
  float Horizontal() {
    Vector3 v = Body().velocity();
    v.y = 0;
    return v.magnitude();
  }
  // The horizontal speed gained by one jump, holding `forward` on the stick.
  float JumpGain(float forward) {
    Input().moveVertical = forward;
    stage->RunSteps(30);
    const float before = Horizontal();
    Input().jumping = true;
    stage->RunSteps(1);
    Input().jumping = false;
    return Horizontal() - before;
  }

  std::unique_ptr<PlayerStage> stage;
};

TEST_F(MovementItemsTest, FeathersPushEveryJumpAlongTheInputAndNotWithout) {
  const float plain = JumpGain(1);
  stage->RunSteps(60);
  stage->stats.items.AddItem(EItem::Feathers, 2);
  stage->RunSteps(2);
  stage->stats.stats->Tick();
  const float pushed = JumpGain(1);
  // 2.2 a along the input, over what the jump itself does to the run (air drag takes a little).
  EXPECT_NEAR(pushed - plain, 2.2f * 2, 1.3f) << "plain " << plain << ", with feathers " << pushed;
  EXPECT_GT(pushed, 3.5f);
  stage->RunSteps(60);
  Input().moveVertical = 0;
  Body().SetVelocity(Vector3::zero);
  stage->RunSteps(30);
  EXPECT_NEAR(JumpGain(0), 0, 0.05f) << "no input, no push";
  // Its stats: higher jumps and one more air jump a copy.
  stage->stats.stats->Tick();
  EXPECT_NEAR(stage->stats.Stat(EStat::ExtraJumps), stage->stats.stats->GetBaseValue(EStat::ExtraJumps) + 2,
              1e-4f);
}

TEST_F(MovementItemsTest, TheScarfsBonusHoldsWhileAirborneAndEndsOnLanding) {
  auto* scarfItem = [&] {
    stage->stats.items.AddItem(EItem::Scarf, 1);
    return dynamic_cast<ItemScarf*>(stage->stats.items.GetItem(EItem::Scarf));
  }();
  ASSERT_NE(scarfItem, nullptr);
  stage->stats.stats->Tick();
  const float grounded = stage->stats.Stat(EStat::DamageMultiplier);
  Input().jumping = true;
  stage->RunSteps(2);
  Input().jumping = false;
  stage->RunSteps(8);
  ASSERT_FALSE(stage->player.movement->grounded);
  EXPECT_FLOAT_EQ(scarfItem->lastValueSet, 0.5f);
  stage->stats.stats->Tick();
  EXPECT_NEAR(stage->stats.Stat(EStat::DamageMultiplier) - grounded, 0.5f, 1e-4f);
  for (int i = 0; i < 200 && !stage->player.movement->grounded; ++i) stage->RunSteps(1);
  ASSERT_TRUE(stage->player.movement->grounded);
  stage->RunSteps(2);
  EXPECT_FLOAT_EQ(scarfItem->lastValueSet, 0);
  stage->stats.stats->Tick();
  EXPECT_NEAR(stage->stats.Stat(EStat::DamageMultiplier), grounded, 1e-4f);
}

}  // namespace
