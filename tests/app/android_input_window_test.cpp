// The touch overlay played in the program's own window (SDL's offscreen driver, GL), with fingers
// put on the screen as SDL touch events, after the launcher chose touch controls: the overlay
// stays out of the menu, then on a stage a drag up on Move runs the player forward, a tap on Jump
// jumps, a drag on Look turns the camera and Pause opens the pause window. The shots are checked by
// pixels (QUILLRUN_KEEP_SCREENSHOT_DIR keeps them); under CI a missing GL context is a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/time/my_time.h"
#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "platform/android/input/android_touch_controls.h"
#include "platform/android/input/android_touch_input.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "progression/saves/save_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/pause_ui.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kDt = 1.0 / 60;

class AndroidInputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    AndroidTouchInput::Clear();
    engine::SetAppFolders({});
  }

  static void Frame() { engine::Engine::RunFrame(kDt); }
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }
  // A finger at a screen point (pixels from the bottom-left), as SDL reports a touch screen's.
  static void Finger(int id, TouchPhase phase, Vector2 at) {
    ASSERT_TRUE(engine::sdl_events::PushTouch(id, phase, at.x / kWidth, 1.0f - at.y / kHeight));
  }
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / (name + ".png");
    engine::RenderSystem::CaptureScreenshot(png);
    Frame();
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }
  static const uint8_t* Pixel(const testsupport::PngImage& image, Vector2 at) {
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    return image.At(x, image.height - 1 - y);
  }
  // The centre of a layout element on this screen.
  static Vector2 Centre(const char* name) {
    for (const auto& e : AndroidTouchControls::Layout())
      if (std::string_view(e.name) == name)
        return Vector2{e.right ? static_cast<float>(kWidth) : 0.0f,
                       e.top ? static_cast<float>(kHeight) : 0.0f} +
               e.position * (2.0f / 3.0f);
    return {};
  }
  // Of the pixels of a ring around `centre` (radii in pixels), the share whose colour is the
  // disc's fill blended over what the same pixel showed without the overlay.
  static float BlendShare(const testsupport::PngImage& with, const testsupport::PngImage& without,
                          Vector2 centre, float inner, float outer, engine::Color fill) {
    int n = 0, match = 0;
    for (int dy = -static_cast<int>(outer); dy <= outer; dy += 3)
      for (int dx = -static_cast<int>(outer); dx <= outer; dx += 3) {
        const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        if (d < inner || d > outer) continue;
        const Vector2 at = centre + Vector2(static_cast<float>(dx), static_cast<float>(dy));
        const uint8_t* a = Pixel(with, at);
        const uint8_t* b = Pixel(without, at);
        const float f[3] = {fill.r, fill.g, fill.b};
        bool ok = true;
        for (int c = 0; c < 3; ++c) {
          const float want = fill.a * f[c] * 255 + (1 - fill.a) * b[c];
          ok = ok && std::fabs(a[c] - want) <= 14;
        }
        ++n;
        match += ok ? 1 : 0;
      }
    return n ? static_cast<float>(match) / static_cast<float>(n) : 0;
  }

  testsupport::TempFolder temp;
};

TEST_F(AndroidInputWindowTest, FingersPlayTheStageThroughTheOverlay) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::vector<const char*> argv = {"quillrun",  "--seed",     "5",    "--dt",
                                   "0.0166667", "--test-run", "--ei", "quillrun_launcher_touch_mode",
                                   "1"};
  auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  ASSERT_TRUE(parsed) << parsed.message();
  engine::LaunchExtras::Instance() = parsed->extras;
  SeedRandomSources(*parsed);
  const GameBootOptions boot = BootOptionsFrom(*parsed, testsupport::ContentDir());
  ASSERT_EQ(BootGame(boot), 0);
  QR_NEED_OFFSCREEN_GL();
  ASSERT_TRUE(RunUntil([] { return MapController::IsMainMenu(); }, 20));
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_EQ(SaveManager::Instance->config->cfControlSettings.touch_controls, 1) << "the launcher's choice";
  auto menu = Shot("menu");
  ASSERT_TRUE(menu);
  EXPECT_FALSE(AndroidTouchControls::OverlayShown()) << "no overlay in the menu";

  ASSERT_EQ(StartGameRun(boot), 0);
  ASSERT_TRUE(RunUntil(
      [] {
        return GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance &&
               MyPlayer::Instance->hasStarted;
      },
      20));
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_TRUE(AndroidTouchControls::OverlayShown());

  // The discs over the stage: the same frame's picture without the overlay, then with it.
  SaveManager::Instance->config->cfControlSettings.touch_controls = 0;
  Frame();
  auto bare = Shot("stage-bare");
  SaveManager::Instance->config->cfControlSettings.touch_controls = 1;
  Frame();
  auto shown = Shot("stage-overlay");
  ASSERT_TRUE(bare && shown);
  const auto& layout = AndroidTouchControls::Layout();
  // Between the knob and the rim for the sticks; inside the rim, outside the label, for Pause.
  EXPECT_GT(BlendShare(*shown, *bare, Centre("Move"), 40, 76, layout[0].fill), 0.8f)
      << "the Move stick's disc";
  EXPECT_GT(BlendShare(*shown, *bare, Centre("Look"), 40, 76, layout[1].fill), 0.8f)
      << "the Look stick's disc";
  EXPECT_GT(BlendShare(*shown, *bare, Centre("Jump"), 30, 46, layout[2].fill), 0.8f)
      << "the Jump button's disc";
  EXPECT_LT(BlendShare(*menu, *menu, Centre("Move"), 40, 76, layout[0].fill), 0.2f)
      << "nothing blended in the menu";

  // Move dragged up: the knob follows about 57 px, and the player runs forward.
  MyPlayer* player = MyPlayer::Instance.get();
  const engine::Vector3 start = player->transform().position();
  const engine::Vector3 forward = PlayerCamera::Instance->transform().forward();
  const Vector2 move = Centre("Move");
  // The knob is shot with the world held still (game time scale 0), so that only the overlay
  // changes between the two pictures, whatever stands behind the stick.
  MyTime::timeScale = 0;
  Finger(1, TouchPhase::Began, move);
  Frame();
  auto centred = Shot("move-centred");
  Finger(1, TouchPhase::Moved, move + Vector2(0, 150));
  Frame();
  auto dragging = Shot("move-drag");
  MyTime::timeScale = 1;
  ASSERT_TRUE(centred && dragging);
  // The knob's light disc (its colour and alpha as the overlay draws it) now sits 85.75 x 2/3 px
  // up, over the stick where it was not before, and has left the centre.
  const engine::Color knob{0.88f, 0.94f, 0.82f, 0.48f};
  const Vector2 up = move + Vector2(0, 85.75f * 2.0f / 3.0f);
  EXPECT_GT(BlendShare(*dragging, *centred, up, 0, 24, knob), 0.8f) << "the knob up the stick";
  EXPECT_GT(BlendShare(*centred, *dragging, move, 0, 24, knob), 0.8f) << "the knob gone from the centre";
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(AndroidTouchInput::Move.magnitude(), 1, 1e-3);
  const engine::Vector3 moved = player->transform().position() - start;
  EXPECT_GT(moved.x * forward.x + moved.z * forward.z, 2.0f) << "the player ran forward";
  Finger(1, TouchPhase::Ended, move + Vector2(0, 150));
  for (int i = 0; i < 30; ++i) Frame();

  // A tap on Jump: the player leaves the ground.
  const float groundY = player->transform().position().y;
  Finger(2, TouchPhase::Began, Centre("Jump"));
  Frame();
  Finger(2, TouchPhase::Ended, Centre("Jump"));
  float highest = groundY;
  for (int i = 0; i < 30; ++i) {
    Frame();
    highest = std::max(highest, player->transform().position().y);
  }
  EXPECT_GT(highest, groundY + 0.5f) << "the jump";
  for (int i = 0; i < 60; ++i) Frame();

  // A drag on Look turns the camera.
  const engine::Vector3 before = PlayerCamera::Instance->transform().forward();
  const Vector2 look = Centre("Look");
  Finger(3, TouchPhase::Began, look);
  Frame();
  Finger(3, TouchPhase::Moved, look + Vector2(80, 0));
  for (int i = 0; i < 30; ++i) Frame();
  Finger(3, TouchPhase::Ended, look + Vector2(80, 0));
  Frame();
  const engine::Vector3 after = PlayerCamera::Instance->transform().forward();
  const float cosine = (before.x * after.x + before.z * after.z) /
                       (std::hypot(before.x, before.z) * std::hypot(after.x, after.z));
  const float turned = std::acos(std::clamp(cosine, -1.0f, 1.0f));
  EXPECT_GT(turned, 0.2f) << "radians the camera turned";

  // Pause: the pause window opens and the overlay goes.
  Finger(4, TouchPhase::Began, Centre("Pause"));
  Frame();
  Frame();
  Finger(4, TouchPhase::Ended, Centre("Pause"));
  Frame();
  PauseUi* pause = engine::FindObjectOfType<PauseUi>(true);
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->IsPaused());
  EXPECT_FALSE(AndroidTouchControls::OverlayShown());
  auto paused = Shot("paused");
  ASSERT_TRUE(paused);
}

}  // namespace
