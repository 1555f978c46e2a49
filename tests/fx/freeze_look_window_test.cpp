// The freeze look on the program's own stage in an offscreen window: the real boot and stage, its
// camera's post volume; a screenshot before and one a second of game time into slow motion, checked
// by their pixels (the look's colour filter lowers red against green and blue).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <filesystem>
#include <string>

#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "fx/post_processing.h"
#include "player/my_player.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "support/test_run.h"

namespace {

struct Mean {
  double r = 0, g = 0, b = 0;
};

class FreezeLookWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override {
    MyTime::ResetTimeScale();
    testsupport::EndRealBootTest();
  }

  // On offscreen GL, seeded, on the first stage of the first map.
  void Boot() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testsupport::StartRenderer(false, 640, 360);
    QR_NEED_OFFSCREEN_GL();
    engine::Random::InitState(3);
    MyRandom::random = std::make_unique<engine::SystemRandom>(3);
    ASSERT_EQ(testsupport::BootIntoFirstMapStage(1200), "");
  }

  // The mean colour of the picture's middle (the stage, clear of the HUD's edges).
  Mean Shot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrames(1);
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"); dir && *dir)
      std::filesystem::copy_file(png, std::string(dir) + "/" + name, std::filesystem::copy_options::overwrite_existing);
    auto image = testsupport::ReadPng(png);
    EXPECT_TRUE(image) << png;
    Mean m;
    if (!image) return m;
    int n = 0;
    for (int y = image->height / 5; y < image->height * 3 / 4; y += 2)
      for (int x = image->width / 5; x < image->width * 4 / 5; x += 2) {
        const uint8_t* p = image->At(x, y);
        m.r += p[0];
        m.g += p[1];
        m.b += p[2];
        ++n;
      }
    m.r /= n;
    m.g /= n;
    m.b /= n;
    return m;
  }

  testsupport::TempFolder temp;
};

TEST_F(FreezeLookWindowTest, SlowMotionLowersTheRedOfTheStageAndTheLookLeavesAfterwards) {
  Boot();
  if (HasFatalFailure() || IsSkipped()) return;
  engine::Engine::RunFrames(30);

  const Mean normal = Shot("freeze_look_off.png");
  EXPECT_FALSE(engine::RenderSystem::lastFrame().postProcess.colorGrading);
  EXPECT_FALSE(engine::RenderSystem::lastFrame().postProcess.lensDistortion);

  MyTime::SetTimeScale(0.5f, 0);
  // The HUD lays its own freeze overlay over the whole screen; it is switched off here so the two
  // pictures compare the stage under the camera's look.
  engine::Engine::RunFrames(1);
  if (engine::GameObject* overlay = engine::GameObject::Find("FreezeVignette")) overlay->SetActive(false);
  engine::Engine::RunFrames(149);  // over a second of game time at half speed
  const Mean frozen = Shot("freeze_look_on.png");
  const engine::PostProcessRecord& look = engine::RenderSystem::lastFrame().postProcess;
  EXPECT_TRUE(look.colorGrading);
  EXPECT_TRUE(look.lensDistortion);
  EXPECT_FLOAT_EQ(look.saturation, -35);
  EXPECT_FLOAT_EQ(look.lensDistortionIntensity, 20);
  EXPECT_EQ(look.colorFilter, engine::Color(0.5f, 1, 1, 1));
  // Red falls against green and blue: the filter halves it before the exposure lifts all three
  // (which brightens the picture, so green and blue clip and the ratios fall less than half).
  EXPECT_LT(frozen.r / frozen.g, normal.r / normal.g * 0.9) << "red " << normal.r << " -> " << frozen.r << ", green "
                                                           << normal.g << " -> " << frozen.g;
  EXPECT_LT(frozen.r / frozen.b, normal.r / normal.b * 0.95) << "blue " << normal.b << " -> " << frozen.b;
  EXPECT_GT(frozen.g - frozen.r, normal.g - normal.r + 20);
  EXPECT_GT(frozen.g, normal.g) << "the exposure lifts the picture";
  MyTime::ResetTimeScale();
  engine::Engine::RunFrames(90);
  const Mean after = Shot("freeze_look_after.png");
  EXPECT_FALSE(engine::RenderSystem::lastFrame().postProcess.colorGrading) << "the end blend switched it off";
  EXPECT_FALSE(engine::RenderSystem::lastFrame().postProcess.lensDistortion);
  EXPECT_NEAR(after.r / after.g, normal.r / normal.g, 0.1);
}

// The HUD's freeze overlay tints the screen's edges and leaves its middle clear, so the game stays
// in sight at the overlay's full opacity.
TEST_F(FreezeLookWindowTest, TheFreezeOverlayTintsTheEdgesAndLeavesTheMiddleInSight) {
  Boot();
  if (HasFatalFailure() || IsSkipped()) return;
  MyTime::SetTimeScale(0.5f, 0);
  engine::Engine::RunFrames(150);  // the overlay is fully faded in after a second
  engine::GameObject* overlay = engine::GameObject::Find("FreezeVignette");
  ASSERT_TRUE(overlay && overlay->activeInHierarchy());
  // The same moment with and without the overlay: the middle stays, the edges change.
  auto shoot = [&](const char* name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrames(1);
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"); dir && *dir)
      std::filesystem::copy_file(png, std::string(dir) + "/" + name, std::filesystem::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  };
  auto on = shoot("freeze_overlay_on.png");
  overlay->SetActive(false);
  engine::Engine::RunFrames(1);
  auto off = shoot("freeze_overlay_off.png");
  ASSERT_TRUE(on && off);
  // The mean difference of the two pictures over a square of side 2r + 1 around (cx, cy).
  auto diff = [&](int cx, int cy, int r) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, cy - r); y <= std::min(on->height - 1, cy + r); ++y)
      for (int x = std::max(0, cx - r); x <= std::min(on->width - 1, cx + r); ++x) {
        const uint8_t* a = on->At(x, y);
        const uint8_t* b = off->At(x, y);
        sum += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        ++n;
      }
    return sum / n;
  };
  const int w = on->width, h = on->height;
  EXPECT_LT(diff(w / 2, h / 2, 20), 12) << "the middle of the screen shows the game, not the overlay";
  // Left and right edges, halfway up (clear of the HUD's rows at the top and bottom).
  EXPECT_GT(diff(4, h / 2, 3), 40) << "the left edge takes the overlay's colour";
  EXPECT_GT(diff(w - 5, h / 2, 3), 40) << "the right edge takes the overlay's colour";
}

}  // namespace
