// Display modes in landscape form, the mode to mark, the applier's "resolution" write and the
// resolution window's choices, headless with the display's modes given by the test.
#include "ui/menus/resolution_window.h"

#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "progression/saves/config_save_file.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/menus/config_settings_utility.h"
#include "ui/menus/current_settings.h"

namespace {

using engine::Engine;
using engine::Resolution;

class ResolutionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    canvas = engine::ui::CreateCanvas("Canvas");
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    applier = canvas->gameObject().AddComponent<CurrentSettings>();
  }
  void TearDown() override {
    ButtonManager::Reset();
    WindowManager::Reset();
    CurrentSettings::A_ResolutionChanged.Clear();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  static std::vector<std::pair<int, int>> Sizes(const std::vector<Resolution>& modes) {
    std::vector<std::pair<int, int>> out;
    for (const Resolution& r : modes) out.emplace_back(r.width, r.height);
    return out;
  }

  engine::Canvas* canvas = nullptr;
  CurrentSettings* applier = nullptr;
};

TEST_F(ResolutionTest, ModesAreLandscapeWithoutRepeatsAndTheScreenSizeWhenNone) {
  using P = std::vector<std::pair<int, int>>;
  engine::Screen::SetResolutionsOverride(std::vector<Resolution>{{1080, 2400, 60}, {2400, 1080, 120}, {720, 1600, 60}});
  EXPECT_EQ(Sizes(ConfigSettingsUtility::GetMyResolutions()), (P{{2400, 1080}, {1600, 720}}));
  EXPECT_EQ(ConfigSettingsUtility::GetResolutionNames(), (std::vector<std::string>{"2400x1080", "1600x720"}));
  engine::Screen::SetResolutionsOverride(std::vector<Resolution>{});
  EXPECT_EQ(Sizes(ConfigSettingsUtility::GetMyResolutions()), (P{{1920, 1080}}));

  const std::vector<Resolution> three = {{2400, 1080, 0}, {1920, 1080, 0}, {1280, 720, 0}};
  struct Case {
    const std::vector<Resolution>* modes;
    int configured, w, h, expected;
  };
  const Case cases[] = {
      {&three, 1, 1280, 720, 1},     // a valid configured index wins
      {&three, 7, 1280, 720, 2},     // out of range: the screen-size mode
      {&three, -1, 1920, 1080, 1},   // the stored default
      {&three, 7, 800, 600, -1},     // no mode of the screen's size: no marker
      {nullptr, 0, 1920, 1080, -1},  // no list
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConfigSettingsUtility::GetCurrentResolutionIndex(c.modes, c.configured, c.w, c.h), c.expected)
        << c.configured << " " << c.w << "x" << c.h;
}

TEST_F(ResolutionTest, ResolutionWriteSwitchesTheScreenAndAnnouncesIt) {
  engine::Screen::SetResolutionsOverride(std::vector<Resolution>{{1280, 720, 60}, {2400, 1080, 60}, {0, 0, 0}});
  CFVideoSettings video;
  std::vector<std::tuple<std::string, int, int>> updated;
  auto token = CurrentSettings::A_SettingUpdated.AddLambda([&](const std::string& k, const std::any& o, const std::any& n) {
    updated.emplace_back(k, std::any_cast<int32_t>(o), std::any_cast<int32_t>(n));
  });
  std::vector<int> changed;
  CurrentSettings::A_ResolutionChanged.AddLambda([&](int i) { changed.push_back(i); });

  applier->BetterUpdateCfSettings("resolution", std::any(int32_t{1}), video);
  EXPECT_EQ(video.resolution, 1);
  EXPECT_EQ(engine::Screen::width(), 2400);
  EXPECT_EQ(engine::Screen::height(), 1080);
  EXPECT_EQ(changed, std::vector<int>{1});
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0], std::make_tuple(std::string("resolution"), -1, 1));

  // -1 (the default), an index past the modes and a mode without a size store and announce the
  // setting, but leave the screen alone.
  for (int index : {-1, 5, 2}) {
    applier->BetterUpdateCfSettings("resolution", std::any(int32_t{index}), video);
    EXPECT_EQ(video.resolution, index);
    EXPECT_EQ(engine::Screen::width(), 2400) << index;
  }
  EXPECT_EQ(changed, std::vector<int>{1});
  EXPECT_EQ(updated.size(), 4u);

  // A name the section lacks or a value of the wrong type changes nothing and is an error.
  testsupport::LogCapture log;
  applier->BetterUpdateCfSettings("no_such_setting", std::any(int32_t{1}), video);
  applier->BetterUpdateCfSettings("resolution", std::any(std::string("1")), video);
  EXPECT_EQ(video.resolution, 2);
  EXPECT_EQ(log.Errors(), 2);
  EXPECT_EQ(updated.size(), 4u);
  CurrentSettings::A_SettingUpdated.RemoveToken(token);
}

TEST_F(ResolutionTest, WindowListsTheModesMarksTheCurrentAndKeepsSurplusButtonsInactive) {
  testsupport::TestSaves saves;
  saves.saves.config->cfVideoSettings.resolution = 7;
  engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Resolution");
  root->gameObject().SetActive(false);
  auto* window = root->gameObject().AddComponent<ResolutionWindow>();
  engine::RectTransform* list = engine::ui::CreateChild(root->transform(), "List");
  engine::RectTransform* first = engine::ui::CreateChild(list->transform(), "Choice");
  first->gameObject().AddComponent<engine::Image>();
  first->gameObject().AddComponent<engine::Button>();
  auto* choice = first->gameObject().AddComponent<MyButtonResolution>();
  choice->t_resolution = engine::ui::CreateChild<engine::Label>(first->transform(), "Label");
  choice->selected = engine::GameObject::Create("Marker", &first->transform());
  window->resolutionButtonPrefab = &first->gameObject();

  // Portrait 1080x2400 is offered as 2400x1080; configured 7 of 3 marks the screen-size mode.
  engine::Screen::SetResolutionsOverride(std::vector<Resolution>{{1280, 720, 0}, {1080, 2400, 0}, {1920, 1080, 0}});
  root->gameObject().SetActive(true);
  Engine::RunFrames(2);
  ASSERT_EQ(window->resolutionButtons.size(), 3u);
  std::vector<std::string> labels;
  std::vector<bool> marked;
  for (const auto& b : window->resolutionButtons) {
    labels.push_back(b->t_resolution->text());
    marked.push_back(b->selected->activeSelf());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1280x720", "2400x1080", "1920x1080"}));
  EXPECT_EQ(marked, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(window->savedBtn.get(), window->resolutionButtons[0].get());
  EXPECT_EQ(ButtonManager::GetCurrentButton(), window->resolutionButtons[0].get());
  EXPECT_EQ(list->transform().childCount(), 3);  // clones go under the template's parent

  // A click applies the mode through the applier; only the applied mode keeps its marker.
  window->resolutionButtons[1]->GetButton()->Press();
  EXPECT_EQ(saves.saves.config->cfVideoSettings.resolution, 1);
  EXPECT_EQ(engine::Screen::width(), 2400);
  marked.clear();
  for (const auto& b : window->resolutionButtons) marked.push_back(b->selected->activeSelf());
  EXPECT_EQ(marked, (std::vector<bool>{false, true, false}));

  // Fewer modes the next time: the surplus stays, inactive; nothing is destroyed.
  root->gameObject().SetActive(false);
  engine::Screen::SetResolutionsOverride(std::vector<Resolution>{{1280, 720, 0}});
  root->gameObject().SetActive(true);
  Engine::RunFrames(1);
  ASSERT_EQ(window->resolutionButtons.size(), 3u);
  EXPECT_TRUE(window->resolutionButtons[0]->gameObject().activeSelf());
  EXPECT_FALSE(window->resolutionButtons[1]->gameObject().activeSelf());
  EXPECT_FALSE(window->resolutionButtons[2]->gameObject().activeSelf());
  EXPECT_FALSE(window->resolutionButtons[0]->selected->activeSelf()) << "configured 1 is out of range; 1280x720 is not the screen";
}

}  // namespace
