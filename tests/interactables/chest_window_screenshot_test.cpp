// The chest window in the program's own window (offscreen GL): a bought chest's window after the
// reveal of a stat item, with the item's filled description, checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/offers/chest_utility.h"
#include "core/util/my_random.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "interactables/chest_templates.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_chest.h"
#include "platform/android/input/my_glyph_display.h"
#include "player/my_player.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/test_run.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "ui/framework/text_services.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

// Fixture for pixel checks on the real boot. A test may replace the static
// ChestUtility::rollChestItem, so TearDown puts the original back before the boot is taken down.
class ChestWindowScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
  }
  void TearDown() override {
    ChestUtility::rollChestItem = savedRoll;
    testsupport::EndRealBootTest();
  }

  testsupport::TempFolder temp;
  // Initialised when the fixture is constructed, before the test body runs, so it holds the roll
  // as it was before any replacement.
  std::function<std::shared_ptr<ItemData>(EChest, float)> savedRoll = ChestUtility::rollChestItem;
};

// One pixel's channels, 0 to 255, as int so that the differences taken below can go negative.
struct Rgb {
  int r, g, b;
};

TEST_F(ChestWindowScreenshotTest, TheRevealedStatItemShowsItsRarityNameAndFilledDescription) {
  // The last argument 0 keeps a video driver that the environment already names.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // A stage of fixed seeds with nothing else to use near the start, whatever ran before.
  engine::Random::InitState(20261228);
  // Both generators are seeded before the stage is built, the engine's and the game's own, since
  // either may feed its layout.
  MyRandom::random = std::make_unique<engine::SystemRandom>(20261228);
  testsupport::StartRenderer(false, 640, 360);
  QR_NEED_OFFSCREEN_GL();
  ASSERT_EQ(testsupport::BootIntoFirstMapStage(400), "");
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);

  // The roll gives the stat item Oats, so the description is one with a filled value.
  std::shared_ptr<ItemData> oats = DataManager::Instance->GetItem(EItem::Oats);
  ASSERT_NE(oats, nullptr);
  // The lambda ignores the chest type and the second argument and holds its own reference to the
  // item, so any chest opened in this test gives Oats.
  ChestUtility::rollChestItem = [oats](EChest, float) { return oats; };

  engine::GameObject* chestObject = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal));
  chestObject->transform().SetPosition(player->transform().position() + player->transform().forward() * 2.0f);
  auto* chest = chestObject->GetComponent<InteractableChest>();
  // Adds the full price on top of whatever gold the run starts with. The other test needs an exact
  // amount; here enough is enough.
  player->inventory->ChangeGold(chest->GetPrice());
  engine::Engine::RunFrames(3);
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_EQ(detector->currentInteractable.get(), chest) << (detector->currentInteractable ? detector->currentInteractable->gameObject().name() : "");
  detector->TryInteract();
  auto* window = dynamic_cast<ChestWindowUi*>(UiManager::Instance->encounterWindows->chestWindow.get());
  ASSERT_TRUE(window && window->IsOpen());
  // Half a second, past the delay before the Open button shows.
  engine::Engine::RunFrames(30);
  window->OpenButton();
  for (int i = 0; i < 60 * 4 && !window->b_take->activeSelf(); ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(window->b_take->activeSelf());
  engine::Engine::RunFrames(60);  // the texts have faded in
  const std::string description = window->t_itemDesc->text();
  EXPECT_EQ(description, oats->GetDescription());
  EXPECT_EQ(description.find('{'), std::string::npos) << description;
  // A missing brace alone would not prove that the right number was filled in, so the value itself
  // is looked for as well.
  EXPECT_NE(description.find("25"), std::string::npos) << "Oats' max health per copy: " << description;

  const std::string png = temp / "chest_window.png";
  engine::RenderSystem::CaptureScreenshot(png);
  // The capture is requested first and the frame after it is the one written, so the file must not
  // be read before this frame has run.
  engine::Engine::RunFrames(1);
  // With the variable set, a copy is kept outside the temporary folder, for looking at the picture
  // by eye.
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::string(keep) + "/chest_window.png",
                               std::filesystem::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png << " does not decode";
  ASSERT_EQ(image->width, 640);
  ASSERT_EQ(image->height, 360);
  // Reads one pixel, with y counted down from the top row of the picture.
  auto at = [&](int x, int y) {
    const uint8_t* p = image->At(x, y);
    return Rgb{p[0], p[1], p[2]};
  };
  // Counts the pixels in a rectangle that satisfy pred, both corners included. There is no
  // clamping, so callers must stay inside 640 x 360.
  auto count = [&](int x0, int y0, int x1, int y1, auto&& pred) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += pred(at(x, y)) ? 1 : 0;
    return n;
  };
  // The panel: a dark frame around the centre (760 x 560 of 1920 x 1080, so 253 x 187 here).
  for (auto [x, y] : {std::pair{200, 95}, std::pair{440, 95}, std::pair{200, 265}}) {
    // The panel spans about x 194 to 446 and y 87 to 273 around the centre (320, 180), so these
    // three points lie just inside its corners, away from the texts and buttons.
    Rgb c = at(x, y);
    EXPECT_LT(c.r, 45) << x << "," << y;
    EXPECT_LT(c.g, 45) << x << "," << y;
    EXPECT_LT(c.b, 55) << x << "," << y;
  }
  // The rarity line in the common colour (#4dff97), the name and the description in white.
  const int green = count(230, 180, 410, 195, [](Rgb c) { return c.g > 180 && c.r < 150 && c.b > 90 && c.b < 210; });
  // #4dff97 is (77, 255, 151), well within the limits. White text fails them because its red is
  // over 150, so the name below cannot count as rarity text.
  EXPECT_GT(green, 15) << "the rarity text in its colour";
  const int nameWhite = count(230, 195, 410, 212, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
  EXPECT_GT(nameWhite, 15) << "the item's name";
  const int descWhite = count(205, 214, 435, 240, [](Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; });
  // The limit is 180 a channel here and 200 for the name, so slightly dimmer text pixels count
  // too.
  EXPECT_GT(descWhite, 15) << "the description";
  // The chest in the view, in the normal chest's colour (0.85, 0.62, 0.25).
  const int chestPixels = count(290, 135, 350, 160, [](Rgb c) {
    // The colour times 255 gives (217, 158, 64). The 25 either way leaves room for some shading.
    return std::abs(c.r - 217) < 25 && std::abs(c.g - 158) < 25 && std::abs(c.b - 64) < 25;
  });
  EXPECT_GT(chestPixels, 200) << "the chest in the view";
  // The Take and Banish buttons in their colours.
  Rgb take = at(277, 257);
  // The two sample points lie 43 pixels either side of the centre column. Comparing one channel
  // with another holds for any shade of the button colours.
  EXPECT_GT(take.g, take.r) << "Take is green";
  Rgb banish = at(363, 257);
  EXPECT_GT(banish.r, banish.g) << "Banish is red";
}

// A chest in reach in front of the player: its price prompt hangs above it in the affordable gold
// colour with the Interact action's keys below, and turns red once the gold falls short.
TEST_F(ChestWindowScreenshotTest, AHoveredChestShowsItsPriceAboveItInGoldAndInRedWithoutTheGold) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::StartRenderer(false, 640, 360);
  QR_NEED_OFFSCREEN_GL();
  ASSERT_EQ(testsupport::BootIntoFirstMapStage(400), "");
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);
  engine::Engine::RunFrames(30);

  engine::GameObject* chestObject = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal));
  chestObject->transform().SetPosition(player->transform().position() + player->transform().forward() * 3.0f);
  auto* chest = chestObject->GetComponent<InteractableChest>();
  const int price = chest->GetPrice();
  // Exactly the price, so that taking away a single coin later is enough to make the chest too
  // expensive.
  player->inventory->ChangeGold(price - static_cast<int>(player->inventory->gold()));
  engine::Engine::RunFrames(30);  // past the 0.3 s scale-in
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_EQ(detector->currentInteractable.get(), chest);
  ASSERT_TRUE(detector->uiParent && detector->t_interact) << "the player's detector has its prompt";
  ASSERT_TRUE(detector->uiParent->gameObject().activeInHierarchy());
  // A scale of 1 shows that the scale-in has ended; a smaller prompt would have fewer pixels to
  // count.
  EXPECT_FLOAT_EQ(detector->uiParent->localScale().x, 1);
  EXPECT_EQ(detector->t_interact->text(), std::to_string(price) + "<sprite name=gold></color>");
  EXPECT_EQ(detector->t_interact->color, InteractableChest::affordableColor);
  auto* glyph = dynamic_cast<MyGlyphDisplay*>(detector->glyphContainer.get());
  ASSERT_NE(glyph, nullptr);
  ASSERT_TRUE(glyph->t_text);
  EXPECT_EQ(glyph->t_text->text(), MyGlyphDisplay::ActionText("Interact"));
  // The separator before the E means the text lists at least one other binding ahead of that key.
  EXPECT_NE(glyph->t_text->text().find(" / E"), std::string::npos) << glyph->t_text->text();

  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  // Gives pixels for x and y and the depth for z. A point behind the camera would have a negative
  // z and a meaningless position on the screen.
  const engine::Vector3 anchor = camera->WorldToScreenPoint(detector->uiParent->position());
  ASSERT_GT(anchor.z, 0) << "the prompt is in front of the camera";
  // Screen y counts up from the bottom and image rows count down from the top, so y is flipped: a
  // y of 200 becomes row 160.
  const int cx = static_cast<int>(anchor.x), cy = 360 - static_cast<int>(anchor.y);
  // Keeps the prompt well inside the picture. A box of 90 either side can still pass the edge by a
  // few pixels, as at cx = 85, which is why count clamps its bounds.
  ASSERT_TRUE(cx > 80 && cx < 560 && cy > 40 && cy < 320) << cx << "," << cy;

  // Takes a picture under the given name, runs the frame that writes it and returns it decoded.
  // Each call needs its own name, or the second picture would replace the first.
  auto shoot = [&](const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrames(1);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  };
  // Takes the image as an argument, since the gold and the red picture are measured with the same
  // boxes.
  auto count = [&](const auto& image, int x0, int y0, int x1, int y1, auto&& pred) {
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(359, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(639, x1); ++x) {
        const uint8_t* p = image->At(x, y);
        n += pred(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      }
    return n;
  };
  // A loose match, because smoothed text edges blend with the stage behind them.
  auto near = [](Rgb c, int r, int g, int b) {
    return std::abs(c.r - r) < 40 && std::abs(c.g - g) < 40 && std::abs(c.b - b) < 45;
  };
  // The text sits a little above the prompt's anchor, the keys below it.
  auto isRed = [](Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; };
  auto gold = shoot("chest_prompt_gold.png");
  ASSERT_TRUE(gold);
  const int goldText = count(gold, cx - 90, cy - 50, cx + 90, cy + 5, [&](Rgb c) { return near(c, 255, 215, 69); });
  EXPECT_GT(goldText, 60) << "the price in (255, 215, 69) above the chest";
  // The stage may have red of its own inside this box, so its count is taken while the price is
  // still gold and serves as the baseline for the red picture.
  const int redBefore = count(gold, cx - 90, cy - 50, cx + 90, cy + 5, isRed);  // the stage behind it
  // This box starts at cy + 10 and the price box ends at cy + 5, so no pixel is counted in both.
  const int keys = count(gold, cx - 90, cy + 10, cx + 90, cy + 60, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
  EXPECT_GT(keys, 20) << "the Interact keys below the price";

  player->inventory->ChangeGold(-1);
  // The prompt is refreshed by the running frames and not by ChangeGold itself, so a few must pass
  // before its text and colour are read.
  engine::Engine::RunFrames(3);
  EXPECT_EQ(detector->t_interact->text(), "<color=red>" + std::to_string(price) + "<sprite name=gold></color>");
  EXPECT_EQ(detector->t_interact->color, InteractableChest::cantAffordColor);
  auto red = shoot("chest_prompt_red.png");
  ASSERT_TRUE(red);
  const int redText = count(red, cx - 90, cy - 50, cx + 90, cy + 5, isRed);
  // Red must grow by more than 60 pixels over the baseline, so red scenery alone cannot pass the
  // check.
  EXPECT_GT(redText, redBefore + 60) << "the price turns red without the gold";
  // Only the coin keeps its gold.
  EXPECT_LT(count(red, cx - 90, cy - 50, cx + 90, cy + 5, [&](Rgb c) { return near(c, 255, 215, 69); }), goldText);
}

}  // namespace
