// The movement step on the test floor: drive and braking forces, the speed cap, counter-movement,
// standing still, ice, the per-character tuning, step-rate scaling, dashing and force timing.
#include "player/player_movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/time/my_time.h"
#include "diagnostics/remnants/friction_modifier.h"
#include "engine/loop/loop.h"
#include "engine/text/enum.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "progression/saves/my_stats.h"
#include "run/inventory/player_inventory.h"
#include "world/world_volumes.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::PlayerStage;

class PlayerMovementTest : public testsupport::EngineTest {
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

  // A player standing at rest on the flat floor, past its landing window.
  PlayerMovement& StandingPlayer(PlayerStage::PlayerOptions options = {}) {
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer(Vector3(0, 0, 0), options);
    stage->RunSteps(40);
    PlayerMovement& m = *stage->player.movement;
    EXPECT_TRUE(m.grounded);
    EXPECT_LT(m.GetSpeed(), 0.01f);
    return m;
  }
  void Hold(float x, float y) {
    stage->player.driver->input.moveHorizontal = x;
    stage->player.driver->input.moveVertical = y;
  }
  engine::Rigidbody& Body() { return *stage->player.rb; }
  // The velocity change of the next physics step.
  Vector3 StepDelta() {
    Vector3 before = Body().velocity();
    stage->RunSteps(1);
    return Body().velocity() - before;
  }
  void SetHorizontalVelocity(Vector3 v) { Body().SetVelocity(Vector3(v.x, Body().velocity().y, v.z)); }

  std::unique_ptr<PlayerStage> stage;
};

// ---- Tuning ---------------------------------------------------------------------------------

TEST_F(PlayerMovementTest, PerCharacterTuningInMassUnits) {
  struct Row {
    ECharacter character;
    float counterMovement, extraGravity, slowdownNormal, slowdownIce;
  };
  // Mass 2: every force value is twice its per-unit figure.
  const Row rows[] = {
      {ECharacter::Fox, 1.0f, 22.0f, 1.0f, 0.4f},
      {ECharacter::Spaceman, 1.0f, -16.5f, 1.0f, 0.4f},  // a net lift of 8.25 per unit mass
      {ECharacter::Vlad, 1.0f, 0.0f, 1.0f, 0.4f},
      {ECharacter::Zoraziv, 0.2f, 22.0f, 0.06f, 0.06f},
      {ECharacter::DodaVeVove, 0.15f, 22.0f, 0.0f, 0.0f},
  };
  engine::GameObject* go = engine::GameObject::Create("Body");
  auto* rb = go->AddComponent<engine::Rigidbody>();
  rb->SetMass(2);
  for (const Row& r : rows) {
    PlayerMovementValues values;
    values.CreateMovement(*rb, r.character);
    EXPECT_FLOAT_EQ(values.moveSpeed, 5400) << engine::EnumName(r.character);
    EXPECT_FLOAT_EQ(values.slideForce, 400) << engine::EnumName(r.character);
    EXPECT_FLOAT_EQ(values.swimSpeed, 20) << engine::EnumName(r.character);
    EXPECT_FLOAT_EQ(values.maxRunSpeed, 10) << engine::EnumName(r.character);
    EXPECT_FLOAT_EQ(values.airDeceleration, 0.003f) << engine::EnumName(r.character);
    EXPECT_FLOAT_EQ(values.counterMovement, r.counterMovement) << engine::EnumName(r.character);
    EXPECT_FLOAT_EQ(values.extraGravity, r.extraGravity) << engine::EnumName(r.character);
    EXPECT_FLOAT_EQ(values.GetCounterMovementMultiplier(EFrictionSurface::Ice), 0.75f * r.counterMovement);
    EXPECT_FLOAT_EQ(PlayerMovementValues::GetSlowdownMultiplier(EFrictionSurface::Normal, r.character),
                    r.slowdownNormal);
    EXPECT_FLOAT_EQ(PlayerMovementValues::GetSlowdownMultiplier(EFrictionSurface::Ice, r.character), r.slowdownIce);
  }
}

TEST_F(PlayerMovementTest, TuningIsRecomputedOnlyWhenTheCharacterChanges) {
  engine::GameObject* go = engine::GameObject::Create("Body");
  auto* rb = go->AddComponent<engine::Rigidbody>();
  PlayerMovementValues values;
  values.CreateMovement(*rb, ECharacter::Fox);  // the first call sets up even for the default character
  EXPECT_FLOAT_EQ(values.moveSpeed, 2700);
  values.moveSpeed = 1;
  values.CreateMovement(*rb, ECharacter::Fox);
  EXPECT_FLOAT_EQ(values.moveSpeed, 1);
  values.CreateMovement(*rb, ECharacter::Zoraziv);
  EXPECT_FLOAT_EQ(values.moveSpeed, 2700);
  EXPECT_FLOAT_EQ(values.counterMovement, 0.2f);
}

TEST_F(PlayerMovementTest, MoveSpeedStatDrivesWithAFlooredFactorAndCapsLinearly) {
  struct Row {
    float stat, driveFactor;
  };
  const Row rows[] = {{0.5f, 1}, {1.0f, 1}, {1.5f, 1}, {5.5f, 2}, {9.5f, 3}, {13.5f, 4}, {30.0f, 4}};
  engine::GameObject* go = engine::GameObject::Create("Body");
  auto* rb = go->AddComponent<engine::Rigidbody>();
  PlayerMovementValues values;
  values.CreateMovement(*rb, ECharacter::Fox);
  for (const Row& r : rows) {
    stage->SetStat(EStat::MoveSpeedMultiplier, r.stat);
    EXPECT_FLOAT_EQ(values.GetMoveSpeed(EFrictionSurface::Normal, true), 2700 * r.driveFactor) << r.stat;
    EXPECT_FLOAT_EQ(values.GetMoveSpeed(EFrictionSurface::Ice, false), 0.4f * 2700 * r.driveFactor) << r.stat;
    EXPECT_FLOAT_EQ(values.GetMaxSpeed(), 10 * r.stat) << r.stat;
    EXPECT_FLOAT_EQ(values.GetMaxSpeedNoMultiplier(), 10) << r.stat;
  }
}

TEST_F(PlayerMovementTest, StepCountersFollowTheStepRate) {
  struct Row {
    double step;
    int jumpReset, surfaceDelay, crouchCooldown, slideCooldown, justLanded;
    float pushReset;
  };
  const Row rows[] = {
      {0.02, 10, 5, 20, 25, 15, 1.0f},
      {0.01, 20, 10, 40, 50, 30, 2.0f},
      {1.0 / 60.0, 12, 6, 24, 30, 18, 1.2f},
      {1.0 / 30.0, 6, 3, 12, 15, 9, 0.6f},
  };
  for (const Row& r : rows) {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    engine::Time::SetFixedDeltaTime(r.step);
    stage->AddPlayer(Vector3(0, 0, 0));
    PlayerMovement& m = *stage->player.movement;
    EXPECT_EQ(m.jumpCounterResetTime, r.jumpReset) << r.step;
    EXPECT_EQ(m.resetJumpCounter, r.jumpReset) << r.step;
    EXPECT_EQ(m.surfaceDelay, r.surfaceDelay) << r.step;
    EXPECT_EQ(m.crouchCooldownCounterMax, r.crouchCooldown) << r.step;
    EXPECT_EQ(m.slideCooldownCounterMax, r.slideCooldown) << r.step;
    EXPECT_EQ(m.justLandedCounterMax, r.justLanded) << r.step;
    EXPECT_FLOAT_EQ(m.pushResetSpeed, r.pushReset) << r.step;
    // Written in steps that do not depend on the rate.
    EXPECT_EQ(m.climbCancelTicks, 5);
    EXPECT_EQ(m.ladderRefreshCountMax, 5);
    EXPECT_EQ(m.justUncrouchedCounterMax, 5);
    EXPECT_FLOAT_EQ(m.resetPushCounterValue, 25);
  }
}

// ---- Drive and braking ------------------------------------------------------------------------

// The drive is a force of moveSpeed x 0.02 per unit input whatever the step rate: a step at 100 Hz
// changes the velocity half as much as one at 50 Hz, so the acceleration per second is the same.
TEST_F(PlayerMovementTest, DriveForceDoesNotScaleWithTheStepLength) {
  for (double step : {0.02, 0.01}) {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    engine::Time::SetFixedDeltaTime(step);
    StandingPlayer();
    Hold(0, 1);
    Vector3 dv = StepDelta();
    float force = dv.z / static_cast<float>(step) * Body().mass();
    EXPECT_NEAR(force, 2700 * 0.02f, 0.05f) << step;
    EXPECT_NEAR(dv.x, 0, 1e-4f) << step;
  }
}

// Over-speed braking divides the excess by the real step length: one step removes it at any rate.
TEST_F(PlayerMovementTest, OverSpeedBrakingRemovesTheExcessInOneStepAtAnyRate) {
  for (double step : {0.02, 0.01}) {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    engine::Time::SetFixedDeltaTime(step);
    StandingPlayer();
    Hold(0, 1);  // held forward, so the counter-movement leaves the forward axis alone
    SetHorizontalVelocity(Vector3(0, 0, 10.5f));
    Vector3 dv = StepDelta();
    EXPECT_NEAR(dv.z, -0.5f, 0.01f) << step;  // the drive adds nothing above the cap
  }
}

TEST_F(PlayerMovementTest, AboveTheCapForwardAddsNothingWhileSidewaysStillDrives) {
  StandingPlayer();
  Hold(1, 1);
  SetHorizontalVelocity(Vector3(0, 0, 12));
  Vector3 dv = StepDelta();
  EXPECT_NEAR(dv.x, 2700 * 0.02f * 0.02f, 0.01f);  // full sideways drive
  EXPECT_NEAR(dv.z, -2.0f, 0.02f);                 // only the brake of the excess of 2
  // Below the cap the same input drives forward too.
  SetHorizontalVelocity(Vector3(0, 0, 5));
  dv = StepDelta();
  EXPECT_NEAR(dv.z, 2700 * 0.02f * 0.02f, 0.01f);
}

TEST_F(PlayerMovementTest, CounterMovementWaitsOneReleasedStep) {
  PlayerMovement& m = StandingPlayer();
  Hold(1, 0);
  stage->RunSteps(5);
  float sideways = m.GetLocalVelocity().x;
  ASSERT_GT(sideways, 3);
  Hold(0, 0);
  Vector3 first = StepDelta();
  Vector3 second = StepDelta();
  EXPECT_NEAR(first.x, 0, 1e-3f);  // released: no counter-force yet
  // Then c x -mag.x: moveSpeed x 0.02 x 0.25 per unit of sideways speed.
  EXPECT_NEAR(second.x, -2700 * 0.02f * 0.25f * sideways * 0.02f, 0.05f);
}

TEST_F(PlayerMovementTest, ReleasingEverythingSlowlyOnFlatGroundStopsDead) {
  PlayerMovement& m = StandingPlayer();
  SetHorizontalVelocity(Vector3(0.5f, 0, -0.6f));
  stage->RunSteps(1);
  EXPECT_LT(m.GetSpeed(), 1e-4f);
  // The ramp step of the same tick switches gravity back on: off only on a ramp.
  EXPECT_TRUE(Body().useGravity());
}

TEST_F(PlayerMovementTest, AnIdlePlayerStaysPutOnARamp) {
  stage->BuildFloor();
  stage->AddRamp(25, 2, 0);
  stage->AddStageObjects();
  // Feet over the middle of the ramp, a little above it.
  float x = 2 + 6 * std::cos(25 * engine::Mathf::Deg2Rad);
  float y = 6 * std::sin(25 * engine::Mathf::Deg2Rad);
  stage->AddPlayer(Vector3(x, y + 0.6f, 0));
  stage->RunSteps(40);
  PlayerMovement& m = *stage->player.movement;
  ASSERT_TRUE(m.grounded);
  EXPECT_TRUE(m.onRamp);
  Vector3 rest = Body().position();
  stage->RunSteps(100);
  EXPECT_FALSE(Body().useGravity());
  EXPECT_LT(Vector3::Distance(Body().position(), rest), 0.05f);
}

// Ice: drive x 0.4, counter-movement factor x 0.75, over-speed braking x 0.4. The counter-force
// is the factor times the (icy) drive, so it ends up 0.3 times as strong.
TEST_F(PlayerMovementTest, IceScalesDriveCounterMovementAndBraking) {
  struct Measured {
    float drive, counter, brake, factor;
  };
  auto measure = [&](bool ice) {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    PlayerMovement& m = StandingPlayer();
    if (ice) {
      // Land again on an icy box next to the start.
      stage->AddBox("Ice", Vector3(10, 0.25f, 0), Vector3(6, 0.5f, 6), testsupport::kGroundLayer)
          ->AddComponent<FrictionModifier>()
          ->frictionSurface = EFrictionSurface::Ice;
      Body().SetPosition(Vector3(10, 1.55f, 0));  // feet just above the ice
      stage->RunSteps(40);
      EXPECT_EQ(m.surface, EFrictionSurface::Ice);
    }
    Measured out{};
    Hold(0, 1);
    out.drive = StepDelta().z;
    SetHorizontalVelocity(Vector3(0, 0, 10.5f));
    out.brake = StepDelta().z;
    SetHorizontalVelocity(Vector3(0, 0, 4));
    Hold(0, 0);
    StepDelta();
    float forward = m.GetLocalVelocity().y;
    out.counter = StepDelta().z / forward;
    out.factor = m.counterMovement;
    return out;
  };
  Measured normal = measure(false);
  Measured ice = measure(true);
  EXPECT_NEAR(ice.drive / normal.drive, 0.4f, 0.01f);
  EXPECT_FLOAT_EQ(normal.factor, 0.25f);
  EXPECT_FLOAT_EQ(ice.factor, 0.75f * 0.25f);
  EXPECT_NEAR(ice.counter / normal.counter, 0.4f * 0.75f, 0.01f);
  EXPECT_NEAR(ice.brake / normal.brake, 0.4f, 0.01f);
}

TEST_F(PlayerMovementTest, DashingRefreshesStateButAppliesNoForces) {
  PlayerMovement& m = StandingPlayer();
  m.isDashing = true;
  m.readyToJump = false;
  m.resetJumpCounter = 0;
  Hold(0, 1);
  Body().SetPosition(Vector3(0, 10, 0));  // airborne: no extra gravity, no drive, no air brake
  Body().SetVelocity(Vector3(0, 0, 0));
  stage->RunSteps(1);
  Vector3 dv = Body().velocity();
  EXPECT_NEAR(dv.x, 0, 1e-5f);
  EXPECT_NEAR(dv.z, 0, 1e-5f);
  EXPECT_NEAR(dv.y, -9.81f * 0.02f, 1e-4f);  // the world's gravity alone
  EXPECT_EQ(m.resetJumpCounter, 1);          // cooldowns still run
  EXPECT_FLOAT_EQ(m.currentMaxSpeed, 10);
  // No position check while dashing: far below the stage nothing brings the player back.
  Body().SetPosition(Vector3(0, -50, 0));
  stage->RunSteps(1);
  EXPECT_LT(Body().position().y, -49);
  EXPECT_NEAR(m.fallSpeed, -9.81f * 0.02f, 1e-3f);  // the velocity the step began with
}

// A velocity set in a step is seen at once by later code of the same step; an impulse only after
// the step is simulated.
TEST_F(PlayerMovementTest, ASetVelocityIsSeenAtOnceAndAnImpulseAfterTheStep) {
  PlayerMovement& m = StandingPlayer();
  stage->SetStat(EStat::JumpHeight, 7);
  Body().SetPosition(Vector3(0, 10, 0));
  stage->RunSteps(10);  // airborne past the grounded grace
  ASSERT_FALSE(m.grounded);
  m.aerialJumps = 1;
  Body().SetVelocity(Vector3(0, -5, 0));
  float sameStep = 1;
  engine::GameObject* probe = engine::GameObject::Create("Probe");
  auto* p = probe->AddComponent<testsupport::StepProbe>();
  p->onStep = [&] { sameStep = Body().velocity().y; };
  stage->player.driver->input.jumping = true;
  stage->RunSteps(1);
  EXPECT_FLOAT_EQ(sameStep, 0);  // the fall was cut, the impulses not yet applied
  // After the step: 1.5 J + 0.5 J (the last floor normal points up), less a step of gravity.
  EXPECT_NEAR(Body().velocity().y, 2 * 7 - (9.81f + 11) * 0.02f, 0.05f);
  EXPECT_EQ(m.aerialJumps, 0);
}

TEST_F(PlayerMovementTest, MovementStatesFollowGroundInputAndCrouch) {
  PlayerMovement& m = StandingPlayer();
  std::vector<EMovementState> reported;
  PlayerMovement::A_MovementState.AddLambda([&](PlayerMovement* pm) { reported.push_back(pm->lastMovementState); });
  EXPECT_EQ(m.GetMovementState(), EMovementState::Idle);
  Hold(0, 1);
  stage->RunSteps(2);
  EXPECT_EQ(m.GetMovementState(), EMovementState::Walking);
  m.crouchState = PlayerMovement::CrouchState::Crouching;
  EXPECT_EQ(m.GetMovementState(), EMovementState::Crouching);
  m.grounded = false;
  EXPECT_EQ(static_cast<int>(m.GetMovementState()), 20);
  m.crouchState = PlayerMovement::CrouchState::Sliding;
  EXPECT_EQ(static_cast<int>(m.GetMovementState()), 24);
  m.crouchState = PlayerMovement::CrouchState::None;
  EXPECT_EQ(m.GetMovementState(), EMovementState::Airborne);
  // Reported once per change, from the step.
  EXPECT_EQ(reported, (std::vector<EMovementState>{EMovementState::Walking}));
}

// Water floats the player: rising while jump is held, sinking slowly otherwise, no extra gravity.
TEST_F(PlayerMovementTest, WaterFloatsThePlayerAndCushionsTheFall) {
  PlayerMovement& m = StandingPlayer();
  Body().SetPosition(Vector3(0, 10, 0));
  stage->RunSteps(10);
  Body().SetVelocity(Vector3(0, -8, 0));
  Water::A_PlayerEnterWater.Raise(nullptr);
  EXPECT_TRUE(m.IsUnderwater());
  EXPECT_FLOAT_EQ(Body().velocity().y, -6);  // a falling entry is slowed to 0.75
  Body().SetVelocity(Vector3::zero);
  float dv = StepDelta().y;
  EXPECT_NEAR(dv, 9.81f * (0.85f - 1) * 0.02f, 1e-3f);  // sinks slowly
  stage->player.driver->input.holdingJump = true;
  dv = StepDelta().y;
  EXPECT_NEAR(dv, 9.81f * (1.9125f - 1) * 0.02f, 1e-3f);  // rises
  Water::A_PlayerExitWater.Raise(nullptr);
  EXPECT_FALSE(m.IsUnderwater());
  Lava::A_PlayerEnterWater.Raise();
  EXPECT_TRUE(m.IsUnderwater());
  Body().SetVelocity(Vector3(0, -10, 0));
  Lava::A_PlayerEnterWater.Raise();
  EXPECT_FLOAT_EQ(Body().velocity().y, -9);  // lava slows a fall to 0.9
  Lava::A_PlayerExitWater.Raise();
  EXPECT_FALSE(m.IsUnderwater());
}

// No input, no speed, no direction: every path that normalises gives zero, never NaN.
TEST_F(PlayerMovementTest, ZeroVectorsGiveZeroResults) {
  PlayerMovement& m = StandingPlayer();
  EXPECT_EQ(m.GetWishDir(), Vector3::zero);
  EXPECT_FLOAT_EQ(m.RelativeToLook(Vector3::zero), 0);
  EXPECT_FLOAT_EQ(m.RelativeToLook(Vector3::right), 0);  // no input
  m.PushPlayer(Vector3::zero);
  EXPECT_EQ(Body().velocity(), Vector3::zero);
  // A slide from standing with no input shoves in no direction.
  m.crouchState = PlayerMovement::CrouchState::Crouching;
  m.justLanded = false;
  m.StartSlide();
  stage->RunSteps(1);
  Vector3 v = Body().velocity();
  EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
  EXPECT_LT(Vector2(v.x, v.z).magnitude(), 1e-4f);
  auto* input = stage->player.input;
  input->SetSpawnDirection(Vector3::zero, 0);
  EXPECT_FLOAT_EQ(input->cameraRotation.y, 0);
  EXPECT_EQ(input->GetWishDir(), Vector3::zero);
}

// A fast fall stopped within a step right by a wall counts as a wall hug, unless fall damage was
// just taken.
TEST_F(PlayerMovementTest, AFallStoppedAtAWallCountsAWallHug) {
  testsupport::TestSaves saves;
  PlayerMovement& m = StandingPlayer();
  stage->SetAimableWeapon(false);  // gives the player root an inventory with its health
  PlayerHealth& health = *stage->player.player->inventory->playerHealth;
  struct Row {
    float lastFall, fall, sinceWall, sinceFallDamage;
    bool counts;
  };
  const Row rows[] = {
      {-30, -2, 0.05f, 1, true},   {-30, -2, 0.2f, 1, false},  // too long since the wall
      {-20, -2, 0.05f, 1, false},  {-30, -6, 0.05f, 1, false},  // not fast, not stopped
      {-30, -2, 0.05f, 0.1f, false},                            // fall damage was just taken
  };
  float counted = 0;
  for (const Row& r : rows) {
    MyTime::time = 50;
    m.lastFallSpeed = r.lastFall;
    m.fallSpeed = r.fall;
    m.lastTouchedWallTime = 50 - r.sinceWall;
    health.fallDamageTakenAtTime = 50 - r.sinceFallDamage;
    m.CheckFallDamageBug();
    if (r.counts) counted += 1;
    EXPECT_FLOAT_EQ(MyStats::GetStat("wallhugs"), counted) << r.lastFall << " " << r.fall << " " << r.sinceWall;
    EXPECT_FLOAT_EQ(m.lastFallSpeed, r.fall);
  }
}

}  // namespace
