// The mods menu in the real program: the keyboard opens it beside Play, moves through its rows and
// toggles one (and nothing behind the panel), the abort key and another tab close it, a toggled mod
// stays out of the next run, the opener waits for the photosensitivity notice; in the window, the
// panel drawn with seven mods is checked by pixels, and an import through the desktop picker lists
// the new mod switched off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/game_boot.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "mods/ui/android_mods_menu.h"
#include "progression/saves/save_manager.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/engine_fixture.h"
#include "support/gl_guard.h"
#include "support/lua_library.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/photosens_warning.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::KeyCode;

constexpr int kWidth = 1280, kHeight = 720;

class ModsMenuRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
    testsupport::UseBuiltLuaLibrary();
    // What the program's start puts into effect before the boot: the bridge's folders, the
    // end-of-frame work of the platform (the picker's tasks run there).
    engine::PlatformBridge::Instance().Reset();
    engine::PlatformBridge::Instance().SetFolders(temp / "files", temp / "cache");
    fs::create_directories(temp / "cache");
    engine::InstallPlatformLoopHooks();
  }
  void TearDown() override {
    engine::LaunchExtras::Instance().Clear();
    engine::PlatformBridge::Instance().Reset();
    testsupport::EndRealBootTest();
    InstallRunHooks();
  }

  void InstallPagers() {
    const std::string fixtures = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/stat";
    for (int i = 1; i <= 7; ++i) {
      const std::string name = "pager-" + std::to_string(i);
      fs::create_directories(temp / ("files/Mods/" + name));
      fs::copy(fixtures + "/" + name, temp / ("files/Mods/" + name), fs::copy_options::recursive);
    }
  }

  void Launch(bool window) {
    GameBootOptions options;
    options.contentDir = testsupport::ContentDir();
    options.headless = !window;
    options.width = kWidth;
    options.height = kHeight;
    ASSERT_EQ(BootGame(options), 0);
    if (window) QR_NEED_OFFSCREEN_GL();
    engine::Engine::SetVirtualRealTime(true);
    device = testsupport::UseScriptedInput();
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) Frames(1);
    ASSERT_TRUE(WindowRun::Start());
    menu = engine::FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    mods = menu->GetComponent<AndroidModsMenu>();
    ASSERT_NE(mods, nullptr);
    Frames(40);  // the first hover's delay
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  // Apart enough that the UI's move repeat (10 a second) takes each press.
  void Key(KeyCode key) {
    device->Press(key);
    Frames(1);
    device->Release(key);
    Frames(8);
  }
  void Click(const GameObject* go) {
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->activeInHierarchy()) << go->name() << " is not shown";
    device->MoveMouse(
        engine::RectTransformUtility::ScreenRect(*go->GetComponent<engine::RectTransform>()).center());
    Frames(2);
    device->MouseButton(0, true);
    Frames(1);
    device->MouseButton(0, false);
    Frames(4);
  }
  GameObject* Selected() { return engine::EventSystem::current()->currentSelectedGameObject(); }
  std::string Label(const GameObject* go) {
    engine::Label* l = go ? go->GetComponentInChildren<engine::Label>() : nullptr;
    return l ? l->text() : "";
  }

  testsupport::TempFolder temp;
  engine::ScriptedInput* device = nullptr;
  MainMenu* menu = nullptr;
  AndroidModsMenu* mods = nullptr;
};

TEST_F(ModsMenuRunTest, TheKeyboardWorksThePanelAndTheMenuBehindItStaysPut) {
  InstallPagers();
  testsupport::LogCapture log;
  Launch(false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(log.Contains("I Mods menu initialized: tab=True settings=False credits=False"));
  engine::Button* play = menu->btnPlay->GetButton();
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->navigation.selectOnRight.get(), mods->opener.get());
  // From Play, right reaches the opener; submit opens the panel on its first row.
  ASSERT_EQ(Selected(), &play->gameObject()) << "the menu starts on Play";
  Key(KeyCode::RightArrow);
  ASSERT_EQ(Selected(), &mods->opener->gameObject());
  Key(KeyCode::Return);
  ASSERT_TRUE(mods->open);
  EXPECT_EQ(Label(Selected()), "pager-1    On");
  // Down three rows and submit: that row toggles and stays selected; Play's hover stays behind.
  Key(KeyCode::DownArrow);
  Key(KeyCode::DownArrow);
  Key(KeyCode::DownArrow);
  EXPECT_EQ(Label(Selected()), "pager-4    On");
  Key(KeyCode::Return);
  EXPECT_EQ(Label(Selected()), "pager-4    Off");
  EXPECT_FALSE(menu->tabMaps->activeSelf()) << "submit reached Play behind the panel";
  EXPECT_EQ(ButtonManager::GetCurrentButton(), menu->btnPlay.get());
  // A second of menu input later the selection is still on the panel.
  for (int i = 0; i < 20; ++i) Key(i % 2 ? KeyCode::UpArrow : KeyCode::DownArrow);
  ASSERT_NE(Selected(), nullptr);
  EXPECT_TRUE(Selected()->transform().IsChildOf(mods->panel->transform())) << Selected()->name();
  // The abort key closes it on the opener.
  Key(KeyCode::Escape);
  EXPECT_FALSE(mods->open);
  EXPECT_EQ(Selected(), &mods->opener->gameObject());
  // Another tab closes it at the next frame; the opener waits for the main tab.
  Key(KeyCode::Return);
  ASSERT_TRUE(mods->open);
  menu->GoToSettings();
  Frames(1);
  EXPECT_FALSE(mods->open);
  EXPECT_FALSE(mods->opener->gameObject().activeSelf());
  Frames(30);
  EXPECT_FALSE(mods->opener->gameObject().activeSelf());
  menu->GoToMenu();
  Frames(2);
  EXPECT_TRUE(mods->opener->gameObject().activeSelf());

  // The next run leaves the switched-off mod out and applies the others.
  testsupport::LogCapture runLog;
  GameBootOptions options;
  options.contentDir = testsupport::ContentDir();
  options.headless = true;
  options.testRun = true;
  ASSERT_EQ(StartGameRun(options), 0);
  for (int i = 0; i < 60 * 10 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frames(1);
  EXPECT_TRUE(runLog.Contains("I Lua mod loaded: pager-3 xp_multiplier=1.05"));
  EXPECT_FALSE(runLog.Contains("pager-4"));
  EXPECT_TRUE(runLog.Contains("I Lua mod loaded: pager-5 pickup_range_multiplier=1.05"));
}

TEST_F(ModsMenuRunTest, TheOpenerWaitsForThePhotosensitivityNotice) {
  fs::remove(SaveManager::GetConfigPath());  // a first start: the notice not yet accepted
  Launch(false);
  if (HasFatalFailure()) return;
  PhotosensWarning* notice = engine::FindObjectOfType<PhotosensWarning>();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->showing());
  Frames(60);
  EXPECT_FALSE(mods->opener->gameObject().activeSelf());
  notice->Confirm();
  Frames(2);
  EXPECT_TRUE(mods->opener->gameObject().activeSelf());
}

struct Rgb {
  int r, g, b;
};

// The share of a screen rect's pixels (bottom-left origin) that pass `pred`.
template <class P>
float Share(const testsupport::PngImage& image, engine::Rect r, P pred) {
  int n = 0, all = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const uint8_t* p = image.At(x, image.height - 1 - y);
      n += pred(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      ++all;
    }
  return all ? static_cast<float>(n) / all : 0;
}

bool Near(Rgb c, int r, int g, int b, int tolerance = 12) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

TEST_F(ModsMenuRunTest, ThePanelWithSevenModsOnScreenAndAnImportThroughThePicker) {
  InstallPagers();
  Launch(true);
  if (HasFatalFailure()) return;
  auto shot = [&](const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    Frames(1);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      fs::copy_file(png, std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  };
  const float k = kWidth / 1920.0f;
  auto at = [&](float x, float y, float w, float h) { return engine::Rect{x * k, y * k, w * k, h * k}; };
  // The opener beside Play, in the buttons' colour with its light label.
  auto menuShot = shot("mods_opener.png");
  ASSERT_TRUE(menuShot);
  EXPECT_GT(Share(*menuShot, at(1045, 70, 20, 60), [](Rgb c) { return Near(c, 46, 71, 69); }), 0.9f);
  EXPECT_GT(
      Share(*menuShot, at(1150, 80, 100, 40), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
      0.05f);
  Click(&mods->opener->gameObject());
  ASSERT_TRUE(mods->open);
  Frames(10);
  auto image = shot("mods_menu.png");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, kWidth);
  // The panel, nearly opaque over the menu, at a corner.
  EXPECT_GT(
      Share(*image, at(10, 10, 200, 40), [](Rgb c) { return c.r < 30 && c.g < 40 && c.b < 45 && c.g > c.r; }),
      0.95f);
  // The background beside the rows.
  EXPECT_GT(Share(*image, at(400, 400, 60, 300), [](Rgb c) { return Near(c, 18, 36, 33); }), 0.95f);
  // A row that is not selected, left of its text; the selected first row in the highlight colour.
  EXPECT_GT(Share(*image, at(500, 570, 40, 30), [](Rgb c) { return Near(c, 46, 71, 69); }), 0.9f);
  // (The selected colour tints the row's own colour.)
  EXPECT_GT(Share(*image, at(500, 745, 40, 30), [](Rgb c) { return Near(c, 34, 71, 59); }), 0.9f);
  // Row labels are written in light text on the rows.
  EXPECT_GT(Share(*image, at(700, 560, 520, 50), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
            0.02f);
  // The main menu's own buttons do not show through.
  EXPECT_EQ(Share(*image, at(0, 0, 1920, 1080), [](Rgb c) { return Near(c, 255, 255, 255, 2); }) > 0.2f,
            false);

  // Import ZIP through the desktop picker: the launch extra names the picked file.
  const std::string picked = temp / "picked.zip";
  std::ofstream(picked, std::ios::binary) << testsupport::WriteZip(
      {{"zzmod/manifest.json", R"({"id": "zzmod", "api": 1, "enabled": true, "hook": "gold_multiplier"})"},
       {"zzmod/main.lua", "return 1.2"}});
  engine::LaunchExtras::Instance().PutString("quillrun_mod_import_file", picked);
  Click(&mods->importButton->gameObject());
  Frames(4);
  EXPECT_EQ(mods->status, "Imported and disabled: zzmod");
  EXPECT_EQ(mods->page, 1);
  ASSERT_EQ(mods->rowButtons.size(), 2u);
  EXPECT_EQ(Label(&mods->rowButtons[1]->gameObject()), "zzmod    Off");
  EXPECT_FALSE(fs::exists(temp / "cache/quillrun-mod-import.zip"));
  EXPECT_TRUE(fs::exists(temp / "files/Mods/zzmod/main.lua"));
  EXPECT_TRUE(fs::exists(picked)) << "the picked file itself stays";
  auto after = shot("mods_import.png");
  ASSERT_TRUE(after);
  // The status line under the rows, in its own light colour.
  EXPECT_GT(Share(*after, at(500, 215, 920, 40), [](Rgb c) { return c.r > 150 && c.g > 160 && c.b > 110; }),
            0.02f);

  // No extra: the picker answers "cancel" and nothing changes.
  engine::LaunchExtras::Instance().Clear();
  const std::string before = mods->status;
  Click(&mods->importButton->gameObject());
  Frames(4);
  EXPECT_EQ(mods->status, before);
}

}  // namespace
