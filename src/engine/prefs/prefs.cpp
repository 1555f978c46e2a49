/*
 * Keeps two kinds of key-value stores in memory and mirrors them to JSON files. PrefsStore reads
 * its file once in Open, serves reads and edits from a map, and marks edits as pending until Save
 * replaces the whole file; a process-wide instance of it backs PlayerPrefs. SharedPreferences
 * objects sit in a registry keyed by name, and their edits collect in an Editor until commit
 * applies them and rewrites the file. Both kinds start empty when their file is missing or
 * damaged. None of this code takes a lock, so callers must not use a store from several threads at
 * once.
 */
#include "engine/prefs/prefs.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Engine store] -----------------------------------------------------------------------------
//
// File layout, one section per type so a float never comes back as an int (or the text "NaN" as a
// float):
//   { "ints": {"k": 1}, "floats": {"k": 0.5}, "strings": {"k": "x"} }
// Non-finite floats are written as "NaN", "Infinity" and "-Infinity".

namespace {

// Reverses what Serialize does to floats. The three special spellings must match what
// json::FormatFloat writes for non-finite values; any other text yields nullopt, which makes Load
// reject the file.
std::optional<float> FloatFrom(const json::Value& v) {
  if (v.IsNumber()) return static_cast<float>(v.AsDouble());
  if (v.type() != json::Value::Type::String) return std::nullopt;
  if (v.AsString() == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (v.AsString() == "Infinity") return std::numeric_limits<float>::infinity();
  if (v.AsString() == "-Infinity") return -std::numeric_limits<float>::infinity();
  return std::nullopt;
}

// For example, a text stored under "lives" in "ints" gives: "ints"."lives" is not a 32-bit
// integer.
Status CorruptSection(std::string_view section, std::string_view key, std::string_view want) {
  return Status::Fail(Format("\"{0}\".\"{1}\" is not {2}", section, key, want));
}

}  // namespace

// The flags are reset along with the values, so pending changes of the previous file are dropped
// unsaved. The injected failure count is left as it was.
void PrefsStore::Open(std::string path) {
  path_ = std::move(path);
  values_.clear();
  dirty_ = false;
  lastSaveFailed_ = false;
  changedSinceFailure_ = false;
  Load();
}

// All or nothing: entries collect in a local map that replaces values_ only if every known section
// is sound. On an early return values_ stays as Open left it, empty. Loading never marks the store
// dirty, so a damaged file stays on disk until a change is saved over it.
void PrefsStore::Load() {
  if (path_.empty()) return;
  FileSystem& fs = FileSystem::Current();
  if (!fs.Exists(path_)) return;
  auto text = fs.ReadText(path_);
  if (!text) {
    Log::Warning("Preferences {0} could not be read, starting empty: {1}", path_, text.message());
    return;
  }
  auto doc = json::Parse(*text, path_);
  std::map<std::string, Value, std::less<>> loaded;
  Status s = doc ? Status() : Status(doc.error());
  // The type is looked at only after a successful parse, since a failed one has no document to
  // inspect.
  if (s && doc->type() != json::Value::Type::Object) s = Status::Fail("the document is not an object");
  if (s) {
    for (const auto& [section, body] : doc->Members()) {
      if (!s) break;
      // Unknown sections are skipped, not treated as damage. They are not kept either, so the next
      // save writes the file without them.
      if (section != "ints" && section != "floats" && section != "strings") continue;
      if (body.type() != json::Value::Type::Object) {
        s = Status::Fail(Format("\"{0}\" is not an object", section));
        break;
      }
      for (const auto& [key, v] : body.Members()) {
        if (section == "ints") {
          // The range is tested before the narrowing cast. 2147483648, one above the maximum,
          // therefore counts as damage instead of wrapping to a negative number.
          if (v.type() != json::Value::Type::Int || v.AsInt() < std::numeric_limits<int32_t>::min() ||
              v.AsInt() > std::numeric_limits<int32_t>::max()) {
            s = CorruptSection(section, key, "a 32-bit integer");
            // This leaves only the inner loop; the check of s at the top of the outer loop then
            // stops the remaining sections.
            break;
          }
          loaded.insert_or_assign(key, Value(static_cast<int32_t>(v.AsInt())));
        } else if (section == "floats") {
          const auto f = FloatFrom(v);
          if (!f) {
            s = CorruptSection(section, key, "a number");
            break;
          }
          // All sections share one map, so a key found in two of them keeps the value met last.
          loaded.insert_or_assign(key, Value(*f));
        } else {
          if (v.type() != json::Value::Type::String) {
            s = CorruptSection(section, key, "a text");
            break;
          }
          loaded.insert_or_assign(key, Value(v.AsString()));
        }
      }
    }
  }
  if (!s) {
    Log::Warning("Preferences {0} are damaged, starting empty: {1}", path_, s.message());
    return;
  }
  values_ = std::move(loaded);
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if gives null when the key holds another type, so a float 1.0 read through GetInt returns
  // the default and is not converted.
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

// Two flags are needed: dirty_ says the file is behind, while changedSinceFailure_ tells
// FlushIfDirty that a retry is worthwhile. Setting a key to the value it already has counts as a
// change too.
void PrefsStore::Changed() {
  dirty_ = true;
  changedSinceFailure_ = true;
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
  values_.insert_or_assign(std::string(key), Value(value));
  Changed();
}

void PrefsStore::SetFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), Value(value));
  Changed();
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), Value(std::string(value)));
  Changed();
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  // Removing an absent key leaves the store clean, so it causes no write.
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    Changed();
  }
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  Changed();
}

// All three sections are written even when empty. JSON has no number form for NaN or infinity, so
// those go out as text that FloatFrom turns back into floats.
std::string PrefsStore::Serialize() const {
  json::Value ints = json::Value::Object(), floats = json::Value::Object(), strings = json::Value::Object();
  for (const auto& [key, v] : values_) {
    if (const auto* i = std::get_if<int32_t>(&v)) ints.Set(key, json::Value::Int(*i));
    else if (const auto* f = std::get_if<float>(&v))
      floats.Set(key, std::isfinite(*f) ? json::Value::Float(*f) : json::Value::String(json::FormatFloat(*f)));
    else strings.Set(key, json::Value::String(std::get<std::string>(v)));
  }
  json::Value doc = json::Value::Object();
  doc.Set("ints", std::move(ints));
  doc.Set("floats", std::move(floats));
  doc.Set("strings", std::move(strings));
  return json::WriteSave(doc);
}

// Does nothing when clean. Otherwise it tries to write on each call, even straight after a
// failure, unlike FlushIfDirty.
Status PrefsStore::Save() {
  if (!dirty_) return {};
  Status s;
  if (path_.empty()) {
    s = Status::Fail("Preferences have no file to be saved to");
  } else if (failSaves_ != 0) {
    // Only positive counts run down: after FailSaves(2) two attempts fail and the third writes,
    // while -1 is never decremented and keeps failing.
    if (failSaves_ > 0) --failSaves_;
    s = Status::Fail(Format("Could not save preferences {0}: write refused (injected)", path_), EIO);
  } else {
    FileSystem& fs = FileSystem::Current();
    const std::string folder = ParentPath(path_);
    // Mode 0700 gives a newly created folder to its owner only.
    s = fs.IsDirectory(folder) ? Status() : fs.CreateDirectories(folder, 0700);
    ReplaceStep step = ReplaceStep::None;
    if (s) s = ReplaceAtomically(fs, path_, Serialize(), false, &step);
    // A failed folder sync finds the new file in place: saved, if not yet known to be durable.
    if (!s && step == ReplaceStep::SyncFolder) {
      Log::Warning("Preferences {0} saved, but the folder may not be synced: {1}", path_, s.message());
      s = Status();
    }
  }
  if (!s) {
    // lastSaveFailed_ is read before it is set, so only the first failure of a streak is logged.
    if (!lastSaveFailed_) Log::Warning("Preferences not saved: {0}", s.message());
    lastSaveFailed_ = true;
    // dirty_ stays true here, so the changes remain pending. Clearing this flag makes FlushIfDirty
    // hold back until Changed sets it again.
    changedSinceFailure_ = false;
    return s;
  }
  if (lastSaveFailed_) Log::Info("Preferences saved again after an earlier failure");
  dirty_ = false;
  lastSaveFailed_ = false;
  return s;
}

Status PrefsStore::FlushIfDirty() {
  if (!dirty_) return {};
  // If a write fails in one frame, the following frames return this failure without touching the
  // disk; a SetInt some frames later lets the next call through to Save.
  if (lastSaveFailed_ && !changedSinceFailure_) return Status::Fail("Preferences still unsaved after a failed write");
  return Save();
}

namespace {
struct GlobalPrefs {
  PrefsStore store;
  bool opened = false;
};
// A function-local static is built on first call, so it is ready even when used from another
// file's static initialiser.
GlobalPrefs& G() {
  static GlobalPrefs g;
  return g;
}
}  // namespace

// The data folder is read once, at first use; a later change of folder goes unnoticed until Reset.
// With no folder the path is empty and values live in memory only.
PrefsStore& PlayerPrefs::Store() {
  GlobalPrefs& g = G();
  if (!g.opened) {
    g.opened = true;
    const std::string& files = CurrentAppFolders().files;
    g.store.Open(files.empty() ? std::string() : files + "/prefs.json");
  }
  return g.store;
}

void PlayerPrefs::Reset() {
  // Assigns over the same object, so unsaved changes and any injected failure count are lost,
  // while references from Store() still refer to this store.
  G().store = PrefsStore();
  G().opened = false;
}

// ---- [Shared preferences] -----------------------------------------------------------------------

namespace {
// Owns each opened store. Pointers handed out by Open stay valid until ResetAll.
std::map<std::string, std::unique_ptr<SharedPreferences>, std::less<>>& Stores() {
  static std::map<std::string, std::unique_ptr<SharedPreferences>, std::less<>> stores;
  return stores;
}
}  // namespace

SharedPreferences::SharedPreferences(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)) {
  if (path_.empty()) return;
  FileSystem& fs = FileSystem::Current();
  if (!fs.Exists(path_)) return;
  auto text = fs.ReadText(path_);
  // A read error is carried into doc, so the single test below covers unreadable, unparsable and
  // non-object files alike.
  auto doc = text ? json::Parse(*text, path_) : Result<json::Value>(text.error());
  if (!doc || doc->type() != json::Value::Type::Object) {
    Log::Warning("Shared preferences {0} are damaged, starting empty: {1}", path_,
                 doc ? std::string("the document is not an object") : doc.message());
    return;
  }
  for (const auto& [key, v] : doc->Members()) {
    // Unlike PrefsStore::Load, one bad entry costs only itself and the other keys are kept. It
    // vanishes from the file at the next write.
    if (v.type() == json::Value::Type::Bool) values_.insert_or_assign(key, v.AsBool());
    else Log::Warning("Shared preferences {0}: \"{1}\" is not a boolean and is ignored", path_, key);
  }
}

Result<SharedPreferences*> SharedPreferences::Open(std::string_view name) {
  auto& stores = Stores();
  // Repeated opens return the same object, so all holders see each other's commits. Only names
  // that passed the checks below are ever registered.
  if (auto it = stores.find(name); it != stores.end()) return it->second.get();
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
    return Result<SharedPreferences*>::Fail(Format("Invalid shared preferences name \"{0}\"", name), EINVAL);
  std::string path;
  // Without a data folder the store still opens with an empty path; its commits then update memory
  // but return false.
  if (const std::string& files = CurrentAppFolders().files; !files.empty()) {
    auto joined = FileSystem::JoinUnder(files, Format("shared_prefs/{0}.json", name));
    if (!joined) return Result<SharedPreferences*>::Fail(joined.message(), EINVAL);
    path = std::move(*joined);
  }
  auto store = std::make_unique<SharedPreferences>(std::string(name), std::move(path));
  // Taken before the move, which leaves store null.
  SharedPreferences* p = store.get();
  stores.emplace(std::string(name), std::move(store));
  return p;
}

// Destroys the stores, so pointers from Open and editors made from them must not be used
// afterwards.
void SharedPreferences::ResetAll() { Stores().clear(); }

bool SharedPreferences::getBoolean(std::string_view key, bool defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool SharedPreferences::contains(std::string_view key) const { return values_.find(key) != values_.end(); }

SharedPreferences::Editor& SharedPreferences::Editor::putBoolean(std::string_view key, bool value) {
  // One edit is held per key, so a later put or remove of the same key replaces the earlier one.
  edits_.insert_or_assign(std::string(key), value);
  return *this;
}

SharedPreferences::Editor& SharedPreferences::Editor::remove(std::string_view key) {
  // An empty optional marks a removal, keeping it distinct from a stored false.
  edits_.insert_or_assign(std::string(key), std::nullopt);
  return *this;
}

SharedPreferences::Editor& SharedPreferences::Editor::clear() {
  // Earlier edits are kept: putBoolean("a", true), then clear() and commit(), leaves just "a",
  // because commit empties the store before applying edits.
  clear_ = true;
  return *this;
}

bool SharedPreferences::Editor::commit() {
  SharedPreferences& o = *owner_;
  if (clear_) o.values_.clear();
  for (const auto& [key, v] : edits_) {
    // Tests whether a value is present, not whether it is true, so putting false stores false.
    if (v) o.values_.insert_or_assign(key, *v);
    else if (auto it = o.values_.find(key); it != o.values_.end()) o.values_.erase(it);
  }
  // The editor is emptied before the write, so it can be reused. After a failed write nothing
  // needs to be put again: Write always saves the full map, and the next commit, even one without
  // edits, includes these values.
  clear_ = false;
  edits_.clear();
  return o.Write();
}

// There is no dirty flag here, so every call tries to rewrite the whole file.
bool SharedPreferences::Write() {
  if (failCommits_ != 0) {
    if (failCommits_ > 0) --failCommits_;
    Log::Warning("Shared preferences {0} not written (injected failure)", name_);
    return false;
  }
  if (path_.empty()) {
    Log::Warning("Shared preferences {0} have no data folder to be written to", name_);
    return false;
  }
  json::Value doc = json::Value::Object();
  for (const auto& [key, v] : values_) doc.Set(key, json::Value::Bool(v));
  FileSystem& fs = FileSystem::Current();
  const std::string folder = ParentPath(path_);
  Status s = fs.IsDirectory(folder) ? Status() : fs.CreateDirectories(folder, 0700);
  ReplaceStep step = ReplaceStep::None;
  if (s) s = ReplaceAtomically(fs, path_, json::WriteSave(doc), false, &step);
  // As in PrefsStore::Save, a failure at the folder sync step means the new file is already in
  // place, so the commit counts as written.
  if (!s && step == ReplaceStep::SyncFolder) {
    Log::Warning("Shared preferences {0} saved, but the folder may not be synced: {1}", name_, s.message());
    s = Status();
  }
  if (!s) {
    Log::Warning("Shared preferences {0} not written: {1}", name_, s.message());
    return false;
  }
  return true;
}

}  // namespace engine
