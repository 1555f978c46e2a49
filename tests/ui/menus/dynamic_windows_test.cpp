// Message windows and prompts, the overlay, scene loads; the selection arrow following the hover.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/selection_arrow.h"

namespace {

using engine::Engine;

// Each test gets a canvas, an event system and a DynamicWindows under that canvas, then opens
// windows and steps frames to let deferred work happen. The window and button managers are static,
// so they are reset on both sides of a test.
class MenusTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    WindowManager::Reset();
    ButtonManager::Reset();
    // The factory runs when the scene is loaded, giving the scene-load test a real scene to switch
    // to.
    engine::SceneManager::Register("Stage", [] { engine::GameObject::Create("Floor"); });
    canvas = engine::ui::CreateCanvas("Always");
    // The canvas and the event system survive a scene load, so prompts that vanish were removed on
    // their own account and not along with their parent.
    engine::DontDestroyOnLoad(&canvas->gameObject());
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    engine::DontDestroyOnLoad(&es->gameObject());
    windows = DynamicWindows::Create(canvas->transform());
  }
  void TearDown() override {
    WindowManager::Reset();
    ButtonManager::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // The engine owns these objects. The pointers are plain views, valid until the engine teardown.
  engine::Canvas* canvas = nullptr;
  engine::EventSystem* es = nullptr;
  DynamicWindows* windows = nullptr;
};

TEST_F(MenusTest, MessageWindowSaysOkeyAndTheOverlayFollowsWithinAFrame) {
  DWindow* w = windows->NewWindow("Saved", "Your run was saved.");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->t_button->text(), "Okey");
  EXPECT_TRUE(windows->HasWindows());
  Engine::RunFrames(1);
  EXPECT_TRUE(windows->overlay->activeSelf());
  w->Close();
  // Closing is not instant: the window has to go first, and then the overlay notices that none is
  // left.
  Engine::RunFrames(2);
  EXPECT_FALSE(windows->overlay->activeSelf());
  EXPECT_FALSE(windows->HasWindows());
}

TEST_F(MenusTest, TwoPromptsInOneFrameAcceptingTheTopRunsOnlyItsAction) {
  std::vector<int> ran;
  // Both prompts are made with no frame between them, so their order must come from creation
  // alone.
  DWindowPrompt* a = windows->NewWindowPrompt("A", "first", [&] { ran.push_back(1); });
  DWindowPrompt* b = windows->NewWindowPrompt("B", "second", [&] { ran.push_back(2); });
  ASSERT_TRUE(a && b);
  EXPECT_GT(b->transform().GetSiblingIndex(), a->transform().GetSiblingIndex()) << "the second draws on top";
  // The second Accept and the Close fall in the same frame, while the object still exists. The
  // action must therefore be guarded by the prompt's own state, not by its destruction.
  b->Accept();
  b->Accept();
  b->Close();
  EXPECT_EQ(ran, std::vector<int>{2}) << "a prompt is finished at its first accept";
  Engine::RunFrames(1);
  // The first prompt is still open, since accepting the upper one leaves the others alone.
  EXPECT_TRUE(windows->HasWindows());
  // A prompt without an action closes on accept without effect; clicking its button accepts.
  engine::Handle<DWindowPrompt> c = windows->NewWindowPrompt("C", "none", nullptr);
  Engine::RunFrames(1);
  ASSERT_TRUE(c);
  // Goes through the child named "Accept", so the wiring from button to prompt is tested as well.
  c->transform().Find("Accept")->gameObject().GetComponent<engine::Button>()->Press();
  Engine::RunFrames(1);
  EXPECT_FALSE(c) << "the prompt was destroyed";
}

TEST_F(MenusTest, ASceneLoadDestroysPromptsUnrun) {
  bool ran = false;
  // The flag would turn true if the load closed the prompt by accepting it.
  windows->NewWindowPrompt("Quit?", "Really?", [&] { ran = true; });
  ASSERT_TRUE(engine::SceneManager::LoadScene("Stage"));
  Engine::RunFrames(2);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(windows->HasWindows());
  EXPECT_EQ(windows->contentParent->childCount(), 1) << "the permanent first child stays";
}

TEST_F(MenusTest, RebuildAndRefreshComeOnTheThirdLateStep) {
  DWindow* w = windows->NewWindow("H", "C");
  // The counter drops by one each frame: 3, 2, 1, 0, then -1, where it rests. The last three
  // frames show that it does not run on and start another rebuild.
  EXPECT_EQ(w->rebuildAfterFrames, 3);
  Engine::RunFrames(2);
  EXPECT_EQ(w->rebuildAfterFrames, 1);
  Engine::RunFrames(1);
  EXPECT_EQ(w->rebuildAfterFrames, 0);
  Engine::RunFrames(1);
  EXPECT_EQ(w->rebuildAfterFrames, -1);
  Engine::RunFrames(3);
  EXPECT_EQ(w->rebuildAfterFrames, -1);
}

// Adds nothing to MyButtonNormal but a type of its own, by which GetComponent finds it.
class ArrowButton : public MyButtonNormal {};

TEST_F(MenusTest, ArrowFramesTheHoveredButtonPulsesAndHidesWithTheLastWindow) {
  engine::RectTransform* arrowRect = engine::ui::CreateChild(canvas->transform(), "Arrow");
  arrowRect->gameObject().AddComponent<engine::Image>();
  SelectionArrow* arrow = arrowRect->gameObject().AddComponent<SelectionArrow>();
  engine::RectTransform* winRoot = engine::ui::CreateChild(canvas->transform(), "Window");
  // Kept inactive while the button is put together, so that the window is first enabled with its
  // button and background in place.
  winRoot->gameObject().SetActive(false);
  Window* window = winRoot->gameObject().AddComponent<Window>();
  engine::RectTransform* br = engine::ui::CreateChild(winRoot->transform(), "Play");
  br->sizeDelta = {200, 60};
  br->anchoredPosition = {300, -100};
  br->gameObject().AddComponent<engine::Image>();
  br->gameObject().AddComponent<engine::Button>();
  br->gameObject().AddComponent<ArrowButton>()->background = br->GetComponent<engine::Image>();
  winRoot->gameObject().SetActive(true);
  Engine::RunFrames(3);
  // No pointer has moved: opening the window is enough to make its button the current one.
  ASSERT_EQ(ButtonManager::GetCurrentButton(), br->GetComponent<ArrowButton>());
  EXPECT_TRUE(arrow->renderer->enabled());
  // The arrow frame is 30 units larger than the button on each axis: 200x60 becomes 230x90.
  EXPECT_EQ(arrow->newSize, (engine::Vector2{230, 90}));
  {
    engine::Vector3 a[4], b[4];
    arrowRect->GetWorldCorners(a);
    br->GetWorldCorners(b);
    // Corners 0 and 2 are diagonal, so their average is the centre whatever the pivots are.
    EXPECT_NEAR((a[0].x + a[2].x) / 2, (b[0].x + b[2].x) / 2, 0.01f);
    EXPECT_NEAR((a[0].y + a[2].y) / 2, (b[0].y + b[2].y) / 2, 0.01f);
  }
  // The pulse: newSize + 5 sin(6t) + 1, in steps five times a second.
  std::vector<float> widths;
  // Sixty frames are one second, so about five steps are due. A width is stored only when it
  // changes, and the bounds of 4 and 7 leave room for where in a step the loop begins.
  for (int i = 0; i < 60; ++i) {
    Engine::RunFrames(1);
    if (widths.empty() || widths.back() != arrowRect->sizeDelta.x) widths.push_back(arrowRect->sizeDelta.x);
  }
  EXPECT_GE(widths.size(), 4u);
  EXPECT_LE(widths.size(), 7u);
  for (float w : widths) {
    // 5 sin(6t) + 1 lies between -4 and 6, so the width stays within 226 and 236.
    EXPECT_GE(w, 230 - 4 - 0.01f);
    EXPECT_LE(w, 230 + 6 + 0.01f);
  }
  window->Close();
  Engine::RunFrames(1);
  EXPECT_FALSE(arrow->selectedRect);
  EXPECT_FALSE(arrow->renderer->enabled());
}

}  // namespace
