// The monster log in the real program: a first, headless test run (a process of its own) kills
// enemies and saves them; a second start opens the Logs tab in its window (offscreen GL) with the
// mouse, and the log shows the killed kinds unlocked, with the hovered kind's walk drawn by the
// preview camera into the detail panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/log_utility.h"
#include "run/boot/run_hooks.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/program_start.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/monster_log.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360;  // small: the software GL of CI draws every frame

// The program headless on a test run for `frames` frames, in the data folder `data`; its exit code.
int PlayHeadless(const fs::path& data, int frames) {
  return testsupport::StartProgram({"--headless", "--seed", "3", "--test-run", "--frames", std::to_string(frames),
                                    "--data-dir", data.string()},
                                   data / "headless-out.txt");
}

class MonsterLogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
  }
  void TearDown() override {
    testsupport::EndRealBootTest();
    InstallRunHooks();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  static bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frames(1);
    return done();
  }
  void Click(const engine::GameObject* go) {
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->activeInHierarchy()) << go->name() << " is not shown";
    const auto* rt = go->GetComponent<engine::RectTransform>();
    device->MoveMouse(engine::RectTransformUtility::ScreenRect(*rt).center());
    Frames(2);
    device->MouseButton(0, true);
    Frames(1);
    device->MouseButton(0, false);
    Frames(4);
  }
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    Frames(1);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      fs::copy_file(png, std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }

  testsupport::TempFolder temp;
  engine::ScriptedInput* device = nullptr;
};

TEST_F(MonsterLogWindowTest, KindsKilledInAnEarlierRunShowUnlockedWithTheirWalkInThePreview) {
  // 45 s of a test run: the starting weapon kills the first waves.
  ASSERT_EQ(PlayHeadless(temp.path(), 60 * 45), 0);

  GameBootOptions options;
  options.contentDir = testsupport::ContentDir();
  options.width = kWidth;
  options.height = kHeight;
  ASSERT_EQ(BootGame(options), 0);
  QR_NEED_OFFSCREEN_GL();
  engine::Engine::SetVirtualRealTime(true);
  device = testsupport::UseScriptedInput();
  int opened = 0;
  const auto token = MainMenu::A_MenuOpened.AddLambda([&] { ++opened; });
  Until([&] { return opened > 0; }, 20);
  MainMenu::A_MenuOpened.RemoveToken(token);
  ASSERT_EQ(opened, 1) << "the main menu did not open";
  const int unlocked = LogUtility::GetNumUnlockedEntries();
  ASSERT_GE(unlocked, 1) << "the first run's kills are in the statistics";
  Frames(30);

  MainMenu* menu = engine::FindObjectOfType<MainMenu>();
  ASSERT_NE(menu, nullptr);
  engine::Transform* logsButton = menu->tabMenu->transform().Find("MainButtons/BtnLogs");
  ASSERT_NE(logsButton, nullptr);
  Click(&logsButton->gameObject());
  ASSERT_TRUE(menu->tabLogs->activeInHierarchy()) << "the Logs tab opened";
  Frames(20);
  LogsUi* logs = engine::FindObjectOfType<LogsUi>();
  ASSERT_NE(logs, nullptr);
  EXPECT_EQ(logs->t_title->text(), "Monster log [" + std::to_string(unlocked) + "/" +
                                       std::to_string(LogUtility::GetNumMaxEntries()) + "]");
  // Every unlocked kind on the first page is named; the rest show dashes.
  int named = 0;
  for (const auto& entry : logs->logEntries) {
    const bool open = LogUtility::IsEntryUnlocked(entry->eEnemy);
    EXPECT_EQ(entry->t_enemyName->text().ends_with("------"), !open) << entry->t_enemyName->text();
    named += open ? 1 : 0;
  }
  // Hover the first unlocked kind of the whole log (flipping pages to it) so the preview shows it.
  EEnemy shown = EEnemy::Skeleton;
  for (const auto& e : engine::EnumEntries<EEnemy>())
    if (LogUtility::IsEntryUnlocked(e.value)) {
      shown = e.value;
      break;
    }
  const int index = static_cast<int>(shown);
  for (int p = 0; p < index / logs->entriesPerPage; ++p) logs->FlipPage(1);
  Frames(2);
  MyButtonLog* entry = logs->logEntries[static_cast<size_t>(index % logs->entriesPerPage)].get();
  ASSERT_EQ(entry->eEnemy, shown);
  entry->StartHover();  // what the pointer's hover does
  Frames(30);
  LogsDisplayEnemy* display = logs->logDisplay.get();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->eEnemy, shown);
  EXPECT_EQ(display->enemyRenderer->texture.get(), display->renderTexture.get()) << "the live preview";
  EXPECT_NE(display->t_killsCounter->text(), "Kills: 0");
  EnemyDisplay* preview = engine::FindObjectOfType<EnemyDisplay>();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->animatedMesh->AnimationMeshes, nullptr);
  EXPECT_EQ(preview->animatedMesh->AnimationMeshes->size(), 4u);
  // The walk moves in the preview: a quarter of a second later (two of its eight steps a second) it
  // shows another mesh.
  const engine::Mesh* before = preview->animatedMesh->Filter->sharedMesh.get();
  Frames(15);
  EXPECT_NE(preview->animatedMesh->Filter->sharedMesh.get(), before);

  // In the picture: the preview box holds the enemy's light body over its dark background, and
  // the main view does not draw the preview enemy.
  std::optional<testsupport::PngImage> shot = Shot("monster_log.png");
  ASSERT_TRUE(shot.has_value());
  const engine::Rect box = engine::RectTransformUtility::ScreenRect(*display->enemyRenderer->rectTransform());
  int body = 0, dark = 0, all = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
      const uint8_t* px = shot->At(x, shot->height - 1 - y);
      body += px[0] > 150 && px[1] > 150 && px[2] > 140 ? 1 : 0;
      dark += px[0] < 40 && px[1] < 40 && px[2] < 50 ? 1 : 0;
      ++all;
    }
  EXPECT_GT(body, all / 20) << "the enemy fills part of the preview";
  EXPECT_GT(dark, all / 4) << "over the preview camera's background";
}

}  // namespace
