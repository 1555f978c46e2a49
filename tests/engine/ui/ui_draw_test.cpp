// The UI draw list: what the null renderer records, batching by atlas, and a steady frame that
// lays nothing out and allocates nothing. This executable counts allocations (see the counter).
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/allocation_counter.h"
#include "support/engine_fixture.h"

using testsupport::g_allocations;
using testsupport::g_counting;

namespace engine {
namespace {

class UiDrawTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RenderOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    RenderSystem::Initialize(o);
    RenderSystem::InstallLoopHooks();
    Input::Reset();
    Input::SetSource(std::make_unique<ScriptedInput>());
    Input::InstallLoopHook();
    auto axes = LoadAxisDefinitions(std::string(QUILLRUN_SOURCE_DIR) + "/content/input/axes.json");
    ASSERT_TRUE(axes);
    Input::SetAxes(std::move(*axes));
    canvas = ui::CreateCanvas("Canvas");
  }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
    RenderSystem::Shutdown();
  }
  Canvas* canvas = nullptr;
};

TEST_F(UiDrawTest, RecordsElementsWithScreenRectsColoursAndAtlasQuads) {
  RectTransform* panel = ui::CreateChild(canvas->transform(), "Panel");
  panel->sizeDelta = {400, 200};
  auto* img = panel->gameObject().AddComponent<Image>();
  img->color = Color(0.2f, 0.4f, 0.6f, 1);
  Label* label = ui::CreateChild<Label>(panel->transform(), "Title");
  label->rectTransform()->sizeDelta = {400, 100};
  label->SetText("Hi <color=#24ff36>there</color>");
  Engine::RunFrames(1);
  const UiDrawList& ui = RenderSystem::lastFrame().ui;
  const UiElementRecord* p = ui.Find("Panel");
  ASSERT_NE(p, nullptr);
  // 1280x720 scales by 2/3: the 400x200 panel covers 266.7x133.3 pixels at the centre.
  EXPECT_NEAR(p->rect.width, 400.0f * 2 / 3, 0.01f);
  EXPECT_NEAR(p->rect.center().x, 640, 0.01f);
  EXPECT_EQ(p->color, img->color);
  EXPECT_EQ(p->quadCount, 1u);
  const UiElementRecord* t = ui.Find("Title");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->quadCount, 7u);  // spaces draw nothing
  EXPECT_FALSE(t->atlas.empty());
  EXPECT_EQ(t->sampling, UiSampling::Sdf);
  auto quads = ui.QuadsOf(*t);
  EXPECT_EQ(quads[2].color, *ParseHtmlColor("#24ff36"));
  EXPECT_EQ(quads[0].color, Color::white);
  for (const auto& q : quads) {
    EXPECT_GE(q.min.x, t->rect.xMin() - 1);
    EXPECT_GT(q.max.x, q.min.x);
  }
  EXPECT_EQ(RenderSystem::lastFrame().uiDrawCalls, 2);
}

TEST_F(UiDrawTest, ThreeHundredLabelsOnOneAtlasAreOneDrawCall) {
  for (int i = 0; i < 300; ++i) {
    Label* l = ui::CreateChild<Label>(canvas->transform(), "L");
    l->rectTransform()->sizeDelta = {200, 40};
    l->rectTransform()->anchoredPosition = {static_cast<float>(i % 20) * 40 - 400, static_cast<float>(i / 20) * 30 - 200};
    l->fontSize = 20;
    l->SetText("Label " + std::to_string(i));
  }
  Engine::RunFrames(1);
  EXPECT_EQ(RenderSystem::lastFrame().ui.elementCount, 300);
  EXPECT_EQ(RenderSystem::lastFrame().uiDrawCalls, 1);
}

TEST_F(UiDrawTest, MaskClipsAndDropsOutsideQuads) {
  RectTransform* view = ui::CreateChild(canvas->transform(), "View");
  view->sizeDelta = {100, 100};
  view->gameObject().AddComponent<RectMask2D>();
  RectTransform* inside = ui::CreateChild(view->transform(), "Inside");
  inside->sizeDelta = {50, 50};
  inside->gameObject().AddComponent<Image>();
  RectTransform* outside = ui::CreateChild(view->transform(), "Outside");
  outside->sizeDelta = {50, 50};
  outside->anchoredPosition = {500, 0};
  outside->gameObject().AddComponent<Image>();
  Engine::RunFrames(1);
  const UiDrawList& ui = RenderSystem::lastFrame().ui;
  ASSERT_NE(ui.Find("Inside"), nullptr);
  EXPECT_TRUE(ui.Find("Inside")->clipped);
  EXPECT_EQ(ui.Find("Inside")->quadCount, 1u);
  EXPECT_EQ(ui.Find("Outside")->quadCount, 0u);
}

TEST_F(UiDrawTest, SteadyFramesLayOutNothingAndAllocateNothing) {
  RectTransform* list = ui::CreateChild(canvas->transform(), "List");
  list->sizeDelta = {500, 600};
  auto* group = list->gameObject().AddComponent<VerticalLayoutGroup>();
  group->spacing = 4;
  for (int i = 0; i < 20; ++i) {
    Label* l = ui::CreateChild<Label>(list->transform(), "Row");
    l->SetText("<b>Row</b> <color=#ffe88a>" + std::to_string(i) + "</color>");
    l->gameObject().AddComponent<LayoutElement>()->preferredHeight = 24;
    l->gameObject().AddComponent<Button>();
  }
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  Engine::RunFrames(5);
  int64_t rebuilds = LayoutRebuilder::rebuildCount();
  g_allocations = 0;
  g_counting = true;
  Engine::RunFrames(100);
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), rebuilds);
  EXPECT_EQ(RenderSystem::lastFrame().ui.elementCount, 20);
}

}  // namespace
}  // namespace engine
