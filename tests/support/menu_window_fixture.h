#pragma once
// The fixture of tests that start the real program in its own window (offscreen GL) at the main
// menu and play it with a scripted device on the virtual clock: a prepared data folder per test, the
// boot up to the open menu, the quit that keeps only the data folder, clicks and pad presses as a
// person makes them, and screenshots read back as pixels (header-only, like real_boot.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/game_boot.h"
#include "core/util/my_random.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/main_menu.h"

namespace testsupport {

class MenuWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(BeginRealBootTest(temp.path()), "");
  }
  void TearDown() override {
    EndRealBootTest();
    InstallRunHooks();
    MyRandom::random.reset();  // later tests seed it from the tick counter, as the program does
  }

  // The program's boot with a window of width x height, the devices replaced by a scripted one, up
  // to the open menu and past its first hover's delay. With a seed the stages it generates are the
  // same on every machine, as --seed makes them.
  void Launch(std::optional<int32_t> seed = std::nullopt) {
    if (seed) {
      engine::AppOptions app;
      app.seed = *seed;
      SeedRandomSources(app);
    }
    GameBootOptions options;
    options.contentDir = ContentDir();
    options.width = width;
    options.height = height;
    ASSERT_EQ(BootGame(options), 0);
    QR_NEED_OFFSCREEN_GL();
    engine::Engine::SetVirtualRealTime(true);
    device = UseScriptedInput();
    int opened = 0;
    const auto token = MainMenu::A_MenuOpened.AddLambda([&] { ++opened; });
    for (int i = 0; i < 60 * 20 && !opened; ++i) Frames(1);
    MainMenu::A_MenuOpened.RemoveToken(token);
    ASSERT_EQ(opened, 1) << "the main menu did not open";
    ASSERT_TRUE(WindowRun::Start());
    menu = engine::FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    if (withController) device->AddController(0, "Scripted Pad");
    Frames(40);  // the first hover's delay
  }

  // The program ends as a quit does (the saves are written), and everything is forgotten but the
  // data folder, whose settings file (the notice accepted) is kept as it is.
  void Quit() {
    engine::Application::Quit();
    EndRealBootTest();
    ASSERT_EQ(UseFreshDataFolder(temp.path(), /*showNotice=*/true), "") << "the keys and folders again";
  }

  // Frames of a sixtieth of a second; a test may play them its own way (the player tended, the
  // world left undrawn).
  virtual void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }

  static engine::Rect ScreenRectOf(const engine::GameObject& go) {
    const auto* rt = go.GetComponent<engine::RectTransform>();
    return rt ? engine::RectTransformUtility::ScreenRect(*rt) : engine::Rect();
  }

  // A click on the middle of the object: the pointer moves there, rests `hoverFrames`, presses and
  // lets go.
  void Click(const engine::GameObject* go, int hoverFrames = 2) {
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->activeInHierarchy()) << go->name() << " is not shown";
    device->MoveMouse(ScreenRectOf(*go).center());
    Frames(hoverFrames);
    device->MouseButton(0, true);
    Frames(1);
    device->MouseButton(0, false);
    Frames(4);
  }

  // A pad press as a person makes one; `afterFrames` pass before the next press.
  void Pad(engine::PadButton button, int afterFrames = 6) {
    device->PadButton(0, button, true);
    Frames(1);
    device->PadButton(0, button, false);
    Frames(afterFrames);
  }

  static engine::GameObject* Hovered() {
    MyButton* b = ButtonManager::GetCurrentButton();
    return b ? &b->gameObject() : nullptr;
  }
  static std::string HoveredName() { return Hovered() ? Hovered()->name() : std::string("nothing"); }

  // The next frame as a PNG, read back; kept under QUILLRUN_KEEP_SCREENSHOT_DIR when that is set.
  std::optional<PngImage> Shot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    ShotFrame();
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    return ReadPng(png);
  }
  // The frame a shot is taken in.
  virtual void ShotFrame() { Frames(1); }

  int width = 1280, height = 720;
  bool withController = false;  // a scripted pad joins at the open menu
  TempFolder temp;
  engine::ScriptedInput* device = nullptr;
  MainMenu* menu = nullptr;
};

}  // namespace testsupport
