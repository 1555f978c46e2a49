// The load-failure window through the real boot: hand-damaged data folders, the window's message,
// and its four ways on (retry, backups, reset, continue without saving) as the player takes them.
#include "ui/menus/config_warning.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/data/data_services.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/json/json.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/saves/stats_save_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Encrypted(const engine::json::Value& json) {
  auto text = SimpleEncryptor::Encrypt(engine::json::WriteSave(json));
  return text.ok() ? *text : std::string();
}

class ConfigWarningBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
    account = fs::path(temp.path()) / "files" / "Saves" / "CloudDir" / "0";
  }
  void TearDown() override { testsupport::EndRealBootTest(); }

  std::string StatsFile() const { return (account / "stats.json").string(); }
  std::string ProgressionFile() const { return (account / "progression.json").string(); }

  void WriteProgression(const fs::path& path, int silver) {
    ProgressionSaveFile progression;
    progression.silver = silver;
    Write(path, Encrypted(progression.ToJson()));
  }
  void WriteStats(const fs::path& path, float runs) {
    StatsSaveFile stats;
    MyStat stat;
    stat.name = "runs";
    stat.value = runs;
    stats.stats.Set("runs", stat);
    Write(path, Encrypted(stats.ToJson()));
  }

  // The program as it starts (headless, without a window), with or without its text tables.
  void Boot(bool withText = true) {
    testsupport::StartRenderer(true, 640, 360);
    ASSERT_EQ(testsupport::StartInput(), "");
    testsupport::UseScriptedInput();
    if (withText)
      testsupport::InstallTextAndBootScene();
    else {
      engine::Localization::SetSource(nullptr);  // no string tables at all
      engine::Localization::Reset();
      RegisterBootScene(testsupport::ContentDir());
    }
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    engine::Engine::RunFrames(2);
  }

  ConfigWarning* Window() { return ConfigWarning::Instance.get(); }

  // The newest prompt of the persistent UI, when one is open.
  DWindowPrompt* Prompt() {
    AlwaysUi* root = AlwaysUi::Instance;
    if (!root || !root->dynamicWindows) return nullptr;
    engine::Transform* parent = root->dynamicWindows->contentParent.get();
    for (int i = parent ? parent->childCount() - 1 : -1; i >= 1; --i)
      if (auto* p = parent->GetChild(i)->gameObject().GetComponent<DWindowPrompt>(); p && !p->finished)
        return p;
    return nullptr;
  }

  // Clicks the window's button of that name the way the pointer or a controller's submit does.
  void Click(const std::string& name) {
    ConfigWarning* w = Window();
    ASSERT_NE(w, nullptr);
    for (engine::Button* b : w->gameObject().GetComponentsInChildren<engine::Button>(true))
      if (b->gameObject().name() == name) {
        b->Press();
        return;
      }
    FAIL() << "no button " << name;
  }

  testsupport::TempFolder temp;
  fs::path account;
};

TEST_F(ConfigWarningBootTest, AStatsFileThatFailsToDecryptIsShownAndResetToAFreshFile) {
  WriteProgression(ProgressionFile(), 321);
  Write(StatsFile(), "AAAA" + std::string(60, 'B'));  // Base64, but not the cipher's padding
  WriteStats(StatsFile() + ".bak", 7);
  const std::string backup = Read(StatsFile() + ".bak");
  // A bare menu scene: the real menu saves the fresh models on arrival, which would hide whether
  // the reset removed the damaged file.
  engine::SceneManager::Register("MainMenu", [] { engine::GameObject::Create("MainMenu"); });
  Boot(false);
  // The game goes on with the damaged file's saving off.
  ASSERT_TRUE(SaveManager::Instance && SaveManager::Instance->savingOff.contains(StatsFile()));
  ConfigWarning* w = Window();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->visible());
  ASSERT_TRUE(w->reason.starts_with("Failed to load stats file: ")) << w->reason;
  EXPECT_EQ(w->configFilePath, StatsFile());
  // Without the text tables every text is the code's English.
  EXPECT_EQ(w->t_warning->text(), "Could not load saved data.\n\n<color=red><size=85%>" + w->reason + "\n" +
                                      StatsFile() + "</size></color>");

  Click("B_Reset");
  DWindowPrompt* prompt = Prompt();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->t_header->text(), "Warning");
  EXPECT_EQ(prompt->t_content->text(), "Reset this file? This removes the current file.");
  EXPECT_TRUE(w->visible()) << "nothing happens before the player accepts";
  EXPECT_TRUE(fs::exists(StatsFile()));
  prompt->Accept();
  engine::Engine::RunFrames(2);

  EXPECT_FALSE(fs::exists(StatsFile()));
  EXPECT_EQ(Read(StatsFile() + ".bak"), backup) << "the backup stays on disk, untouched";
  ASSERT_TRUE(SaveManager::loaded);
  EXPECT_FALSE(w->visible());
  SaveManager* saves = SaveManager::Instance;
  ASSERT_TRUE(saves && saves->stats && saves->progression && saves->config);
  const MyStat* runs = saves->stats->stats.Find("runs");
  EXPECT_TRUE(!runs || runs->value == 0) << "a fresh file, not the backup: " << (runs ? runs->value : -1);
  EXPECT_EQ(saves->progression->silver, 321);
  EXPECT_TRUE(saves->config->otherSettings.hasAcceptedPhotoSensitivity) << "the settings file is kept";
}

TEST_F(ConfigWarningBootTest, TheTablesGiveTheWindowItsOwnTexts) {
  Write(StatsFile(), "not base64 at all ###");
  Boot(true);
  ConfigWarning* w = Window();
  ASSERT_TRUE(w && w->visible());
  const std::string detail = "\n\n<color=red><size=85%>" + w->reason + "\n" + StatsFile() + "</size></color>";
  const std::string text = w->t_warning->text();
  EXPECT_TRUE(text.ends_with(detail)) << text;
  EXPECT_NE(text, "Could not load saved data." + detail) << "our own table entry, not the fallback";
  Click("B_Reset");
  ASSERT_NE(Prompt(), nullptr);
  EXPECT_NE(Prompt()->t_content->text().find(StatsFile()), std::string::npos) << "the entry names the file";
}

TEST_F(ConfigWarningBootTest, LoadBackupsReadsTheProgressionBackupOrFailsAgain) {
  Write(ProgressionFile(), "garbage ###");
  Boot(false);
  ConfigWarning* w = Window();
  ASSERT_TRUE(w && w->visible());
  ASSERT_TRUE(w->reason.starts_with("Failed to load progression file: ")) << w->reason;

  // No backup yet: the main file is read again, fails again, and the window comes back.
  Click("B_LoadBackup");
  EXPECT_FALSE(w->visible());
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(w->visible());
  EXPECT_EQ(w->timesShown, 2);
  EXPECT_EQ(w->configFilePath, ProgressionFile());
  EXPECT_TRUE(SaveManager::Instance->savingOff.contains(ProgressionFile()));

  WriteProgression(ProgressionFile() + ".bak", 55);
  Click("B_LoadBackup");
  engine::Engine::RunFrames(2);
  ASSERT_TRUE(SaveManager::loaded);
  EXPECT_TRUE(SaveManager::Instance->savingOff.empty());
  EXPECT_FALSE(w->visible());
  EXPECT_EQ(SaveManager::Instance->progression->silver, 55);
  // The log says which choice the player took, and for which file.
  const std::vector<std::string> lines = engine::Log::RecentLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.ends_with("Load-failure window: load backup (" + ProgressionFile() + ")");
  }));
}

TEST_F(ConfigWarningBootTest, BackLeadsToContinueWithoutSavingAndThenNothingIsWritten) {
  WriteProgression(ProgressionFile(), 40);
  Write(StatsFile(), "garbage ###");
  Boot(false);
  ConfigWarning* w = Window();
  ASSERT_TRUE(w && w->visible());

  Click("B_Back");
  EXPECT_TRUE(w->visible()) << "the back button asks instead of closing";
  DWindowPrompt* prompt = Prompt();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->t_header->text(), "Warning");
  EXPECT_EQ(prompt->t_content->text(), "Continue without saving?");

  // Everything in the data folder as it is now.
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(temp.path()) / "files"))
    if (e.is_regular_file()) before[e.path().string()] = Read(e.path());

  int loadedEvents = 0;
  const auto token = SaveManager::A_SavesLoaded.AddLambda([&loadedEvents] { ++loadedEvents; });
  prompt->Accept();
  SaveManager::A_SavesLoaded.RemoveToken(token);
  EXPECT_EQ(loadedEvents, 1);
  EXPECT_FALSE(w->visible());
  ASSERT_TRUE(SaveManager::loaded);
  SaveManager* saves = SaveManager::Instance;
  EXPECT_TRUE(saves->usingNoSave);
  EXPECT_EQ(saves->progression->silver, 0) << "default models";

  // The rest of the app's run: saves asked for, a pause, the quit.
  saves->progression->silver = 999;
  saves->SaveProgression();
  saves->SaveStats();
  saves->SaveConfig();
  engine::Engine::RunFrames(10);
  engine::Application::Quit();
  engine::Engine::RunFrames(1);

  std::map<std::string, std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(temp.path()) / "files"))
    if (e.is_regular_file()) after[e.path().string()] = Read(e.path());
  EXPECT_EQ(after, before);
}

TEST_F(ConfigWarningBootTest, AResetOfAFolderOrAFailedDeleteKeepsTheWindowHonest) {
  Write(StatsFile(), "garbage ###");
  Boot(false);
  ConfigWarning* w = Window();
  ASSERT_TRUE(w && w->visible());

  // A failing path that names a folder: nothing is deleted, the load runs again (and fails again).
  const std::string folder = account.string();
  w->configFilePath = folder;
  Click("B_Reset");
  ASSERT_NE(Prompt(), nullptr);
  Prompt()->Accept();
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(StatsFile()));
  EXPECT_TRUE(w->visible());
  EXPECT_EQ(w->configFilePath, StatsFile()) << "the new failure's path";

  // A delete that fails shows the window again with the error and the same path.
  engine::FaultyFileSystem faulty(engine::FileSystem::Current());
  faulty.FailKind(engine::FsOp::Delete, EACCES);
  engine::ScopedFileSystem scoped(faulty);
  const int shown = w->timesShown;
  Click("B_Reset");
  ASSERT_NE(Prompt(), nullptr);
  Prompt()->Accept();
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(fs::exists(StatsFile()));
  EXPECT_TRUE(w->visible());
  EXPECT_EQ(w->timesShown, shown + 1);
  EXPECT_EQ(w->configFilePath, StatsFile());
  EXPECT_FALSE(w->reason.starts_with("Failed to load")) << "the delete's own error: " << w->reason;
  EXPECT_FALSE(w->reason.empty());
}

TEST_F(ConfigWarningBootTest, ASecondWindowRemovesItselfAndMissingPartsAreSkipped) {
  Boot(false);
  ASSERT_TRUE(SaveManager::loaded);
  // The boot installs what the quest entries ask of the saves.
  EXPECT_TRUE(DataServices::isAchievementClaimed);
  ConfigWarning* live = Window();
  ASSERT_NE(live, nullptr);
  EXPECT_FALSE(live->visible());
  engine::Canvas* canvas = engine::ui::CreateCanvas("Other");
  engine::Handle<ConfigWarning> second = ConfigWarning::Create(canvas->transform());
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(second) << "the second window destroyed its own object";
  EXPECT_EQ(Window(), live);

  // A window without its parts still records what it was asked and shows nothing.
  live->overlay = nullptr;
  live->t_warning = nullptr;
  live->textSizer = nullptr;
  live->ShowWarning("reason", "path");
  engine::Engine::RunFrames(2);
  EXPECT_EQ(live->reason, "reason");
  EXPECT_FALSE(live->visible());
  // Without the prompt host the asking actions do nothing.
  AlwaysUi::Instance->dynamicWindows = nullptr;
  live->ResetFile();
  live->IgnoreWarning();
  EXPECT_TRUE(SaveManager::loaded);
  EXPECT_FALSE(SaveManager::Instance->usingNoSave);
}

}  // namespace
