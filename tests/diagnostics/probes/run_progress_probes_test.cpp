// The progress, boss and input tip probes inside a real boot: what they put back, what they
// refuse, and the file the progress probe goes through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/time/my_time.h"
#include "diagnostics/booted_stage.h"
#include "diagnostics/probes/progress_probe.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "interactables/portals.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/input_tip_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/victory_screen.h"

namespace {

std::string WithoutWhitespace(const std::string& text) {
  std::string out;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
      out += c;
    } else if (c != ' ' && c != '\n') {
      out += c;
    }
  }
  return out;
}

// What the probe must leave as it found: the real menu progress, the run's tier, the run timer
// and the tracker's victory flag.
struct RunProgressState {
  MenuMeta meta;
  int tier = 0;
  float runTimer = 0;
  bool victory = false;

  static RunProgressState Take() {
    RunProgressState s;
    s.meta = SaveManager::Instance->progression->menuMeta;
    s.tier = MapController::runConfig->mapTierIndex;
    s.runTimer = MyTime::runTimer;
    s.victory = ChallengesTracker::victory;
    return s;
  }
};

// The real progress is made recognisable, so that a probe which forgot to put it back shows.
void MarkRealProgress() {
  MenuMeta& meta = SaveManager::Instance->progression->menuMeta;
  meta.hasVisitedShop = true;
  meta.GetMapProgress(EMap::Desert).CompleteTier(2);
  MyTime::runTimer = 5;
  ChallengesTracker::victory = false;
}

void ExpectRestored(const RunProgressState& before) {
  const RunProgressState after = RunProgressState::Take();
  EXPECT_TRUE(after.meta == before.meta) << "the real menu progress is back";
  EXPECT_EQ(after.tier, before.tier);
  // The frame the probe ran in went on playing.
  EXPECT_NEAR(after.runTimer, before.runTimer, 0.05f);
  EXPECT_EQ(after.victory, before.victory);
}

class RunProgressProbes : public harnesstest::BootedStageTest {
 protected:
  // Up to `seconds` of real time after the stage controller's creation step; the dispatcher
  // starts its probes at 12 s.
  void RunTo(float seconds) {
    while (Now() < seconds) engine::Engine::RunFrame(1.0 / 60);
  }
  // Frame by frame until the progress probe has run (its line or its failure), taking the run's
  // state before each frame: what the probe found is the last state taken.
  RunProgressState RunProbe();
};

RunProgressState RunProgressProbes::RunProbe() {
  RunProgressState before = RunProgressState::Take();
  while (Now() < 15 && Count("Progress probe:") == 0 && !HasError()) {
    before = RunProgressState::Take();
    engine::Engine::RunFrame(1.0 / 60);
  }
  return before;
}

TEST_F(RunProgressProbes, ProgressProbeReportsTheReReadTierAndPutsTheRunBack) {
  Boot({"--ez", "quillrun_progress_probe", "true"});
  RunTo(11);
  MarkRealProgress();
  const std::string path = ProgressProbe::FilePath();
  const RunProgressState before = RunProbe();

  ASSERT_EQ(Count("Progress probe:"), 1);
  EXPECT_EQ(With("Progress probe:")[0].text,
            "Progress probe: premature=False, completed=True, highest=0, runs=1, character=True, "
            "nextNotification=True, score=9, time=220, charXp=5, charRuns=1");
  ExpectRestored(before);
  EXPECT_FALSE(std::filesystem::exists(path)) << "the probe's file is gone";
  struct stat folder {};
  ASSERT_EQ(::stat(engine::CurrentAppFolders().cacheTmp.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the file's folder is the data folder's own";
}

TEST_F(RunProgressProbes, ProgressProbeReplacesAFileLeftByAnInterruptedRun) {
  Boot({"--ez", "quillrun_progress_probe", "true"});
  RunTo(11);
  const std::string path = ProgressProbe::FilePath();
  std::filesystem::create_directories(engine::CurrentAppFolders().cacheTmp);
  { std::ofstream(path) << "left over"; }
  RunProbe();
  EXPECT_EQ(Count("Progress probe: premature=False, completed=True"), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RunProgressProbes, ProgressProbeReplacesALinkWithoutFollowingIt) {
  Boot({"--ez", "quillrun_progress_probe", "true"});
  RunTo(11);
  const std::string target = temp.path() + "/victim.txt";
  { std::ofstream(target) << "keep me"; }
  const std::string path = ProgressProbe::FilePath();
  std::filesystem::create_directories(engine::CurrentAppFolders().cacheTmp);
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  RunProbe();

  EXPECT_EQ(Count("Progress probe: premature=False, completed=True"), 1);
  std::ifstream in(target);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep me") << "the link's target was not written";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

TEST_F(RunProgressProbes, ProgressProbeWhoseReadBackFailsStillPutsTheRunBack) {
  Boot({"--ez", "quillrun_progress_probe", "true"});
  RunTo(11);
  MarkRealProgress();
  const std::string path = ProgressProbe::FilePath();
  engine::FaultyFileSystem faulty(engine::FileSystem::Current());
  faulty.FailKind(engine::FsOp::ReadAll, EIO);
  RunProgressState before;
  {
    engine::ScopedFileSystem scoped(faulty);
    before = RunProbe();
  }
  EXPECT_TRUE(HasError()) << "the failed read ends the probe";
  EXPECT_EQ(Count("Progress probe:"), 0) << "no result line after a failed read";
  ExpectRestored(before);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RunProgressProbes, TheProbeFileIsTheSaveTextWithoutItsWhitespace) {
  MenuMeta meta;
  MapProgress& forest = meta.GetMapProgress(EMap::Forest);
  forest.lastSelectTier = 1;
  forest.CompleteTier(1);
  forest.tierCompletionsWithCharacters[1].Add(ECharacter::Fox);
  forest.numRunsByTier[1] = 1;
  forest.tierHighscores[1] = 9;
  forest.tierFastestTimes[1] = 220;
  const engine::json::Value json = meta.ToJson();
  const std::string compact = engine::json::WriteCompact(json);
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  EXPECT_EQ(compact, WithoutWhitespace(engine::json::WriteSave(json)));
  EXPECT_NE(compact.find("\"tierFastestTimes\":{\"1\":220.0}"), std::string::npos) << compact;

  auto parsed = engine::json::Parse(compact);
  ASSERT_TRUE(parsed) << parsed.message();
  MenuMeta read;
  ASSERT_TRUE(read.ReadJson(*parsed, "probe"));
  EXPECT_TRUE(read == meta);
}

TEST_F(RunProgressProbes, BossProbeOnAStageWithoutAnAltarWritesOnlyThatLine) {
  Boot({"--ez", "quillrun_boss_probe", "true"});
  RunTo(11);
  for (InteractableBossSpawner* altar : engine::FindObjectsOfType<InteractableBossSpawner>(true))
    engine::Destroy(altar->gameObject());
  RunTo(14);
  std::vector<std::string> boss;
  for (const auto& line : lines)
    if (line.text.starts_with("Boss probe")) boss.push_back(line.text);
  ASSERT_EQ(boss.size(), 1u);
  EXPECT_EQ(boss[0], "Boss probe: altar missing");
}

TEST_F(RunProgressProbes, InputTipShowsWithTipsSwitchedOffAndTheSettingComesBack) {
  // Switched off before the run: the run start queues none of its own tips.
  beforeRun = [] { SaveManager::Instance->config->cfGameSettings.show_tips = 0; };
  Boot({"--ez", "quillrun_input_tip_probe", "true"});
  RunTo(20.5f);
  ASSERT_EQ(Count("Input tip probe:"), 1);
  const std::string line = With("Input tip probe:")[0].text;
  EXPECT_NE(line.find("active=True"), std::string::npos) << line;
  EXPECT_NE(line.find("text=Jump"), std::string::npos) << line;
  EXPECT_NE(line.find("labelVisible=True"), std::string::npos) << line;
  EXPECT_EQ(SaveManager::Instance->config->cfGameSettings.show_tips, 0)
      << "7 s after the start it is off again";
}

TEST_F(RunProgressProbes, TheVictoryCardIsDrawnOverTheStageWithItsTierTitle) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  windowed = true;
  options.fixedDt = true;  // the window's frames on the virtual clock, as headless
  options.width = 480;
  options.height = 270;
  Boot({"--ez", "quillrun_victory_probe", "true"});
  QR_NEED_OFFSCREEN_GL();
  // The probe shows the card at 12 s and reads it 2 s later; the shot comes once it faded in.
  auto card = [] {
    UiManager* ui = UiManager::Instance.get();
    DeathScreen* screen = ui ? ui->deathScreen.get() : nullptr;
    engine::GameObject* panel = screen ? screen->victoryScreen.get() : nullptr;
    return panel ? panel->GetComponentInChildren<VictoryScreen>(true) : nullptr;
  };
  // The stage is drawn again once the card is up: the shot shows it over the stage.
  while (Now() < 16 && !(card() && card()->content.get() && card()->content->activeInHierarchy())) {
    HideStage(true);
    engine::Engine::RunFrame(1.0 / 60);
  }
  HideStage(false);
  ASSERT_TRUE(card() && card()->content->activeInHierarchy()) << "the card opened";
  RunSeconds(1.2);
  ASSERT_EQ(Count("Victory probe:"), 0) << "still open";
  const std::string png = temp / "victory.png";
  engine::RenderSystem::CaptureScreenshot(png);
  engine::Engine::RunFrame(1.0 / 60);
  if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::filesystem::path(dir) / "victory.png",
                               std::filesystem::copy_options::overwrite_existing);
  const std::optional<testsupport::PngImage> image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png;

  VictoryScreen* shown = card();
  ASSERT_TRUE(shown && shown->background.get() && shown->t_score.get());
  // Pixels of the screen rect of `graphic` whose colour is within `tolerance` of `want` (any
  // colour at all with a negative tolerance: those that differ from `want` by more).
  auto pixels = [&](const engine::Graphic& graphic, engine::Color want, int tolerance) {
    const engine::Rect r = engine::RectTransformUtility::ScreenRect(*graphic.rectTransform());
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y));
         y < std::min(image->height, static_cast<int>(r.y + r.height)); ++y)
      for (int x = std::max(0, static_cast<int>(r.x));
           x < std::min(image->width, static_cast<int>(r.x + r.width)); ++x) {
        const uint8_t* p = image->At(x, image->height - 1 - y);
        const int d = std::abs(p[0] - static_cast<int>(want.r * 255)) +
                      std::abs(p[1] - static_cast<int>(want.g * 255)) +
                      std::abs(p[2] - static_cast<int>(want.b * 255));
        n += tolerance >= 0 ? d <= tolerance : d > -tolerance;
      }
    return std::pair<int, int>{
        n, std::max(0, static_cast<int>(r.width)) * std::max(0, static_cast<int>(r.height))};
  };
  const auto [backdrop, area] = pixels(*shown->background, VictoryScreen::GetBackgroundColor(), 40);
  ASSERT_GT(area, 0);
  EXPECT_GT(backdrop, area / 3) << "the card's dark tier backdrop fills its rect";
  const auto [title, titleArea] = pixels(*shown->t_score, shown->t_score->color, 60);
  ASSERT_GT(titleArea, 0);
  EXPECT_GT(title, 20) << "the tier title's glyphs in their colour: " << shown->t_score->text();
  const auto [bright, brightArea] = pixels(*shown->t_score, VictoryScreen::GetBackgroundColor(), -120);
  EXPECT_GT(bright, 20) << "they stand out of the backdrop";
}

}  // namespace
