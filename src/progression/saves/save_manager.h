#pragma once
// The save manager owns the three persistent models for the life of the app (settings `config`,
// lifetime statistics `stats`, progression `progression`), knows where their files live, loads
// them once at start-up and writes each on request through a crash-safe swap:
//
//   <data>/Saves/LocalDir/config.json                      plain indented JSON
//   <data>/Saves/CloudDir/<account id>/stats.json          one line of Base64 over AES
//   <data>/Saves/CloudDir/<account id>/progression.json    the same
//   ... each with ".tmp" (being written) and ".bak" (the previous version)
//
// Until a load ran (or the player chose to continue without saving) every save call does nothing;
// readers wait for A_SavesLoaded or test `loaded`. Each file fails alone: a damaged settings file
// is kept aside and its defaults are used; a damaged statistics or progression file is shown in
// the load-failure window and is not written while its saving is off, which the log says at the
// load and again at quit.
//
// Index: [Models and state] [Loading] [Saving] [Paths] [App events]
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/result.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/stats_save_file.h"

class SaveManager {
 public:
  // ---- [Models and state] -----------------------------------------------------------------------
  std::unique_ptr<ConfigSaveFile> config;                // null until the first load
  std::unique_ptr<StatsSaveFile> stats;                  // null until the first load
  std::shared_ptr<ProgressionSaveFile> progression;      // null until the first load
  bool usingNoSave = false;                              // continue without saving: saves do nothing
  std::set<std::string> recoveredBackupPaths;            // main paths last loaded from their ".bak"
  // Statistics and progression files whose last load failed, by main path, with the reason. Each
  // keeps defaults in memory and is never written, so the damaged file and its ".bak" stay for the
  // load-failure window, until a later load reads it.
  std::map<std::string, std::string> savingOff;
  // Main paths the player reset from the load-failure window: while missing they start fresh at
  // the next load instead of falling back to their ".bak", which stays on disk.
  std::set<std::string> freshStartPaths;
  // The progression model whose Init ran (so it holds the game-over subscription); torn down when
  // another model replaces it.
  std::shared_ptr<ProgressionSaveFile> initializedProgression;

  static inline SaveManager* Instance = nullptr;
  static inline bool loaded = false;
  static inline uint64_t accountId = 69;  // until the first load resolves it
  static constexpr bool USE_ENCRYPTION = true;

  static inline engine::Event<> A_SavesLoaded;       // after a successful load and after LoadNoSave
  static inline engine::Event<> A_ProgressionSaved;  // after progression.json was written
  static inline engine::Event<> A_StatsSaved;        // after stats.json was written

  // Layers above the saves, installed by the run layer at boot. The configuration warning window
  // of the boot scene's root (not installed: no window); the platform's queued profile archive,
  // moved into the account folder before a load (not installed: nothing queued, so success).
  static inline std::function<void(const std::string& reason, const std::string& path)> showConfigWarning;
  static inline std::function<engine::Status(const std::string& cloudRoot, const std::string& account,
                                             bool allowImport)>
      prepareProfileImport;

  static constexpr const char* configName = "config.json";
  static constexpr const char* statsName = "stats.json";
  static constexpr const char* progressionName = "progression.json";
  static constexpr const char* lastSteamIdKey = "saves_last_steamid";
  static constexpr const char* defaultSavesPath = "Saves";
  static constexpr const char* cloudDirectory = "CloudDir";
  static constexpr const char* localDirectory = "LocalDir";

  SaveManager() = default;
  SaveManager(const SaveManager&) = delete;
  SaveManager& operator=(const SaveManager&) = delete;
  // The live manager tears down the subscribed progression model and unregisters itself.
  ~SaveManager();

  // Registers this manager as Instance. False when another live manager already is: this one is a
  // duplicate, does nothing, and its owner should drop it.
  bool Init();

  // ---- [Loading] --------------------------------------------------------------------------------
  // The public loader: the desktop store service's account (always 0 here). A failure is logged and
  // shown in the load-failure window with its reason and path.
  void Load(bool loadBackup);
  // The full load; on failure the reason text and the failing file or folder.
  bool Load(uint64_t serviceAccountId, bool loadBackup, std::string& failReason, std::string& failPath);
  // Continue without saving: default models, loaded, and no file is written until the app ends.
  void LoadNoSave();
  // Reads one save file (settings, statistics or progression, told by its name; a ".bak" reads as
  // its main) the way a load does, soundness checks included, and keeps nothing.
  static engine::Status CheckSaveFile(const std::string& path);
  // One line per reason saving is off ("saving is off for this run: <file>: <reason>"), none while
  // every file saves.
  std::vector<std::string> SavingOffLines() const;

  // ---- [Saving] ---------------------------------------------------------------------------------
  // Each writes one model; nothing while it is null, while not loaded or while without saving.
  // True when the file was written.
  bool SaveConfig();
  bool SaveStats();
  bool SaveProgression();
  // The safe write: encrypt when asked, write `filePath`.tmp in full and sync it, keep the
  // previous main as ".bak" (except for a file last loaded from its ".bak", whose ".bak" is the
  // copy that was actually loaded and stays), rename over the main, sync the folder. A failure is
  // logged ("Failed to save {0}: {1}") and leaves the main file and its ".bak" as they were.
  bool SaveTemp(const std::string& serializedJson, const std::string& filePath, bool encrypt);

  // A new default settings model (Init run); written with the next SaveConfig.
  void NewSaveConfig();
  // New default models for all three; writes nothing and raises nothing.
  void ResetAll();

  // ---- [Paths] ----------------------------------------------------------------------------------
  // Below the app's persistent data folder; the account folder is named by accountId in decimal.
  static std::string GetDataPath();
  static std::string GetCloudFolder();
  static std::string GetLocalFolder();
  static std::string GetConfigPath();
  static std::string GetStatsPath();
  static std::string GetProgressionPath();
  static std::string GetControllersDir();
  static std::string GetControllersPath();
  // Controller bindings are kept elsewhere; nothing reads or writes this file.
  void SaveControllers() {}
  void LoadControllers() {}

  // ---- [App events] -----------------------------------------------------------------------------
  // The live manager hears these from the engine's application notifications.
  // The app quits: settings, statistics, progression, in that order.
  void OnApplicationQuit();
  // The system sends the app to the background (paused true): the same three, on the live manager.
  void OnApplicationPause(bool paused);

 private:
  void LogSavingOff() const;
  void ShowLoadFailure(const std::string& reason, const std::string& path);
};
