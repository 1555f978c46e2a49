// A grind rail next to the player's feet catches it: a kinematic ride along the spline at one and
// a half times the speed cap, thrown off along the rail at its end; damage ends a ride at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/time/my_time.h"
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

  // A rail-layer object at `at` tagged as a rail, with a Rail only when `isRail`. Triggers, so
  // they only answer the rail search and never hold the player up.
  engine::GameObject* RailObject(Vector3 at, bool isRail) {
    engine::GameObject* go = stage->AddBox(isRail ? "Rail" : "Decoy", at, Vector3(0.4f, 0.2f, 0.4f), kRailLayer);
    go->GetComponent<engine::Collider>()->SetIsTrigger(true);
    go->SetTag("Rail");
    if (!isRail) return go;
    auto* r = go->AddComponent<Rail>();
    r->splineContainer = engine::Spline::ThroughPoints({Vector3(0, 0, -5), Vector3(0, 0, 5)});
    return go;
  }
  Vector3 Velocity() const { return stage->player.rb->velocity(); }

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

TEST_F(RailsTest, TheRideSpeedIsTheCatchSpeedButAtLeastOneAndAHalfTimesTheCap) {
  struct Row {
    Vector3 velocity;
    float rideSpeed, direction;
  };
  const Row rows[] = {
      {Vector3(-4, 0, 0), 15, -1},  // slower than 1.5 x the cap of 10; against the rail's tangent
      {Vector3(20, 0, 0), 20, 1},
      {Vector3(0, -12, 16), 20, 1},  // the whole speed counts
  };
  for (const Row& r : rows) {
    engine::Engine::Reset();
    SetUp();
    PlayerMovement& m = PlayerBesideTheRail();
    stage->player.rb->SetVelocity(r.velocity);
    stage->RunSteps(1);
    ASSERT_TRUE(m.IsGrinding());
    EXPECT_FLOAT_EQ(m.railSpeed, r.rideSpeed);
    EXPECT_FLOAT_EQ(m.railDirectionMultiplier, r.direction);
    EXPECT_NEAR(m.progress, 0.1f, 1e-6f);  // the sample nearest the player
    EXPECT_NEAR(Vector3::Distance(m.GetGrindDirection().normalized(), Vector3(r.direction, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(m.GetGrindNormal(), Vector3::up), 0, 1e-4f);
  }
}

TEST_F(RailsTest, TheClosestPointIsTheNearestOf101SamplesAndTheFirstOfEqualOnesWins) {
  engine::Spline line = engine::Spline::ThroughPoints({Vector3(0, 0, 0), Vector3(10, 0, 0)});
  struct Row {
    Vector3 position;
    float t;
  };
  const Row rows[] = {
      {Vector3(-3, 2, 0), 0},     {Vector3(13, 0, 1), 1},       {Vector3(5, 4, 0), 0.5f},
      {Vector3(2.34f, 0, 0), 0.23f}, {Vector3(2.36f, 0, 0), 0.24f},  // only whole hundredths
  };
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(PlayerMovement::FindClosestPointOnSpline(line, r.position), r.t) << r.position.x;
  // A closed loop starts and ends on the same point: the start wins.
  engine::Spline loop = engine::Spline::ThroughPoints(
      {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)}, true);
  ASSERT_EQ(loop.EvaluatePosition(0), loop.EvaluatePosition(1));
  EXPECT_FLOAT_EQ(PlayerMovement::FindClosestPointOnSpline(loop, Vector3(-1, 0, -1)), 0);
}

TEST_F(RailsTest, TheRailsSplineIsEvaluatedInWorldSpace) {
  engine::GameObject& go = rail->gameObject();
  go.transform().SetPositionAndRotation(Vector3(2, 3, 4), engine::Quaternion::Euler(0, 90, 0));
  engine::Spline world = rail->WorldSpline();
  // Local x runs along world -z after a quarter turn about up.
  Vector3 start = world.EvaluatePosition(0), end = world.EvaluatePosition(1);
  EXPECT_NEAR(Vector3::Distance(start, Vector3(2, 3, 4) + engine::Quaternion::Euler(0, 90, 0) * Vector3(-5, 0, 0)), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(end, Vector3(2, 3, 4) + engine::Quaternion::Euler(0, 90, 0) * Vector3(5, 0, 0)), 0, 1e-4f);
  EXPECT_NEAR(world.GetLength(), 10, 1e-3f);
  Vector3 tangent = world.EvaluateTangent(0.5f).normalized();
  EXPECT_NEAR(Vector3::Distance(tangent, (end - start).normalized()), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(world.EvaluateUpVector(0.5f), Vector3::up), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(world.EvaluatePosition(0.5f), (start + end) * 0.5f), 0, 1e-3f);
}

// The player is drawn onto the rail over 0.15 s of game time, whatever the ride's own pace.
TEST_F(RailsTest, TheCatchOffsetBlendsAwayOverAFractionOfASecondOfGameTime) {
  for (float timeScale : {1.0f, 0.5f}) {
    engine::Engine::Reset();
    SetUp();
    PlayerMovement& m = PlayerBesideTheRail();
    MyTime::timeScale = timeScale;
    stage->RunSteps(1);
    ASSERT_TRUE(m.IsGrinding());
    Vector3 start = m.railOffsetPositionStart;
    EXPECT_NEAR(start.y, 0.3f, 1e-3f);
    int rideSteps = 0;
    float progressBefore = m.progress;
    while (m.railOffsetPositionTimer < 1 && rideSteps < 50) {
      stage->RunSteps(1);
      ++rideSteps;
      float expected = std::max(0.0f, 1 - rideSteps * 0.02f * timeScale / 0.15f);
      EXPECT_NEAR(m.railOffsetPosition.y, start.y * expected, 1e-4f) << timeScale << " " << rideSteps;
    }
    // 0.15 s is 7.5 steps at full speed and 15 at half (one more where the sum rounds below 1).
    EXPECT_GE(rideSteps, timeScale == 1 ? 8 : 15);
    EXPECT_LE(rideSteps, timeScale == 1 ? 8 : 16);
    // The ride itself moves by the engine's step: 15 m/s on a 10 m rail.
    EXPECT_NEAR(m.progress - progressBefore, rideSteps * 0.02f * 15 / 10, 1e-4f) << timeScale;
    stage->RunSteps(1);
    EXPECT_NEAR(stage->player.rb->position().y, 2, 1e-3f);  // on the rail: feet on its line
    MyTime::timeScale = 1;
  }
}

TEST_F(RailsTest, AJumpOffNeedsOneStepPastTheCatch) {
  PlayerMovement& m = PlayerBesideTheRail();
  int jumps = 0;
  PlayerMovement::A_Jumped.AddLambda([&](PlayerMovement*) { ++jumps; });
  stage->RunSteps(1);
  ASSERT_TRUE(m.IsGrinding());
  float caughtAt = MyTime::time;
  m.aerialJumps = 0;  // a rail allows its own jump and spends no air jump
  stage->player.driver->input.jumping = true;
  stage->RunSteps(1);  // the game time is the catch time plus one step: too soon
  EXPECT_TRUE(m.IsGrinding());
  EXPECT_EQ(jumps, 0);
  stage->RunSteps(1);
  EXPECT_FALSE(m.IsGrinding());
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(m.aerialJumps, 0);
  EXPECT_GT(MyTime::time, caughtAt + 0.02f);
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
  EXPECT_FALSE(stage->player.rb->isKinematic());
  // Thrown along the rail at 15 and up by 5, and the jump's own 2 jump heights on top.
  EXPECT_GT(Velocity().y, 5 + 2 * 7 - 1);
  EXPECT_NEAR(Velocity().x, 15, 0.6f);
}

TEST_F(RailsTest, ARailCoolingDownIsNotCaughtUntilItsHalfSecondHasPassed) {
  PlayerMovement& m = PlayerBesideTheRail();
  stage->RunSteps(2);
  ASSERT_TRUE(m.IsGrinding());
  m.StopRail();
  m.StopRail();  // nothing without a rail
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
  float leftAt = MyTime::time;
  // Held on the rail's line, the player is not caught again while it cools down.
  auto hold = [&] {
    stage->player.rb->SetPosition(Vector3(3, 2.3f, 0));
    stage->player.rb->SetVelocity(Vector3::zero);
  };
  while (MyTime::time < leftAt + 0.45f) {
    hold();
    stage->RunSteps(1);
    ASSERT_FALSE(m.IsGrinding()) << MyTime::time - leftAt;
  }
  for (int i = 0; i < 10 && !m.IsGrinding(); ++i) {
    hold();
    stage->RunSteps(1);
  }
  EXPECT_TRUE(m.IsGrinding());
  EXPECT_GE(MyTime::time, leftAt + 0.5f);
}

// Objects tagged as rails without a Rail are skipped, but they fill the search's ten places.
TEST_F(RailsTest, OnlyTheFirstTenCollidersNearTheFeetAreLookedAt) {
  PlayerMovement& m = PlayerBesideTheRail();
  stage->player.rb->SetPosition(Vector3(1, 20, 0));  // away from the fixture's rail for now
  stage->RunSteps(1);
  Vector3 spot(20, 1, 20);
  std::vector<engine::GameObject*> decoys;
  for (int i = 0; i < 10; ++i) decoys.push_back(RailObject(spot + Vector3(0, 0, 0.01f * i), false));
  RailObject(spot, true);  // the eleventh reported
  auto holdAtSpot = [&] {
    stage->player.rb->SetPosition(spot + Vector3(0, 1.3f, 0));
    stage->player.rb->SetVelocity(Vector3::zero);
  };
  holdAtSpot();
  stage->RunSteps(3);
  EXPECT_FALSE(m.IsGrinding());
  engine::Destroy(decoys.front());
  stage->RunSteps(1);
  holdAtSpot();
  stage->RunSteps(1);
  EXPECT_TRUE(m.IsGrinding());
}

}  // namespace
