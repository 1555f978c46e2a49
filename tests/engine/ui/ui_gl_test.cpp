// The UI drawn by GL on the offscreen driver: panels and SDF text land where the draw list says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/render.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/software_gl.h"

namespace engine {
namespace {

class UiGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Reset();
    RenderOptions o;
    o.width = 640;
    o.height = 360;
    ASSERT_EQ(RenderSystem::Initialize(o), RenderBackend::GL) << "offscreen GL should be available here";
  }
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }
  // RGB at a pixel given from the bottom-left, as the draw list measures.
  std::array<int, 3> At(int x, int y) const {
    int row = h - 1 - y;
    const uint8_t* p = &pixels[(static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  void Grab() {
    ui::BuildDrawList();
    RenderSystem::DrawFrame();
    auto px = RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(px.value());
    RenderSystem::EndFrame();
  }
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(UiGlTest, PanelAndGreenWordDrawInsideTheirRecordedRects) {
  Canvas* canvas = ui::CreateCanvas("Canvas");
  RectTransform* panel = ui::CreateChild(canvas->transform(), "Panel");
  panel->sizeDelta = {1600, 500};
  panel->gameObject().AddComponent<Image>()->color = Color(0.1f, 0.1f, 0.6f, 1);
  Label* label = ui::CreateChild<Label>(panel->transform(), "Words");
  label->rectTransform()->sizeDelta = {1500, 300};
  label->fontSize = 120;
  label->alignment = TextAlignment::Center;
  label->SetText("<b>Hit</b> <color=#24ff36>green</color>");
  Grab();
  const UiDrawList& ui = RenderSystem::lastFrame().ui;
  const UiElementRecord* p = ui.Find("Panel");
  ASSERT_NE(p, nullptr);
  auto c = At(static_cast<int>(p->rect.xMin()) + 3, static_cast<int>(p->rect.yMin()) + 3);
  EXPECT_NEAR(c[2], 153, 3);
  EXPECT_LT(c[1], 40);
  const UiElementRecord* t = ui.Find("Words");
  ASSERT_NE(t, nullptr);
  auto quads = ui.QuadsOf(*t);
  // The bold word draws each glyph twice: 6 quads, then the 5 of the green word.
  ASSERT_EQ(quads.size(), 11u);
  // Greens only inside the quads of the green word.
  int inside = 0, outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto px = At(x, y);
      bool green = px[1] > 150 && px[0] < 120 && px[2] < 120;
      if (!green) continue;
      bool in = false;
      for (std::size_t q = 6; q < quads.size(); ++q)
        in |= x >= quads[q].min.x - 1 && x <= quads[q].max.x + 1 && y >= quads[q].min.y - 1 && y <= quads[q].max.y + 1;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
  // The white word is drawn too: the label is not blank.
  int white = 0;
  for (std::size_t q = 0; q < 6; ++q)
    for (int y = static_cast<int>(quads[q].min.y); y < static_cast<int>(quads[q].max.y); ++y)
      for (int x = static_cast<int>(quads[q].min.x); x < static_cast<int>(quads[q].max.x); ++x) {
        auto px = At(x, y);
        white += px[0] > 200 && px[1] > 200 && px[2] > 200;
      }
  EXPECT_GT(white, 100);
  if (const char* out = std::getenv("QUILLRUN_UI_SHOT")) {
    auto png = RenderSystem::SaveScreenshot(out);
    (void)png;
  }
}

// The preview path drawn for real: a camera renders a red cube on a clear background into a render
// texture, a raw image shows it over a blue screen. The image's middle is the cube, its corners let
// the screen through (the texture's clear alpha), and the screen's camera never sees the cube,
// which sits on a layer only the preview camera draws.
TEST_F(UiGlTest, RawImageShowsWhatAPreviewCameraDrewIntoItsTexture) {
  ASSERT_TRUE(Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders"));
  constexpr int kPreviewLayer = 9;
  GameObject* mainGo = GameObject::Create("Main Camera");
  mainGo->SetTag("MainCamera");
  Camera* main = mainGo->AddComponent<Camera>();
  main->clearFlags = CameraClearFlags::SolidColor;
  main->backgroundColor = Color(0.1f, 0.2f, 0.8f, 1);
  main->cullingMask = ~(1 << kPreviewLayer);
  mainGo->transform().SetPosition({0, 0, -3});

  auto rt = RenderTexture::Create(128, 128);
  ASSERT_TRUE(rt);
  rt.value()->SetName("PreviewTexture");
  GameObject* camGo = GameObject::Create("PreviewCamera");
  camGo->transform().SetPosition({100, 0, -3});
  Camera* preview = camGo->AddComponent<Camera>();
  preview->clearFlags = CameraClearFlags::SolidColor;
  preview->backgroundColor = Color(0, 0, 0, 0);
  preview->cullingMask = 1 << kPreviewLayer;
  preview->depth = 5;  // above the screen's camera, and still drawn before it
  preview->targetTexture = rt.value();

  Material* red = Material::Create("Quillrun/Unlit");
  ASSERT_EQ(red->shader()->name(), "Quillrun/Unlit");
  red->SetColor(Color(1, 0, 0, 1));
  GameObject* cube = GameObject::Create("PreviewCube");
  ASSERT_TRUE(cube->SetLayer(kPreviewLayer));
  cube->transform().SetPosition({100, 0, 0});
  cube->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
  cube->AddComponent<MeshRenderer>()->SetSharedMaterial(red);
  // A second cube in front of the screen's camera, on the same layer: the screen must not show it.
  GameObject* twin = GameObject::Create("ScreenTwin");
  ASSERT_TRUE(twin->SetLayer(kPreviewLayer));
  twin->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
  twin->AddComponent<MeshRenderer>()->SetSharedMaterial(red);

  Canvas* canvas = ui::CreateCanvas("Canvas");
  RectTransform* view = ui::CreateChild(canvas->transform(), "Preview");
  view->anchoredPosition = {-500, 0};
  view->sizeDelta = {600, 600};
  view->gameObject().AddComponent<RawImage>()->texture = rt.value();
  Grab();

  const FrameRecord& f = RenderSystem::lastFrame();
  ASSERT_EQ(f.cameras.size(), 2u);
  EXPECT_EQ(f.cameras[0].target, "PreviewTexture");
  const UiElementRecord* e = f.ui.Find("Preview");
  ASSERT_NE(e, nullptr);
  auto centre = At(static_cast<int>(e->rect.center().x), static_cast<int>(e->rect.center().y));
  EXPECT_GT(centre[0], 150) << centre[0] << "," << centre[1] << "," << centre[2];
  EXPECT_LT(centre[2], 60);
  auto corner = At(static_cast<int>(e->rect.xMin()) + 3, static_cast<int>(e->rect.yMin()) + 3);
  EXPECT_NEAR(corner[2], 204, 3) << "the clear background lets the screen through";
  EXPECT_LT(corner[0], 40);
  auto screenMiddle = At(w / 2, h / 2);
  EXPECT_NEAR(screenMiddle[2], 204, 3) << "the screen's camera does not draw the preview layer";
  EXPECT_LT(screenMiddle[0], 40);
  if (const char* out = std::getenv("QUILLRUN_UI_SHOT")) {
    auto png = RenderSystem::SaveScreenshot(std::string(out) + ".preview.png");
    (void)png;
  }
}

}  // namespace
}  // namespace engine
