// The program resets the run and stage scopes as its scenes come and go: leaving a run for the
// menu resets the run's values and the stage's, a restart resets the run once its old stage has
// been torn down, and moving on to the next stage resets the stage's values and keeps the run's.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/game_boot.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "run/boot/run_hooks.h"
#include "run/offers/run_unlockables.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/trackers/achievement_tracker.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/hud/hud_run_services.h"

namespace {

class ScopeResetsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    options.headless = true;
    options.testRun = true;
    ASSERT_EQ(BootGame(options), 0);
    ASSERT_EQ(StartGameRun(options), 0);
    ASSERT_TRUE(RunUntil(Playing, 15)) << "the default run did not start playing";
    // Two seconds of play: the tracker counts them as time without damage.
    RunUntil([] { return false; }, 2);
    ASSERT_GT(AchievementTracker::noDamageTimer, 0.0f);
    ASSERT_NE(RunUnlockables::availableItems, nullptr) << "the run's item pool is made at its start";
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
    InstallRunHooks();
  }
  static bool Playing() { return GameManager::Instance && GameManager::Instance->isPlaying; }
  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }

  // What the run and stage values read when the old stage's scene has just been torn down (after
  // the program's own handler, which subscribed at boot).
  struct AtTeardown {
    bool seen = false;
    const void* itemPool = nullptr;
    float noDamageTimer = -1;
  };
  std::shared_ptr<AtTeardown> WatchTeardown() {
    auto at = std::make_shared<AtTeardown>();
    engine::SceneManager::sceneUnloaded.AddLambda([at](engine::Scene) {
      if (at->seen) return;
      at->seen = true;
      at->itemPool = RunUnlockables::availableItems.get();
      at->noDamageTimer = AchievementTracker::noDamageTimer;
    });
    return at;
  }

  testsupport::TempFolder temp;
  GameBootOptions options;
};

TEST_F(ScopeResetsRunTest, LeavingTheRunForTheMenuResetsTheRunAndItsStage) {
  HudRunServices::LoadMenu();  // what the pause window's exit and the end screens' menu button do
  ASSERT_TRUE(RunUntil([] { return !GameManager::Instance && RunState::IsMainMenu(); }, 10))
      << "the menu opens";
  EXPECT_EQ(RunUnlockables::availableItems, nullptr) << "run scope";
  EXPECT_EQ(AchievementTracker::totalChargeShrines, 0) << "run scope";
  EXPECT_EQ(AchievementTracker::noDamageTimer, 0.0f) << "stage scope";
}

TEST_F(ScopeResetsRunTest, ARestartResetsTheRunOnceItsOldStageIsTornDown) {
  const void* oldPool = RunUnlockables::availableItems.get();
  std::shared_ptr<AtTeardown> at = WatchTeardown();
  HudRunServices::RestartRun();  // the quick reset and the death screen's restart
  EXPECT_EQ(RunUnlockables::availableItems.get(), oldPool) << "the old stage still stands this frame";
  ASSERT_TRUE(RunUntil([&] { return at->seen && Playing(); }, 15)) << "the new run plays";
  EXPECT_EQ(at->itemPool, nullptr) << "the run's values went with its stage";
  EXPECT_EQ(at->noDamageTimer, 0.0f);
  EXPECT_NE(RunUnlockables::availableItems, nullptr) << "the new run made its own";
}

TEST_F(ScopeResetsRunTest, TheNextStageResetsTheStageAndKeepsTheRun) {
  const void* pool = RunUnlockables::availableItems.get();
  std::shared_ptr<AtTeardown> at = WatchTeardown();
  MapController::LoadNextStage();  // what the portal to the next stage does
  ASSERT_TRUE(RunUntil([&] { return at->seen; }, 10)) << "the stage is torn down";
  EXPECT_EQ(at->itemPool, pool) << "run scope: kept";
  EXPECT_EQ(at->noDamageTimer, 0.0f) << "stage scope: reset";
}

}  // namespace
