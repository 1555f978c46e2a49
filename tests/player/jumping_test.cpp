// Leaving the ground and coming back: the jump and its cooldown, air jumps, the ramp and ladder
// variants, the two characters' own jump rules, the limited movement mode, landings, teleports
// back, pushes and jump pads, on the test floor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"
#include "world/world_volumes.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::PlayerStage;

constexpr float kGravityStep = 9.81f * 0.02f;  // the world's gravity over one step

class JumpingTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
  }
  void TearDown() override {
    engine::Engine::Reset();
    stage.reset();
  }
  // A stage of its own for a table row (the old one goes first: it would take the stats with it).
  void NewStage() {
    stage.reset();
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
  }

  PlayerMovement& StandingPlayer(ECharacter character = ECharacter::Fox) {
    stage->BuildFloor();
    stage->AddStageObjects();
    PlayerStage::PlayerOptions options;
    options.character = character;
    stage->AddPlayer(Vector3(0, 0, 0), options);
    stage->RunSteps(40);
    PlayerMovement& m = *stage->player.movement;
    EXPECT_TRUE(m.grounded);
    return m;
  }
  // High above the floor, past the grounded grace.
  PlayerMovement& AirbornePlayer() {
    PlayerMovement& m = StandingPlayer();
    Body().SetPosition(Vector3(0, 30, 0));
    Body().SetVelocity(Vector3::zero);
    stage->RunSteps(10);
    EXPECT_FALSE(m.grounded);
    return m;
  }
  InputState& Input() { return stage->player.driver->input; }
  engine::Rigidbody& Body() { return *stage->player.rb; }
  // The velocity as the movement's own step leaves it, before the step is simulated: direct
  // settings show, forces and impulses do not yet.
  Vector3 InStepVelocity() {
    Vector3 seen;
    engine::GameObject* go = engine::GameObject::Create("Probe");
    auto* probe = go->AddComponent<testsupport::StepProbe>();
    probe->onStep = [&] { seen = Body().velocity(); };
    stage->RunSteps(1);
    engine::Destroy(go);
    return seen;
  }

  std::unique_ptr<PlayerStage> stage;
};

// ---- The jump ---------------------------------------------------------------------------------

TEST_F(JumpingTest, AFlatGroundJumpStopsTheFallAndAddsTwiceTheJumpHeight) {
  struct Row {
    bool underwater;
    float jumpHeight, rise;
  };
  const Row rows[] = {{false, 7, 14}, {false, 3, 6}, {true, 7, 19.6f}};
  for (const Row& r : rows) {
    NewStage();
    PlayerMovement& m = StandingPlayer();
    stage->SetStat(EStat::JumpHeight, r.jumpHeight);
    if (r.underwater) Water::A_PlayerEnterWater.Raise(nullptr);
    Body().SetVelocity(Vector3(0, -3, 0));  // the fall is stopped first
    Input().jumping = true;
    EXPECT_FLOAT_EQ(InStepVelocity().y, 0) << r.rise;
    Input().jumping = false;
    // Underwater the float force (0.85 of gravity) acts instead of nothing.
    float gravity = r.underwater ? kGravityStep * (1 - 0.85f) : kGravityStep;
    EXPECT_NEAR(Body().velocity().y, r.rise - gravity, 0.01f) << r.rise;
    EXPECT_FALSE(m.readyToJump);
    EXPECT_EQ(m.resetJumpCounter, 0);
  }
}

// On a ramp the fall is kept: 1.5 jump heights up, and a quarter more up when moving along the
// slope's cross axis one way, or half a jump height along the ramp's normal the other way. (Motion
// exactly square to that axis falls to either side by rounding, so no row asks for it.)
TEST_F(JumpingTest, ARampJumpKeepsTheFallAndFollowsTheRampRule) {
  const float angle = 25;
  const float s = std::sin(angle * engine::Mathf::Deg2Rad), c = std::cos(angle * engine::Mathf::Deg2Rad);
  struct Row {
    const char* name;
    Vector3 velocity;
    Vector3 extra;  // on top of 1.5 J up, in units of J
  };
  // The ramp rises along +x; the cross axis normalise(right x normal) is +z.
  const Row rows[] = {
      {"toward +z", Vector3(0, -2, 3), Vector3(0, 0.25f, 0)},
      {"toward -z", Vector3(0, -2, -3), Vector3(-s, c, 0) * 0.5f},
  };
  for (const Row& r : rows) {
    NewStage();
    stage->BuildFloor();
    stage->AddRamp(angle, 2, 0);
    stage->AddStageObjects();
    stage->AddPlayer(Vector3(2 + 6 * c, 6 * s + 0.6f, 0));
    stage->RunSteps(40);
    PlayerMovement& m = *stage->player.movement;
    ASSERT_TRUE(m.grounded && m.onRamp) << r.name;
    stage->SetStat(EStat::JumpHeight, 4);
    Body().SetVelocity(r.velocity);
    Input().jumping = true;
    Vector3 inStep = InStepVelocity();
    EXPECT_FLOAT_EQ(inStep.y, -2) << r.name;  // not stopped
    Vector3 gain = Body().velocity() - r.velocity;
    Vector3 expected = (Vector3::up * 1.5f + r.extra) * 4;
    EXPECT_NEAR(gain.y, expected.y - kGravityStep, 0.05f) << r.name;
    EXPECT_NEAR(gain.x, expected.x, 0.05f) << r.name;
  }
}

TEST_F(JumpingTest, TheNextJumpComesTenStepsLaterEvenWithAirJumpsLeft) {
  StandingPlayer();
  stage->SetStat(EStat::ExtraJumps, 5);
  stage->RunSteps(1);
  std::vector<int> steps;
  PlayerMovement::A_Jumped.AddLambda([&](PlayerMovement*) { steps.push_back(stage->steps()); });
  Input().jumping = true;  // held all along
  int start = stage->steps();
  stage->RunSteps(25);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], start + 1);
  EXPECT_EQ(steps[1] - steps[0], 10);
  EXPECT_EQ(steps[2] - steps[1], 10);
}

TEST_F(JumpingTest, ExtraJumpsGiveWholeAirJumpsPerAirtime) {
  struct Row {
    float extraJumps;
    int airJumps, jumps;
  };
  const Row rows[] = {{0, 0, 1}, {1.9f, 1, 2}, {2, 2, 3}};
  for (const Row& r : rows) {
    NewStage();
    PlayerMovement& m = StandingPlayer();
    stage->SetStat(EStat::ExtraJumps, r.extraJumps);
    stage->RunSteps(1);
    EXPECT_EQ(m.aerialJumps, r.airJumps) << r.extraJumps;
    int jumps = 0;
    PlayerMovement::A_Jumped.AddLambda([&](PlayerMovement*) { ++jumps; });
    Input().jumping = true;
    stage->RunSteps(45);  // well inside one airtime
    EXPECT_EQ(jumps, r.jumps) << r.extraJumps;
    EXPECT_EQ(m.aerialJumps, 0) << r.extraJumps;
  }
}

// Grounded outlasts the last floor contact by a few steps: a jump then is a ground jump.
TEST_F(JumpingTest, AJumpInTheGroundedGraceKeepsTheAirJump) {
  PlayerMovement& m = AirbornePlayer();
  m.aerialJumps = 1;
  m.grounded = true;
  m.Jump();
  EXPECT_EQ(m.aerialJumps, 1);
  m.grounded = false;
  m.readyToJump = true;
  m.Jump();
  EXPECT_EQ(m.aerialJumps, 0);
  // Surfing counts as airborne.
  m.grounded = true;
  m.surfing = true;
  m.aerialJumps = 1;
  m.readyToJump = true;
  m.Jump();
  EXPECT_EQ(m.aerialJumps, 0);
}

// A ladder allows a jump of its own; in the air it still spends an air jump, even one the player
// does not have.
TEST_F(JumpingTest, ALadderJumpPushesAwayAndSpendsAnAirJumpInTheAir) {
  PlayerMovement& m = AirbornePlayer();
  stage->SetStat(EStat::JumpHeight, 3);
  engine::GameObject* ladder = engine::GameObject::Create("Ladder");
  ladder->transform().SetRotation(engine::Quaternion::LookRotation(Vector3::back));
  for (int airJumps : {1, 0}) {
    m.onLadder = true;
    m.ladderNormal = Vector3::back;
    m.ladder = &ladder->transform();
    m.aerialJumps = airJumps;
    m.readyToJump = true;
    ASSERT_TRUE(m.CanJump(false));
    Vector3 before = Body().velocity();
    m.Jump();
    EXPECT_FALSE(m.onLadder);
    EXPECT_EQ(m.aerialJumps, airJumps - 1);
    stage->RunSteps(1);
    Vector3 gain = Body().velocity() - before;
    EXPECT_NEAR(gain.z, -2 * 3, 0.01f);  // twice the jump force along the ladder's normal
  }
}

TEST_F(JumpingTest, NoJumpWithoutGroundAirJumpsRailWallOrLadder) {
  PlayerMovement& m = AirbornePlayer();
  m.aerialJumps = 0;
  EXPECT_FALSE(m.CanJump(false));
  m.climbCancel = 0;  // wall climbing
  EXPECT_TRUE(m.CanJump(false));
  m.climbCancel = m.climbCancelTicks;
  m.aerialJumps = 1;
  EXPECT_TRUE(m.CanJump(false));
  EXPECT_FALSE(m.CanJump(true));  // the bunny hop never spends one
  m.readyToJump = false;
  EXPECT_FALSE(m.CanJump(false));
}

// ---- The two characters' rules ---------------------------------------------------------------

TEST_F(JumpingTest, MonkeAndNinjaJumpsTurnOrBoostTheVelocity) {
  struct Row {
    const char* name;
    ECharacter character;
    Vector3 velocity;  // on the ground, before the jump
    float x, y;        // input: sideways, forward
    Vector3 expected;  // the velocity right after the jump's direct settings
  };
  const Row rows[] = {
      {"Monke from standing", ECharacter::Monke, Vector3::zero, 0, 1, Vector3(0, 0, 10)},
      {"Monke 4 over the cap", ECharacter::Monke, Vector3(0, 0, 14), 0, 1, Vector3(0, 0, 20)},
      {"Monke 8 over the cap", ECharacter::Monke, Vector3(0, 0, 18), 0, 1, Vector3(0, 0, 23)},
      {"Monke sideways", ECharacter::Monke, Vector3(0, 0, 6), 1, 0, Vector3(10, 0, 6)},
      {"Monke without input", ECharacter::Monke, Vector3(0, 0, 6), 0, 0, Vector3(0, 0, 6)},
      {"Monke holding against", ECharacter::Monke, Vector3(0, 0, 6), 0, -1, Vector3(0, 0, -6)},
      {"Ninja holding against", ECharacter::Ninja, Vector3(8, 0, 6), -1, 0, Vector3(-10, 0, 0)},
      {"Ninja with the motion", ECharacter::Ninja, Vector3(0, 0, 6), 0, 1, Vector3(0, 0, 6)},
      {"Fox holding against", ECharacter::Fox, Vector3(0, 0, 6), 0, -1, Vector3(0, 0, 6)},
  };
  for (const Row& r : rows) {
    NewStage();
    StandingPlayer(r.character);
    Body().SetVelocity(r.velocity);
    Input().moveHorizontal = r.x;
    Input().moveVertical = r.y;
    Input().jumping = true;
    Vector3 v = InStepVelocity();
    EXPECT_NEAR(v.x, r.expected.x, 1e-3f) << r.name;
    EXPECT_NEAR(v.y, r.expected.y, 1e-3f) << r.name;
    EXPECT_NEAR(v.z, r.expected.z, 1e-3f) << r.name;
  }
}

// ---- The limited movement mode -----------------------------------------------------------------

TEST_F(JumpingTest, TheLimitedModeLocksJumpingBrieflyAfterALanding) {
  testsupport::TestSaves saves;
  PlayerMovement& m = StandingPlayer();
  struct Row {
    int krovMode;
    float sinceLanding;
    bool canJump;
  };
  const Row rows[] = {{1, 0.1f, false}, {1, 0.16f, true}, {0, 0.1f, true}, {0, 0, true}};
  for (const Row& r : rows) {
    saves.saves.config->cfGameSettings.krov_mode = r.krovMode;
    MyTime::time = 100;
    m.landedAtTime = 100 - r.sinceLanding;
    EXPECT_EQ(m.CanJump(false), r.canJump) << r.krovMode << " " << r.sinceLanding;
  }
}

// ---- Landings ------------------------------------------------------------------------------------

TEST_F(JumpingTest, LandingsAreReportedByTheirImpactAfterTheAirtimeWindow) {
  PlayerMovement& m = AirbornePlayer();
  struct Row {
    float airtime, impact;
    bool landed, smoke;
  };
  const Row rows[] = {
      {0.5f, -20, false, false},  // too soon after leaving the ground
      {0.6f, -2.9f, false, false}, {0.6f, -5, true, false}, {0.6f, -15, true, true}, {0.6f, 4, false, false},
  };
  for (const Row& r : rows) {
    std::vector<float> landed, smoke;
    std::vector<Vector3> bobs;
    PlayerMovement::A_Landed.Clear();
    PlayerMovement::CameraBob.Clear();
    PlayerMovement::A_LandedSmoke.Clear();
    PlayerMovement::A_Landed.AddLambda([&](float speed) { landed.push_back(speed); });
    PlayerMovement::CameraBob.AddLambda([&](Vector3 bob) { bobs.push_back(bob); });
    PlayerMovement::A_LandedSmoke.AddLambda([&](Vector3, float speed) { smoke.push_back(speed); });
    MyTime::time = 50;
    m.leftGroundAtTime = 50 - r.airtime;
    // A 45-degree floor: the impact is the velocity along its normal, not the fall speed.
    Vector3 normal = Vector3::Normalize(Vector3(1, 1, 0));
    m.lastVelocity = normal * r.impact;
    m.fallSpeed = -7;
    m.CheckLanding(Vector3(0, 0, 0), normal);
    EXPECT_EQ(landed, r.landed ? std::vector<float>{7} : std::vector<float>{}) << r.airtime << " " << r.impact;
    EXPECT_EQ(bobs, r.landed ? std::vector<Vector3>{Vector3(0, -7, 0)} : std::vector<Vector3>{}) << r.impact;
    EXPECT_EQ(smoke, r.smoke ? std::vector<float>{-7} : std::vector<float>{}) << r.impact;
  }
}

TEST_F(JumpingTest, AFallOntoTheFloorIsOneLandingWithItsFallSpeed) {
  PlayerMovement& m = StandingPlayer();
  std::vector<float> landed;
  int smokes = 0;
  PlayerMovement::A_Landed.AddLambda([&](float speed) { landed.push_back(speed); });
  PlayerMovement::A_LandedSmoke.AddLambda([&](Vector3 at, float) {
    ++smokes;
    EXPECT_NEAR(at.y, 0, 0.05f);  // where it touched the floor
  });
  Body().SetPosition(Vector3(0, 12, 0));
  for (int i = 0; i < 200 && landed.empty(); ++i) stage->RunSteps(1);
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_GT(landed[0], 12);  // about 14 after 11 m under both gravities
  EXPECT_EQ(smokes, 1);
  EXPECT_FLOAT_EQ(m.fallSpeed, 0);
  stage->RunSteps(20);
  EXPECT_EQ(landed.size(), 1u);
}

TEST_F(JumpingTest, ATeleportBackPlacesThePlayerAboveTheSpotAndRefillsTheJumps) {
  PlayerMovement& m = AirbornePlayer();
  stage->SetStat(EStat::ExtraJumps, 2);
  m.aerialJumps = 0;
  m.usedJumps = 3;
  Body().SetVelocity(Vector3(3, -20, 0));
  m.TeleportPlayerBackToBounds(Vector3(5, 0, 5));
  EXPECT_EQ(Body().position(), Vector3(5, 4, 5));
  EXPECT_EQ(Body().velocity(), Vector3::zero);
  EXPECT_EQ(m.aerialJumps, 2);
  EXPECT_EQ(m.usedJumps, 0);
}

// ---- Pushes and jump pads -----------------------------------------------------------------------

TEST_F(JumpingTest, APushCarriesThePlayerFor25StepsWithoutCounterMovement) {
  PlayerMovement& m = StandingPlayer();
  int shakes = 0;
  PlayerMovement::Shake.AddLambda([&](float s) {
    EXPECT_FLOAT_EQ(s, 1);
    ++shakes;
  });
  m.PushPlayer(Vector3(6, 0, 0));
  EXPECT_EQ(Body().velocity(), Vector3(6, 0, 0));  // at once
  EXPECT_EQ(shakes, 1);
  EXPECT_FLOAT_EQ(m.pushMultiplier, 0);
  int pushedSteps = 0;
  while (m.pushed && pushedSteps < 100) {
    stage->RunSteps(1);
    if (m.pushed) {
      EXPECT_NEAR(Body().velocity().x, 6, 0.1f) << pushedSteps;  // nothing brakes it
    }
    ++pushedSteps;
  }
  EXPECT_EQ(pushedSteps, 25);
  EXPECT_NEAR(m.pushMultiplier, 0.5f, 1e-4f);  // the drive recovers over 50 steps
  stage->RunSteps(3);
  EXPECT_LT(Body().velocity().x, 5.0f);  // braked again
}

TEST_F(JumpingTest, PushesThatKeepTheMovementOrBounce) {
  PlayerMovement& m = StandingPlayer();
  Body().SetVelocity(Vector3(1, -2, 0));
  m.PushPlayerButKeepMovement();
  EXPECT_TRUE(m.pushed);
  EXPECT_FLOAT_EQ(m.pushMultiplier, 1);
  EXPECT_EQ(Body().velocity(), Vector3(1, -2, 0));
  m.StopFallVelocity();
  EXPECT_EQ(Body().velocity(), Vector3(1, 0, 0));
  m.pushed = false;
  m.BouncePlayer(Vector3(0, 9, 2));
  EXPECT_EQ(Body().velocity(), Vector3(0, 9, 2));
  EXPECT_FALSE(m.pushed);
}

TEST_F(JumpingTest, AJumpPadReplacesAFallAndAddsToARise) {
  PlayerMovement& m = AirbornePlayer();
  engine::GameObject* go = engine::GameObject::Create("JumpPad");
  auto* pad = go->AddComponent<JumpPad>();
  struct Row {
    float vy, expectedY;
  };
  const Row rows[] = {{-20, 35}, {5, 40}, {0, 35}};
  for (const Row& r : rows) {
    m.pushed = false;
    Body().SetVelocity(Vector3(2, r.vy, 0));
    m.JumpPad(*pad);
    EXPECT_EQ(Body().velocity(), Vector3(2, r.expectedY, 0)) << r.vy;
    EXPECT_TRUE(m.pushed);
    EXPECT_FLOAT_EQ(m.pushMultiplier, 1);  // the drive is not locked
  }
  // A tilted pad launches along its direction's forward axis.
  engine::GameObject* axis = engine::GameObject::Create("Axis");
  axis->transform().SetRotation(engine::Quaternion::LookRotation(Vector3::Normalize(Vector3(0, 1, 1))));
  pad->direction = &axis->transform();
  pad->force = 10;
  Body().SetVelocity(Vector3::zero);
  m.JumpPad(*pad);
  EXPECT_NEAR(Vector3::Distance(Body().velocity(), Vector3(0, 1, 1) * (10 / std::sqrt(2.0f))), 0, 1e-4f);
}

TEST_F(JumpingTest, FallingIntoAJumpPadsTriggerLaunchesThePlayer) {
  PlayerMovement& m = StandingPlayer();
  engine::GameObject* go = stage->AddBox("JumpPad", Vector3(6, 0.25f, 0), Vector3(2, 0.5f, 2), testsupport::kObjectLayer);
  go->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  go->AddComponent<JumpPad>();
  Body().SetPosition(Vector3(6, 4, 0));
  float highest = -100;
  bool launched = false;
  for (int i = 0; i < 60; ++i) {
    stage->RunSteps(1);
    highest = std::max(highest, Body().velocity().y);
    if (Body().velocity().y > 20) launched = true;
  }
  EXPECT_TRUE(launched);
  EXPECT_GT(highest, 30);  // the pad's 35, less a step or two of gravity
  EXPECT_TRUE(m.pushed || Body().position().y > 4);
}

}  // namespace
