// Crouching and sliding on the test floor: when a crouch becomes a slide, the shove and its fall
// bonus, the decay back into a crouch, the ceiling that keeps the player down, the cooldowns and
// the limited movement mode.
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

namespace {

using engine::Vector3;
using testsupport::PlayerStage;
using CrouchState = PlayerMovement::CrouchState;

class CrouchingTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    NewStage();
  }
  // A fresh stage (for each table row too), listening for crouches and slides.
  void NewStage() {
    stage.reset();
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    slides = 0;
    crouchSteps.clear();
    PlayerMovement::A_SlideStart.AddLambda([this](PlayerMovement*) { ++slides; });
    PlayerMovement::A_Crouched.AddLambda([this](PlayerMovement*) { crouchSteps.push_back(stage->steps()); });
  }
  void TearDown() override {
    engine::Engine::Reset();
    stage.reset();
  }
  PlayerMovement& StandingPlayer() {
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer(Vector3(0, 0, 0));
    stage->RunSteps(40);
    PlayerMovement& m = *stage->player.movement;
    EXPECT_TRUE(m.grounded);
    return m;
  }
  InputState& Input() { return stage->player.driver->input; }
  engine::Rigidbody& Body() { return *stage->player.rb; }
  PlayerMovement& M() { return *stage->player.movement; }

  std::unique_ptr<PlayerStage> stage;
  int slides = 0;
  std::vector<int> crouchSteps;
};

TEST_F(CrouchingTest, ACrouchOnTheGroundSlidesWhenFastEnough) {
  struct Row {
    float speed;
    CrouchState state;
  };
  const Row rows[] = {{0, CrouchState::Crouching}, {7.9f, CrouchState::Crouching}, {8.5f, CrouchState::Sliding}};
  for (const Row& r : rows) {
    NewStage();
    PlayerMovement& m = StandingPlayer();
    Body().SetVelocity(Vector3(0, 0, r.speed));
    Input().crouching = true;
    stage->RunSteps(1);
    EXPECT_EQ(m.crouchState, r.state) << r.speed;
    EXPECT_EQ(slides, r.state == CrouchState::Sliding ? 1 : 0) << r.speed;
    EXPECT_FLOAT_EQ(m.currentMaxSpeed, r.state == CrouchState::Crouching ? 5 : 10) << r.speed;  // halved crouching
  }
}

TEST_F(CrouchingTest, ACrouchInTheAirWaitsForAFastFloorContactToSlide) {
  PlayerMovement& m = StandingPlayer();
  Body().SetPosition(Vector3(0, 6, 0));
  stage->RunSteps(10);  // past the grounded grace
  ASSERT_FALSE(m.grounded);
  Body().SetVelocity(Vector3(0, Body().velocity().y, 9));
  Input().crouching = true;
  stage->RunSteps(1);
  EXPECT_EQ(m.crouchState, CrouchState::Crouching);
  EXPECT_EQ(slides, 0);
  for (int i = 0; i < 100 && !m.grounded; ++i) {
    Body().SetVelocity(Vector3(0, Body().velocity().y, 9));
    stage->RunSteps(1);
  }
  ASSERT_TRUE(m.grounded);
  stage->RunSteps(1);
  EXPECT_EQ(slides, 1);  // the floor contact itself starts it
}

// A 35-degree floor is steeper than the slide angle: even a slow crouch starts a slide, with its
// shove, and the decay check of the same step turns it back into a crouch.
TEST_F(CrouchingTest, OnA35DegreeFloorASlowCrouchSlidesAndTurnsBackInTheSameStep) {
  auto measure = [&](bool slideReady) {
    NewStage();
    stage->BuildFloor();
    const float angle = 35, s = std::sin(angle * engine::Mathf::Deg2Rad), c = std::cos(angle * engine::Mathf::Deg2Rad);
    stage->AddRamp(angle, 2, 0);
    stage->AddStageObjects();
    stage->AddPlayer(Vector3(2 + 6 * c, 6 * s + 0.6f, 0));
    stage->RunSteps(40);
    PlayerMovement& m = M();
    EXPECT_TRUE(m.grounded && m.onRamp);
    EXPECT_LT(m.GetSpeed(), 0.1f);
    if (!slideReady) {
      m.readyToSlide = false;
      m.slideCooldownCounter = 0;  // a slide just ended
    }
    Input().crouching = true;
    Input().moveVertical = 1;  // across the slope, so the shove has a direction
    Body().SetVelocity(Vector3::zero);  // the hold leaves a creep whose direction would join the shove's
    Vector3 before = Body().velocity();
    stage->RunSteps(1);
    EXPECT_EQ(m.crouchState, CrouchState::Crouching);
    EXPECT_FALSE(m.readyToSlide);
    EXPECT_EQ(m.slideCooldownCounter, slideReady ? 0 : 1);
    EXPECT_EQ(slides, slideReady ? 1 : 0);
    return (Body().velocity() - before).z;
  };
  float withSlide = measure(true);
  float without = measure(false);
  // The base shove: slideForce (mass x 200) over one step.
  EXPECT_NEAR(withSlide - without, 200 * 0.02f, 0.05f);
}

TEST_F(CrouchingTest, AFallMakesTheShoveHarderExceptJustAfterLandingOnFlatGround) {
  struct Row {
    const char* name;
    float fallSpeed, vy;
    bool justLandedFlat;
    float shove;  // over the base slideForce
  };
  const Row rows[] = {
      {"a fall at 25", -25, -1, false, 15000},
      {"a fall at 25, moving up", -25, 1, false, 7500},
      {"a fall at 8", -8, -1, false, 0},
      {"just landed on flat ground", -25, -1, true, -200},  // no shove at all
  };
  for (const Row& r : rows) {
    NewStage();
    PlayerMovement& m = StandingPlayer();
    Body().SetPosition(Vector3(0, 20, 0));
    stage->RunSteps(10);
    // In the air, so only gravity joins the shove in the next step.
    m.crouchState = CrouchState::Crouching;
    m.fallSpeed = r.fallSpeed;
    m.justLanded = r.justLandedFlat;
    m.normalVector = Vector3::up;
    Body().SetVelocity(Vector3(0, r.vy, 2));
    m.StartSlide();
    EXPECT_EQ(m.crouchState, CrouchState::Sliding) << r.name;
    EXPECT_EQ(slides, 1) << r.name;
    stage->RunSteps(1);
    float force = (Body().velocity().z - 2) / 0.02f * Body().mass();
    EXPECT_NEAR(force, 200 + r.shove, 1) << r.name;
  }
}

TEST_F(CrouchingTest, ASlideAfterALandingOnTheFloorHasNoShove) {
  PlayerMovement& m = StandingPlayer();
  Body().SetPosition(Vector3(0, 5, 0));
  for (int i = 0; i < 200 && !(m.grounded && m.justLanded); ++i) stage->RunSteps(1);
  ASSERT_TRUE(m.justLanded);
  Body().SetVelocity(Vector3(0, 0, 9));
  Input().crouching = true;
  stage->RunSteps(1);
  ASSERT_EQ(m.crouchState, CrouchState::Sliding);
  EXPECT_LT(Body().velocity().z, 9);  // only the slide's own brake
}

TEST_F(CrouchingTest, ASlideBecomesACrouchBelowTheThresholdSpeed) {
  PlayerMovement& m = StandingPlayer();
  Body().SetVelocity(Vector3(0, 0, 8.5f));
  Input().crouching = true;
  stage->RunSteps(1);
  ASSERT_EQ(m.crouchState, CrouchState::Sliding);
  int steps = 0;
  while (m.crouchState == CrouchState::Sliding && steps < 500) {
    stage->RunSteps(1);
    ++steps;
  }
  EXPECT_EQ(m.crouchState, CrouchState::Crouching);
  EXPECT_LT(m.GetSpeed(), 8);
  EXPECT_FALSE(m.readyToSlide);
}

// The stand-up cast has no length: only what already overlaps the sphere at the head blocks, and
// neither water nor the camera does.
TEST_F(CrouchingTest, ACeilingKeepsThePlayerCrouchedExceptWaterAndTheCamera) {
  struct Row {
    const char* name;
    float bottom;      // the ceiling's underside, the player's head is at 2
    const char* rootTag;
    const char* ownTag;
    bool standsUp;
  };
  const Row rows[] = {
      {"a ceiling over the head", 2.2f, nullptr, nullptr, false},
      {"a ceiling out of the sphere's reach", 2.5f, nullptr, nullptr, true},
      {"water", 2.2f, "Water", nullptr, true},
      {"the camera", 2.2f, nullptr, "MainCamera", true},
      {"inside something tagged as the camera", 2.2f, "MainCamera", nullptr, false},
  };
  for (const Row& r : rows) {
    NewStage();
    PlayerMovement& m = StandingPlayer();
    engine::GameObject* root = engine::GameObject::Create("CeilingRoot");
    if (r.rootTag) root->SetTag(r.rootTag);
    engine::GameObject* ceiling =
        stage->AddBox("Ceiling", Vector3(0, r.bottom + 0.5f, 0), Vector3(4, 1, 4), testsupport::kGroundLayer);
    ceiling->transform().SetParent(&root->transform());
    if (r.ownTag) ceiling->SetTag(r.ownTag);
    Input().crouching = true;
    stage->RunSteps(2);
    ASSERT_EQ(m.crouchState, CrouchState::Crouching) << r.name;
    Input().crouching = false;
    stage->RunSteps(1);
    EXPECT_EQ(m.crouchState == CrouchState::None, r.standsUp) << r.name;
    if (!r.standsUp) {
      EXPECT_FALSE(m.justUncrouched) << r.name;
      engine::Destroy(root);
      stage->RunSteps(2);  // gone at the end of the frame
      EXPECT_EQ(m.crouchState, CrouchState::None) << r.name << ": once the ceiling is gone";
      EXPECT_TRUE(m.justUncrouched) << r.name;
    }
  }
}

TEST_F(CrouchingTest, ANewSlideWaits25StepsAfterTheLastEndsAndACrouch20AfterTheLastStarted) {
  PlayerMovement& m = StandingPlayer();
  Body().SetVelocity(Vector3(0, 0, 9));
  Input().crouching = true;
  stage->RunSteps(1);
  ASSERT_EQ(m.crouchState, CrouchState::Sliding);
  int crouchStart = crouchSteps.back();
  Input().crouching = false;
  stage->RunSteps(1);  // stands up: the slide ends here
  ASSERT_EQ(m.crouchState, CrouchState::None);
  int slideEnd = stage->steps();
  EXPECT_FALSE(m.readyToSlide);
  // Keep crouching and standing: the next crouch comes 20 steps after the first began.
  Input().crouching = true;
  while (crouchSteps.size() < 2 && stage->steps() < crouchStart + 40) {
    Body().SetVelocity(Vector3(0, Body().velocity().y, 9));  // always fast enough to slide
    stage->RunSteps(1);
  }
  ASSERT_EQ(crouchSteps.size(), 2u);
  EXPECT_EQ(crouchSteps[1] - crouchStart, 20);
  // That crouch found the slide still cooling down, so it stayed a crouch (and slowed down).
  EXPECT_EQ(slides, 1);
  while (!m.readyToSlide && stage->steps() < slideEnd + 40) stage->RunSteps(1);
  EXPECT_EQ(stage->steps() - slideEnd, 25);
}

TEST_F(CrouchingTest, TheLimitedModeNeverCrouchesOrSlides) {
  testsupport::TestSaves saves;
  saves.saves.config->cfGameSettings.krov_mode = 1;
  PlayerMovement& m = StandingPlayer();
  Body().SetVelocity(Vector3(0, 0, 9));
  Input().crouching = true;
  stage->RunSteps(3);
  EXPECT_EQ(m.crouchState, CrouchState::None);
  m.crouchState = CrouchState::Crouching;
  m.StartSlide();
  EXPECT_EQ(m.crouchState, CrouchState::Crouching);
  EXPECT_EQ(slides, 0);
  EXPECT_TRUE(crouchSteps.empty());
}

TEST_F(CrouchingTest, BreakingAFallNeedsACrouchOnAModerateSlope) {
  PlayerMovement& m = StandingPlayer();
  auto tilted = [](float degrees) {
    float r = degrees * engine::Mathf::Deg2Rad;
    return Vector3(std::sin(r), std::cos(r), 0);
  };
  struct Row {
    bool crouched;
    float slope;
    bool breaks;
  };
  const Row rows[] = {{true, 11, false}, {true, 13, true}, {true, 84, true}, {true, 86, false}, {false, 30, false}};
  for (const Row& r : rows) {
    m.crouchState = r.crouched ? CrouchState::Crouching : CrouchState::None;
    m.surfing = false;
    EXPECT_EQ(m.IsBreakingFall(tilted(r.slope)), r.breaks) << r.slope;
    EXPECT_EQ(m.CanTakeFallDamage(tilted(r.slope)), !r.breaks) << r.slope;
  }
  m.surfing = true;
  EXPECT_FALSE(m.CanTakeFallDamage(Vector3::up));
}

}  // namespace
