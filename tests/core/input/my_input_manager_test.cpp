/*
 * Checks the static input queries against a scripted backend in place of the real devices. A test
 * scripts presses, axes and bindings on that backend, lets a frame or a direct sample take them
 * in, and then asks MyInputManager. Scripted presses are not visible before such a sample. The
 * chest navigation test runs the other way: it looks at which calls the manager passes on to the
 * backend.
 */
#include "core/input/my_input_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/input/scripted_input_backend.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"

namespace {

using testsupport::EngineTest;

class MyInputManagerTest : public EngineTest {};

TEST_F(MyInputManagerTest, ForwardsEveryQueryUnchangedAndRestoresTheDeviceBackend) {
  InputActionBackend* device = &MyInputManager::backend();
  EXPECT_EQ(device, &MyInputManager::DeviceBackend());
  {
    // Constructing the scripted backend installs it, and leaving the block puts the device backend
    // back, so its scope decides which one answers.
    ScriptedInputBackend input;
    EXPECT_EQ(&MyInputManager::backend(), &input);
    input.Press(MyInputManager::Slide).SetAxis(MyInputManager::MoveHorizontal, -0.5f);
    engine::Engine::RunFrames(1);
    EXPECT_TRUE(MyInputManager::GetButtonDown("Slide"));
    // Action names are matched without regard to case.
    EXPECT_TRUE(MyInputManager::GetButton("slide"));
    EXPECT_FALSE(MyInputManager::GetButtonUp("Slide"));
    EXPECT_FLOAT_EQ(MyInputManager::GetAxis("Move Horizontal"), -0.5f);
    EXPECT_EQ(MyInputManager::GetAxis("Jump"), 0.0f);
    EXPECT_FALSE(MyInputManager::GetButton(""));
  }
  EXPECT_EQ(&MyInputManager::backend(), device);
}

TEST_F(MyInputManagerTest, ScriptedButtonsShowEachEdgeForExactlyOneFrame) {
  ScriptedInputBackend input;
  struct Seen {
    bool down, held, up;
  };
  std::vector<Seen> seen;
  // The callback reads first and scripts afterwards. A press scripted in call 1 is sampled in that
  // frame and read in call 2, which is entry 1 of `seen`. Call 0 records nothing, so six frames
  // give five entries.
  engine::Engine::RunFrames(6, 1.0 / 60, [&](int frame) {
    if (frame > 0) seen.push_back({MyInputManager::GetButtonDown("Jump"), MyInputManager::GetButton("Jump"),
                                   MyInputManager::GetButtonUp("Jump")});
    if (frame == 1) input.Press("Jump");
    if (frame == 3) input.Release("Jump");
    if (frame == 4) input.Tap("Jump");
  });
  // frames 0..4 as seen before frames 1..5
  ASSERT_EQ(seen.size(), 5u);
  auto expect = [&](int i, bool down, bool held, bool up) {
    EXPECT_EQ(seen[i].down, down) << i;
    EXPECT_EQ(seen[i].held, held) << i;
    EXPECT_EQ(seen[i].up, up) << i;
  };
  expect(0, false, false, false);
  expect(1, true, true, false);
  expect(2, false, true, false);
  expect(3, false, false, true);
  expect(4, true, false, true);  // the tap: down and up in one frame, never held
  // "Jump Bhop" is the same button.
  input.Press("Jump");
  // Takes in the press without running a frame.
  input.Sample();
  EXPECT_TRUE(MyInputManager::GetButtonDown(MyInputManager::JumpBhop));
  // Physics steps between frames see the latest frame's states: no sample happens there.
  int samples = input.samples();
  engine::Engine::RunFrame(0.1);  // several fixed steps, one input phase
  EXPECT_EQ(input.samples(), samples + 1);
}

TEST_F(MyInputManagerTest, OnlyWallrunCanReportItsOwnBinding) {
  ScriptedInputBackend input;
  EXPECT_FALSE(MyInputManager::IsActionBound("Wallrun"));  // nothing stored
  input.SetBinding("Jump", 3);
  EXPECT_FALSE(MyInputManager::IsActionBound("Jump"));
  struct Case {
    int stored;
    bool bound;
  } cases[] = {{-2, false}, {0, true}, {19, true}};
  // A stored value of 0 is a real binding, while -2 means unbound. The odd spelling must give the
  // same answer, but a trailing space makes it a different name.
  for (const Case& c : cases) {
    input.SetBinding("Wallrun", c.stored);
    EXPECT_EQ(MyInputManager::IsActionBound("Wallrun"), c.bound) << c.stored;
    EXPECT_EQ(MyInputManager::IsActionBound("wallRUN"), c.bound) << c.stored;
  }
  EXPECT_FALSE(MyInputManager::IsActionBound("Wallrun "));
  EXPECT_FALSE(MyInputManager::IsActionBound(""));
}

TEST_F(MyInputManagerTest, ChestNavigationWaitsForSettingsAndPassesTheHorizontalSetting) {
  ScriptedInputBackend input;
  MyInputManager::RefreshHorizontalNavigationForChests(true);  // no save manager
  SaveManager saves;
  ASSERT_TRUE(saves.Init());
  MyInputManager::RefreshHorizontalNavigationForChests(true);  // settings not loaded
  EXPECT_TRUE(input.chestNavigationCalls().empty());

  // The control settings live in the config file, so only from here on can the navigation setting
  // be read.
  saves.config = std::make_unique<ConfigSaveFile>();
  struct Case {
    int setting;
    // Only setting 1 allows the A and D keys. The open flag is passed along on its own, so the
    // last row still allows them with the chest closed.
    bool open, allowAD;
  } cases[] = {{0, true, false}, {1, true, true}, {2, true, false}, {1, false, true}};
  for (const Case& c : cases) {
    saves.config->cfControlSettings.horizontal_navigation = c.setting;
    MyInputManager::RefreshHorizontalNavigationForChests(c.open);
    ASSERT_FALSE(input.chestNavigationCalls().empty());
    EXPECT_EQ(input.chestNavigationCalls().back().chestOpen, c.open) << c.setting;
    EXPECT_EQ(input.chestNavigationCalls().back().allowAD, c.allowAD) << c.setting;
  }
  // One call for each row. The two early refreshes were dropped, not kept until the settings
  // arrived.
  EXPECT_EQ(input.chestNavigationCalls().size(), 4u);
}

}  // namespace
