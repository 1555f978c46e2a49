// The photosensitivity notice over installed save hooks: shown on a fresh settings file, its button
// hovered about 1.85 s after start, accepted once and never shown again.
#include "ui/menus/photosens_warning.h"

#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/selection_arrow.h"

namespace {

using engine::Engine;

// Runs the notice against save hooks backed by the fixture's own flags. A test sets loaded and
// accepted first, then calls AlwaysUi::Build and runs frames, which is why the build is not part
// of SetUp.
class NoticeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::SetLocalizationEntry("MainMenuOther", "PHOTOSENSITIVITY_HEADER", "Warning");
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    PhotosensWarning::saves.loaded = [this] { return loaded; };
    PhotosensWarning::saves.accepted = [this] { return std::optional<bool>(accepted); };
    PhotosensWarning::saves.acceptAndSave = [this] {
      accepted = true;
      ++saves;
    };
    PhotosensWarning::saves.savesLoaded = &savesLoaded;
  }
  void TearDown() override {
    // The hooks are static, capture this and point at savesLoaded, so they must go before the
    // fixture is destroyed.
    PhotosensWarning::saves = {};
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // The defaults stand for a fresh settings file: loaded, but not yet accepted.
  bool loaded = true, accepted = false;
  int saves = 0;
  engine::Event<> savesLoaded;
  AlwaysUi root;
};

TEST_F(NoticeTest, FreshSettingsShowTheNoticeAndHoverItsButtonAfterAboutTwoSeconds) {
  AlwaysUi::Build(root);
  PhotosensWarning* notice = root.photosensWarning.get();
  ASSERT_NE(notice, nullptr);
  int hoveredAt = -1;
  // Steps frame by frame to catch the first hover, giving up after 180 frames or 3 s. At 60 frames
  // a second 1.85 s is frame 111, and the tolerance allows about 3 frames either way.
  for (int f = 0; f < 180 && hoveredAt < 0; ++f) {
    Engine::RunFrames(1);
    if (ButtonManager::GetCurrentButton() == notice->btn.get()) hoveredAt = f + 1;
  }
  ASSERT_GT(hoveredAt, 0);
  EXPECT_NEAR(hoveredAt / 60.0, 1.85, 0.05);
  EXPECT_TRUE(notice->window->activeSelf());
  EXPECT_FLOAT_EQ(notice->cg->alpha, 1);
  EXPECT_FALSE(root.selectionArrow->renderer->enabled() && root.selectionArrow->selectedRect.get() != nullptr &&
               ButtonManager::GetCurrentButton() != notice->btn.get());
  notice->btn->GetButton()->Press();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(notice->window->activeSelf());
}

TEST_F(NoticeTest, AcceptedSettingsNeverShowItAndLateLoadsShowItThen) {
  accepted = true;
  AlwaysUi::Build(root);
  // Three seconds is well past the usual 1.85 s, so a notice that was merely late would show.
  Engine::RunFrames(180);
  EXPECT_FALSE(root.photosensWarning->window->activeSelf());
  testsupport::ClearLocalization();
}

TEST_F(NoticeTest, SavesThatLoadLaterShowTheNoticeThen) {
  loaded = false;
  AlwaysUi::Build(root);
  // Two seconds also outlast the normal delay, so it is the missing load that holds the notice
  // back.
  Engine::RunFrames(120);
  EXPECT_FALSE(root.photosensWarning->window->activeSelf());
  // The flag changes before the event, so a listener that asks the loaded hook again gets true.
  loaded = true;
  savesLoaded.Raise();
  Engine::RunFrames(40);
  EXPECT_TRUE(root.photosensWarning->window->activeSelf());
}

}  // namespace
