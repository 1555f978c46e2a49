#include "progression/saves/save_manager.h"

#include <cmath>
#include <limits>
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

// Far above anything the game writes; a larger file is damaged, not a save.
constexpr uint64_t kMaxSaveBytes = 16u << 20;

// A number a save of the game itself can hold: every value it writes (silver, gold, counts, tiers,
// times, stat totals) is finite, not negative and within an int.
engine::Status CheckNumbers(const engine::json::Value& v, const std::string& path) {
  using Type = engine::json::Value::Type;
  switch (v.type()) {
    case Type::Int:
    case Type::Float:
    case Type::Double: {
      const double d = v.type() == Type::Int ? static_cast<double>(v.AsInt()) : v.AsDouble();
      const std::string at = path.empty() ? "(document)" : path;
      if (!std::isfinite(d)) return engine::Status::Fail(engine::Format("{0}: not a finite number", at));
      if (d < 0) return engine::Status::Fail(engine::Format("{0}: {1} is negative", at, d));
      if (d > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return engine::Status::Fail(engine::Format("{0}: {1} is larger than a count can be", at, d));
      return {};
    }
    case Type::Object:
      for (const auto& [key, member] : v.Members())
        if (engine::Status s = CheckNumbers(member, path.empty() ? key : path + "." + key); !s) return s;
      return {};
    case Type::Array:
      for (std::size_t i = 0; i < v.Size(); ++i)
        if (engine::Status s = CheckNumbers(v.At(i), engine::Format("{0}[{1}]", path, i)); !s) return s;
      return {};
    default:
      return {};
  }
}

// Readable is not the same as sound: a statistics or progression document must be one the game
// could have written. One without any of the fields the game writes, or with a number the game
// never produces, is damaged.
template <class Model>
engine::Status CheckSound(std::string_view json) {
  engine::json::Value doc;
  bool isNull = false;
  if (engine::Status s = saves::ParseDocument(json, doc, isNull); !s || isNull) return s;
  const engine::json::Value written = Model().ToJson();
  bool anyField = false;
  for (const auto& [key, member] : written.Members()) anyField = anyField || doc.Find(key) != nullptr;
  if (!anyField) return engine::Status::Fail("none of the fields the game writes is present");
  return CheckNumbers(doc, "");
}

template <class Model>
engine::Status ReadModelFrom(engine::FileSystem& fs, const std::string& path, bool encrypted,
                             const char* emptyMessage, Model& out) {
  auto text = fs.ReadTextAtMost(path, kMaxSaveBytes);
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
  if (encrypted)
    if (engine::Status s = CheckSound<Model>(json); !s) return s;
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
  engine::Log::Error("{0}: {1}", path.empty() ? GetCloudFolder() : path, reason);
  ShowLoadFailure(reason, path);
}

void SaveManager::ShowLoadFailure(const std::string& reason, const std::string& path) {
  if (showConfigWarning) showConfigWarning(reason, path);
}

engine::Status SaveManager::CheckSaveFile(const std::string& path) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.ends_with(".bak")) name.resize(name.size() - 4);
  if (name == configName) {
    ConfigSaveFile model;
    return ReadModelFrom(fs, path, false, "Config file is empty or null", model);
  }
  if (name == statsName) {
    StatsSaveFile model;
    return ReadModelFrom(fs, path, USE_ENCRYPTION, "Stats file is empty or null", model);
  }
  if (name == progressionName) {
    ProgressionSaveFile model;
    return ReadModelFrom(fs, path, USE_ENCRYPTION, "Progression file is empty or null", model);
  }
  return engine::Status::Fail(engine::Format("{0} is not a save file", path));
}

std::vector<std::string> SaveManager::SavingOffLines() const {
  std::vector<std::string> lines;
  if (usingNoSave) {
    lines.push_back("saving is off for this run: " + GetDataPath() +
                    ": the player chose to continue without saving");
    return lines;
  }
  for (const auto& [path, reason] : savingOff)
    lines.push_back("saving is off for this run: " + path + ": " + reason);
  return lines;
}

void SaveManager::LogSavingOff() const {
  for (const std::string& line : SavingOffLines()) engine::Log::Warning(line);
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

  // 2. The same account is loaded already. Files that failed to load are read again (a retry, a
  // backup or a reset from the load-failure window); the files that loaded keep what is in memory.
  const bool retry = serviceAccountId == accountId && loaded && !usingNoSave && !savingOff.empty();
  if (serviceAccountId == accountId && loaded && !retry) {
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

  // Which files this load reads, and what became of them.
  auto wanted = [&](const std::string& path) { return !retry || savingOff.contains(path); };
  auto noteBackup = [&](const std::string& path, const FileRead& read) {
    if (read.fromBackup || read.keepBackup)
      recoveredBackupPaths.insert(path);
    else
      recoveredBackupPaths.erase(path);
    freshStartPaths.erase(path);
  };
  // Each file fails alone: the first failure is the one the window shows, every one is logged.
  std::string firstReason, firstPath;
  auto failed = [&](const std::string& path, const std::string& filePath, const std::string& reason) {
    savingOff[path] = reason;
    if (firstReason.empty()) {
      firstReason = reason;
      firstPath = filePath;
    }
  };

  // 7. Settings. A damaged settings file never stops the saves: it is kept aside for the player
  // and the settings start from their defaults.
  if (wanted(configPath)) {
    FileRead configRead;
    ConfigSaveFile model;
    engine::Status s = ReadModelFile(fs, configPath, loadBackup, freshStartPaths.contains(configPath), false,
                                     "Config file is empty or null", model, configRead);
    if (!s) {
      const std::string damaged = configRead.failPath.empty() ? configPath : configRead.failPath;
      auto aside = engine::MoveAside(fs, damaged, "damaged");
      if (aside)
        engine::Log::Warning(
            "Failed to load config file {0}: {1}; using default settings, the damaged file is kept as {2}",
            damaged, s.message(), aside.value());
      else
        engine::Log::Warning("Failed to load config file {0}: {1}; using default settings ({2})", damaged,
                             s.message(), aside.message());
      config = std::make_unique<ConfigSaveFile>();
    } else if (configRead.missing) {
      config = std::make_unique<ConfigSaveFile>();
      if (!retry) SaveConfig();
    } else {
      config = std::make_unique<ConfigSaveFile>(std::move(model));
    }
    config->ApplyFixUps();
    noteBackup(configPath, configRead);
    config->Init();
  }

  // 8. Statistics. A file that fails keeps defaults in memory and is not written until it loads.
  if (wanted(statsPath)) {
    FileRead statsRead;
    StatsSaveFile model;
    engine::Status s = ReadModelFile(fs, statsPath, loadBackup, freshStartPaths.contains(statsPath),
                                     USE_ENCRYPTION, "Stats file is empty or null", model, statsRead);
    if (!s) {
      failed(statsPath, statsRead.failPath, "Failed to load stats file: " + s.message());
      stats = std::make_unique<StatsSaveFile>();
    } else {
      savingOff.erase(statsPath);
      stats = std::make_unique<StatsSaveFile>(statsRead.missing ? StatsSaveFile() : std::move(model));
      if (statsRead.missing && !retry) SaveStats();
      noteBackup(statsPath, statsRead);
    }
    stats->Init();
  }

  // 9. Progression, the same way.
  if (wanted(progressionPath)) {
    FileRead progressionRead;
    ProgressionSaveFile model;
    engine::Status s =
        ReadModelFile(fs, progressionPath, loadBackup, freshStartPaths.contains(progressionPath),
                      USE_ENCRYPTION, "Progression file is empty or null", model, progressionRead);
    if (!s) {
      failed(progressionPath, progressionRead.failPath, "Failed to load progression file: " + s.message());
      progression = std::make_shared<ProgressionSaveFile>();
    } else {
      savingOff.erase(progressionPath);
      progression = std::make_shared<ProgressionSaveFile>(progressionRead.missing ? ProgressionSaveFile()
                                                                                  : std::move(model));
      if (progressionRead.missing && !retry) SaveProgression();
      noteBackup(progressionPath, progressionRead);
    }
    // 10 - 12. The models' own set-up. None of them can fail on a model the reader accepted (the
    // reader turns nulls into defaults), so there is no failure to report here.
    progression->Init();
  }

  // 13. Only one progression model listens to game over.
  if (initializedProgression && initializedProgression != progression) initializedProgression->Teardown();
  initializedProgression = progression;

  // 14. A reset file has had its fresh start.
  freshStartPaths.clear();

  // 15. Loaded, with saving off for any file that failed: the game goes on with defaults for it,
  // and the damaged file (and its backup) stay as they are for the load-failure window.
  loaded = true;
  usingNoSave = false;
  LogSavingOff();
  A_SavesLoaded.Raise();
  if (!firstReason.empty()) {
    failReason = firstReason;
    failPath = firstPath;
    return false;
  }
  return true;
}

void SaveManager::LoadNoSave() {
  usingNoSave = true;
  loaded = false;
  savingOff.clear();
  config = std::make_unique<ConfigSaveFile>();
  progression = std::make_shared<ProgressionSaveFile>();
  stats = std::make_unique<StatsSaveFile>();
  config->Init();
  stats->Init();
  progression->Init();
  if (initializedProgression && initializedProgression != progression) initializedProgression->Teardown();
  initializedProgression = progression;
  loaded = true;
  LogSavingOff();
  A_SavesLoaded.Raise();
}

// ---- [Saving] -----------------------------------------------------------------------------------

bool SaveManager::SaveConfig() {
  if (!config || !loaded || usingNoSave) return false;
  return SaveTemp(engine::json::WriteSave(config->ToJson()), GetConfigPath(), false);
}

bool SaveManager::SaveStats() {
  if (!stats || !loaded || usingNoSave || savingOff.contains(GetStatsPath())) return false;
  if (!SaveTemp(engine::json::WriteSave(stats->ToJson()), GetStatsPath(), USE_ENCRYPTION)) return false;
  A_StatsSaved.Raise();
  return true;
}

bool SaveManager::SaveProgression() {
  if (!progression || !loaded || usingNoSave || savingOff.contains(GetProgressionPath())) return false;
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
  engine::Status s = engine::ReplaceAtomically(filePath, text, keepBackup, &failedStep);
  if (!s && failedStep == engine::ReplaceStep::RenameBackup) {
    // Something in the way of the backup (a folder at ".bak") must not stop every save for ever:
    // the new version is committed without a backup, and the next save tries the backup again.
    engine::Log::Warning("Could not keep a backup of {0}, saving without one: {1}", filePath, s.message());
    s = engine::ReplaceAtomically(filePath, text, false, &failedStep);
  }
  if (!s) {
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
  // Said again at the end, where a player reading the last lines looks.
  LogSavingOff();
}

void SaveManager::OnApplicationPause(bool paused) {
  if (!paused || Instance != this) return;
  SaveConfig();
  SaveStats();
  SaveProgression();
}
