// The stage's notices as the real program draws them in an offscreen window, checked by pixels:
// the stage title three seconds after arrival, the charge shrine's window with its rarity strips
// and dark-red decline, a taken offer's green log row and its popup, a balance offer's green and
// red rows, and the final swarm's alert.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "player/my_player.h"
#include "run/boot/window_run.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "support/test_run.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/alert_ui.h"
#include "ui/hud/encounter_ui.h"
#include "ui/hud/map_title.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/shrine_logs.h"
#include "ui/hud/ui_manager.h"

namespace {

// Channels run from 0 to 255 and are plain ints, so differences between them can go negative.
struct Rgb {
  int r, g, b;
};

// Boot starts the real game, frames are run to reach a state, Shoot saves a picture, and the pixel
// helpers read it. Element positions come from the last frame's draw list and colours from the
// picture, so no frame may run between Shoot and the checks that use both.
class NoticesScreenshotTest : public ::testing::Test {
 protected:
  // The helper returns an error text, and an empty one means success; comparing with "" prints the
  // reason on failure.
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override { testsupport::EndRealBootTest(); }

  // An ASSERT in here only leaves this function, not the test that called it. The caller therefore
  // has to ask HasFatalFailure before it goes on.
  void Boot(int32_t seed) {
    // The last argument of 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testsupport::StartRenderer(false, 960, 540);
    if (engine::RenderSystem::backend() != engine::RenderBackend::GL) return;  // the guard reports it
    ASSERT_EQ(testsupport::StartInput(), "");
    device = testsupport::UseScriptedInput();
    testsupport::InstallTextAndBootScene();
    // The engine's generator and the game's own one are separate, so both get the seed to make the
    // run repeatable.
    engine::Random::InitState(seed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
    // Waits at most 1200 frames, 20 seconds of game time, for the title to start. The pointers are
    // tested in order because the UI and its title need not exist yet in the early frames; the
    // check after the loop tells success from running out of frames.
    for (int i = 0; i < 1200 && !(UiManager::Instance && UiManager::Instance->mapTile &&
                                  UiManager::Instance->mapTile->started);
         ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(UiManager::Instance && UiManager::Instance->mapTile && UiManager::Instance->mapTile->started)
        << "the portal delivered the player and started the title";
  }

  // Captures the frame; the PNG is kept under QUILLRUN_KEEP_SCREENSHOT_DIR when set.
  void Shoot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    // The request is served by the next frame drawn, so the file can be read only after this. Each
    // picture therefore also moves the game on by one frame.
    engine::Engine::RunFrames(1);
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(dir) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    image = testsupport::ReadPng(png);
    ASSERT_TRUE(image) << png;
  }
  // Element rectangles count y from the bottom while the picture's rows count from the top: at a
  // height of 540, y = 10 reads row 529. Clamping keeps points on or past an edge inside the
  // picture. A picture must have been taken first.
  Rgb At(float x, float yFromBottom) const {
    const int px = std::clamp(static_cast<int>(x), 0, image->width - 1);
    const int py = std::clamp(image->height - 1 - static_cast<int>(yFromBottom), 0, image->height - 1);
    const uint8_t* p = image->At(px, py);
    return Rgb{p[0], p[1], p[2]};
  }
  // The drawn elements of that name, in drawing order.
  static std::vector<engine::UiElementRecord> Elements(const std::string& prefix) {
    // Names are matched by their beginning, so one prefix can collect several elements. Drawing
    // order is kept, and the callers rely on it to pair borders with offers and to find the
    // decline last.
    std::vector<engine::UiElementRecord> out;
    const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
    for (int e = 0; e < ui.elementCount; ++e)
      if (ui.elements[static_cast<size_t>(e)].element.rfind(prefix, 0) == 0)
        out.push_back(ui.elements[static_cast<size_t>(e)]);
    return out;
  }
  // Pixels of a text element's glyph quads near `want`.
  int GlyphPixels(const engine::UiElementRecord& r, engine::Color want, int tolerance) const {
    const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
    int n = 0;
    // Samples one point per pixel across each glyph's box, background included, so callers ask for
    // a minimum count and never for a share. Where two boxes overlap, the pixel counts twice.
    for (const engine::UiQuadRecord& q : ui.QuadsOf(r))
      for (float y = q.min.y; y < q.max.y; y += 1)
        for (float x = q.min.x; x < q.max.x; x += 1) {
          const Rgb c = At(x, y);
          // All three channels must be closer than the tolerance: for a wanted 255 and a tolerance
          // of 40, a channel passes from 216 up. The comparison adds 1 or 0.
          n += std::abs(c.r - static_cast<int>(want.r * 255)) < tolerance &&
               std::abs(c.g - static_cast<int>(want.g * 255)) < tolerance &&
               std::abs(c.b - static_cast<int>(want.b * 255)) < tolerance;
        }
    return n;
  }

  testsupport::TempFolder temp;
  engine::ScriptedInput* device = nullptr;
  // Holds the latest picture only; each Shoot replaces it.
  std::optional<testsupport::PngImage> image;
};

// One long run instead of several tests: the later steps build on the earlier ones, and the
// balance offer's check counts the row logged by the charge shrine.
TEST_F(NoticesScreenshotTest, TheTitleTheShrineWindowALoggedOfferAndTheFinalSwarmAlertAreDrawn) {
  Boot(3);
  // Comes right after Boot, which returns early without GL and leaves the device and the run
  // unset.
  QR_NEED_OFFSCREEN_GL();
  ASSERT_FALSE(HasFatalFailure());
  UiManager* ui = UiManager::Instance.get();

  // The title, 3 s after arrival: the tier line in the tier's colour, the description being typed.
  engine::Engine::RunFrames(180);
  MapTitle* title = ui->mapTile.get();
  ASSERT_TRUE(title->gameObject().activeInHierarchy());
  EXPECT_FALSE(title->t_description->text().empty()) << "typing";
  Shoot("title.png");
  const std::vector<engine::UiElementRecord> tier = Elements("Tier");
  ASSERT_FALSE(tier.empty());
  EXPECT_GT(GlyphPixels(tier.front(), MyColorUtility::GetTierColor(0), 40), 20)
      << "the tier line in tier 1's green";
  const std::vector<engine::UiElementRecord> description = Elements("Description");
  ASSERT_FALSE(description.empty());
  EXPECT_GT(ui->mapTile->t_description->text().size(), 3u);

  // The charge shrine's window: three rarity strips and the dark-red decline.
  ui->encounterWindows->AddEncounter(EEncounter::RandomStats);
  engine::Engine::RunFrames(10);
  // The slot is typed more generally than the window needed here. A different kind gives null,
  // which the next check catches before offers is read.
  auto* window = dynamic_cast<EncounterUi*>(ui->encounterWindows->genericEncounterWindow.get());
  ASSERT_TRUE(window && window->IsOpen());
  Shoot("encounter.png");
  const std::vector<engine::UiElementRecord> buttons = Elements("OfferButton");
  const std::vector<engine::UiElementRecord> strips = Elements("RarityStrip");
  const std::vector<engine::UiElementRecord> borders = Elements("IconBorder");
  // Three offers and the decline share the same button element, but only the offers carry a rarity
  // strip.
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(strips.size(), 3u) << "no strip on the decline";
  ASSERT_GE(borders.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const engine::Color border = MyColorUtility::RarityToColor(window->offers[i].rarity);
    // Two pixels in from the left edge at half height, to hit the border itself and not the icon
    // within it.
    const Rgb c = At(borders[i].rect.xMin() + 2, borders[i].rect.center().y);
    EXPECT_NEAR(c.r, border.r * 255, 30) << "offer " << i << "'s border";
    EXPECT_NEAR(c.g, border.g * 255, 30) << "offer " << i << "'s border";
    EXPECT_NEAR(c.b, border.b * 255, 30) << "offer " << i << "'s border";
  }
  const engine::UiElementRecord& decline = buttons.back();
  // Near the right end of the button, away from its middle.
  const Rgb dark = At(decline.rect.xMax() - 20, decline.rect.center().y);
  // Together the bounds ask for a red from 21 to 79 that stands at least 13 above green and blue:
  // dark, yet clearly not grey.
  EXPECT_GT(dark.r, 20) << "the decline's dark red";
  EXPECT_LT(dark.r, 80);
  EXPECT_GT(dark.r, dark.g + 12);
  EXPECT_GT(dark.r, dark.b + 12);

  // The first offer taken by its key: its green log row and its popup.
  device->Tap(engine::KeyCode::Alpha1);
  engine::Engine::RunFrames(20);
  EXPECT_FALSE(window->IsOpen());
  ASSERT_FALSE(ui->shrineLogs->rows.empty());
  // Ten more frames after the window has closed, so that the row and its popup are drawn when the
  // picture is taken.
  engine::Engine::RunFrames(10);
  Shoot("logged.png");
  const std::vector<engine::UiElementRecord> rows = Elements("ShrineLogRow");
  const std::vector<engine::UiElementRecord> texts = Elements("Text");
  // Many elements may be called Text, so the row is found by place and colour: its left edge in
  // the first 30 percent of the width, 288 of 960 pixels, and more than 8 pixels near the gain's
  // green.
  bool green = false;
  for (const engine::UiElementRecord& t : texts)
    if (t.rect.xMin() < image->width * 0.3f &&
        GlyphPixels(t, engine::Color(12 / 255.0f, 235 / 255.0f, 45 / 255.0f, 1), 50) > 8)
      green = true;
  EXPECT_TRUE(green) << "a gain's row in green on the left";
  ASSERT_FALSE(ui->scoreUi->prefabs.empty());
  EXPECT_TRUE(ui->scoreUi->prefabs.front()->gameObject().activeSelf()) << "its popup shows";
  EXPECT_FALSE(Elements("Score").empty());

  // A balance offer taken by its key: a gain and a loss, their green and red rows and popups.
  ui->encounterWindows->AddEncounter(EEncounter::BalanceShrine);
  engine::Engine::RunFrames(30);
  ASSERT_TRUE(window->IsOpen());
  ASSERT_FALSE(window->offers.empty());
  ASSERT_EQ(window->offers[0].effects.size(), 2u) << "a balance offer trades one change for another";
  // Taken before the key is pressed, so that the loop below looks only at the two new rows. The
  // sum also needs the charge shrine's row to be still in the list.
  const std::size_t logged = ui->shrineLogs->rows.size();
  device->Tap(engine::KeyCode::Alpha1);
  engine::Engine::RunFrames(20);
  EXPECT_FALSE(window->IsOpen());
  ASSERT_EQ(ui->shrineLogs->rows.size(), logged + 2);
  int gains = 0, losses = 0;
  for (std::size_t i = logged; i < ui->shrineLogs->rows.size(); ++i) {
    const std::string& row = ui->shrineLogs->rows[i]->text->text();
    // The tag's hex digits are the same green, 12, 235, 45, that the pixel checks look for; the
    // loss's tag is 255, 106, 56.
    gains += row.starts_with("<color=#0ceb2d>");
    losses += row.starts_with("<color=#ff6a38>");
  }
  EXPECT_EQ(gains, 1);
  EXPECT_EQ(losses, 1);
  engine::Engine::RunFrames(10);
  Shoot("balance_logged.png");
  // Counts elements rather than pixels: each text on the left adds at most one to either sum.
  int greenRows = 0, redRows = 0;
  for (const engine::UiElementRecord& t : Elements("Text"))
    if (t.rect.xMin() < image->width * 0.3f) {
      // The coloured part of a row is its short change ("2x", "8%").
      greenRows += GlyphPixels(t, engine::Color(12 / 255.0f, 235 / 255.0f, 45 / 255.0f, 1), 50) > 4;
      redRows += GlyphPixels(t, engine::Color(1, 106 / 255.0f, 56 / 255.0f, 1), 50) > 4;
    }
  EXPECT_GE(greenRows, 2) << "the charge shrine's and the balance's gains in green on the left";
  EXPECT_GE(redRows, 1) << "the balance's loss in red";
  EXPECT_FALSE(Elements("Score").empty()) << "its popups";

  // The final swarm's alert, the stage clock advanced to its end.
  MyTime::stageTimer = std::max(MyTime::stageTimer, GameManager::Instance->GetStageTimeMax() - 1);
  // The clock was set to a second before the stage's end, and never backwards, so the swarm should
  // start well within these 600 frames, 10 seconds of game time.
  for (int i = 0; i < 600 && !EnemyManager::Instance->IsFinalSwarm(); ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(EnemyManager::Instance->IsFinalSwarm());
  // Half a second for the alert to appear before its text and its colour are checked.
  engine::Engine::RunFrames(30);
  ASSERT_TRUE(ui->alertUi->IsShowing());
  EXPECT_EQ(ui->alertUi->t_alert->text(),
            LocalizationUtility::GetLocalizedString("Game_HUD", "ALERT_FINAL_SWARM"));
  Shoot("final_swarm.png");
  const std::vector<engine::UiElementRecord> alert = Elements("Alert");
  ASSERT_FALSE(alert.empty());
  EXPECT_GT(GlyphPixels(alert.front(), ui->alertUi->swarmFinalColor, 60), 30)
      << "the banner in the final swarm's orange";
}

}  // namespace
