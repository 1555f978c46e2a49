// The purchase card in the program's own window (offscreen GL): a character bought in the unlocks
// browser (its purchase announcement) brings the card over the main menu with the character's icon
// and name, its kind and the green check; a click on the dimmed background closes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/game_boot.h"
#include "core/data/data_manager.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "run/boot/run_hooks.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/menus/item_purchased_ui.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/progress_buttons.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 640, kHeight = 360;

// Boots the program on a temporary data folder for each test and drives it frame by frame. Nothing
// advances between calls to Frames, so each wait in the test is a count of frames at 60 per
// second.
class PurchaseCardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument, 0, keeps a driver that the environment already names. It has to be set
    // before the boot opens a window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
  }
  void TearDown() override {
    testsupport::EndRealBootTest();
    // Puts the hooks back after the reset, for tests that run later in the same process.
    InstallRunHooks();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  // The capture is only requested here; the frame run after it draws and writes the file, so
  // reading before that frame would find no picture.
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    Frames(1);
    // Optional copy for looking at the picture by hand, since the temporary folder does not last.
    // The target folder must exist, or copy_file throws.
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      fs::copy_file(png, std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }
  // Pixels of a screen rect (bottom-left origin) that pass `test`.
  static int Count(const testsupport::PngImage& image, engine::Rect r,
                   const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    // The rect counts y upwards and the image counts rows downwards, hence the flip: y 0 of a
    // 360-pixel image is row 359. The far edges are excluded, so a rect as large as the screen
    // stays inside the image; nothing clips a larger one.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        n += test(image.At(x, image.height - 1 - y)) ? 1 : 0;
    return n;
  }

  testsupport::TempFolder temp;
};

TEST_F(PurchaseCardWindowTest, ABoughtCharacterSpringsInOverTheMenuAndAClickClosesIt) {
  GameBootOptions options;
  options.contentDir = testsupport::ContentDir();
  options.width = kWidth;
  options.height = kHeight;
  ASSERT_EQ(BootGame(options), 0);
  QR_NEED_OFFSCREEN_GL();
  engine::Engine::SetVirtualRealTime(true);
  engine::ScriptedInput* device = testsupport::UseScriptedInput();
  int opened = 0;
  const auto token = MainMenu::A_MenuOpened.AddLambda([&] { ++opened; });
  // Waits at most 20 seconds of engine time, 1200 frames, and stops at the first opening.
  for (int i = 0; i < 60 * 20 && !opened; ++i) Frames(1);
  // The handler refers to a local counter, so it must not stay subscribed after the test returns.
  MainMenu::A_MenuOpened.RemoveToken(token);
  ASSERT_EQ(opened, 1);
  Frames(30);
  ItemPurchasedUI* card = engine::FindObjectOfType<ItemPurchasedUI>();
  ASSERT_NE(card, nullptr) << "the menu scene holds the card";
  ASSERT_FALSE(card->content->activeSelf());

  ASSERT_NE(DataManager::Instance, nullptr);
  const std::shared_ptr<CharacterData>* found = DataManager::Instance->characterData.Find(ECharacter::Fox);
  ASSERT_NE(found, nullptr);
  std::shared_ptr<CharacterData> bought = *found;
  ASSERT_NE(bought, nullptr);
  // Raises the announcement directly, so the test needs no silver and no clicks through the
  // unlocks browser.
  UnlocksFooter::A_Purchased.Raise(bought.get());
  Frames(90);  // the 0.1 s wait, the fade and the spring
  ASSERT_TRUE(card->content->activeSelf());
  EXPECT_EQ(card->itemNameText->text(), bought->GetName());
  EXPECT_NE(card->extraText->text().find("<sprite name=\"Check\" color=#04ff00>"), std::string::npos);
  EXPECT_NEAR(card->background->crossFadeAlpha, 0.99f, 1e-4f);
  std::optional<testsupport::PngImage> shot = Shot("purchase_card.png");
  ASSERT_TRUE(shot.has_value());
  // The menu behind is dimmed nearly black; the check mark is green.
  const engine::Rect screen{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
  // Dark means near black in all three channels. More than half of the 230400 pixels must pass,
  // which leaves room for the card itself.
  const int dark = Count(*shot, screen, [](const uint8_t* p) { return p[0] < 30 && p[1] < 30 && p[2] < 35; });
  EXPECT_GT(dark, kWidth * kHeight / 2) << "the background dims the menu";
  const engine::Rect line = engine::RectTransformUtility::ScreenRect(*card->extraText->rectTransform());
  // The check's colour 04ff00 is 4, 255, 0. The looser limits also accept edge pixels blended with
  // the dark background, while white text fails on red and blue.
  const int green = Count(*shot, line, [](const uint8_t* p) { return p[1] > 180 && p[0] < 90 && p[2] < 90; });
  EXPECT_GT(green, 10) << "the green check after the purchased line";

  const engine::Rect bg = engine::RectTransformUtility::ScreenRect(*card->background->rectTransform());
  // Aims 20 pixels inside the background's bottom-left corner, away from the middle of the screen.
  device->MoveMouse({bg.x + 20, bg.y + 20});
  Frames(2);
  // Press and release fall in different frames, so the interface sees the button go down before it
  // comes up.
  device->MouseButton(0, true);
  Frames(1);
  device->MouseButton(0, false);
  Frames(4);
  EXPECT_FALSE(card->content->activeSelf()) << "a click on the background closes the card";
}

}  // namespace
