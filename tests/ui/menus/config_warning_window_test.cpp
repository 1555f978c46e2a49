// The load-failure window in the program's own window (offscreen GL): a damaged progression file
// at start-up, the window with its red detail block checked by pixels, the load-backup button
// clicked through the input path, and the run that follows playing with the backup's progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/enums/shop.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "player/my_player.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/test_run.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "ui/menus/config_warning.h"

namespace {

namespace fs = std::filesystem;

// Damaged and backup saves are put on disk before the boot, so the start-up load itself fails and
// opens the window. The test then reads the result from three places: the pixels of a captured
// frame, the UI records of that same frame, and the state of SaveManager. Scripted mouse input,
// aimed with those records, triggers the recovery, and a run is started to prove that the loaded
// progress reaches the player. Each stage depends on the one before it, hence the ASSERTs that
// stop the test early.
class ConfigWarningWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override { testsupport::EndRealBootTest(); }
  testsupport::TempFolder temp;
};

struct Rgb {
  int r, g, b;
};

TEST_F(ConfigWarningWindowTest, ADamagedProgressionIsRecoveredFromItsBackupByClickingTheButton) {
  const fs::path account = fs::path(temp.path()) / "files" / "Saves" / "CloudDir" / "0";
  fs::create_directories(account);
  std::ofstream(account / "progression.json", std::ios::binary) << "this is not what the game wrote";
  ProgressionSaveFile backup;
  // A value that can't be mistaken for the 0 silver of a default model.
  backup.silver = 444;
  backup.shopItems.Set(EShopItem::Refresh, 3);
  auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(backup.ToJson()));
  ASSERT_TRUE(encrypted.ok());
  std::ofstream(account / "progression.json.bak", std::ios::binary) << *encrypted;

  // The last argument, 0, keeps a video driver already set in the environment. It has to be set
  // before the renderer starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::StartRenderer(false, 640, 360);
  QR_NEED_OFFSCREEN_GL();
  ASSERT_EQ(testsupport::StartInput(), "");
  engine::ScriptedInput* device = testsupport::UseScriptedInput();
  testsupport::InstallTextAndBootScene();
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  engine::Engine::RunFrames(10);

  ConfigWarning* window = ConfigWarning::Instance.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->visible());
  ASSERT_TRUE(SaveManager::Instance);
  // One entry means that saving is off for the damaged file alone.
  ASSERT_EQ(SaveManager::Instance->savingOff.size(), 1u);
  EXPECT_TRUE(window->reason.starts_with("Failed to load progression file: ")) << window->reason;

  const std::string png = temp / "config_warning.png";
  // The capture is requested first and the frame after it is run before the PNG is read.
  engine::RenderSystem::CaptureScreenshot(png);
  engine::Engine::RunFrames(1);
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    fs::copy_file(png, std::string(keep) + "/config_warning.png", fs::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png << " does not decode";
  // The size must match exactly, since the pixel loops below are clipped to 640 by 360 and use UI
  // rects directly as image coordinates.
  ASSERT_EQ(image->width, 640);
  ASSERT_EQ(image->height, 360);
  auto at = [&](int x, int y) {
    const uint8_t* p = image->At(x, y);
    return Rgb{p[0], p[1], p[2]};
  };
  // Counts matching pixels in a rect clipped to the image, right and bottom edges excluded. A rect
  // at x 600 with width 100 is scanned from 600 to 639, so no read leaves the image.
  auto count = [&](engine::Rect r, auto&& pred) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(360, static_cast<int>(r.y + r.height)); ++y)
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(640, static_cast<int>(r.x + r.width)); ++x)
        n += pred(at(x, y)) ? 1 : 0;
    return n;
  };
  const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
  const engine::UiElementRecord* message = ui.Find("Message");
  ASSERT_NE(message, nullptr);
  const engine::Rect box = message->rect;
  // The gap between the two tests leaves blended edge pixels uncounted: (255, 0, 0) is red, while
  // (200, 100, 100) is neither red nor white.
  auto red = [](Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; };
  auto white = [](Rgb c) { return c.r > 190 && c.g > 190 && c.b > 190; };
  // The white message above, the red block (reason and path) below it, nothing red elsewhere.
  const int redPixels = count(box, red);
  EXPECT_GT(redPixels, 60) << "the red detail block";
  EXPECT_GT(count(box, white), 60) << "the message";
  EXPECT_EQ(count(engine::Rect(0, 0, 640, 40), red), 0) << "the red block stays inside the window";
  // The dark cover over the scene around the panel.
  const Rgb corner = at(8, 8);
  EXPECT_LT(corner.r + corner.g + corner.b, 90);
  // The four buttons are drawn.
  for (const char* name : {"B_Retry", "B_LoadBackup", "B_Reset", "B_Back"}) EXPECT_NE(ui.Find(name), nullptr) << name;

  // The player clicks "Load backups".
  const engine::UiElementRecord* button = ui.Find("B_LoadBackup");
  ASSERT_NE(button, nullptr);
  // Move, press and release each get their own frame, so the button sees the pointer arrive before
  // it goes down and a separate release after it. The remaining frames let the load finish.
  device->MoveMouse(button->rect.center());
  engine::Engine::RunFrames(1);
  device->MouseButton(0, true);
  engine::Engine::RunFrames(1);
  device->MouseButton(0, false);
  engine::Engine::RunFrames(3);
  ASSERT_TRUE(SaveManager::loaded);
  EXPECT_TRUE(SaveManager::Instance->savingOff.empty()) << "the recovered file saves again";
  EXPECT_FALSE(window->visible());
  ASSERT_TRUE(SaveManager::Instance->progression);
  EXPECT_EQ(SaveManager::Instance->progression->silver, 444);

  // The run starts with what the backup holds: its bought refreshes.
  ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
  // Waits for play to begin, for at most 400 frames or about 6.7 seconds of game time. The assert
  // after the loop tells a start from a timeout.
  for (int i = 0; i < 400 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);
  // The 3 set for EShopItem::Refresh in the backup arrives as the player's refreshes.
  EXPECT_EQ(player->inventory->refreshes, 3);
}

}  // namespace
