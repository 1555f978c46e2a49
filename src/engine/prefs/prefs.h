#pragma once
// Small persistent values.
//  - PlayerPrefs: the engine's key-value store (int, float, string), kept in <data>/files/prefs.json
//    and replaced atomically when written: on Save(), at the end of a frame with changes, on pause
//    and on quit (the app calls FlushIfDirty / Save at those points).
//  - SharedPreferences: named boolean stores standing in for the phone's shared preferences (the
//    mod enable flags live in "quillrun_mod_state"), one file each under
//    <data>/files/shared_prefs/<name>.json, written on commit().
// A file that cannot be read as a store is logged and treated as empty; it never stops the game.
//
// Index: [Engine store] [Shared preferences]
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/result.h"

namespace engine {

// ---- [Engine store] -----------------------------------------------------------------------------

class PrefsStore {
 public:
  PrefsStore() = default;
  // Binds the store to a file and loads it, dropping whatever was held. An empty path keeps
  // values in memory only (Save then fails).
  void Open(std::string path);
  const std::string& path() const { return path_; }

  // The default when the key is absent or holds another type.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // A key holds one value; setting it with another type replaces it.
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file when anything changed since the last good write. A failure is logged once
  // per failing streak and leaves the changes pending.
  Status Save();
  // The end-of-frame write: like Save, except that after a failed write it waits for the next
  // change instead of retrying every frame.
  Status FlushIfDirty();
  bool dirty() const { return dirty_; }

  // The next `times` writes fail without touching the file (-1: until cleared with 0).
  void FailSaves(int times = 1) { failSaves_ = times; }

  // The file's text for the current values.
  std::string Serialize() const;

 private:
  using Value = std::variant<int32_t, float, std::string>;
  void Changed();
  void Load();

  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool lastSaveFailed_ = false;
  bool changedSinceFailure_ = false;
  int failSaves_ = 0;
};

// The game's store, opened on first use at <CurrentAppFolders().files>/prefs.json unless Open was
// called first.
class PlayerPrefs {
 public:
  static PrefsStore& Store();
  static void Open(std::string path) { Store().Open(std::move(path)); }

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) { return Store().GetInt(key, defaultValue); }
  static float GetFloat(std::string_view key, float defaultValue = 0.0f) { return Store().GetFloat(key, defaultValue); }
  static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
    return Store().GetString(key, defaultValue);
  }
  static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static Status Save() { return Store().Save(); }
  static Status FlushIfDirty() { return Store().FlushIfDirty(); }
  // Forgets the store so the next use opens the current data folder again (tests).
  static void Reset();
};

// ---- [Shared preferences] -----------------------------------------------------------------------

class SharedPreferences {
 public:
  // The named store, loaded on first use from the current data folder. A name that is empty or
  // holds a path separator or ".." is refused, as the platform refuses it.
  static Result<SharedPreferences*> Open(std::string_view name);
  // Forgets every loaded store (tests; the files stay).
  static void ResetAll();

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

  bool getBoolean(std::string_view key, bool defaultValue) const;
  bool contains(std::string_view key) const;

  class Editor {
   public:
    Editor& putBoolean(std::string_view key, bool value);
    Editor& remove(std::string_view key);
    Editor& clear();
    // Applies the edits (clear first, then puts and removes in order) and writes the store. False
    // when the write failed; the new values are held in memory all the same, as on the platform.
    bool commit();

   private:
    friend class SharedPreferences;
    explicit Editor(SharedPreferences& owner) : owner_(&owner) {}
    SharedPreferences* owner_;
    bool clear_ = false;
    std::map<std::string, std::optional<bool>, std::less<>> edits_;  // none: remove
  };
  Editor edit() { return Editor(*this); }

  // The next `times` commits return false without writing (-1: until cleared with 0).
  void FailCommits(int times = 1) { failCommits_ = times; }

  SharedPreferences(std::string name, std::string path);

 private:
  bool Write();
  std::string name_;
  std::string path_;
  std::map<std::string, bool, std::less<>> values_;
  int failCommits_ = 0;
};

}  // namespace engine
