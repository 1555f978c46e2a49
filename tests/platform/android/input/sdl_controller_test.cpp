// A virtual SDL game controller drives the game's input actions through the path a real pad
// takes: SDL's controller events, the engine's device layer and axis table, the per-frame trigger
// sampler and the Android backend behind MyInputManager.
#include <gtest/gtest.h>

#include <memory>

#include "android_input_fixture.h"
#include "core/input/my_input_manager.h"
#include "engine/input/sdl/sdl_input.h"

namespace {

using engine::PadAxis;
using engine::PadButton;

class SdlControllerTest : public testsupport::AndroidInputTest {
 protected:
  void SetUp() override {
    AndroidInputTest::SetUp();
    auto source = engine::CreateSdlInputSource();
    ASSERT_TRUE(source) << source.message();
    engine::Input::SetSource(std::move(*source));
    auto attached = engine::SdlVirtualController::Attach("Quillrun Virtual Pad");
    ASSERT_TRUE(attached) << attached.message();
    pad = std::move(*attached);
    // SDL reports the pad a frame or two after attaching.
    for (int i = 0; i < 10 && engine::Input::controllers().empty(); ++i) Frame();
    ASSERT_FALSE(engine::Input::controllers().empty());
  }
  void TearDown() override {
    pad.reset();
    AndroidInputTest::TearDown();
  }

  std::unique_ptr<engine::SdlVirtualController> pad;
};

TEST_F(SdlControllerTest, StickButtonsAndTriggersReachTheActions) {
  // Full tilt up-right: the dead-zoned stick moves diagonally at full speed.
  pad->SetAxis(PadAxis::LeftX, 0.70710678f);
  pad->SetAxis(PadAxis::LeftY, 0.70710678f);
  Frame();
  EXPECT_NEAR(MyInputManager::GetAxis(MyInputManager::MoveHorizontal), 0.7071f, 2e-3);
  EXPECT_NEAR(MyInputManager::GetAxis(MyInputManager::MoveVertical), 0.7071f, 2e-3);
  // A stick resting near the centre moves nothing.
  pad->SetAxis(PadAxis::LeftX, 0.2f);
  pad->SetAxis(PadAxis::LeftY, 0.0f);
  Frame();
  EXPECT_EQ(MyInputManager::GetAxis(MyInputManager::MoveHorizontal), 0.0f);
  // The right stick turns the camera.
  pad->SetAxis(PadAxis::RightX, -1.0f);
  Frame();
  EXPECT_LT(MyInputManager::GetAxis(MyInputManager::LookHorizontal), -0.5f);

  // A jumps, in the frame it goes down; "Jump Bhop" answers alike.
  pad->SetButton(PadButton::A, true);
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonDown(MyInputManager::Jump));
  EXPECT_TRUE(MyInputManager::GetButtonDown(MyInputManager::JumpBhop));
  Frame();
  EXPECT_FALSE(MyInputManager::GetButtonDown(MyInputManager::Jump));
  EXPECT_TRUE(MyInputManager::GetButton(MyInputManager::Jump));

  // The left trigger aims once past half travel.
  pad->SetAxis(PadAxis::LeftTrigger, 0.45f);
  Frame();
  EXPECT_FALSE(MyInputManager::GetButton(MyInputManager::Aim));
  pad->SetAxis(PadAxis::LeftTrigger, 0.6f);
  Frame();
  EXPECT_TRUE(MyInputManager::GetButtonDown(MyInputManager::Aim));

  // Unplugged while held: everything it held is released, once.
  pad.reset();
  for (int i = 0; i < 10 && !engine::Input::controllers().empty(); ++i) Frame();
  ASSERT_TRUE(engine::Input::controllers().empty());
  EXPECT_TRUE(MyInputManager::GetButtonUp(MyInputManager::Jump));
  EXPECT_TRUE(MyInputManager::GetButtonUp(MyInputManager::Aim));
  Frame();
  EXPECT_FALSE(MyInputManager::GetButton(MyInputManager::Jump));
  EXPECT_FALSE(MyInputManager::GetButton(MyInputManager::Aim));
  EXPECT_EQ(MyInputManager::GetAxis(MyInputManager::MoveHorizontal), 0.0f);
}

}  // namespace
