#include "progression/saves/save_manager.h"

#include <vector>

#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "progression/saves/account_preference.h"
#include "progression/saves/json_overlay.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/steam/steam_manager.h"

// Index: [Account] [Reading files] [Registration] [Loading] [Saving] [Paths] [App events]

namespace {

std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  out += '/';
  out.append(name);
  return out;
}

// ---- [Account] ----------------------------------------------------------------------------------

// When the stored account cannot be read, the account whose folder holds the saves is still on
// disk: the one account folder with a save file in it. None, or more than one, gives 0.
uint64_t AccountFromDisk(engine::FileSystem& fs) {
  auto folders = fs.ListDirectories(SaveManager::GetCloudFolder());
  if (!folders) return 0;
  uint64_t found = 0;
  int count = 0;
  for (const std::string& name : folders.value()) {
    uint64_t id = 0;
    if (!saves::ParseAccount(name, id) || id == 0 || name != engine::Format("{0}", id)) continue;
    const std::string folder = Join(SaveManager::GetCloudFolder(), name);
    bool hasSaves = false;
    for (const char* file : {SaveManager::statsName, SaveManager::progressionName}) {
      const std::string path = Join(folder, file);
      hasSaves = hasSaves || fs.Exists(path) || fs.Exists(path + ".bak");
    }
    if (!hasSaves) continue;
    found = id;
    ++count;
  }
  return count == 1 ? found : 0;
}

// ---- [Reading files] ----------------------------------------------------------------------------

struct FileRead {
  bool missing = false;     // neither the main file nor (when loading backups) its ".bak" exists
  bool fromBackup = false;  // the ".bak" copy was read
  bool keepBackup = false;  // a ".bak" that the first save must not rotate away
  std::string failPath;     // on failure: the file that failed
};

template <class Model>
engine::Status ReadModelFrom(engine::FileSystem& fs, const std::string& path, bool encrypted,
                             const char* emptyMessage, Model& out) {
  auto text = fs.ReadText(path);
  if (!text) return engine::Status(text.error());
  std::string json;
  // An empty stored file decrypts to an empty text (zero blocks), which reads as no document.
  const bool blank = text.value().find_first_not_of(" \t\r\n") == std::string::npos;
  if (encrypted && !blank) {
    auto plain = SimpleEncryptor::Decrypt(text.value());
    if (!plain) return engine::Status(plain.error());
    json = std::move(plain.value());
  } else {
    json = std::move(text.value());
  }
  Model model;
  bool isNull = false;
  if (engine::Status s = saves::ReadDocument(json, model, isNull); !s) return s;
  if (isNull) return engine::Status::Fail(emptyMessage);
  out = std::move(model);
  return {};
}

// One model file. With loadBackup the ".bak" copy is read only where the main file fails (or is
// missing): loading backups restores the broken file and leaves the good ones as they are, so a
// later save cannot overwrite newer good data with an older copy.
template <class Model>
engine::Status ReadModelFile(engine::FileSystem& fs, const std::string& mainPath, bool loadBackup, bool freshStart,
                             bool encrypted, const char* emptyMessage, Model& out, FileRead& read) {
  const std::string bakPath = mainPath + ".bak";
  const bool mainExists = fs.Exists(mainPath);
  const bool bakUsable = loadBackup && fs.Exists(bakPath);
  if (mainExists) {
    engine::Status s = ReadModelFrom(fs, mainPath, encrypted, emptyMessage, out);
    if (s) return s;
    if (!bakUsable) {
      read.failPath = mainPath;
      return s;
    }
    engine::Status fromBak = ReadModelFrom(fs, bakPath, encrypted, emptyMessage, out);
    if (fromBak) {
      read.fromBackup = true;
      return fromBak;
    }
    read.failPath = mainPath;
    return engine::Status::Fail(
        engine::Format("{0}; its backup failed too: {1}", s.message(), fromBak.message()));
  }
  if (bakUsable) {
    engine::Status s = ReadModelFrom(fs, bakPath, encrypted, emptyMessage, out);
    if (!s) {
      read.failPath = bakPath;
      return s;
    }
    read.fromBackup = true;
    return s;
  }
  // A missing main file beside its backup is not a fresh start: reading it as one would write
  // defaults that the next save rotates over the backup. A backup that reads is used, as loading
  // backups would; one that does not is left alone for "load backup" to report. A file the player
  // reset starts fresh and leaves its backup alone.
  if (freshStart && fs.Exists(bakPath)) {
    read.keepBackup = true;
  } else if (fs.Exists(bakPath)) {
    if (ReadModelFrom(fs, bakPath, encrypted, emptyMessage, out)) {
      engine::Log::Warning("{0} is missing; loaded its backup {1}", mainPath, bakPath);
      read.fromBackup = true;
      return {};
    }
    engine::Log::Warning("{0} is missing and its backup {1} does not load; starting fresh", mainPath, bakPath);
    read.keepBackup = true;
  }
  read.missing = true;
  return {};
}

}  // namespace

// ---- [Registration] -----------------------------------------------------------------------------

bool SaveManager::Init() {
  if (Instance && Instance != this) return false;
  // The app's background and quit notifications reach the live manager only, once.
  engine::Application::pauseChanged.Remove(this, &SaveManager::OnApplicationPause);
  engine::Application::pauseChanged.Add(this, &SaveManager::OnApplicationPause);
  engine::Application::quitting.Remove(this, &SaveManager::OnApplicationQuit);
  engine::Application::quitting.Add(this, &SaveManager::OnApplicationQuit);
  Instance = this;
  return true;
}

SaveManager::~SaveManager() {
  while (engine::Application::pauseChanged.Remove(this, &SaveManager::OnApplicationPause)) {
  }
  while (engine::Application::quitting.Remove(this, &SaveManager::OnApplicationQuit)) {
  }
  if (Instance != this) return;
  if (initializedProgression) initializedProgression->Teardown();
  else if (progression) progression->Teardown();
  Instance = nullptr;
  // Without a manager nothing is loaded; a later manager starts from scratch.
  loaded = false;
  accountId = 69;
}

// ---- [Loading] ----------------------------------------------------------------------------------

void SaveManager::Load(bool loadBackup) {
  std::string reason, path;
  if (Load(SteamManager::GetAccountId(), loadBackup, reason, path)) return;
  // A refused repeat load (already loaded, same account) has no reason: the saves in memory are
  // fine, so there is nothing to show. Opening the window over them would offer only ways to
  // lose them (continue without saving), and every retry would be refused again.
  if (reason.empty()) return;
  engine::Log::Error(reason);
  ShowLoadFailure(reason, path);
}

void SaveManager::ShowLoadFailure(const std::string& reason, const std::string& path) {
  if (showConfigWarning) showConfigWarning(reason, path);
}

bool SaveManager::Load(uint64_t serviceAccountId, bool loadBackup, std::string& failReason, std::string& failPath) {
  engine::FileSystem& fs = engine::FileSystem::Current();

  // 1. Register; only the live manager loads.
  failReason.clear();
  if (!Init()) {
    failReason = "Another save manager is already live";
    failPath.clear();
    return false;
  }
  failPath = GetCloudFolder();

  // 2. The same account is loaded already.
  if (serviceAccountId == accountId && loaded) {
    engine::Log::Error("Tried to load more than once?");
    return false;
  }

  // 3. The account whose folder holds the encrypted files.
  uint64_t id = serviceAccountId;
  if (id == 0) {
    auto stored = saves::ReadStoredAccount();
    if (stored && stored.value() == 0 && !saves::HasStoredAccount()) {
      // No stored account at all (preferences lost or damaged): the saves on disk still say which
      // account was used.
      id = AccountFromDisk(fs);
      if (id != 0) engine::Log::Warning("No stored account id; using account {0}, whose folder holds saves", id);
    } else if (stored) {
      id = stored.value();
    } else {
      // Failing here would fail every start the same way, with nothing the player can do about
      // it from the load-failure window. The folders on disk still say which account was used.
      id = AccountFromDisk(fs);
      engine::Log::Warning("Failed to load last steam id: {0}; using account {1}", stored.message(), id);
    }
  }
  if (id != 0) saves::StoreAccount(id);
  accountId = id;

  if (engine::CurrentAppFolders().files.empty()) {
    failReason = "Failed to create directories: the app's data folder is not set";
    return false;
  }

  // 4. A queued profile archive goes into the account folder before anything is read. Not while
  // loading backups: those must be the files the player is recovering.
  if (!loaded) {
    if (engine::Status s = prepareProfileImport ? prepareProfileImport(GetCloudFolder(), engine::Format("{0}", accountId), !loadBackup)
                                                : engine::Status();
        !s) {
      failPath = GetCloudFolder();
      failReason = "Failed to recover profile before loading: " + s.message();
      return false;
    }
  }

  // 5. The three files.
  const std::string configPath = GetConfigPath();
  const std::string statsPath = GetStatsPath();
  const std::string progressionPath = GetProgressionPath();

  // 6. Folders. The failing path is the folder that could not be made, so the player (and the
  // window's reset) sees what is in the way rather than always the cloud folder.
  for (const std::string& folder : {GetCloudFolder(), GetLocalFolder(), GetControllersDir()}) {
    if (fs.IsDirectory(folder)) continue;
    if (engine::Status s = fs.CreateDirectories(folder); !s) {
      failPath = folder;
      failReason = "Failed to create directories: " + s.message();
      return false;
    }
  }

  // 7. Settings.
  FileRead configRead;
  {
    ConfigSaveFile model;
    engine::Status s =
        ReadModelFile(fs, configPath, loadBackup, freshStartPaths.contains(configPath), false,
                      "Config file is empty or null", model, configRead);
    if (!s) {
      failPath = configRead.failPath;
      failReason = "Failed to load config file: " + s.message();
      return false;
    }
    if (configRead.missing) {
      config = std::make_unique<ConfigSaveFile>();
      SaveConfig();
    } else {
      config = std::make_unique<ConfigSaveFile>(std::move(model));
    }
    config->ApplyFixUps();
  }

  // 8. Statistics.
  FileRead statsRead;
  {
    StatsSaveFile model;
    engine::Status s =
        ReadModelFile(fs, statsPath, loadBackup, freshStartPaths.contains(statsPath), USE_ENCRYPTION,
                      "Stats file is empty or null", model, statsRead);
    if (!s) {
      failPath = statsRead.failPath;
      failReason = "Failed to load stats file: " + s.message();
      return false;
    }
    if (statsRead.missing) {
      stats = std::make_unique<StatsSaveFile>();
      SaveStats();
    } else {
      stats = std::make_unique<StatsSaveFile>(std::move(model));
    }
  }

  // 9. Progression.
  FileRead progressionRead;
  {
    ProgressionSaveFile model;
    engine::Status s = ReadModelFile(fs, progressionPath, loadBackup, freshStartPaths.contains(progressionPath), USE_ENCRYPTION,
                                     "Progression file is empty or null", model, progressionRead);
    if (!s) {
      failPath = progressionRead.failPath;
      failReason = "Failed to load progression file: " + s.message();
      return false;
    }
    if (progressionRead.missing) {
      progression = std::make_shared<ProgressionSaveFile>();
      SaveProgression();
    } else {
      progression = std::make_shared<ProgressionSaveFile>(std::move(model));
    }
  }

  // 10 - 12. The models' own set-up. None of them can fail on a model the reader accepted (the
  // reader turns nulls into defaults), so there is no failure to report here.
  config->Init();
  stats->Init();
  progression->Init();

  // 13. Only one progression model listens to game over.
  if (initializedProgression && initializedProgression != progression) initializedProgression->Teardown();
  initializedProgression = progression;

  // 14. Which files came from their ".bak". A reset file has had its fresh start.
  freshStartPaths.clear();
  recoveredBackupPaths.clear();
  if (configRead.fromBackup || configRead.keepBackup) recoveredBackupPaths.insert(configPath);
  if (statsRead.fromBackup || statsRead.keepBackup) recoveredBackupPaths.insert(statsPath);
  if (progressionRead.fromBackup || progressionRead.keepBackup) recoveredBackupPaths.insert(progressionPath);

  // 15.
  loaded = true;
  usingNoSave = false;
  A_SavesLoaded.Raise();
  return true;
}

void SaveManager::LoadNoSave() {
  usingNoSave = true;
  loaded = false;
  config = std::make_unique<ConfigSaveFile>();
  progression = std::make_shared<ProgressionSaveFile>();
  stats = std::make_unique<StatsSaveFile>();
  config->Init();
  stats->Init();
  progression->Init();
  if (initializedProgression && initializedProgression != progression) initializedProgression->Teardown();
  initializedProgression = progression;
  loaded = true;
  A_SavesLoaded.Raise();
}

// ---- [Saving] -----------------------------------------------------------------------------------

bool SaveManager::SaveConfig() {
  if (!config || !loaded || usingNoSave) return false;
  return SaveTemp(engine::json::WriteSave(config->ToJson()), GetConfigPath(), false);
}

bool SaveManager::SaveStats() {
  if (!stats || !loaded || usingNoSave) return false;
  if (!SaveTemp(engine::json::WriteSave(stats->ToJson()), GetStatsPath(), USE_ENCRYPTION)) return false;
  A_StatsSaved.Raise();
  return true;
}

bool SaveManager::SaveProgression() {
  if (!progression || !loaded || usingNoSave) return false;
  if (!SaveTemp(engine::json::WriteSave(progression->ToJson()), GetProgressionPath(), USE_ENCRYPTION)) return false;
  A_ProgressionSaved.Raise();
  return true;
}

bool SaveManager::SaveTemp(const std::string& serializedJson, const std::string& filePath, bool encrypt) {
  std::string text;
  if (encrypt) {
    auto encrypted = SimpleEncryptor::Encrypt(serializedJson);
    if (!encrypted) {
      engine::Log::Error("Failed to save {0}: {1}", filePath, encrypted.message());
      return false;
    }
    if (encrypted.value().empty()) {
      engine::Log::Error("Failed to save {0}: {1}", filePath, "Encryption failed");
      return false;
    }
    text = std::move(encrypted.value());
  } else {
    text = serializedJson;
  }
  // A file that was loaded from its ".bak" keeps that ".bak": it is the copy known to load, and the
  // main file it replaces is the one that failed.
  const bool keepBackup = recoveredBackupPaths.count(filePath) == 0;
  engine::ReplaceStep failedStep = engine::ReplaceStep::None;
  if (engine::Status s = engine::ReplaceAtomically(filePath, text, keepBackup, &failedStep); !s) {
    // The new file and its backup are in place by then; only their durability across a power loss
    // is unknown. Reporting a failure would leave the game's state and its log disagreeing.
    if (failedStep != engine::ReplaceStep::SyncFolder) {
      engine::Log::Error("Failed to save {0}: {1}", filePath, s.message());
      return false;
    }
    engine::Log::Warning("Saved {0}, but the folder may not be synced: {1}", filePath, s.message());
  }
  recoveredBackupPaths.erase(filePath);
  return true;
}

void SaveManager::NewSaveConfig() {
  config = std::make_unique<ConfigSaveFile>();
  config->Init();
}

void SaveManager::ResetAll() {
  config = std::make_unique<ConfigSaveFile>();
  config->Init();
  if (initializedProgression) initializedProgression->Teardown();
  progression = std::make_shared<ProgressionSaveFile>();
  progression->Init();
  initializedProgression = progression;
  stats = std::make_unique<StatsSaveFile>();
  stats->Init();
}

// ---- [Paths] ------------------------------------------------------------------------------------

std::string SaveManager::GetDataPath() { return Join(engine::CurrentAppFolders().files, defaultSavesPath); }
std::string SaveManager::GetCloudFolder() { return Join(GetDataPath(), cloudDirectory); }
std::string SaveManager::GetLocalFolder() { return Join(GetDataPath(), localDirectory); }
std::string SaveManager::GetConfigPath() { return Join(GetLocalFolder(), configName); }
std::string SaveManager::GetControllersDir() { return Join(GetCloudFolder(), engine::Format("{0}", accountId)); }
std::string SaveManager::GetStatsPath() { return Join(GetControllersDir(), statsName); }
std::string SaveManager::GetProgressionPath() { return Join(GetControllersDir(), progressionName); }
std::string SaveManager::GetControllersPath() { return Join(GetControllersDir(), "controller_config.json"); }

// ---- [App events] -------------------------------------------------------------------------------

void SaveManager::OnApplicationQuit() {
  SaveConfig();
  SaveStats();
  SaveProgression();
}

void SaveManager::OnApplicationPause(bool paused) {
  if (!paused || Instance != this) return;
  SaveConfig();
  SaveStats();
  SaveProgression();
}
