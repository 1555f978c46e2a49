// The world's extras in the real program: a seeded desert test run plays into its first planned
// sandstorm over its water and among its tornadoes, and the same seed plays the same run again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/state_hash.h"
#include "core/time/my_time.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"
#include "world/map_events.h"
#include "world/world_hazards.h"
#include "world/world_volumes.h"

namespace {

class WorldExtrasRunTest : public ::testing::Test {
 protected:
  void SetUp() override { TearDown(); }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
  }

  bool Start(std::vector<const char*> args) {
    temp = std::make_unique<testsupport::TempFolder>();
    if (!testsupport::UseFreshDataFolder(temp->path()).empty()) return false;
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    args.insert(args.begin(), "quillrun");
    auto parsed = engine::ParseCommandLine(static_cast<int>(args.size()), args.data());
    if (!parsed) return false;
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    if (BootGame(boot) != 0) return false;
    testsupport::UseScriptedInput();
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
    if (StartGameRun(boot) != 0) return false;
    for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frame();
    return GameManager::Instance && GameManager::Instance->isPlaying;
  }
  // One frame: the player cannot be hurt and reward windows are closed without a choice.
  void Frame() {
    if (MyPlayer* player = MyPlayer::Instance.get()) {
      player->isInvincible = true;
      player->damageCooldownOverAtTime = 1e9f;
    }
    engine::Engine::RunFrame(boot.dt);
    if (!MyTime::paused) return;
    if (EncounterWindows* windows = engine::FindObjectOfType<EncounterWindows>();
        windows && windows->activeEncounterWindow)
      windows->RewardFinished();
  }

  struct Play {
    float firstStorm = -1;  // stage time the first storm started
    float fog = 0;          // fog density 3.5 s into it
    int tornadoes = 0, placed = 0;
    bool water = false;
    uint64_t hash = 0;
  };
  Play PlayIntoTheFirstStorm() {
    Play p;
    EXPECT_TRUE(Start({"--headless", "--test-run", "Desert", "--seed", "1"}));
    float stormAt = -1;
    for (int i = 0; i < 60 * 90 && (stormAt < 0 || MyTime::stageTimer < stormAt + 3.5f); ++i) {
      Frame();
      if (stormAt < 0 && MapEventsDesert::IsActiveStorm()) stormAt = MapEventsDesert::currentStormStartedAtTime;
    }
    p.firstStorm = stormAt;
    p.fog = engine::RenderSettings::fogDensity;
    for (Tornado* t : engine::FindObjectsOfType<Tornado>()) {
      ++p.tornadoes;
      p.placed += t->IsPlaced();
    }
    Water* water = engine::FindObjectOfType<Water>();
    p.water = water && water->gameObject().activeInHierarchy() && water->splashFx;
    p.hash = GameStateHash();
    TearDown();
    return p;
  }

  std::unique_ptr<testsupport::TempFolder> temp;
  GameBootOptions boot;
};

TEST_F(WorldExtrasRunTest, ASeededDesertRunPlaysIntoItsFirstStormTheSameWayTwice) {
  const Play a = PlayIntoTheFirstStorm();
  ASSERT_GE(a.firstStorm, 30.0f) << "the seed's plan starts a storm at 36 s";
  EXPECT_LT(a.firstStorm, 40.0f);
  EXPECT_NEAR(a.fog, 0.03f, 1e-4f) << "the storm's fog";
  EXPECT_EQ(a.tornadoes, 25);
  EXPECT_GT(a.placed, 20) << "the tornadoes found ground";
  EXPECT_TRUE(a.water) << "the oasis water stands, with its splash";
  const Play b = PlayIntoTheFirstStorm();
  EXPECT_EQ(b.firstStorm, a.firstStorm);
  EXPECT_EQ(FormatStateHash(b.hash), FormatStateHash(a.hash));
}

}  // namespace
