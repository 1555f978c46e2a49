#pragma once
// The real program booted in this process on a --test-run stage, with launch extras from an argv
// and every log line kept with the real time at which it was written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/game_boot.h"
#include "diagnostics/harness/inline_checks.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/stage_harness.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "run/boot/run_hooks.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "world/map_generation_controller.h"

namespace harnesstest {

struct TimedLine {
  float time;  // real seconds since the stage controller's creation step
  char level;  // 'I', 'W', 'E'
  std::string text;
};

class BootedStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    engine::LaunchExtras::Instance().Clear();
    ProbeStarts::Clear();
    InlineChecks::Clear();
    listener = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
      if (message.starts_with("Android gameplay route:") && stageStart < 0)
        stageStart = engine::Time::realtimeSinceStartup();
      lines.push_back({engine::Time::realtimeSinceStartup() - (stageStart < 0 ? 0 : stageStart),
                       "IWE"[static_cast<int>(level)], std::string(message)});
    });
  }
  void TearDown() override {
    engine::Log::RemoveListener(listener);
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
    engine::LaunchExtras::Instance().Clear();
    ProbeStarts::Clear();
    InlineChecks::Clear();
    StageProbeHarness::Uninstall();
    MapGenerationController::androidHudProbe = false;
    MapGenerationController::androidBossInventory = nullptr;
    InstallRunHooks();
  }

  // Extras as the command line reads them ("--ez", "quillrun_x", "true", ...).
  static void UseExtras(std::vector<std::string> args) {
    std::vector<const char*> argv{"quillrun"};
    for (const auto& a : args) argv.push_back(a.c_str());
    auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(parsed) << parsed.message();
    engine::LaunchExtras::Instance() = parsed->extras;
  }

  // Boots the program and starts the test run up to its first stage's creation step.
  void Boot(std::vector<std::string> extras = {}, std::string map = "Forest", int tier = 0) {
    UseExtras(std::move(extras));
    options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    options.headless = !windowed;
    options.testRun = true;
    options.testMap = std::move(map);
    options.testTier = tier;
    ASSERT_EQ(BootGame(options), 0);
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(1.0 / 60);
    if (beforeRun) beforeRun();
    ASSERT_EQ(StartGameRun(options), 0);
    for (int i = 0; i < 30 && stageStart < 0 && !HasError(); ++i) engine::Engine::RunFrame(1.0 / 60);
  }

  static void RunSeconds(double seconds, double dt = 1.0 / 60) {
    engine::Engine::RunFrames(static_cast<int>(seconds / dt + 0.5), dt);
  }
  // Windowed: the main camera draws nothing of the stage (its mask empty) while `off` holds, so a
  // software GL context spends its frames on what a test looks at; false gives the mask back.
  void HideStage(bool off) {
    engine::Camera* camera = engine::Camera::main();
    if (off && camera && camera->cullingMask != 0) {
      hiddenCamera = camera;
      hiddenMask = camera->cullingMask;
      camera->cullingMask = 0;
    } else if (!off && hiddenCamera.get()) {
      hiddenCamera->cullingMask = hiddenMask;
      hiddenCamera = nullptr;
    }
  }

  // Real seconds since the first stage's creation step.
  float Now() const { return engine::Time::realtimeSinceStartup() - stageStart; }

  std::vector<TimedLine> With(std::string_view prefix) const {
    std::vector<TimedLine> out;
    for (const auto& l : lines)
      if (l.text.starts_with(prefix)) out.push_back(l);
    return out;
  }
  int Count(std::string_view prefix) const { return static_cast<int>(With(prefix).size()); }
  bool HasError() const {
    for (const auto& l : lines)
      if (l.level == 'E') return true;
    return false;
  }
  // The lines the harness writes: its route, loggers, dispatcher, checks and probes.
  std::vector<std::string> HarnessLines() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      for (std::string_view p :
           {"Android gameplay route", "Original ", "Boss probe", "Graveyard probe", "Test probe"})
        if (l.text.starts_with(p)) {
          out.push_back(l.text);
          break;
        }
    return out;
  }
  // Index of the first line that starts with `prefix`, or -1.
  int IndexOf(std::string_view prefix) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.starts_with(prefix)) return static_cast<int>(i);
    return -1;
  }

  testsupport::TempFolder temp;
  GameBootOptions options;
  std::vector<TimedLine> lines;
  engine::Log::ListenerId listener = 0;
  float stageStart = -1;
  std::function<void()> beforeRun;
  bool windowed = false;
  engine::Handle<engine::Camera> hiddenCamera;
  int hiddenMask = -1;  // an offscreen window (options.width x options.height) instead of headless
};

}  // namespace harnesstest
