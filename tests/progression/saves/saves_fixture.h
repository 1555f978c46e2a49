#pragma once
// A fresh data folder, the real save key, the save statics back at their start-up values and a
// log recorder: the scene for the save manager's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "platform/android/import/android_profile_import.h"
#include "ui/menus/config_warning.h"
#include "progression/saves/account_preference.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/saves/stats_save_file.h"
#include "progression/saves/progression_save_file.h"
#include "progression/steam/steam_manager.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "ui/menus/always_ui.h"

namespace savetest {

inline engine::KeyPair GameKeys() {
  auto keys = engine::LoadKeyFile(std::string(QUILLRUN_SOURCE_DIR) + "/content/keys/save.key");
  EXPECT_TRUE(keys.ok()) << (keys.ok() ? "" : keys.message());
  return std::move(keys.value());
}

// Puts every static the save code keeps back where the app starts.
inline void ResetSaveStatics() {
  SaveManager::Instance = nullptr;
  SaveManager::loaded = false;
  SaveManager::accountId = 69;
  SaveManager::A_SavesLoaded.Clear();
  SaveManager::A_StatsSaved.Clear();
  SaveManager::A_ProgressionSaved.Clear();
  MyStats::Cleanup();
  MyStats::hasUnsavedChanges = false;
  MyStats::nextSaveTimeReady = 0.0f;
  MyStats::saveCooldown = 5.0f;
  MyStats::clock = nullptr;
  MyStats::A_StatUpdated.Clear();
  ProgressionSaveFile::A_SilverChanged.Clear();
  ProgressionSaveFile::A_AchievementClaimed.Clear();
  ProgressionSaveFile::A_UnlockablePurchased.Clear();
  ProgressionSaveFile::runExperienceSource = nullptr;
  GameManager::A_GameOver.Clear();
  MyTime::A_Pause.Clear();
  AlwaysUi::Instance = nullptr;
  SteamManager::accountId = 0;
  SteamManager::initialized = false;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string Encrypted(const std::string& json) {
  auto text = SimpleEncryptor::Encrypt(json);
  EXPECT_TRUE(text.ok());
  return text.ok() ? text.value() : std::string();
}

inline std::string Decrypted(const std::string& stored) {
  auto text = SimpleEncryptor::Decrypt(stored);
  EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.message());
  return text.ok() ? text.value() : std::string();
}

// A profile's two files in their stored form, as a save of this game writes them.
inline std::string StoredProgression(int32_t silver) {
  ProgressionSaveFile p;
  p.silver = silver;
  return Encrypted(engine::json::WriteSave(p.ToJson()));
}
inline std::string StoredStats(float kills = 0) {
  StatsSaveFile s;
  s.stats["kills"] = MyStat("kills", kills);
  return Encrypted(engine::json::WriteSave(s.ToJson()));
}
// A profile archive as the launcher queues it: both files at the archive's root.
inline std::string ProfileZip(int32_t silver, float kills = 0) {
  return testsupport::WriteZip({{"progression.json", StoredProgression(silver)}, {"stats.json", StoredStats(kills)}});
}

// Every regular file below a folder with its bytes, to prove that nothing changed.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path().string());
  return files;
}

class SavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSaveStatics();
    SimpleEncryptor::UseKeys(GameKeys());
    engine::AppFolders folders;
    folders.root = temp.path();
    folders.files = temp.path() + "/files";
    folders.cache = temp.path() + "/cache";
    folders.cacheTmp = temp.path() + "/cache/tmp";
    std::filesystem::create_directories(folders.files);
    engine::SetAppFolders(folders);
    engine::PlayerPrefs::Reset();
    listener = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
      if (level == engine::LogLevel::Error) errors.emplace_back(message);
      if (level == engine::LogLevel::Warning) warnings.emplace_back(message);
    });
    // Every save the game writes here must load again as it was written.
    SaveManager::A_StatsSaved.AddLambda([this] { RereadWritten(SaveManager::GetStatsPath()); });
    SaveManager::A_ProgressionSaved.AddLambda([this] { RereadWritten(SaveManager::GetProgressionPath()); });
  }

  void RereadWritten(const std::string& path) {
    // Read from the disk itself, whatever file system the test put in front of it.
    engine::PosixFileSystem disk;
    engine::ScopedFileSystem scoped(disk);
    if (engine::Status s = SaveManager::CheckSaveFile(path); !s)
      unreadableWrites.push_back(path + ": " + s.message());
  }

  void TearDown() override {
    EXPECT_TRUE(unreadableWrites.empty()) << "a written save does not load: " << unreadableWrites.front();
    engine::Log::RemoveListener(listener);
    manager.reset();
    ResetSaveStatics();
    engine::PlayerPrefs::Reset();
    engine::SetAppFolders({});
  }

  // A new live manager (the previous one, if any, is dropped first).
  SaveManager& NewManager() {
    manager.reset();
    manager = std::make_unique<SaveManager>();
    manager->Init();
    return *manager;
  }

  std::string Files() const { return temp.path() + "/files"; }
  std::string Cloud() const { return Files() + "/Saves/CloudDir"; }
  std::string Local() const { return Files() + "/Saves/LocalDir"; }
  std::string Account(const std::string& id = "0") const { return Cloud() + "/" + id; }
  std::string ConfigPath() const { return Local() + "/config.json"; }
  std::string StatsPath(const std::string& id = "0") const { return Account(id) + "/stats.json"; }
  std::string ProgressionPath(const std::string& id = "0") const { return Account(id) + "/progression.json"; }

  testsupport::TempFolder temp;
  std::unique_ptr<SaveManager> manager;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::vector<std::string> unreadableWrites;
  engine::Log::ListenerId listener = 0;
};

}  // namespace savetest
