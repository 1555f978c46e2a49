#pragma once
// A headless engine with the game's axis table, a scripted device source, a fresh preference store
// and the trigger sampler installed, as the app sets them up before the first scene.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "platform/android/input/android_native_trigger_sampler.h"
#include "platform/android/input/android_touch_input.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"
#include "ui/menus/settings/key_listener.h"

namespace testsupport {

class AndroidInputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::PlayerPrefs::Open(folder / "prefs.json");
    AndroidControllerBindings::Unload();
    AndroidControllerBindings::SetIsListening(false);
    AndroidNativeInput::ResetState();
    AndroidTouchInput::Clear();
    engine::Input::Reset();
    engine::Input::InstallLoopHook();
    auto axes = engine::LoadAxisDefinitions(std::string(QUILLRUN_SOURCE_DIR) + "/content/input/axes.json");
    ASSERT_TRUE(axes) << axes.message();
    engine::Input::SetAxes(std::move(*axes));
    auto source = std::make_unique<engine::ScriptedInput>();
    device = source.get();
    engine::Input::SetSource(std::move(source));
    device->AddController(7, "Test Pad");
    AndroidNativeTriggerSampler::Install();
  }
  void TearDown() override {
    saves.reset();
    engine::Input::Reset();
    AndroidControllerBindings::Unload();
    AndroidControllerBindings::SetIsListening(false);
    AndroidNativeInput::ResetState();
    AndroidTouchInput::Clear();
    engine::PlayerPrefs::Reset();
    EngineTest::TearDown();
  }

  void Frame() { engine::Engine::RunFrame(1.0 / 60.0); }

  // Loaded settings with the control section, as after the first load.
  CFControlSettings& Controls() {
    if (!saves) {
      saves = std::make_unique<SaveManager>();
      EXPECT_TRUE(saves->Init());
      saves->config = std::make_unique<ConfigSaveFile>();
    }
    return saves->config->cfControlSettings;
  }

  TempFolder folder;
  engine::ScriptedInput* device = nullptr;
  std::unique_ptr<SaveManager> saves;
  static constexpr int kPad = 7;
};

}  // namespace testsupport
