// The UI draw list: what the null renderer records, batching by atlas, and a steady frame that
// lays nothing out and allocates nothing. This executable counts allocations (see the counter).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    l->rectTransform()->anchoredPosition = {static_cast<float>(i % 20) * 40 - 400,
                                            static_cast<float>(i / 20) * 30 - 200};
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

// A HUD's clock changes its text every frame and damage numbers come and go: once each has been
// seen, neither the labels nor the frame's element records allocate.
TEST_F(UiDrawTest, ATextChangingEveryFrameAndElementsComingAndGoingAllocateNothing) {
  Label* clock = ui::CreateChild<Label>(canvas->transform(), "The stage clock's remaining time");
  std::vector<std::string> times;
  for (int i = 0; i < 10; ++i) times.push_back("Time left 00:0" + std::to_string(i) + " of the stage");
  std::vector<GameObject*> numbers;
  for (int i = 0; i < 8; ++i) {
    Label* n =
        ui::CreateChild<Label>(canvas->transform(), "A damage number over an enemy, " + std::to_string(i));
    n->SetText(std::to_string(100 + i));
    numbers.push_back(&n->gameObject());
  }
  auto frame = [&](int i) {
    clock->SetText(times[static_cast<std::size_t>(i % 10)]);
    for (std::size_t k = 0; k < numbers.size(); ++k)
      numbers[k]->SetActive((i + static_cast<int>(k)) % 3 == 0);
    Engine::RunFrame(1.0 / 60);
  };
  for (int i = 0; i < 30; ++i) frame(i);
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 60; ++i) frame(i);
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
}

TEST_F(UiDrawTest, RotatedRectsSlantedItalicsAndDoubledBoldKeepTheirCorners) {
  // A 300x150 image turned a quarter: its corners go round, the bounds swap width and height.
  RectTransform* turned = ui::CreateChild(canvas->transform(), "Turned");
  turned->sizeDelta = {300, 150};
  turned->gameObject().AddComponent<Image>();
  turned->transform().SetLocalEulerAngles({0, 0, 90});
  // Plain, italic and bold letters of one size.
  auto letter = [&](const char* name, const char* text, float x) {
    Label* l = ui::CreateChild<Label>(canvas->transform(), name);
    l->rectTransform()->sizeDelta = {200, 100};
    l->rectTransform()->anchoredPosition = {x, 300};
    l->fontSize = 60;
    l->SetText(text);
    return l;
  };
  letter("Plain", "H", -400);
  letter("Italic", "<i>H</i>", 0);
  letter("Bold", "<b>H</b>", 400);
  Engine::RunFrames(1);
  const UiDrawList& ui = RenderSystem::lastFrame().ui;

  const UiElementRecord* t = ui.Find("Turned");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->quadCount, 1u);
  const UiQuadRecord& q = ui.QuadsOf(*t)[0];
  const float s = 2.0f / 3.0f;  // 1280x720
  EXPECT_NEAR(q.max.x - q.min.x, 150 * s, 0.01f);
  EXPECT_NEAR(q.max.y - q.min.y, 300 * s, 0.01f);
  // Turned anticlockwise: the local bottom-left corner is now at the bottom-right of the bounds.
  EXPECT_NEAR(q.corners[0].x, q.max.x, 0.01f);
  EXPECT_NEAR(q.corners[0].y, q.min.y, 0.01f);
  EXPECT_NEAR(q.corners[2].x, q.min.x, 0.01f);
  EXPECT_NEAR(q.corners[2].y, q.max.y, 0.01f);

  const UiElementRecord* plain = ui.Find("Plain");
  const UiElementRecord* italic = ui.Find("Italic");
  const UiElementRecord* bold = ui.Find("Bold");
  ASSERT_TRUE(plain && italic && bold);
  ASSERT_EQ(plain->quadCount, 1u);
  ASSERT_EQ(italic->quadCount, 1u);
  const UiQuadRecord& p = ui.QuadsOf(*plain)[0];
  const UiQuadRecord& i = ui.QuadsOf(*italic)[0];
  EXPECT_FLOAT_EQ(p.corners[1].x, p.corners[0].x);  // upright
  const float height = i.corners[1].y - i.corners[0].y;
  ASSERT_GT(height, 10);
  // The top leans right of the bottom by the shear of the glyph's height.
  EXPECT_NEAR(i.corners[1].x - i.corners[0].x, height * 0.2126f, 0.05f);
  EXPECT_NEAR(i.corners[2].x - i.corners[3].x, height * 0.2126f, 0.05f);
  // Bold: the glyph twice, the second shifted right by a little of its size; the same uvs.
  ASSERT_EQ(bold->quadCount, 2u);
  const UiQuadRecord& b0 = ui.QuadsOf(*bold)[0];
  const UiQuadRecord& b1 = ui.QuadsOf(*bold)[1];
  EXPECT_NEAR(b1.corners[0].x - b0.corners[0].x, 60 * 0.04f * s, 0.01f);
  EXPECT_EQ(b1.uvMin, b0.uvMin);
  EXPECT_EQ(b1.uvMax, b0.uvMax);
}

// World-space text seen through the main camera: in front it reads left to right; a glyph on or
// behind the camera's near plane is left out, since the projection would put its corners upside
// down through the screen's centre (a number flying past the camera read "91" for "16").
TEST_F(UiDrawTest, WorldTextReadsLeftToRightAndNothingOnOrBehindTheNearPlaneIsDrawn) {
  GameObject* cameraGo = GameObject::Create("Main Camera");
  cameraGo->SetTag("MainCamera");
  Camera* camera = cameraGo->AddComponent<Camera>();
  camera->nearClipPlane = 0.3f;
  // A world canvas facing away from the camera (read from the side its forward points away from),
  // its text "AB" a metre wide.
  auto text = [&](const char* name, Vector3 at, Vector3 euler) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    go->GetComponent<RectTransform>()->sizeDelta = {200, 100};
    go->transform().SetPosition(at);
    go->transform().SetLocalEulerAngles(euler);
    go->transform().SetLocalScale(Vector3::one * 0.01f);
    Label* l = ui::CreateChild<Label>(go->transform(), std::string(name) + "Text");
    l->rectTransform()->sizeDelta = {200, 100};
    l->alignment = TextAlignment::Center;
    l->fontSize = 60;
    l->SetText("AB");
    return go;
  };
  text("Ahead", {0, 0, 5}, {0, 0, 0});
  text("Behind", {0, 0, -5}, {0, 0, 0});
  text("Close", {0, 0, 0.2f}, {0, 0, 0});
  // Turned along the view, beside it: its "A" reaches behind the near plane, its "B" lies in front.
  text("Across", {0.3f, 0, 0.45f}, {0, -90, 0});
  Engine::RunFrames(1);
  const UiDrawList& ui = RenderSystem::lastFrame().ui;
  const UiElementRecord* ahead = ui.Find("AheadText");
  ASSERT_NE(ahead, nullptr);
  ASSERT_EQ(ahead->quadCount, 2u);
  const auto quads = ui.QuadsOf(*ahead);
  EXPECT_LT(quads[0].min.x + quads[0].max.x, quads[1].min.x + quads[1].max.x) << "A left of B";
  EXPECT_LT(quads[0].corners[0].y, quads[0].corners[1].y) << "upright";
  EXPECT_NEAR((quads[0].min.x + quads[1].max.x) / 2, 640, 20) << "in the middle of the screen";
  for (const char* name : {"BehindText", "CloseText"}) {
    const UiElementRecord* e = ui.Find(name);
    EXPECT_TRUE(e == nullptr || e->quadCount == 0u) << name;
  }
  const UiElementRecord* across = ui.Find("AcrossText");
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(across->quadCount, 1u) << "only the glyph in front";
}

// A camera drawing into a texture that a raw image shows (a 3D preview in a window): the frame
// records the camera's target, draws that camera before the screen's whatever the depths, and the
// raw image's element samples the render texture itself under its name.
TEST_F(UiDrawTest, RawImageShowsTheRenderTextureACameraDrawsInto) {
  GameObject* mainGo = GameObject::Create("Main Camera");
  mainGo->AddComponent<Camera>()->depth = -5;
  auto rt = RenderTexture::Create(256, 256);
  ASSERT_TRUE(rt);
  rt.value()->SetName("PreviewTexture");
  GameObject* previewGo = GameObject::Create("PreviewCamera");
  Camera* preview = previewGo->AddComponent<Camera>();
  preview->depth = 10;
  preview->clearFlags = CameraClearFlags::SolidColor;
  preview->backgroundColor = Color(0, 0, 0, 0);
  preview->targetTexture = rt.value();
  EXPECT_EQ(preview->pixelWidth(), 256);

  RectTransform* view = ui::CreateChild(canvas->transform(), "Preview");
  view->sizeDelta = {300, 300};
  auto* raw = view->gameObject().AddComponent<RawImage>();
  raw->texture = rt.value();
  Engine::RunFrames(1);

  const FrameRecord& f = RenderSystem::lastFrame();
  ASSERT_EQ(f.cameras.size(), 2u);
  EXPECT_EQ(f.cameras[0].object, "PreviewCamera");
  EXPECT_EQ(f.cameras[0].target, "PreviewTexture");
  EXPECT_EQ(f.cameras[0].pixelWidth, 256);
  EXPECT_EQ(f.cameras[1].object, "Main Camera");
  EXPECT_EQ(f.cameras[1].target, "");
  const UiElementRecord* e = f.ui.Find("Preview");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, "RawImage");
  EXPECT_EQ(e->texture.get(), static_cast<Texture*>(rt.value()));
  EXPECT_EQ(e->atlas, "PreviewTexture");

  // The texture gone, the image draws white and the camera falls back to the screen.
  DestroyAsset(rt.value());
  Engine::RunFrames(1);
  const UiElementRecord* after = RenderSystem::lastFrame().ui.Find("Preview");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->texture.get(), nullptr);
  EXPECT_EQ(after->atlas, "");
  EXPECT_EQ(RenderSystem::lastFrame().FindCamera("PreviewCamera")->target, "");
}

}  // namespace
}  // namespace engine
