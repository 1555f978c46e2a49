// Wall climbing with the wall-climb passive, and ladder volumes, on the test floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "run/inventory/player_inventory.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "items/passives/passive_ability.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "world/world_volumes.h"

namespace {

using engine::ContactPoint;
using engine::Vector3;
using testsupport::PlayerStage;

// Input (sideways, forward) at `degrees` from the +x axis, in the yaw-0 frame (right +x, forward +z).
struct Input2 {
  float x, y;
};
Input2 InputAt(float degrees) {
  float r = degrees * engine::Mathf::Deg2Rad;
  return {std::cos(r), std::sin(r)};
}

class ClimbingTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    NewStage();
  }
  void TearDown() override {
    engine::Engine::Reset();
    stage.reset();
  }
  void NewStage() {
    stage.reset();
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    wallClimbStarts = 0;
    PlayerMovement::A_StartedWallClimb.AddLambda([this] { ++wallClimbStarts; });
  }
  PlayerMovement& PlayerAt(Vector3 feet, bool wallClimbPassive) {
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer(feet);
    stage->SetAimableWeapon(false);  // the player root's own inventory
    if (wallClimbPassive) stage->player.player->inventory->passiveAbility = std::make_unique<PassiveAbility>(EPassive::WallClimb);
    stage->RunSteps(30);
    return *stage->player.movement;
  }
  InputState& Input() { return stage->player.driver->input; }
  engine::Rigidbody& Body() { return *stage->player.rb; }
  void Hold(float x, float y) {
    Input().moveHorizontal = x;
    Input().moveVertical = y;
  }
  // The velocity as the movement's step leaves it, before the step is simulated.
  Vector3 InStepVelocity() {
    Vector3 seen;
    engine::GameObject* go = engine::GameObject::Create("Probe");
    go->AddComponent<testsupport::StepProbe>()->onStep = [&] { seen = Body().velocity(); };
    stage->RunSteps(1);
    engine::Destroy(go);
    return seen;
  }
  static engine::Collision Contact(engine::Collider& other, const std::vector<ContactPoint>& points) {
    engine::Collision c;
    c.collider = &other;
    c.contacts = points;
    return c;
  }
  // One step's report of touching `wall` with the normal given, right beside the body.
  void Touch(engine::Collider& wall, Vector3 normal) {
    ContactPoint p;
    p.point = Body().position() - normal * 0.5f;
    p.normal = normal;
    std::vector<ContactPoint> points{p};
    stage->player.movement->OnCollisionStay(Contact(wall, points));
  }

  std::unique_ptr<PlayerStage> stage;
  int wallClimbStarts = 0;
};

// ---- Walls ----------------------------------------------------------------------------------------

TEST_F(ClimbingTest, AWallClimbNeedsThePassiveTheWallRunInputAndAPushAwayFromTheNormal) {
  struct Row {
    const char* name;
    bool passive, holding, crouched, cooling, ignored;
    float inputDegrees;  // from the wall's outward normal (+x); NAN: no input
    float climb;         // 0: no climb
  };
  const Row rows[] = {
      {"into the wall", true, true, false, false, false, 180, 15},
      {"no passive", false, true, false, false, false, 180, 0},
      {"wall-run input not held", true, false, false, false, false, 180, 0},
      {"70 degrees off the normal", true, true, false, false, false, 70, 15},
      {"along the wall", true, true, false, false, false, 90, 15},
      {"50 degrees off the normal", true, true, false, false, false, 50, 0},
      {"no input", true, true, false, false, false, NAN, 0},
      {"crouched: the floor of 10", true, true, true, false, false, 180, 10},
      {"just after a wall jump", true, true, false, true, false, 180, 0},
      {"an Ignore wall", true, true, false, false, true, 180, 0},
  };
  for (const Row& r : rows) {
    NewStage();
    PlayerMovement& m = PlayerAt(Vector3(0, 8, 0), r.passive);
    Body().SetUseGravity(false);
    engine::GameObject* wall = stage->AddBox("Climbable", Vector3(-20, 3, 20), Vector3(1, 6, 1), testsupport::kGroundLayer);
    if (r.ignored) wall->SetTag("Ignore");
    if (std::isnan(r.inputDegrees)) {
      Hold(0, 0);
    } else {
      Input2 in = InputAt(r.inputDegrees);
      Hold(in.x, in.y);
    }
    Input().holdingWallrun = r.holding;
    Input().crouching = r.crouched;
    stage->RunSteps(1);  // the speed cap of this input
    if (r.cooling) m.canWallClimbAtTime = MyTime::time + 0.3f;
    Body().SetVelocity(Vector3(0, -1, 0));
    Touch(*wall->GetComponent<engine::Collider>(), Vector3::right);
    Vector3 v = Body().velocity();
    if (r.climb > 0) {
      EXPECT_TRUE(m.IsWallClimbing()) << r.name;
      EXPECT_FLOAT_EQ(v.y, r.climb) << r.name;
      EXPECT_FLOAT_EQ(v.x, -4) << r.name;  // pressed into the wall
      EXPECT_EQ(wallClimbStarts, 1) << r.name;
    } else {
      EXPECT_FALSE(m.IsWallClimbing()) << r.name;
      EXPECT_EQ(v, Vector3(0, -1, 0)) << r.name;
      EXPECT_EQ(wallClimbStarts, 0) << r.name;
    }
  }
}

TEST_F(ClimbingTest, ASurfSlopeClimbsLikeAWallButAFloorDoesNot) {
  PlayerMovement& m = PlayerAt(Vector3(0, 8, 0), true);
  Body().SetUseGravity(false);
  engine::Collider& slope = *stage->AddBox("Slope", Vector3(-20, 3, 20), Vector3(1, 1, 1), testsupport::kGroundLayer)
                                 ->GetComponent<engine::Collider>();
  auto tilted = [](float degrees) {
    float r = degrees * engine::Mathf::Deg2Rad;
    return Vector3(std::sin(r), std::cos(r), 0);
  };
  Hold(-1, 0);
  Input().holdingWallrun = true;
  stage->RunSteps(1);
  Body().SetVelocity(Vector3::zero);
  Touch(slope, tilted(50));
  EXPECT_TRUE(m.IsWallClimbing());
  EXPECT_NEAR(Body().velocity().y, 15 - tilted(50).y * 4, 1e-4f);
  EXPECT_FALSE(m.surfing);  // climbing takes the place of surfing
  stage->RunSteps(6);
  EXPECT_FALSE(m.IsWallClimbing());  // five steps after the last contact
  Body().SetVelocity(Vector3::zero);
  Touch(slope, tilted(44));
  EXPECT_FALSE(m.IsWallClimbing());
  EXPECT_TRUE(m.grounded);
}

TEST_F(ClimbingTest, AWallJumpPushesOffWithoutAnAirJumpAndPausesTheClimb) {
  PlayerMovement& m = PlayerAt(Vector3(0, 8, 0), true);
  Body().SetUseGravity(false);
  engine::Collider& wall = *stage->AddBox("Climbable", Vector3(-20, 3, 20), Vector3(1, 6, 1), testsupport::kGroundLayer)
                                ->GetComponent<engine::Collider>();
  Hold(-1, 0);
  Input().holdingWallrun = true;
  stage->RunSteps(10);
  ASSERT_FALSE(m.grounded);
  m.aerialJumps = 1;
  Touch(wall, Vector3::right);
  ASSERT_TRUE(m.IsWallClimbing());
  Hold(0, 0);  // no air drive in the step that follows
  Vector3 before = Body().velocity();
  float jumpedAt = MyTime::time;
  m.Jump();
  EXPECT_EQ(m.aerialJumps, 1);
  EXPECT_FLOAT_EQ(m.canWallClimbAtTime, jumpedAt + 0.4f);
  stage->RunSteps(1);
  // Up as from the ground (the last floor normal points up) and off the wall at 1.5 jump heights.
  EXPECT_NEAR(Body().velocity().x - before.x, 1.5f * 7, 1e-3f);
  // Within the cooldown a touch does not climb; after it, it does.
  Hold(-1, 0);
  Body().SetVelocity(Vector3::zero);
  Touch(wall, Vector3::right);
  EXPECT_EQ(Body().velocity(), Vector3::zero);
  while (MyTime::time < jumpedAt + 0.4f) stage->RunSteps(1);
  Touch(wall, Vector3::right);
  EXPECT_FLOAT_EQ(Body().velocity().y, 15);
}

TEST_F(ClimbingTest, RunningIntoTheStagesWallClimbsItOnlyWithThePassive) {
  for (bool passive : {false, true}) {
    NewStage();
    PlayerMovement& m = PlayerAt(Vector3(-12, 0, 0), passive);
    Hold(-1, 0);  // straight at the wall's face at x = -15
    Input().holdingWallrun = true;
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
      stage->RunSteps(1);
      highest = std::max(highest, Body().position().y);
    }
    (void)m;
    if (passive) {
      EXPECT_GT(highest, 4) << "with the passive";
      EXPECT_EQ(wallClimbStarts, 1);
    } else {
      EXPECT_LT(highest, 1.2f) << "without the passive";
      EXPECT_EQ(wallClimbStarts, 0);
    }
  }
}

// ---- Ladders ----------------------------------------------------------------------------------------

class LadderTest : public ClimbingTest {
 protected:
  // A ladder volume whose foot is `footHeight` above the floor at z = 5, climbed from -z (its
  // forward axis points back at the player standing at the origin).
  PlayerMovement& PlayerAtLadder(float footHeight = 0.05f) {
    PlayerMovement& m = PlayerAt(Vector3(0, 0, 3.9f), false);
    ladder = engine::GameObject::Create("Ladder");
    ladder->transform().SetPositionAndRotation(Vector3(0, footHeight, 5), engine::Quaternion::LookRotation(Vector3::back));
    auto* box = ladder->AddComponent<engine::BoxCollider>();
    box->SetCenter(Vector3(0, 4, 0));
    box->SetSize(Vector3(2, 8, 1.6f));
    box->SetIsTrigger(true);
    ladder->AddComponent<Ladder>();
    return m;
  }
  engine::GameObject* ladder = nullptr;
};

TEST_F(LadderTest, PushingIntoALadderClimbsAt11AndCrouchedAtHalf) {
  struct Row {
    const char* name;
    float x, y;
    bool crouched;
    Vector3 expected;
  };
  const Row rows[] = {
      {"straight at it", 0, 1, false, Vector3(0, 11, 0)},
      {"crouched", 0, 1, true, Vector3(0, 5.5f, 0)},
  };
  for (const Row& r : rows) {
    NewStage();
    PlayerMovement& m = PlayerAtLadder();
    Input().crouching = r.crouched;
    Hold(r.x, r.y);
    stage->RunSteps(2);  // inside the volume, refreshed
    ASSERT_TRUE(m.onLadder) << r.name;
    Vector3 v = InStepVelocity();
    EXPECT_NEAR(Vector3::Distance(v, r.expected), 0, 1e-3f) << r.name << " " << v.x << " " << v.y << " " << v.z;
    EXPECT_TRUE(m.onLadder) << r.name;
  }
}

TEST_F(LadderTest, AClimbRunsToTheTopAndLadderModeEndsFiveStepsAfterTheLastRefresh) {
  PlayerMovement& m = PlayerAtLadder();
  Hold(0, 1);
  float highest = 0;
  int onLadderSteps = 0;
  for (int i = 0; i < 120; ++i) {
    stage->RunSteps(1);
    highest = std::max(highest, Body().position().y);
    if (m.onLadder) ++onLadderSteps;
  }
  EXPECT_GT(highest, 8);  // the feet leave the volume's top at about 8
  EXPECT_GT(onLadderSteps, 30);
  EXPECT_FALSE(m.onLadder);
}

TEST_F(LadderTest, StandingAtTheFootWithoutPushingLeavesLadderMode) {
  PlayerMovement& m = PlayerAtLadder();
  Hold(0, 0);
  stage->RunSteps(3);
  EXPECT_FALSE(m.onLadder);
  EXPECT_TRUE(m.grounded);
  // Walking away along the ladder's normal is ordinary walking.
  Hold(0, -1);
  stage->RunSteps(5);
  EXPECT_FALSE(m.onLadder);
  EXPECT_LT(Body().velocity().z, -1);
}

TEST_F(LadderTest, AJumpOffALadderInTheAirSpendsAnAirJumpAndPushesAway) {
  PlayerMovement& m = PlayerAtLadder();
  stage->SetStat(EStat::ExtraJumps, 1);
  Hold(0, 1);
  stage->RunSteps(15);  // climbing, past the grounded grace
  ASSERT_TRUE(m.onLadder);
  ASSERT_FALSE(m.grounded);
  ASSERT_EQ(m.aerialJumps, 1);
  Input().jumping = true;
  stage->RunSteps(1);
  Input().jumping = false;
  EXPECT_EQ(m.aerialJumps, 0);
  EXPECT_LT(Body().velocity().z, -2 * 7 + 1);  // away from the ladder at twice the jump force
  stage->RunSteps(1);
  EXPECT_FALSE(m.onLadder);  // the volume's refresh right after a jump lets go
}

}  // namespace
