// Turning the character preview by drag and by shoulder buttons.
#include "ui/menus/character_spin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/input/scripted_input_backend.h"
#include "engine/input/input.h"
#include "support/engine_fixture.h"

namespace {

class CharacterSpinTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Input::Reset();
    auto src = std::make_unique<engine::ScriptedInput>();
    pointer = src.get();
    engine::Input::SetSource(std::move(src));
    engine::Input::InstallLoopHook();
    model = engine::GameObject::Create("Model");
    spin = engine::GameObject::Create("SpinArea")->AddComponent<CharacterSpin>();
    spin->playerRenderer = &model->transform();
  }
  void TearDown() override {
    engine::Input::Reset();
    EngineTest::TearDown();
  }
  // The model's turn about its vertical axis in degrees, -180..180.
  float Yaw() const {
    float y = model->transform().eulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
  void Drag(float fromX, float toX) {
    pointer->MoveMouse({fromX, 300});
    engine::Engine::RunFrames(1);
    engine::PointerEventData e;
    e.position = {fromX, 300};
    spin->OnPointerDown(e);
    pointer->MoveMouse({toX, 300});
    engine::Engine::RunFrames(1);
    spin->OnPointerUp(e);
  }
  engine::ScriptedInput* pointer = nullptr;
  engine::GameObject* model = nullptr;
  CharacterSpin* spin = nullptr;
};

TEST_F(CharacterSpinTest, ALongDragLeftIsCappedThenPlaysOutFastThenSlowsToAStop) {
  Drag(1100, 100);  // 1000 pixels to the left
  // Capped at 600, and the frame of the drag already turned 1500 / 60 = 25 degrees.
  EXPECT_NEAR(spin->totalSpin, 575, 1e-3f);
  EXPECT_NEAR(Yaw(), 25, 1e-2f);
  float turned = 25;
  // Full speed while at least 375 is left: 25 degrees a frame.
  while (spin->totalSpin >= 375) {
    const float before = spin->totalSpin;
    engine::Engine::RunFrames(1);
    EXPECT_NEAR(before - spin->totalSpin, 25, 1e-3f);
    turned += 25;
  }
  // Then 4 x what is left per second: each frame takes a fifteenth.
  const float before = spin->totalSpin;
  engine::Engine::RunFrames(1);
  EXPECT_NEAR(spin->totalSpin, before * (1 - 4.0f / 60), 1e-3f);
  int frames = 0;
  while (spin->totalSpin != 0 && frames < 2000) {
    engine::Engine::RunFrames(1);
    ++frames;
  }
  // It comes to rest: the last frames never swing past zero and back.
  EXPECT_EQ(spin->totalSpin, 0);
  EXPECT_LT(frames, 2000);
  // All 600 degrees played out, up to the last tenth left off at the stop.
  float yaw = Yaw();
  float expected = std::fmod(600.0f, 360.0f);  // 240 -> -120
  if (expected > 180) expected -= 360;
  EXPECT_NEAR(yaw, expected, 0.15f);
}

TEST_F(CharacterSpinTest, ADragRightTurnsTheOtherWay) {
  Drag(100, 160);
  EXPECT_LT(spin->totalSpin, 0);
  for (int i = 0; i < 300 && spin->totalSpin != 0; ++i) engine::Engine::RunFrames(1);
  EXPECT_EQ(spin->totalSpin, 0);
  EXPECT_NEAR(Yaw(), -60, 0.15f);
}

// A small rest (0.3 degrees) at the slowest speed, 40 degrees per second, is less than a frame's
// step: it is played out exactly instead of overshooting to -0.37 and back again and again.
TEST_F(CharacterSpinTest, ARestSmallerThanOneStepEndsTheTurnInsteadOfSwinging) {
  spin->AddSpin(0.3f);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(spin->totalSpin, 0);
  EXPECT_NEAR(Yaw(), 0.3f, 1e-3f);
  engine::Engine::RunFrames(5);
  EXPECT_NEAR(Yaw(), 0.3f, 1e-3f);
}

TEST_F(CharacterSpinTest, OneShoulderFramePlaysOutAtTheSlowestSpeed) {
  ScriptedInputBackend keys;
  keys.Press(MyInputManager::UIShoulderLeft);
  engine::Engine::RunFrames(1);  // pressed this frame: 4 degrees added, 40/60 of them played
  keys.Release(MyInputManager::UIShoulderLeft);
  EXPECT_NEAR(spin->totalSpin, 4 - 40.0f / 60, 1e-3f);
  int frames = 1;
  while (spin->totalSpin != 0 && frames < 100) {
    engine::Engine::RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 6) << "4 degrees at 40 degrees per second take six 60 Hz frames";
  EXPECT_NEAR(Yaw(), 4, 0.11f);
}

TEST_F(CharacterSpinTest, WithoutAModelNothingTurnsAndTheSpinWaits) {
  spin->playerRenderer = nullptr;
  spin->AddSpin(900);
  EXPECT_EQ(spin->totalSpin, 600);
  engine::Engine::RunFrames(3);
  EXPECT_EQ(spin->totalSpin, 600);
  spin->AddSpin(-2000);
  EXPECT_EQ(spin->totalSpin, -600);
}

}  // namespace
