// Where the player stands: slope classification, the first-touch and ongoing contact rules, the
// friction marker, the grounded and surfing grace, and the recovery checks, on the test floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/time/my_time.h"
#include "diagnostics/remnants/friction_modifier.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/player_movement.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "world/map_info.h"

namespace {

using engine::ContactPoint;
using engine::Vector3;
using testsupport::PlayerStage;

// A unit normal tilted `degrees` from up toward +x, nudged so the engine's angle reads exactly that.
Vector3 NormalAt(float degrees) {
  double r = degrees * 3.14159265358979323846 / 180.0;
  Vector3 v(static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0);
  for (int i = 0; i < 10000; ++i) {
    float a = Vector3::Angle(v, Vector3::up);
    if (a == degrees) break;
    v.x = std::nextafter(v.x, a < degrees ? 2.0f : -2.0f);
  }
  return v;
}

class GroundContactTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
  }
  void TearDown() override {
    engine::Time::SetFixedDeltaTime(0.02);
    engine::Engine::Reset();
    stage.reset();
  }

  // The player in mid-air above the floor (nothing touches it), ready for synthetic contacts.
  PlayerMovement& FloatingPlayer() {
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer(Vector3(0, 5, 0));
    stage->player.rb->SetUseGravity(false);
    return *stage->player.movement;
  }
  // A contact report from `other`, with the points given (point, normal).
  static engine::Collision Contact(engine::Collider& other, const std::vector<ContactPoint>& points) {
    engine::Collision c;
    c.collider = &other;
    c.contacts = points;
    return c;
  }
  static ContactPoint Point(Vector3 point, Vector3 normal) {
    ContactPoint p;
    p.point = point;
    p.normal = normal;
    return p;
  }
  engine::Collider& GroundBox(const char* name = "Ground", int layer = testsupport::kGroundLayer) {
    return *stage->AddBox(name, Vector3(30, -5, 30), Vector3(1, 1, 1), layer)->GetComponent<engine::Collider>();
  }
  Vector3 Below() const { return stage->player.rb->position() + Vector3::down * 1.0f; }
  Vector3 Above() const { return stage->player.rb->position() + Vector3::up * 0.5f; }

  std::unique_ptr<PlayerStage> stage;
};

TEST_F(GroundContactTest, SlopeClassesHaveStrictBounds) {
  PlayerMovement& m = FloatingPlayer();
  struct Row {
    float degrees;
    bool floor, surf, wall;
  };
  const Row rows[] = {
      {0, true, false, false},      {30, true, false, false},    {44, true, false, false},
      {45, false, false, false},    {46, false, true, false},    {60, false, true, false},
      {88, false, true, false},     {89, false, false, false},   {89.95f, false, false, true},
      {90, false, false, true},     {90.05f, false, false, true}, {135, false, false, false},
  };
  for (const Row& r : rows) {
    Vector3 n = NormalAt(r.degrees);
    if (r.degrees == 45 || r.degrees == 89) {
      ASSERT_EQ(Vector3::Angle(n, Vector3::up), r.degrees);
    }
    EXPECT_EQ(m.IsFloor(n), r.floor) << r.degrees;
    EXPECT_EQ(m.IsSurf(n), r.surf) << r.degrees;
    EXPECT_EQ(PlayerMovement::IsWall(n), r.wall) << r.degrees;
  }
  EXPECT_TRUE(m.IsFloor(Vector3::zero));
  EXPECT_FALSE(m.IsSurf(Vector3::zero));
  EXPECT_FALSE(PlayerMovement::IsWall(Vector3::zero));
}

TEST_F(GroundContactTest, FirstTouchJudgesOnlyTheFirstPointAsReported) {
  PlayerMovement& m = FloatingPlayer();
  engine::Collider& ground = GroundBox();
  int groundedTrue = 0;
  PlayerMovement::A_Grounded.AddLambda([&](bool g) { groundedTrue += g ? 1 : 0; });

  // A wall first, a floor second: the floor is not looked at.
  std::vector<ContactPoint> wallFirst{Point(Below(), NormalAt(90)), Point(Below(), Vector3::up)};
  m.OnCollisionEnter(Contact(ground, wallFirst));
  // A steep first point: first touches never start surfing.
  std::vector<ContactPoint> surf{Point(Below(), NormalAt(60))};
  m.OnCollisionEnter(Contact(ground, surf));
  // A ceiling's downward normal as reported is no floor at first touch.
  std::vector<ContactPoint> ceiling{Point(Below(), Vector3::down)};
  m.OnCollisionEnter(Contact(ground, ceiling));
  EXPECT_FALSE(m.grounded);
  EXPECT_FALSE(m.surfing);
  EXPECT_EQ(groundedTrue, 0);

  // A floor point, even above the body (no position check at first touch), grounds the player.
  Vector3 n = NormalAt(20);
  std::vector<ContactPoint> floor{Point(Above(), n), Point(Below(), NormalAt(60))};
  m.OnCollisionEnter(Contact(ground, floor));
  EXPECT_TRUE(m.grounded);
  EXPECT_TRUE(m.onRamp);
  EXPECT_TRUE(m.justLanded);
  EXPECT_EQ(m.normalVector, n);
  EXPECT_EQ(m.groundedObject.get(), &ground.gameObject());
  EXPECT_FLOAT_EQ(m.fallSpeed, 0);
  EXPECT_EQ(groundedTrue, 1);
}

TEST_F(GroundContactTest, OngoingContactsFoldTheNormalUpAndSkipPointsAboveTheBody) {
  PlayerMovement& m = FloatingPlayer();
  engine::Collider& ground = GroundBox();

  // Flat, but above the body: a ledge at head height never grounds.
  std::vector<ContactPoint> ledge{Point(Above(), Vector3::up)};
  m.OnCollisionStay(Contact(ground, ledge));
  EXPECT_FALSE(m.grounded);

  // A downward normal below the body counts like the floor's, and is stored folded up.
  Vector3 down = NormalAt(150);  // 30 degrees off straight down
  std::vector<ContactPoint> ceiling{Point(Below(), down)};
  m.OnCollisionStay(Contact(ground, ceiling));
  EXPECT_TRUE(m.grounded);
  EXPECT_EQ(m.normalVector, Vector3(down.x, -down.y, down.z));

  struct Row {
    float degrees;
    bool surfing;
    bool wall;
  };
  const Row rows[] = {{45, false, false}, {46, true, false}, {88, true, false}, {89, false, false},
                      {89.95f, false, true}};
  for (const Row& r : rows) {
    m.surfing = false;
    m.lastTouchedWallTime = -1;
    MyTime::time = 3.5f;
    std::vector<ContactPoint> point{Point(Below(), NormalAt(r.degrees))};
    m.OnCollisionStay(Contact(ground, point));
    EXPECT_EQ(m.surfing, r.surfing) << r.degrees;
    EXPECT_EQ(m.lastTouchedWallTime == 3.5f, r.wall) << r.degrees;
  }

  // Only the ground layers count.
  engine::Collider& decoration = GroundBox("Rock", testsupport::kObjectLayer);
  m.grounded = false;
  std::vector<ContactPoint> flat{Point(Below(), Vector3::up)};
  m.OnCollisionStay(Contact(decoration, flat));
  m.OnCollisionEnter(Contact(decoration, flat));
  EXPECT_FALSE(m.grounded);
}

TEST_F(GroundContactTest, AnIceMarkerHoldsUntilTheNextFirstTouchOfAnotherFloor) {
  PlayerMovement& m = FloatingPlayer();
  engine::Collider& ice = GroundBox("Ice");
  ice.gameObject().AddComponent<FrictionModifier>()->frictionSurface = EFrictionSurface::Ice;
  engine::Collider& plain = GroundBox("Plain");
  std::vector<ContactPoint> flat{Point(Below(), Vector3::up)};

  m.OnCollisionEnter(Contact(ice, flat));
  EXPECT_EQ(m.surface, EFrictionSurface::Ice);
  m.OnCollisionStay(Contact(plain, flat));  // ongoing contacts do not re-read the marker
  EXPECT_EQ(m.surface, EFrictionSurface::Ice);
  m.OnCollisionEnter(Contact(plain, flat));  // already grounded: the surface still changes
  EXPECT_EQ(m.surface, EFrictionSurface::Normal);
}

// Grounded survives surfaceDelay + 1 contact-free steps; from then on every airborne step
// reports A_Grounded(false).
TEST_F(GroundContactTest, GroundedEndsAfterTheGraceAndIsReportedEveryAirborneStep) {
  struct Row {
    double step;
    int endsAfter;  // steps after the last floor contact
  };
  for (const Row& r : {Row{0.02, 7}, Row{0.01, 12}}) {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    engine::Time::SetFixedDeltaTime(r.step);
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer(Vector3(0, 0, 0));
    std::vector<std::pair<int, bool>> events;
    PlayerMovement::A_Grounded.AddLambda([&](bool g) { events.emplace_back(stage->steps(), g); });
    stage->RunSteps(20);
    for (int s = 12; s <= 20; ++s)
      EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(s, true)), events.end()) << s;
    int last = stage->steps();
    // Up and away: nothing touches from the next step on.
    stage->player.rb->SetPosition(Vector3(0, 40, 0));
    events.clear();
    stage->RunSteps(r.endsAfter + 5);
    std::vector<std::pair<int, bool>> expected;
    for (int s = last + r.endsAfter; s <= last + r.endsAfter + 5; ++s) expected.emplace_back(s, false);
    EXPECT_EQ(events, expected) << r.step;
    EXPECT_FALSE(stage->player.movement->grounded);
  }
}

TEST_F(GroundContactTest, TheTestFloorsRampsAreFloorOrSurfByTheirAngle) {
  struct Row {
    float angle;
    bool floor;
  };
  for (const Row& r : {Row{20, true}, Row{44, true}, Row{46, false}, Row{60, false}}) {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    stage->BuildFloor();
    stage->AddRamp(r.angle, 0, 0, 16);
    stage->AddStageObjects();
    float rad = r.angle * engine::Mathf::Deg2Rad;
    stage->AddPlayer(Vector3(8 * std::cos(rad), 8 * std::sin(rad) + 0.7f, 0));
    bool grounded = false, surfing = false;
    for (int i = 0; i < 20; ++i) {
      stage->RunSteps(1);
      grounded |= stage->player.movement->grounded;
      surfing |= stage->player.movement->surfing;
    }
    EXPECT_EQ(grounded, r.floor) << r.angle;
    EXPECT_EQ(surfing, !r.floor) << r.angle;
    if (r.floor) {
      EXPECT_TRUE(stage->player.movement->onRamp) << r.angle;
    }
  }
}

TEST_F(GroundContactTest, SurfingEndsOneStepBeforeGroundedWould) {
  stage->BuildFloor();
  stage->AddRamp(60, 0, 0, 16);
  stage->AddStageObjects();
  float rad = 60 * engine::Mathf::Deg2Rad;
  stage->AddPlayer(Vector3(10 * std::cos(rad), 10 * std::sin(rad) + 0.7f, 0));
  PlayerMovement& m = *stage->player.movement;
  for (int i = 0; i < 40 && !m.surfing; ++i) stage->RunSteps(1);
  ASSERT_TRUE(m.surfing);
  stage->RunSteps(3);
  stage->player.rb->SetPosition(Vector3(0, 40, 20));
  std::vector<bool> states;
  for (int i = 0; i < 8; ++i) {
    stage->RunSteps(1);
    states.push_back(m.surfing);
  }
  EXPECT_EQ(states, (std::vector<bool>{true, true, true, true, true, false, false, false}));
}

TEST_F(GroundContactTest, TouchingTheWallIsRemembered) {
  stage->BuildFloor();
  stage->AddStageObjects();
  stage->AddPlayer(Vector3(-14.3f, 0, 0));
  stage->player.driver->input.moveHorizontal = -1;  // into the wall (its face at x = -15)
  stage->RunSteps(30);
  PlayerMovement& m = *stage->player.movement;
  EXPECT_TRUE(m.grounded);
  EXPECT_NEAR(m.lastTouchedWallTime, MyTime::time, 0.021f);
  EXPECT_GT(MyTime::time, 0.5f);
}

// Hanging motionless with no ground under the casts: pushed up with 2000 x mass once the timer
// passes one second.
TEST_F(GroundContactTest, AStuckPlayerIsPushedUpAfterMoreThanASecond) {
  stage->BuildFloor();
  stage->AddBox("Crate", Vector3(5, 1.5f, 5), Vector3(2, 3, 2), testsupport::kObjectLayer);
  stage->AddStageObjects();
  stage->AddPlayer(Vector3(5, 3.02f, 5));
  stage->player.rb->SetMass(3);
  stage->RunSteps(10);  // settled on the crate
  ASSERT_LT(stage->player.movement->GetSpeed(), 0.5f);
  stage->player.movement->stuckTimer = 0;
  // The step the timer first exceeds 1 s, accumulated in the clock's own float steps.
  int expected = 0;
  for (float t = 0; t <= 1.0f; t += 0.02f) ++expected;
  int pushedAt = -1;
  for (int s = 1; s <= expected + 20 && pushedAt < 0; ++s) {
    stage->RunSteps(1);
    if (stage->player.rb->velocity().y > 20) pushedAt = s;
  }
  // 2000 x mass as a force over one 0.02 s step: +40 per unit mass.
  EXPECT_EQ(pushedAt, expected);
  EXPECT_NEAR(stage->player.rb->velocity().y, 40, 1.0f);
}

TEST_F(GroundContactTest, APlayerOnTheGroundIsNeverPushed) {
  stage->BuildFloor();
  stage->AddStageObjects();
  stage->AddPlayer(Vector3(0, 0, 0));
  for (int s = 0; s < 150; ++s) {
    stage->RunSteps(1);
    ASSERT_LT(stage->player.rb->velocity().y, 1.0f) << s;
  }
}

TEST_F(GroundContactTest, AFallBelowTheStageReturnsToTheLastSafeGround) {
  stage->BuildFloor();
  // A plate tagged "Ignore" lying on the floor is never remembered as safe.
  engine::GameObject* plate = stage->AddBox("Plate", Vector3(10, 0.25f, 0), Vector3(4, 0.5f, 4), testsupport::kGroundLayer);
  plate->SetTag("Ignore");
  stage->AddStageObjects();
  stage->AddPlayer(Vector3(3, 0, 3));
  stage->RunSteps(20);
  PlayerMovement& m = *stage->player.movement;
  Vector3 safe = stage->player.rb->position();
  EXPECT_EQ(m.lastGroundedPosition, safe);

  auto leaveGroundTo = [&](Vector3 p) {
    m.StopGrounded();  // as if it had left the ground long ago
    stage->player.rb->SetPosition(p);
  };
  leaveGroundTo(Vector3(10, 2, 0));
  stage->RunSteps(30);
  ASSERT_EQ(m.groundedObject.get(), plate);
  EXPECT_EQ(m.lastGroundedPosition, safe);

  leaveGroundTo(Vector3(60, 2, 0));  // over nothing
  bool returned = false;
  for (int s = 0; s < 150 && !returned; ++s) {
    stage->RunSteps(1);
    ASSERT_GT(stage->player.rb->position().y, MapInfo::mapBoundsLower.y - 12);
    returned = Vector3::Distance(stage->player.rb->position(), safe) < 0.3f;
  }
  EXPECT_TRUE(returned);
  EXPECT_LT(stage->player.rb->velocity().magnitude(), 0.5f);
}

// Walking off the edge of the stage: the grounded grace lasts into the air past the edge, but the
// way back leads to ground, so the player stands again instead of falling forever.
TEST_F(GroundContactTest, WalkingOffTheEdgeReturnsOntoGround) {
  stage->BuildFloor();
  stage->AddStageObjects();
  stage->AddPlayer(Vector3(0, 0, 20));
  PlayerMovement& m = *stage->player.movement;
  stage->RunSteps(10);
  stage->player.driver->input.moveVertical = 1;  // toward the floor's edge at z = 30
  bool fell = false, returned = false;
  for (int s = 0; s < 400 && !returned; ++s) {
    stage->RunSteps(1);
    float z = stage->player.rb->position().z;
    fell |= stage->player.rb->position().y < -5;
    returned = fell && z < 30 && stage->player.rb->position().y > 0.5f;
  }
  ASSERT_TRUE(returned);
  stage->player.driver->input.moveVertical = 0;
  stage->RunSteps(50);
  EXPECT_TRUE(m.grounded);
  EXPECT_TRUE(m.HasFooting());
  EXPECT_NEAR(stage->player.rb->position().y, 1.0f, 0.05f);
}

// A stage whose content defines none of the tags the player asks about ("Ignore", "Water"): the
// checks that ask for them answer "not tagged" without an error.
TEST_F(GroundContactTest, TagsTheStageDoesNotDefineAreOnNoObject) {
  engine::Engine::Reset();
  stage = std::make_unique<PlayerStage>(false);
  testsupport::LogCapture log;
  stage->BuildFloor();
  // A low ceiling over the player's head: standing up asks whether it is water.
  stage->AddBox("Ceiling", Vector3(-14, 2.8f, 0), Vector3(2, 1, 2), testsupport::kGroundLayer);
  stage->AddStageObjects();
  stage->AddPlayer(Vector3(-14.3f, 0, 0));
  PlayerMovement& m = *stage->player.movement;
  stage->player.driver->input.moveHorizontal = -1;  // against the wall: the climb check asks for "Ignore"
  stage->player.driver->input.crouching = true;
  stage->RunSteps(30);
  stage->player.driver->input.crouching = false;
  stage->RunSteps(5);
  EXPECT_EQ(m.crouchState, PlayerMovement::CrouchState::Crouching);  // the ceiling keeps it crouched
  EXPECT_TRUE(m.grounded);
  EXPECT_LT(Vector3::Distance(m.lastGroundedPosition, stage->player.rb->position()), 0.05f);
  EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
