// A hovered chest in an offscreen GL window: its outline rings it on the screen in its prompt's
// colour, and goes with the hover.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "interactables/chest_templates.h"
#include "interactables/interactable_chest.h"
#include "support/gl_guard.h"
#include "support/run_fixture.h"
#include "support/software_gl.h"

namespace {

class OutlineWindowTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::RenderOptions o;
    o.width = 320;
    o.height = 240;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    engine::RenderSystem::Initialize(o);
  }
  void TearDown() override {
    RunTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Pixels of the chest's colour (within a few steps) on the screen.
  int CountColour(engine::Color c) {
    engine::RenderSystem::DrawFrame();
    int w = 0, h = 0;
    auto px = engine::RenderSystem::ReadScreenPixels(w, h);
    EXPECT_TRUE(px) << px.message();
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"); dir && *dir) {
      EXPECT_TRUE(engine::RenderSystem::SaveScreenshot(std::string(dir) + "/chest_outline_" + std::to_string(++shots) + ".png"));
    }
    engine::RenderSystem::EndFrame();
    if (!px) return 0;
    int n = 0;
    for (std::size_t i = 0; i + 3 < px->size(); i += 4)
      if (std::abs((*px)[i] - c.r * 255) < 4 && std::abs((*px)[i + 1] - c.g * 255) < 4 && std::abs((*px)[i + 2] - c.b * 255) < 4) ++n;
    return n;
  }
  int shots = 0;
};

TEST_F(OutlineWindowTest, AHoveredChestIsRingedInItsColourOnTheScreen) {
  QR_NEED_OFFSCREEN_GL();
  engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
  camGo->transform().SetPosition({1.2f, 1.6f, 3.2f});
  camGo->transform().LookAt({0, 0.4f, 0});
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = engine::Color(0.1f, 0.1f, 0.12f);
  engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
  engine::GameObject* go = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal));
  auto* chest = go->GetComponent<InteractableChest>();
  ASSERT_NE(chest, nullptr);
  engine::Engine::RunFrames(1);
  const engine::Color colour = chest->GetColor();
  const int before = CountColour(colour);

  chest->StartHover(nullptr);
  engine::Engine::RunFrames(1);
  const int hovered = CountColour(colour);
  // A ring of five pixels around a chest of about a hundred pixels across.
  EXPECT_GT(hovered, before + 800) << before << " -> " << hovered;

  chest->StopHover();
  engine::Engine::RunFrames(1);
  EXPECT_LT(CountColour(colour), before + 50);
}

}  // namespace
