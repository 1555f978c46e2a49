#pragma once
// Fixtures of tests that boot the real program in-process (header-only, like real_boot.h):
//  - RealBootFixture: a fresh data folder per test, and the controller bindings and the native
//    input state forgotten before and after;
//  - WindowBootFixture: also the program's start (renderer, device input with the game's axis
//    table, the boot scene with the root object) and the window run on the first map, up to the
//    moment the player and the camera exist.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/data_manager.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/loop/loop.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "run/boot/window_run.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "support/test_run.h"

namespace testsupport {

template <class Base = ::testing::Test>
class RealBootFixture : public Base {
 protected:
  void SetUp() override {
    ASSERT_EQ(BeginRealBootTest(temp.path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
  }
  void TearDown() override {
    EndRealBootTest();
    AndroidControllerBindings::Unload();
  }

  TempFolder temp;
};

class WindowBootFixture : public RealBootFixture<> {
 protected:
  // sdlDevices: the real devices through SDL instead of a scripted device; tier: the first map's
  // tier the test run plays (above 0 its first stage's altar opens a portal).
  void Boot(bool headless, int width, int height, bool sdlDevices = false, int tier = 0) {
    StartRenderer(headless, width, height);
    ASSERT_EQ(StartInput(), "");
    if (sdlDevices) {
      auto sdl = engine::CreateSdlInputSource();
      ASSERT_TRUE(sdl) << sdl.message();
      engine::Input::SetSource(std::move(*sdl));
    } else {
      device = UseScriptedInput();
    }
    RegisterBootScene(ContentDir());
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    ASSERT_NE(DataManager::Instance, nullptr);
    ASSERT_TRUE(WindowRun::Start([tier] {
      std::string error;
      return StartTestRun("", tier, "", {}, error);
    }));
    // The stage loads and the player spawns within a few frames.
    for (int i = 0; i < 30 && !(MyPlayer::Instance && PlayerCamera::Instance); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(MyPlayer::Instance);
    ASSERT_TRUE(PlayerCamera::Instance);
    player = MyPlayer::Instance.get();
    camera = PlayerCamera::Instance.get();
  }

  void Frames(int n) { engine::Engine::RunFrames(n); }

  engine::ScriptedInput* device = nullptr;
  MyPlayer* player = nullptr;
  PlayerCamera* camera = nullptr;
};

}  // namespace testsupport
