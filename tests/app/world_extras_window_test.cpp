// The world's extras as the window shows them, in one seeded desert run on offscreen GL: the seed's
// first planned sandstorm comes and its dust and fog hide the sky; then the forest's first stage
// grows its grass on the floor, many blades at high quality and few at low.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "progression/saves/save_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/gl_guard.h"
#include "support/real_boot.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"
#include "ui/menus/current_settings.h"
#include "world/grass_chunk_manager.h"
#include "world/map_events.h"
#include "world/map_info.h"
#include "world/spawn_player_portal.h"
#include "world/world_volumes.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;

struct Rgb {
  int r, g, b;
};

class WorldExtrasWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { TearDown(); }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
  }

  bool Start(std::vector<const char*> args) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    temp = std::make_unique<testsupport::TempFolder>();
    if (!testsupport::UseFreshDataFolder(temp->path()).empty()) return false;
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    args.insert(args.begin(), "quillrun");
    auto parsed = engine::ParseCommandLine(static_cast<int>(args.size()), args.data());
    if (!parsed) return false;
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    if (BootGame(boot) != 0) return false;
    testsupport::UseScriptedInput();
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
    if (StartGameRun(boot) != 0) return false;
    for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frame();
    return GameManager::Instance && GameManager::Instance->isPlaying;
  }
  // One frame: the player cannot be hurt and reward windows are closed without a choice.
  void Frame(double dt = 1.0 / 60) {
    if (MyPlayer* player = MyPlayer::Instance.get()) {
      player->isInvincible = true;
      player->damageCooldownOverAtTime = 1e9f;
    }
    engine::Engine::RunFrame(dt);
    if (!MyTime::paused) return;
    if (EncounterWindows* windows = engine::FindObjectOfType<EncounterWindows>();
        windows && windows->activeEncounterWindow)
      windows->RewardFinished();
  }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }

  // The next frame's pixels (kept as a PNG under QUILLRUN_KEEP_SCREENSHOT_DIR).
  std::vector<uint8_t> Shot(const std::string& name) {
    const std::string png = temp->path() + "/" + name;
    engine::RenderSystem::CaptureScreenshot(png);
    Frame();
    int w = 0, h = 0;
    auto read = engine::RenderSystem::ReadScreenPixels(w, h);
    EXPECT_TRUE(read) << read.message();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      EXPECT_TRUE(engine::RenderSystem::SaveScreenshot(std::string(keep) + "/" + name));
    return read ? std::move(*read) : std::vector<uint8_t>{};
  }
  // The share of the pixels of rows [y0, y1) (from the top) that pass `test`.
  template <class Test>
  static float Share(const std::vector<uint8_t>& p, int y0, int y1, Test&& test) {
    if (p.size() < static_cast<std::size_t>(kWidth * kHeight * 4)) return 0;
    int n = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kWidth; ++x, ++all) {
        const uint8_t* c = &p[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
        n += test(Rgb{c[0], c[1], c[2]}) ? 1 : 0;
      }
    return static_cast<float>(n) / static_cast<float>(all);
  }

  std::unique_ptr<testsupport::TempFolder> temp;
  GameBootOptions boot;
};

TEST_F(WorldExtrasWindowTest, InAStormAndInTheGrassTheWindowShowsEachLook) {
  ASSERT_TRUE(Start({"--test-run", "Desert", "--seed", "1", "--width", "320", "--height", "180"}));
  QR_NEED_OFFSCREEN_GL();
  Frames(90);  // the letterbox bars have slid out
  auto isSky = [](Rgb c) { return c.b > 120 && c.b > c.g + 10 && c.g >= c.r; };
  const std::vector<uint8_t> clear = Shot("desert_clear.png");
  EXPECT_GT(Share(clear, 0, 30, isSky), 0.8f) << "a clear sky above";

  // The seed's first storm comes on the stage timer.
  for (int i = 0; i < 60 * 60 && !MapEventsDesert::IsActiveStorm(); ++i) Frame(1.0 / 20);
  ASSERT_TRUE(MapEventsDesert::IsActiveStorm()) << "the seed plans a storm in the first minute";
  Frames(80, 1.0 / 20);  // the fog is thick after 3 s
  EXPECT_NEAR(engine::RenderSettings::fogDensity, 0.03f, 1e-4f);
  const std::vector<uint8_t> storm = Shot("desert_storm.png");
  // The sky's blue is gone under a dull, warm grey: no channel above red, blue lowest.
  auto isDust = [](Rgb c) { return c.r >= c.b && c.g >= c.b && c.r + 2 >= c.g && c.b > 60; };
  EXPECT_LT(Share(storm, 0, 30, isSky), 0.05f) << "no sky shows through the storm";
  EXPECT_GT(Share(storm, 0, 30, isDust), 0.8f) << "a dusty haze where the sky was";
  if (HasFailure()) return;

  // The forest's first stage: its grass stands on the floor around the player.
  auto config = std::make_shared<RunConfig>();
  for (const auto& m : DataManager::Instance->maps)
    if (m->eMap == EMap::Forest) config->mapData = m;
  ASSERT_TRUE(config->mapData);
  int closed = 0;
  SpawnPlayerPortal::A_PortalClosed.AddLambda([&] { ++closed; });
  MapController::StartNewMap(config);
  for (int i = 0; i < 900 && closed == 0; ++i) Frame();
  ASSERT_EQ(closed, 1);
  Frames(90);
  GrassChunkManager* grass = engine::FindObjectOfType<GrassChunkManager>();
  ASSERT_TRUE(grass && grass->gameObject().activeInHierarchy());
  CurrentSettings* settings = CurrentSettings::Instance.get();
  ASSERT_TRUE(settings && SaveManager::Instance && SaveManager::Instance->config);
  auto quality = [&](int q) {
    settings->BetterUpdateCfSettings("grass_quality", std::any(static_cast<int32_t>(q)),
                                     SaveManager::Instance->config->cfVideoSettings);
    Frame();
  };
  quality(2);
  ASSERT_GT(grass->BladeCount(), 0) << "blades on the forest's floor";
  ASSERT_TRUE(grass->allGrassBuffer) << "drawn from its buffer";
  Shot("forest_grass_high.png");
  // The grass's diagnostic colour shows every blade pixel, whatever stands behind it.
  engine::Material* material = grass->grassMaterial.get();
  ASSERT_NE(material, nullptr);
  material->SetFloat("_GrassDebug", 1);
  auto isBlade = [](Rgb c) { return c.r > 240 && c.g < 20 && c.b > 240; };
  const float high = Share(Shot("forest_grass_high_marked.png"), 0, kHeight, isBlade);
  quality(0);
  const float low = Share(Shot("forest_grass_low_marked.png"), 0, kHeight, isBlade);
  material->SetFloat("_GrassDebug", 0);
  EXPECT_GT(high, 0.02f) << "blades fill part of the picture at high quality";
  EXPECT_GT(low, 0.0f) << "some blades at low quality";
  EXPECT_GT(high, low * 4) << "far more blades at high quality than at low";
}

}  // namespace
