// A prompt over a lit scene on offscreen GL: rich text with a green word, a sprite and a stat link,
// the dimming overlay and the selection arrow on the hovered button, checked on pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/render.h"
#include "engine/text/text.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/selection_arrow.h"

namespace {

using engine::Engine;

// Renders one menu scene through the GL backend and judges the result twice, by the pixels read
// back and by the recorded UI draw list. SetUp brings up the engine, the renderer, the sprite
// sheet and one localization entry, and TearDown takes the shared state down again, with the
// renderer last. The test builds the scene, runs frames until it has settled and then calls Grab,
// which fills pixels, w and h. At reads from that buffer, so it needs a successful Grab before it.
class PromptShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment. SDL reads the variable when its
    // video part starts, so it has to be set before Initialize.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Reset();
    WindowManager::Reset();
    ButtonManager::Reset();
    engine::RenderOptions o;
    o.width = 960;
    o.height = 540;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    // The checks read pixels back from GL, so any other backend ends the test here.
    ASSERT_EQ(engine::RenderSystem::Initialize(o), engine::RenderBackend::GL);
    engine::RenderSystem::InstallLoopHooks();
    auto sprites = engine::SpriteAsset::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content/ui/sprites.json");
    ASSERT_TRUE(sprites) << sprites.message();
    engine::SpriteAsset::SetDefault(std::move(*sprites));
    testsupport::SetLocalizationEntry("Stats", "Armor_NAME", "Armor");
  }
  void TearDown() override {
    engine::SpriteAsset::SetDefault(nullptr);
    testsupport::ClearLocalization();
    WindowManager::Reset();
    ButtonManager::Reset();
    Engine::Reset();
    engine::RenderSystem::Shutdown();
  }
  // Takes y in the direction of the UI rects and text corners, which is opposite to the row order
  // of the buffer, hence the flip: with h = 540, y = 10 reads row 529. Each pixel has four bytes
  // and the fourth is dropped. x must lie in 0..w-1 and y in 0..h-1.
  std::array<int, 3> At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // The draw list is built from the UI as it stands now, then drawn, and the pixels are read
  // before EndFrame closes the frame.
  void Grab() {
    engine::ui::BuildDrawList();
    engine::RenderSystem::DrawFrame();
    auto px = engine::RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(px.value());
    engine::RenderSystem::EndFrame();
  }
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(PromptShotTest, PromptWithRichTextOverlayAndArrow) {
  engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  // 0.8 is 204 of 255, well above the limit of 130 used below, so an undimmed background would
  // fail the check.
  cam->backgroundColor = engine::Color(0.8f, 0.8f, 0.8f, 1);

  engine::Canvas* canvas = engine::ui::CreateCanvas("Always");
  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  DynamicWindows* windows = DynamicWindows::Create(canvas->transform());
  engine::RectTransform* arrowRect = engine::ui::CreateChild(canvas->transform(), "Arrow");
  // A see-through highlight stands in for the frame sprite.
  arrowRect->gameObject().AddComponent<engine::Image>()->color = engine::Color(1, 0.85f, 0.1f, 0.5f);
  arrowRect->gameObject().AddComponent<SelectionArrow>();

  std::string text = "<b>Bold</b> <color=#24ff36>green</color> <size=75%>small</size> <sprite name=silver> " +
                     Tooltip::GetTooltipString(EStat::Armor, Tooltip::tooltipColor);
  DWindowPrompt* prompt = windows->NewWindowPrompt("Question", text, [] {});
  ASSERT_NE(prompt, nullptr);
  prompt->t_content->fontSize = 40;
  // Hover the accept button the way a window's focus step does.
  auto* accept = prompt->transform().Find("Accept")->gameObject().GetComponent<MyButton>();
  // As the last sibling the arrow is drawn over the others, so its colour lies on top of the
  // dimming; the edge pixel check at the end relies on that.
  arrowRect->transform().SetAsLastSibling();
  // Frames run before the hover so that the button has its place, and two more after it let the
  // arrow move there before the picture is taken.
  Engine::RunFrames(4);
  ButtonManager::ForceHoverButton(accept);
  Engine::RunFrames(2);
  Grab();
  // A picture is written only when the variable is set, and a failed save does not fail the test.
  if (const char* out = std::getenv("QUILLRUN_UI_SHOT")) (void)engine::RenderSystem::SaveScreenshot(out);

  const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
  // The overlay darkens the background.
  auto bg = At(10, 10);
  // Two bounds: below 130 the grey has been dimmed, above 40 it still shows through and is not
  // plain black.
  EXPECT_LT(bg[0], 130);
  EXPECT_GT(bg[0], 40);
  // Green pixels lie in the green word's quads.
  const engine::TextInfo& info = prompt->t_content->textInfo();
  // "Bold" has no g, so the first one found starts "green". Without a match -1 stays and the
  // assert stops the test before it is used as an index.
  int first = -1;
  for (int i = 0; i < info.characterCount; ++i)
    if (info.characterInfo[i].character == 'g') {
      first = i;
      break;
    }
  ASSERT_GE(first, 0);
  engine::Vector3 c0 = prompt->t_content->transform().TransformPoint(info.characterInfo[first].bottomLeft);
  // "green" has five letters, so first + 4 is its n, and the two corners span the whole word as
  // long as it stays on one line.
  engine::Vector3 c1 = prompt->t_content->transform().TransformPoint(info.characterInfo[first + 4].topRight);
  int green = 0, strayGreen = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto p = At(x, y);
      // The word's colour #24ff36 is 36, 255, 54 and passes; white text and the yellow arrow fail
      // on red. Blended edge pixels may fail too, which is why only a minimum count is asked for.
      if (!(p[1] > 150 && p[0] < 120 && p[2] < 120)) continue;
      // One pixel of slack on each side covers corners that fall between whole pixels.
      bool inWord = x >= c0.x - 1 && x <= c1.x + 1 && y >= c0.y - 1 && y <= c1.y + 1;
      (inWord ? green : strayGreen)++;
    }
  EXPECT_GT(green, 50);
  EXPECT_EQ(strayGreen, 0);
  // The labels are not blank: the header has light pixels in its rect.
  const engine::UiElementRecord* header = ui.Find("Header");
  ASSERT_NE(header, nullptr);
  int light = 0;
  for (int y = static_cast<int>(header->rect.yMin()); y < static_cast<int>(header->rect.yMax()); ++y)
    for (int x = static_cast<int>(header->rect.xMin()); x < static_cast<int>(header->rect.xMax()); ++x)
      light += At(x, y)[0] > 200;
  EXPECT_GT(light, 30);
  // The sprite is drawn: one element samples the sprite sheet.
  bool spriteDrawn = false;
  for (int i = 0; i < ui.elementCount; ++i) spriteDrawn |= ui.elements[i].atlas == "sprites.png";
  EXPECT_TRUE(spriteDrawn);
  // The arrow frames the hovered button: its rect contains the button's and is larger.
  const engine::UiElementRecord* arrow = ui.Find("Arrow");
  const engine::UiElementRecord* button = ui.Find("Accept");
  ASSERT_TRUE(arrow && button);
  EXPECT_LT(arrow->rect.xMin(), button->rect.xMin());
  EXPECT_GT(arrow->rect.xMax(), button->rect.xMax());
  EXPECT_LT(arrow->rect.yMin(), button->rect.yMin());
  EXPECT_GT(arrow->rect.yMax(), button->rect.yMax());
  // Two pixels inside the arrow's left edge, at half height. At half alpha the highlight alone
  // adds about 128, 108 and 13, so red and green pass over any backdrop, while blue stays under 60
  // only over a backdrop whose blue is below about 94.
  auto edge = At(static_cast<int>(arrow->rect.xMin()) + 2, static_cast<int>(arrow->rect.center().y));
  EXPECT_GT(edge[0], 110);
  EXPECT_GT(edge[1], 90);
  EXPECT_LT(edge[2], 60);
}

}  // namespace
