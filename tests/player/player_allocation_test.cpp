// The player's physics step allocates nothing once running: drive, counter-movement, ground
// contacts, probes, crouch, slide and the stand-up test, and the per-step events, on the test
// floor against the wall.
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/loop/loop.h"
#include "player/player_movement.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"

namespace {

using engine::Vector3;

TEST(PlayerAllocation, SteadyMovementStepsAllocateNothing) {
  engine::Engine::Reset();
  {
    testsupport::PlayerStage stage;
    stage.BuildFloor();
    stage.AddRamp(20, 0, 8);
    stage.AddStageObjects();
    stage.AddPlayer(Vector3(-12, 0, 0));
    int grounded = 0;
    PlayerMovement::A_Grounded.AddLambda([&](bool g) { grounded += g ? 1 : 0; });
    auto& input = stage.player.driver->input;
    // Run into the wall and press against it, then stop (counter-movement, then standing still):
    // warmed up, then counted.
    auto phases = [&] {
      input.moveHorizontal = -1;
      input.moveVertical = 0.3f;
      stage.RunSteps(60);
      input.crouching = true;  // a slide out of the run, then standing up again
      stage.RunSteps(20);
      input.crouching = false;
      input.moveHorizontal = 0;
      input.moveVertical = 0;
      stage.RunSteps(60);
    };
    for (int i = 0; i < 3; ++i) phases();  // the engine's scratch lists grow to what the scene needs
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    phases();
    testsupport::g_counting = false;
    EXPECT_EQ(testsupport::g_allocations, 0);
    EXPECT_GT(grounded, 100);
  }
  engine::Engine::Reset();
}

}  // namespace
