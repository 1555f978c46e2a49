// The chest window's horizontal navigation in the real program (booted in-process from its command
// line, headless, on the first map): with `horizontal_navigation` 0 the menu module navigates the
// chest window without the keys the setting controls (A and D) while the arrows and the pad's d-pad
// still move its focus from Take to Banish; with 1 they all do; once the window closes the menus
// navigate with every key again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "progression/saves/save_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"

namespace {

constexpr double kDt = 1.0 / 60;

class ChestNavigationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    engine::SetAppFolders({});
  }
  static void Frame() { engine::Engine::RunFrame(kDt); }
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }

  void BootToPlay() {
    std::vector<const char*> argv = {"quillrun", "--headless", "--seed", "5", "--test-run"};
    auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(parsed) << parsed.message();
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    boot = BootOptionsFrom(*parsed, testsupport::ContentDir());
    ASSERT_EQ(BootGame(boot), 0);
    device = testsupport::UseScriptedInput();
    ASSERT_TRUE(RunUntil([] { return MapController::IsMainMenu(); }, 20));
    ASSERT_EQ(StartGameRun(boot), 0);
    ASSERT_TRUE(RunUntil(
        [] {
          return GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance &&
                 MyPlayer::Instance->hasStarted;
        },
        20));
    Frame();
  }

  // A free chest's window, revealed up to its Take and Banish buttons.
  ChestWindowUi* OpenChest() {
    UiManager::Instance->encounterWindows->AddEncounter(EEncounter::ChestFree);
    auto* window = dynamic_cast<ChestWindowUi*>(UiManager::Instance->encounterWindows->chestWindow.get());
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    EXPECT_TRUE(RunUntil([&] { return window->b_open && window->b_open->activeSelf(); }, 3));
    window->OpenButton();
    EXPECT_TRUE(RunUntil([&] { return window->b_take && window->b_take->activeSelf(); }, 8)) << "the reveal";
    return window;
  }

  // Whether holding `press` moves the controller's focus from the window's Take button to its Banish
  // button, right of it; the focus goes back to Take afterwards.
  bool MovesRight(ChestWindowUi& window, const std::function<void(bool)>& press) {
    engine::EventSystem* es = engine::EventSystem::current();
    ButtonManager::ForceHoverButton(window.b_take->GetComponent<MyButton>());
    Frame();
    EXPECT_EQ(es->currentSelectedGameObject(), window.b_take.get()) << "Take focused first";
    press(true);
    for (int i = 0; i < 3; ++i) Frame();
    const bool moved = es->currentSelectedGameObject() == window.b_banish.get();
    press(false);
    for (int i = 0; i < 3; ++i) Frame();
    return moved;
  }

  testsupport::TempFolder temp;
  GameBootOptions boot;
  engine::ScriptedInput* device = nullptr;
};

TEST_F(ChestNavigationRunTest, TheSettingDecidesWhetherDNavigatesTheChestWindow) {
  BootToPlay();
  if (HasFatalFailure()) return;
  device->AddController(0, "Pad");
  Frame();
  auto d = [&](bool on) { on ? device->Press(engine::KeyCode::D) : device->Release(engine::KeyCode::D); };
  auto arrow = [&](bool on) {
    on ? device->Press(engine::KeyCode::RightArrow) : device->Release(engine::KeyCode::RightArrow);
  };
  auto dpad = [&](bool on) { device->PadButton(0, engine::PadButton::DpadRight, on); };
  for (int setting : {0, 1}) {
    SCOPED_TRACE(engine::Format("horizontal_navigation {0}", setting));
    SaveManager::Instance->config->cfControlSettings.horizontal_navigation = setting;
    ChestWindowUi* window = OpenChest();
    ASSERT_NE(window, nullptr);
    engine::StandaloneInputModule* module = engine::EventSystem::current()->inputModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->horizontalAxis, setting == 0 ? "NativeChestHorizontal" : "Horizontal");
    EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject(), window->b_take.get())
        << "the window focuses Take once revealed";
    EXPECT_EQ(MovesRight(*window, d), setting == 1) << "D";
    EXPECT_TRUE(MovesRight(*window, arrow)) << "the right arrow";
    EXPECT_TRUE(MovesRight(*window, dpad)) << "the d-pad";
    window->TakeButton();
    Frame();
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(module->horizontalAxis, "Horizontal") << "after the window closed";
    for (int i = 0; i < 60 && UiManager::Instance->encounterWindows->HasEncounter(); ++i) Frame();
  }
}

}  // namespace
