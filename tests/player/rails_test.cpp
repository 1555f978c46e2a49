// A grind rail next to the player's feet catches it: a kinematic ride along the spline at one and
// a half times the speed cap, thrown off along the rail at its end; damage ends a ride at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/detect_rails.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "world/rail.h"

namespace {

using engine::Vector3;
using testsupport::PlayerStage;

constexpr int kRailLayer = 12;

class RailsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
    engine::LayerMask::SetLayerName(kRailLayer, "Rail");
    engine::Tags::Add("Rail");
    stage->BuildFloor();
    stage->AddStageObjects();
    // A straight 10 m rail at 1 m height along +x.
    engine::GameObject* go = stage->AddBox("Rail", Vector3(5, 1, 0), Vector3(10, 0.2f, 0.2f), kRailLayer);
    go->SetTag("Rail");
    rail = go->AddComponent<Rail>();
    rail->splineContainer = engine::Spline::ThroughPoints({Vector3(-5, 0, 0), Vector3(5, 0, 0)});
    rail->renderCollider = go->GetComponent<engine::Collider>();
    PlayerMovement::A_ToggleGrind.AddLambda([this](bool on) { toggles.push_back(on); });
  }
  void TearDown() override {
    engine::Engine::Reset();
    stage.reset();
  }
  PlayerMovement& PlayerBesideTheRail() {
    stage->AddPlayer(Vector3(1, 0, 3));  // on the floor, out of reach
    stage->RunSteps(5);
    detector = stage->player.root->AddComponent<DetectRails>();
    detector->whatIsRails = 1 << kRailLayer;
    stage->player.rb->SetPosition(Vector3(1, 2.3f, 0));  // feet just above the rail
    return *stage->player.movement;
  }

  std::unique_ptr<PlayerStage> stage;
  Rail* rail = nullptr;
  DetectRails* detector = nullptr;
  std::vector<bool> toggles;
};

TEST_F(RailsTest, ARideRunsToTheRailsEndAndThrowsThePlayerOn) {
  PlayerMovement& m = PlayerBesideTheRail();
  stage->RunSteps(1);
  ASSERT_TRUE(m.IsGrinding());
  EXPECT_TRUE(stage->player.rb->isKinematic());
  EXPECT_FLOAT_EQ(m.railSpeed, 15);  // 1.5 x the speed cap of 10
  EXPECT_EQ(toggles, std::vector<bool>{true});
  int steps = 0;
  while (m.IsGrinding() && steps < 100) {
    stage->RunSteps(1);
    ++steps;
    if (m.IsGrinding()) {
      EXPECT_NEAR(stage->player.rb->position().z, 0, 0.05f);
    }
  }
  ASSERT_FALSE(m.IsGrinding());
  EXPECT_NEAR(steps, 0.9f * 10 / (15 * 0.02f), 3);  // the rest of the rail at 15 m/s
  EXPECT_FALSE(stage->player.rb->isKinematic());
  Vector3 v = stage->player.rb->velocity();
  EXPECT_NEAR(v.x, 15, 0.6f);  // along the rail at the ride speed, plus 5 upward
  EXPECT_NEAR(v.y, 5, 0.6f);
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
  EXPECT_TRUE(rail->IsOnCooldown());  // not caught again at once
}

TEST_F(RailsTest, AnyDamageEndsTheRide) {
  PlayerMovement& m = PlayerBesideTheRail();
  stage->RunSteps(2);
  ASSERT_TRUE(m.IsGrinding());
  DamageContainer dc;
  PlayerHealth::A_TakeDamage.Raise(nullptr, dc, false);
  EXPECT_FALSE(m.IsGrinding());
  EXPECT_FALSE(m.grounded);
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

}  // namespace
