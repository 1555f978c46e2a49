// The stage HUD's guidance in the window run, offscreen and seeded, from a fresh data folder: the
// first objective comes 5 s in, a new player's jump tip about 10.5 s in and Space turns it green;
// the minimap's corner shows the ground copy, the player's marker and the compass ring; holding Tab
// shows the full map, clear along the walked path and fogged elsewhere; the debug settings show
// their three lines. Shots are checked by pixels (QUILLRUN_KEEP_SCREENSHOT_DIR keeps them). Under
// CI a missing GL context is a failure, not a skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "player/my_player.h"
#include "progression/saves/save_manager.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "ui/hud/debug_ui.h"
#include "ui/hud/full_map.h"
#include "ui/hud/input_tip_ui.h"
#include "ui/hud/minimap.h"
#include "ui/hud/objective_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/current_settings.h"

namespace {

using engine::KeyCode;

struct Rgb {
  int r, g, b;
};

class MapHudScreenshotTest : public testsupport::WindowBootFixture {
 protected:
  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }
  // The next frame as a decoded PNG, kept under `name` when asked.
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / (name + ".png");
    engine::RenderSystem::CaptureScreenshot(png);
    Frame();
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }
  // Pixels inside the screen rect of a UI element that pass `test`.
  static int Count(const testsupport::PngImage& image, engine::Rect screen,
                   const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = static_cast<int>(screen.y); y < static_cast<int>(screen.y + screen.height); ++y)
      for (int x = static_cast<int>(screen.x); x < static_cast<int>(screen.x + screen.width); ++x) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        const uint8_t* p = image.At(x, image.height - 1 - y);  // screen rects count from the bottom
        n += test(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      }
    return n;
  }
  static engine::Rect ScreenOf(const engine::Component& c) {
    return engine::RectTransformUtility::ScreenRect(*c.gameObject().GetComponent<engine::RectTransform>());
  }
};

TEST_F(MapHudScreenshotTest, ObjectivesTipsMinimapFullMapAndDebugLinesShowInTheWindow) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  TextServices::Install(testsupport::ContentDir());  // the texts, as the program's boot has them
  Boot(false, 960, 540);
  QR_NEED_OFFSCREEN_GL();
  // The photosensitivity notice of a fresh install goes first.
  for (int i = 0; i < 3; ++i) {
    device->Tap(KeyCode::Return);
    Frame();
  }
  ASSERT_TRUE(RunUntil([] { return GameManager::Instance && GameManager::Instance->isPlaying; }, 20));
  UiManager* ui = UiManager::Instance.get();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->objective);
  ObjectiveUi& objectives = *ui->objective;
  InputTipUi* tips = engine::FindObjectOfType<InputTipUi>();
  ASSERT_NE(tips, nullptr);

  // The first objective.
  ASSERT_TRUE(RunUntil([&] { return !objectives.Rows().empty(); }, 12));
  EXPECT_EQ(objectives.Rows()[0]->t_objective->text(), "Find the boss altar");

  // Walking: a straight line from the spawn, so the fog clears along it.
  device->Press(KeyCode::W);
  ASSERT_TRUE(RunUntil([&] { return !tips->currentAction.empty(); }, 20)) << "the jump tip is fully shown";
  device->Release(KeyCode::W);
  EXPECT_EQ(tips->currentAction, "Jump");
  EXPECT_EQ(tips->t_tip->text(), "Jump");
  Frame();
  auto tipShot = Shot("tip");
  ASSERT_TRUE(tipShot);
  // White text on the tip's dark box, and its glyph's letters beside it.
  EXPECT_GT(Count(*tipShot, ScreenOf(*tips), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 60)
      << "the tip's text and glyph";
  device->Tap(KeyCode::Space);
  Frame();
  Frame();
  EXPECT_TRUE(tips->skipping);
  EXPECT_EQ(tips->t_tip->color, engine::Color(0, 1, 0, 1));

  // The minimap's corner: the height-shaded ground, the white marker, the ring.
  MinimapUi* minimap = MinimapUi::Instance.get();
  ASSERT_NE(minimap, nullptr);
  ASSERT_TRUE(minimap->view && minimap->view->texture) << "the corner shows the minimap camera's picture";
  auto mapShot = Shot("minimap");
  ASSERT_TRUE(mapShot);
  const engine::Rect corner = ScreenOf(*minimap->view);
  const int ground = Count(*mapShot, corner, [](Rgb c) { return c.g > c.b && c.g > 40 && c.r < 230; });
  const int marker = Count(*mapShot, corner, [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; });
  EXPECT_GT(ground, static_cast<int>(corner.width * corner.height * 0.3f))
      << "the ground copy fills the view";
  EXPECT_GT(marker, 8) << "the player's marker";
  EXPECT_LT(marker, static_cast<int>(corner.width * corner.height * 0.2f)) << "not a white square";

  // Tab held: the full map with the stats panel, clear where the player walked.
  FullMap* map = FullMap::Instance.get();
  ASSERT_NE(map, nullptr);
  const int queued = static_cast<int>(map->revealedIndices.size());
  EXPECT_GT(queued, 1) << "the walk queued cells while no map was shown";
  device->Press(KeyCode::Tab);
  Frame();
  Frame();
  ASSERT_TRUE(map->mapDisplayTransform->activeSelf());
  ASSERT_TRUE(map->statsWindow->activeSelf());
  EXPECT_GT(map->mapsOpen, 0);
  EXPECT_TRUE(map->revealedIndices.empty()) << "cleared in the step after the map showed";
  auto fullShot = Shot("full_map");
  ASSERT_TRUE(fullShot);
  const engine::Rect picture = ScreenOf(*map->mapDisplayTransform->transform()
                                             .Find("FullMapView")
                                             ->gameObject()
                                             .GetComponent<engine::RawImage>());
  const int clear = Count(*fullShot, picture, [](Rgb c) { return c.g > 60; });
  const int fogged = Count(*fullShot, picture, [](Rgb c) { return c.r < 30 && c.g < 30 && c.b < 40; });
  // A small stage clears much of itself in a few steps (the disc is 110 units wide either way).
  EXPECT_GT(clear, 500) << "the walked path shows the stage";
  EXPECT_GT(fogged, 500) << "the rest is fogged";
  int open = 0, closed = 0;
  for (const engine::Color32& cell : map->pixels) {
    open += cell.r == 255;
    closed += cell.r == 0;
  }
  EXPECT_GT(open, 0);
  EXPECT_GT(closed, 0);
  device->Release(KeyCode::Tab);
  Frame();
  Frame();
  EXPECT_FALSE(map->mapDisplayTransform->activeSelf());
  EXPECT_FALSE(map->statsWindow->activeSelf());

  // The debug settings, each line at once.
  DebugUI* debug = engine::FindObjectOfType<DebugUI>();
  ASSERT_NE(debug, nullptr);
  for (const char* key : {"debug_fps", "debug_speed", "debug_ram"})
    CurrentSettings::A_SettingUpdated.Raise(key, std::any(0), std::any(1));
  RunUntil([] { return false; }, 0.6f);
  EXPECT_EQ(debug->t_fps->text().rfind("FPS: ", 0), 0u) << debug->t_fps->text();
  EXPECT_EQ(debug->t_speed->text().rfind("SPD: ", 0), 0u) << debug->t_speed->text();
  EXPECT_EQ(debug->t_ram->text().rfind("RAM: ", 0), 0u) << debug->t_ram->text();
  EXPECT_NE(debug->t_ram->text(), "RAM: ?");
  auto debugShot = Shot("debug");
  ASSERT_TRUE(debugShot);
  for (const auto* line : {debug->t_fps.get(), debug->t_speed.get(), debug->t_ram.get()})
    EXPECT_GT(Count(*debugShot, ScreenOf(*line), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
              15)
        << line->text();
}

}  // namespace
