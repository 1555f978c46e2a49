// The SDL path: a virtual SDL game controller and pushed SDL events go through SDL's own queue and
// controller mapping into the same input state the game reads.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"

namespace engine {
namespace {

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    SdlInputOptions options;
    options.fallbackWidth = 800;
    options.fallbackHeight = 600;
    auto source = CreateSdlInputSource(options);
    ASSERT_TRUE(source) << source.message();
    Input::SetSource(std::move(source.value()));
  }
  void TearDown() override { Input::Reset(); }

  void Frame() { Input::Sample(1.0f / 60.0f); }

  // SDL reports the pad a frame or two after attaching; wait for it rather than guess.
  int WaitForController() {
    for (int i = 0; i < 10 && Input::controllers().empty(); ++i) Frame();
    return Input::controllers().empty() ? 0 : Input::controllers()[0].joystick;
  }
};

TEST_F(SdlInputTest, VirtualControllerDrivesButtonsAxesAndRumble) {
  auto pad = SdlVirtualController::Attach("Quillrun Test Pad");
  ASSERT_TRUE(pad) << pad.message();
  int joystick = WaitForController();
  ASSERT_EQ(joystick, 1);
  EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{"Quillrun Test Pad"});
  EXPECT_TRUE(Input::controllers()[0].canRumble);

  // Positional buttons: SDL's A, B, Start and shoulder land on our numbers.
  const std::pair<PadButton, KeyCode> buttons[] = {
      {PadButton::A, KeyCode::JoystickButton0},      {PadButton::B, KeyCode::JoystickButton1},
      {PadButton::Y, KeyCode::JoystickButton3},      {PadButton::RightBumper, KeyCode::JoystickButton5},
      {PadButton::Start, KeyCode::JoystickButton10}, {PadButton::Back, KeyCode::JoystickButton11},
      {PadButton::DpadLeft, KeyCode::JoystickButton15},
  };
  for (auto [button, code] : buttons) {
    (*pad)->SetButton(button, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(code)) << EnumName(button);
    EXPECT_TRUE(Input::GetKey(JoystickButton(1, static_cast<int>(button)))) << EnumName(button);
    (*pad)->SetButton(button, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(code)) << EnumName(button);
  }

  // Stick up reads positive; a named stick axis applies its dead zone on top.
  AxisDefinition look;
  look.name = "Look Vertical";
  look.source = AxisSource::Controller;
  look.axis = static_cast<int>(PadAxis::LeftY);
  look.dead = 0.2f;
  look.sensitivity = 1;
  Input::SetAxes({look});
  (*pad)->SetAxis(PadAxis::LeftY, 1.0f);
  Frame();
  EXPECT_NEAR(Input::GetControllerAxis(1, PadAxis::LeftY), 1.0f, 1e-4);
  EXPECT_NEAR(Input::GetAxisRaw("Look Vertical"), 1.0f, 1e-4);
  (*pad)->SetAxis(PadAxis::LeftY, -0.6f);
  Frame();
  EXPECT_NEAR(Input::GetAxisRaw("Look Vertical"), -0.5f, 1e-3);
  (*pad)->SetAxis(PadAxis::LeftY, 0.1f);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Look Vertical"), 0.0f);

  // The trigger axis doubles as button 7.
  (*pad)->SetAxis(PadAxis::RightTrigger, 0.8f);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton7));
  EXPECT_NEAR(Input::GetControllerAxis(1, PadAxis::RightTrigger), 0.8f, 1e-3);

  ASSERT_TRUE(Input::Rumble(1, 0.5f, 1.0f, 0.25f));
  ASSERT_EQ((*pad)->rumbles().size(), 1u);
  EXPECT_EQ((*pad)->rumbles()[0].low, 32768);
  EXPECT_EQ((*pad)->rumbles()[0].high, 65535);

  // Unplugging releases what the pad held.
  (*pad)->SetButton(PadButton::X, true);
  Frame();
  ASSERT_TRUE(Input::GetKey(KeyCode::JoystickButton2));
  pad.value().reset();
  for (int i = 0; i < 10 && !Input::controllers().empty(); ++i) Frame();
  EXPECT_TRUE(Input::controllers().empty());
  EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton2));
  EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton7));
  EXPECT_EQ(Input::GetControllerAxis(0, PadAxis::RightTrigger), 0.0f);
  EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{""});
}

TEST_F(SdlInputTest, PushedTouchesKeysAndFocusTakeTheSdlPath) {
  // Touch coordinates come as window fractions from the top-left; we report pixels from the
  // bottom-left of the (fallback 800x600) screen.
  ASSERT_TRUE(sdl_events::PushTouch(77, TouchPhase::Began, 0.25f, 0.25f));
  ASSERT_TRUE(sdl_events::PushTouch(78, TouchPhase::Began, 0.5f, 0.5f));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "fingers get small numbers";
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(200, 450));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

  ASSERT_TRUE(sdl_events::PushTouch(77, TouchPhase::Moved, 0.5f, 0.25f));
  ASSERT_TRUE(sdl_events::PushTouch(78, TouchPhase::Ended, 0.5f, 0.5f));
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(200, 0));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);

  ASSERT_TRUE(sdl_events::PushKey(KeyCode::KeypadEnter, true));
  ASSERT_TRUE(sdl_events::PushKey(KeyCode::LeftShift, true));
  ASSERT_TRUE(sdl_events::PushKey(KeyCode::Q, true));
  ASSERT_TRUE(sdl_events::PushText("q"));
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::KeypadEnter));
  EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
  EXPECT_TRUE(Input::GetKey(KeyCode::Q));
  EXPECT_EQ(Input::inputString(), "\nq");
  EXPECT_EQ(Input::touchCount(), 1);

  ASSERT_TRUE(sdl_events::PushFocus(false));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
  EXPECT_FALSE(Input::GetKey(KeyCode::Q));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

}  // namespace
}  // namespace engine
