// The opening minutes as a new player meets them, played by two bots through the real boot: a
// seeded "--headless --test-run Forest:0" whose input script holds W and turns the camera slowly, so
// the player circles the meadow, and one that stands still. Level-up offers are taken by their first
// choice, as a player pressing 1 would; other reward windows are left without a choice. The circling
// bot must live through three minutes and reach level 3, the idle one through a minute.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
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
#include "player/player_health.h"
#include "player/player_xp.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"

namespace {

// Forward held from the start while the controller's look stick, just past its dead zone, turns the
// camera slowly right.
constexpr const char* kCircle = "0 key W 1\n0 axis RightX 0.3\n";
constexpr int kSeeds[] = {1, 2, 3, 4, 5};

struct Outcome {
  float survived = 0;  // seconds of stage time played before the death, or the whole time
  bool died = false;
  int level = 0;
};

class OpeningMinutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TearDown();
    temp = std::make_unique<testsupport::TempFolder>();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp->path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
  }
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

  // Boots the command line, starts its run and plays `seconds` of stage time or until the death.
  Outcome Play(int seed, const char* script, float seconds) {
    Outcome outcome;
    const std::string seedText = std::to_string(seed);
    std::vector<const char*> argv = {"quillrun", "--headless", "--test-run", "Forest:0", "--seed", seedText.c_str()};
    const std::string scriptPath = temp->path() + "/bot.script";
    if (script) {
      std::ofstream(scriptPath) << script;
      argv.insert(argv.end(), {"--input-script", scriptPath.c_str()});
    }
    auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(parsed) << parsed.message();
    if (!parsed) return outcome;
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    const GameBootOptions boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    EXPECT_EQ(BootGame(boot), 0);
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
    EXPECT_EQ(StartGameRun(boot), 0);
    for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      Frame(boot.dt);
    EXPECT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the stage never started";
    for (int i = 0; i < static_cast<int>(seconds * 120) && MyTime::stageTimer < seconds; ++i) {
      Frame(boot.dt);
      PlayerInventory* inventory = MapController::inventory.get();
      if (inventory && inventory->playerXp) outcome.level = inventory->playerXp->level;
      if (inventory && inventory->playerHealth && inventory->playerHealth->IsDead()) {
        outcome.died = true;
        break;
      }
    }
    outcome.survived = MyTime::stageTimer;
    return outcome;
  }

  // One frame; a window that holds the clock gets its first offer taken, or is left.
  static void Frame(double dt) {
    engine::Engine::RunFrame(dt);
    if (!MyTime::paused) return;
    EncounterWindows* windows = engine::FindObjectOfType<EncounterWindows>();
    if (!windows || !windows->activeEncounterWindow) return;
    BaseEncounterWindow* open = windows->activeEncounterWindow.get();
    open->ChooseOffer(0);
    if (windows->activeEncounterWindow.get() == open) windows->RewardFinished();
  }

  std::unique_ptr<testsupport::TempFolder> temp;
};

// The five seeds in one test (about 5 s of a machine each), since the bar is four of the five.
TEST_F(OpeningMinutesTest, ACirclingPlayerLivesThroughThreeMinutesAndReachesLevelThreeInFourSeedsOfFive) {
  int passed = 0;
  std::string table;
  for (int seed : kSeeds) {
    SetUp();
    const Outcome o = Play(seed, kCircle, 180);
    const bool ok = !o.died && o.level >= 3;
    passed += ok ? 1 : 0;
    table += "seed " + std::to_string(seed) + ": " + (o.died ? "died at " : "alive at ") +
             std::to_string(static_cast<int>(o.survived)) + " s, level " + std::to_string(o.level) + "\n";
  }
  std::printf("%s", table.c_str());
  EXPECT_GE(passed, 4) << table;
}

class IdleOpeningMinute : public OpeningMinutesTest, public testing::WithParamInterface<int> {};

TEST_P(IdleOpeningMinute, APlayerWhoStandsStillLivesThroughTheFirstMinute) {
  const Outcome o = Play(GetParam(), nullptr, 60);
  EXPECT_FALSE(o.died) << "seed " << GetParam() << ": died at " << o.survived << " s on level " << o.level;
}

INSTANTIATE_TEST_SUITE_P(Seeds, IdleOpeningMinute, testing::ValuesIn(kSeeds));

}  // namespace
