// The photosensitivity notice through the real boot on offscreen GL: a fresh data folder shows it
// over the main menu, with its button hovered and framed by the arrow two seconds after start;
// accepting it writes the settings file and hides it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "run/boot/boot_scene.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/localization_tables.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "ui/framework/text_services.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/photosens_warning.h"
#include "ui/menus/selection_arrow.h"

namespace {

class NoticeBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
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
  // Draws the frame and reads it back: rows from the top, RGBA.
  std::vector<uint8_t> Grab() {
    engine::ui::BuildDrawList();
    engine::RenderSystem::DrawFrame();
    auto px = engine::RenderSystem::ReadScreenPixels(w, h);
    EXPECT_TRUE(px) << px.message();
    engine::RenderSystem::EndFrame();
    return px ? std::move(px.value()) : std::vector<uint8_t>();
  }
  // Pixel (x, y from the bottom) of a grab.
  std::array<int, 3> At(const std::vector<uint8_t>& px, int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  testsupport::TempFolder temp;
  int w = 960, h = 540;
};

TEST_F(NoticeBootTest, AFreshDataFolderShowsTheNoticeWithItsButtonAfterTwoSeconds) {
  engine::RenderOptions render;
  render.width = w;
  render.height = h;
  render.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
  ASSERT_EQ(engine::RenderSystem::Initialize(render), engine::RenderBackend::GL);
  engine::RenderSystem::InstallLoopHooks();
  engine::Input::Reset();
  engine::Input::InstallLoopHook();
  engine::Input::SetSource(std::make_unique<engine::ScriptedInput>());
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  TextServices::Install(content);
  RegisterBootScene(content);
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  for (int i = 0; i < 10; ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(MapController::IsMainMenu());
  ASSERT_NE(AlwaysUi::Instance, nullptr);
  PhotosensWarning* notice = AlwaysUi::Instance->photosensWarning.get();
  ASSERT_NE(notice, nullptr) << "the real boot builds the notice";
  std::vector<uint8_t> before = Grab();

  for (int i = 0; i < 110; ++i) engine::Engine::RunFrame(1.0 / 60);  // two seconds in all
  ASSERT_TRUE(notice->window->activeInHierarchy());
  MyButton* button = notice->btn.get();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->gameObject().activeInHierarchy());
  EXPECT_EQ(ButtonManager::GetCurrentButton(), button);
  EXPECT_NEAR(notice->cg->alpha, 1.0f, 1e-6);

  // The arrow takes the laid-out size of the new button at its next pulse step (5 a second).
  for (int i = 0; i < 15; ++i) engine::Engine::RunFrame(1.0 / 60);
  std::vector<uint8_t> shown = Grab();
  ASSERT_EQ(shown.size(), static_cast<size_t>(w * h * 4));
  engine::RenderSystem::SaveScreenshot(temp.path() + "/notice.png");
  // The notice darkens the whole screen.
  const int sx[] = {20, w / 2, w - 20}, sy[] = {20, h - 20};
  for (int x : sx)
    for (int y : sy) {
      std::array<int, 3> p = At(shown, x, y);
      EXPECT_LT(p[0] + p[1] + p[2], 40) << x << "," << y;
    }
  // The button's label is drawn (light text on its grey), and the arrow frames the button.
  engine::Rect br = engine::RectTransformUtility::ScreenRect(*button->GetComponent<engine::RectTransform>());
  int light = 0;
  for (int y = static_cast<int>(br.yMin()) + 2; y < static_cast<int>(br.yMax()) - 2; ++y)
    for (int x = static_cast<int>(br.xMin()) + 2; x < static_cast<int>(br.xMax()) - 2; ++x) {
      std::array<int, 3> p = At(shown, x, y);
      if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++light;
    }
  EXPECT_GT(light, 50) << "the button label is not blank";
  SelectionArrow* arrow = AlwaysUi::Instance->selectionArrow.get();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->selectedRect.get(), button->GetComponent<engine::RectTransform>());
  engine::Rect ar = engine::RectTransformUtility::ScreenRect(*arrow->GetComponent<engine::RectTransform>());
  EXPECT_LE(ar.xMin(), br.xMin());
  EXPECT_GE(ar.xMax(), br.xMax());
  EXPECT_LE(ar.yMin(), br.yMin());
  EXPECT_GE(ar.yMax(), br.yMax());
  // The frame before the notice was not this dark everywhere: the notice is what darkened it.
  int changed = 0;
  for (size_t i = 0; i + 3 < before.size() && i < shown.size(); i += 4 * 97)
    changed += std::abs(before[i] - shown[i]) + std::abs(before[i + 1] - shown[i + 1]) > 30;
  EXPECT_GT(changed, 100);

  // Accepting writes the settings file and hides the notice.
  button->GetButton()->Press();
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(notice->window->activeInHierarchy());
  auto config = engine::FileSystem::Current().ReadAll(temp.path() + "/files/Saves/LocalDir/config.json");
  ASSERT_TRUE(config) << config.message();
  EXPECT_NE(config->find("\"hasAcceptedPhotoSensitivity\": true"), std::string::npos);
}

}  // namespace
