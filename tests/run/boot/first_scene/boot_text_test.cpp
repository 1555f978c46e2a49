// Its own executable: the text services it installs stay for the process, and the other boot tests
// expect a process without them.
// The program's first scene through the real boot: the text services, the preloader handing over to
// the main menu, the persistent prewarmer and the UI event system with the device override.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/crypto/crypto.h"
#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_ui_input_override.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/map_controller.h"
#include "support/test_run.h"
#include "support/data_folder.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/localization_tables.h"
#include "support/temp_folder.h"
#include "ui/framework/boot_preload.h"
#include "ui/framework/text_services.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/photosens_warning.h"
#include "ui/menus/selection_arrow.h"
#include "progression/saves/save_manager.h"
#include "engine/io/io.h"

namespace {

class BootTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path(), /*showNotice=*/true), "");
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ClearLocalization();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::SetAppFolders({});
  }
  testsupport::TempFolder temp;
};

TEST_F(BootTextTest, FirstSceneLoadsTheTablesThenTheMainMenu) {
  engine::RenderOptions render;
  render.headless = true;
  engine::RenderSystem::Initialize(render);
  engine::RenderSystem::InstallLoopHooks();
  engine::Input::Reset();
  engine::Input::InstallLoopHook();
  engine::Input::SetSource(std::make_unique<engine::ScriptedInput>());
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  TextServices::Install(content);
  RegisterBootScene(content);
  testsupport::LogCapture log;
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  EXPECT_FALSE(MapController::IsMainMenu());
  int frames = 0;
  for (; frames < 120 && !MapController::IsMainMenu(); ++frames) engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(MapController::IsMainMenu());
  EXPECT_LE(frames, 5);
  EXPECT_TRUE(log.Contains("All localization tables preloaded"));
  EXPECT_TRUE(engine::Localization::IsTableLoaded("Stats"));
  EXPECT_EQ(engine::GameObject::Find("LocalizationPreloader"), nullptr) << "it lives only in the first scene";
  engine::GameObject* warm = engine::GameObject::Find("LocalizationPrewarmer");
  ASSERT_NE(warm, nullptr);
  EXPECT_EQ(warm->GetComponent<LocalizationPrewarmer>()->mainFont, engine::Fonts::Find("mainFont"));
  // The persistent UI root is there, and the notice's save hooks write the real settings file.
  ASSERT_NE(AlwaysUi::Instance, nullptr);
  ASSERT_TRUE(AlwaysUi::Instance->dynamicWindows);
  ASSERT_TRUE(AlwaysUi::Instance->selectionArrow);
  ASSERT_TRUE(SaveManager::loaded);
  ASSERT_EQ(PhotosensWarning::saves.accepted(), std::optional<bool>(false));
  PhotosensWarning::saves.acceptAndSave();
  auto config = engine::FileSystem::Current().ReadAll(temp.path() + "/files/Saves/LocalDir/config.json");
  ASSERT_TRUE(config) << config.message();
  EXPECT_NE(config->find("\"hasAcceptedPhotoSensitivity\": true"), std::string::npos);
  // The run starts from the main menu as the program starts it; the device input's sampler gives
  // the UI event system its submit and cancel override.
  ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
  engine::Engine::RunFrames(3);
  engine::EventSystem* es = engine::EventSystem::current();
  ASSERT_NE(es, nullptr);
  EXPECT_NE(dynamic_cast<AndroidUiInputOverride*>(es->inputModule()->inputOverride.get()), nullptr);
}

}  // namespace
