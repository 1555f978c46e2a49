// Two probes as the real program draws them in an offscreen window, checked by pixels: the chest
// window probe's revealed Clover (rarity line in its colour, the name, the Take button with the
// focus) and the shrine sweep's pause page (the dimmed stage under the title and the buttons).
// QUILLRUN_KEEP_SCREENSHOT_DIR keeps the PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "diagnostics/booted_stage.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

struct Rgb {
  int r, g, b;
};

class ProbeWindowTest : public harnesstest::BootedStageTest {
 protected:
  void BootWindowed(std::vector<std::string> extras) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    windowed = true;
    options.fixedDt = true;  // the window's frames on the virtual clock, as headless
    options.width = kWidth;
    options.height = kHeight;
    beforeRun = [] {
      engine::Random::InitState(31);
      MyRandom::random = std::make_unique<engine::SystemRandom>(31);
    };
    Boot(std::move(extras));
  }
  // Frames with the stage undrawn (the software context spends them on nothing) until `done` or
  // `until` real seconds into the stage; `dt` longer than a display frame where only the probe's
  // clock matters.
  bool RunUntil(const std::function<bool()>& done, float until, double dt = 1.0 / 60) {
    while (Now() < until && !done()) {
      HideStage(true);
      engine::Engine::RunFrame(dt);
    }
    HideStage(false);
    return done();
  }
  void Shoot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrame(1.0 / 60);
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(dir) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    image = testsupport::ReadPng(png);
    ASSERT_TRUE(image) << png;
  }
  // The element of that name drawn in the shot's frame, or none.
  static std::optional<engine::UiElementRecord> Drawn(std::string_view name) {
    const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
    for (int e = 0; e < ui.elementCount; ++e)
      if (ui.elements[static_cast<size_t>(e)].element == name) return ui.elements[static_cast<size_t>(e)];
    return std::nullopt;
  }
  // Pixels inside `r` (screen rect, y from the bottom) for which `match` holds.
  int Count(const engine::Rect& r, const std::function<bool(Rgb)>& match) const {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y));
         y < std::min(image->height, static_cast<int>(r.y + r.height)); ++y)
      for (int x = std::max(0, static_cast<int>(r.x));
           x < std::min(image->width, static_cast<int>(r.x + r.width)); ++x) {
        const uint8_t* p = image->At(x, image->height - 1 - y);
        n += match(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      }
    return n;
  }
  using harnesstest::BootedStageTest::Count;
  // Mean brightness (0..255) inside `r`.
  double Brightness(const engine::Rect& r) const {
    double sum = 0;
    int n = 0;
    Count(r, [&](Rgb c) {
      sum += (c.r + c.g + c.b) / 3.0;
      ++n;
      return false;
    });
    return n ? sum / n : 0;
  }
  static std::function<bool(Rgb)> Near(engine::Color want, int tolerance) {
    return [=](Rgb c) {
      return std::abs(c.r - static_cast<int>(want.r * 255)) < tolerance &&
             std::abs(c.g - static_cast<int>(want.g * 255)) < tolerance &&
             std::abs(c.b - static_cast<int>(want.b * 255)) < tolerance;
    };
  }

  static constexpr int kWidth = 640, kHeight = 360;
  std::optional<testsupport::PngImage> image;
};

TEST_F(ProbeWindowTest, TheChestWindowProbesRevealedCloverShowsItsRarityNameAndTheFocusedTake) {
  BootWindowed({"--ez", "quillrun_chest_window_probe", "true"});
  QR_NEED_OFFSCREEN_GL();
  ASSERT_TRUE(RunUntil([&] { return Count("Chest window probe reveal:") == 1; }, 25, 1.0 / 15))
      << "the probe revealed its item";
  engine::Engine::RunFrames(30);  // the texts have faded in; the probe takes the item 2 s after the reveal
  ASSERT_EQ(Count("Chest window probe taken:"), 0) << "still open";
  Shoot("probe_clover.png");

  auto* window = dynamic_cast<ChestWindowUi*>(UiManager::Instance->encounterWindows->chestWindow.get());
  ASSERT_TRUE(window && window->IsOpen());
  const std::shared_ptr<ItemData> clover = DataManager::Instance->GetItem(EItem::Clover);
  ASSERT_TRUE(clover);
  EXPECT_EQ(window->t_itemName->text(), clover->GetName());
  const auto rarity = Drawn("Rarity");
  const auto name = Drawn("Name");
  const auto take = Drawn("Take");
  const auto panel = Drawn("Window");
  ASSERT_TRUE(rarity && name && take && panel);
  EXPECT_GT(Count(rarity->rect, Near(MyColorUtility::GetItemRarityColor(clover->rarity), 50)), 15)
      << "the rarity line in the common colour";
  EXPECT_GT(Count(name->rect, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 30)
      << "the name in white";
  EXPECT_GT(Count(take->rect, [](Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }),
            static_cast<int>(take->rect.width * take->rect.height) / 3)
      << "Take in its green";
  EXPECT_EQ(ButtonManager::GetCurrentButton() ? &ButtonManager::GetCurrentButton()->gameObject() : nullptr,
            window->b_take.get())
      << "Take holds the focus";
  const engine::Rect around{take->rect.x - 6, take->rect.y - 6, take->rect.width + 12,
                            take->rect.height + 12};
  EXPECT_GT(Count(around, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 100; }),
            static_cast<int>(take->rect.width + take->rect.height))
      << "the focus frame around it";
  EXPECT_EQ(window->t_itemDesc->text(), clover->GetDescription());
  // The panel covers the stage: its corners are its own dark colour.
  for (float fx : {0.05f, 0.95f}) {
    const engine::Rect corner{panel->rect.x + panel->rect.width * fx - 2,
                              panel->rect.y + panel->rect.height * 0.05f, 4, 4};
    EXPECT_EQ(Count(corner, [](Rgb c) { return c.r < 45 && c.g < 45 && c.b < 55; }), 16);
  }
}

TEST_F(ProbeWindowTest, TheShrineSweepsPausePageDimsTheStageUnderItsTitleAndButtons) {
  BootWindowed({"--ez", "quillrun_shrine_probe", "true", "--ez", "quillrun_original_forest", "true"});
  QR_NEED_OFFSCREEN_GL();
  PauseUi* pause = UiManager::Instance ? UiManager::Instance->pause.get() : nullptr;
  ASSERT_NE(pause, nullptr);
  // The stage as it stands just before the sweep, then the page the sweep opened.
  RunUntil([] { return false; }, 11.5f, 1.0 / 15);
  Shoot("sweep_before_pause.png");
  std::optional<testsupport::PngImage> before = image;
  ASSERT_TRUE(RunUntil([&] { return pause->IsPaused(); }, 14)) << "the sweep opened the pause window";
  Shoot("sweep_pause.png");
  ASSERT_EQ(Count("Pause menu probe:"), 0) << "the sweep has not closed it yet";
  ASSERT_TRUE(pause->main && pause->main->activeInHierarchy()) << "back on the main page";

  const auto title = Drawn("PauseTitle");
  ASSERT_TRUE(title);
  EXPECT_GT(Count(title->rect, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 40) << "the title";
  for (const char* button : {"PauseResume", "PauseRestart", "PauseSettings", "PauseMap", "PauseExit"}) {
    const auto drawn = Drawn(button);
    ASSERT_TRUE(drawn) << button;
    EXPECT_GT(Count(drawn->rect, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 10)
        << button << "'s label";
  }
  // A strip of the stage no panel covers, along the top edge: dimmed to about 40 %.
  const engine::Rect strip{0, kHeight - 12.0f, static_cast<float>(kWidth), 10};
  std::swap(image, before);
  const double lit = Brightness(strip);
  std::swap(image, before);
  const double dimmed = Brightness(strip);
  EXPECT_GT(lit, 30) << "the stage is drawn";
  EXPECT_LT(dimmed, lit * 0.6) << "under the pause cover";
}

}  // namespace
