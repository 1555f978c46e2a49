// One level-up on the program's own first stage: the real boot, content and hooks; experience
// through the inventory raises a level, the queue pauses the game and opens the level-up screen,
// and taking an offer upgrades it and resumes play.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/data/data_manager.h"
#include "core/time/my_time.h"
#include "engine/crypto/crypto.h"
#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/framework/text_services.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

namespace {

class LevelupRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::SetAppFolders({});
    EncounterWindows::nextMapQueue.clear();
  }

  void Boot() {
    engine::RenderOptions render;
    render.headless = true;
    render.width = 640;
    render.height = 360;
    render.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    engine::RenderSystem::Initialize(render);
    engine::RenderSystem::InstallLoopHooks();
    engine::Input::Reset();
    engine::Input::InstallLoopHook();
    auto axes = engine::LoadAxisDefinitions(std::string(QUILLRUN_SOURCE_DIR) + "/content/input/axes.json");
    ASSERT_TRUE(axes) << axes.message();
    engine::Input::SetAxes(std::move(*axes));
    engine::Input::SetSource(std::make_unique<engine::ScriptedInput>());
    TextServices::Install(std::string(QUILLRUN_SOURCE_DIR) + "/content");  // as the program's boot does
    RegisterBootScene(std::string(QUILLRUN_SOURCE_DIR) + "/content");
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    // The window's texts come from the string tables: wait for the localization service as the
    // main menu does.
    for (int i = 0; i < 120 && !engine::Localization::isInitialized(); ++i) engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(engine::Localization::isInitialized());
    ASSERT_TRUE(WindowRun::Start());
    for (int i = 0; i < 400 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    player = MyPlayer::Instance.get();
    ASSERT_TRUE(player && player->inventory);
  }

  testsupport::TempFolder temp;
  MyPlayer* player = nullptr;
};

TEST_F(LevelupRunTest, ExperienceRaisesALevelThePausedScreenOffersThreeAndTakingOneUpgradesAndResumes) {
  Boot();
  engine::Engine::RunFrames(30);
  ASSERT_TRUE(UiManager::Instance && UiManager::Instance->encounterWindows);
  EncounterWindows& queue = *UiManager::Instance->encounterWindows;
  auto* screen = dynamic_cast<LevelupScreen*>(queue.levelupScreen.get());
  ASSERT_NE(screen, nullptr);
  UpgradePicker& picker = *screen->upgradePicker;
  int enabled = 0, closed = 0;
  auto t1 = LevelupScreen::A_LevelupEnabled.AddLambda([&enabled] { ++enabled; });
  auto t2 = LevelupScreen::A_LevelUpClose.AddLambda([&closed] { ++closed; });

  PlayerInventory& inventory = *player->inventory;
  const int levelBefore = inventory.GetCharacterLevel();
  const float timeBefore = MyTime::time;
  inventory.AddLevel();
  engine::Engine::RunFrames(1);
  EXPECT_EQ(inventory.GetCharacterLevel(), levelBefore + 1);
  EXPECT_TRUE(MyTime::paused);
  EXPECT_TRUE(queue.encounterInProgress);
  EXPECT_TRUE(screen->IsShown());
  EXPECT_EQ(screen->title, "Level Up!");
  ASSERT_EQ(picker.offers.size(), 3u) << "the content holds far more than three upgradables";
  EXPECT_EQ(enabled, 1);

  const float stageTimer = MyTime::stageTimer;
  const float pausedAt = MyTime::time;
  engine::Engine::RunFrames(60);
  EXPECT_EQ(MyTime::time, pausedAt);
  EXPECT_EQ(MyTime::stageTimer, stageTimer);
  EXPECT_GE(pausedAt, timeBefore);

  const UpgradeChoice choice = picker.offers[0];
  const int upgradableLevel = choice.upgradable->GetLevel();
  picker.OnOfferClicked(0);
  EXPECT_EQ(choice.upgradable->GetLevel(), upgradableLevel + 1);
  EXPECT_FALSE(MyTime::paused);
  EXPECT_FALSE(queue.encounterInProgress);
  EXPECT_FALSE(screen->IsShown());
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(closed, 1);
  engine::Engine::RunFrames(30);
  EXPECT_GT(MyTime::time, pausedAt);
  LevelupScreen::A_LevelupEnabled.RemoveToken(t1);
  LevelupScreen::A_LevelUpClose.RemoveToken(t2);
}

}  // namespace
