#pragma once
// Locales, string tables and named-argument formatting.
//
//   engine::Localization::SetSource(std::make_unique<engine::FileTableSource>("content/localization"));
//   engine::Localization::Initialize();            // done from the next frame on
//   engine::Localization::SetSelectedLocale("es");  // loads its tables, raises SelectedLocaleChanged
//   if (const std::string* v = engine::Localization::GetTable("PopupText")->Find("CANT_AFFORD")) ...
//
// Files: <folder>/locales.json lists the locales ({"locales": [{"code": "en", "name": "English"}]});
// <folder>/<table>/keys.json lists a table's keys ({"keys": ["CANT_AFFORD", ...]}) and
// <folder>/<table>/<locale>.json maps keys to texts ({"CANT_AFFORD": "..."}). Key ids are the
// FNV-1a-64 hash of the key, so every locale of a table shares them.
//
// Index: [Locales] [Tables] [Sources] [Operations] [Service] [Formatting] [Localized strings]
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/result.h"

namespace engine {

// ---- [Locales] ------------------------------------------------------------------------------
struct Locale {
  std::string code;         // "en", "es-419", "zh-Hans"
  std::string displayName;  // the locale's own display name from locales.json, may be empty
  std::string name;         // the locale object's name: displayName, else the code
};

// ---- [Tables] -------------------------------------------------------------------------------
uint64_t LocalizationKeyId(std::string_view key);

// What every locale of one table shares: the collection's name and its keys by id. The game's own
// tables take their keys from keys.json, with LocalizationKeyId as the id; a table from a bundle
// carries whatever ids its shared data was written with.
struct SharedTableData {
  std::string tableCollectionName;
  std::map<uint64_t, std::string> keys;  // key id -> key name

  // Null when no key has the id.
  const std::string* GetKey(uint64_t id) const;
  // The lowest id with that name; none when no key has it.
  std::optional<uint64_t> GetId(std::string_view key) const;
};

// One table in one locale. An entry may exist with no value (null), which lookups tell apart from
// a missing entry.
class StringTable {
 public:
  std::string tableName;
  std::string localeCode;
  // The table's keys; null for a table whose shared data could not be found (a bundle's table
  // whose shared bundle is not loaded). Lookups by name go through it when it is set.
  std::shared_ptr<const SharedTableData> sharedData;

  struct Entry {
    std::string key;
    std::optional<std::string> value;  // nullopt: the entry exists without a value
  };

  // Null when the key has no entry.
  const Entry* GetEntry(std::string_view key) const;
  const Entry* GetEntry(uint64_t id) const;
  // The value, or null for a missing entry or one without a value.
  const std::string* Find(std::string_view key) const;
  void SetEntry(uint64_t id, std::string text);
  void AddEntry(std::string key, std::optional<std::string> value);
  // An entry by id, named from the shared data ("" when it has no such key); a second entry with
  // the same id replaces the first.
  void AddEntry(uint64_t id, std::optional<std::string> value);
  std::size_t size() const { return entries_.size(); }
  const std::map<uint64_t, Entry>& entries() const { return entries_; }

 private:
  std::map<uint64_t, Entry> entries_;
};

// ---- [Sources] ------------------------------------------------------------------------------
// Where tables come from. Loads are synchronous; a source may ask for a table to take frames
// (the delayed test source), which asynchronous loads honour.
class TableSource {
 public:
  virtual ~TableSource() = default;
  virtual std::vector<Locale> Locales() = 0;
  // The table in the locale; an error names what was wrong (a missing table is an error too).
  virtual Result<StringTable> Load(std::string_view table, std::string_view localeCode) = 0;
  // Frames before an asynchronous load of the table completes; negative: it never does.
  virtual int LoadFrames(std::string_view table) {
    (void)table;
    return 0;
  }
  // Frames before the service is initialised once Initialize was called.
  virtual int InitFrames() { return 1; }
};

class FileTableSource final : public TableSource {
 public:
  explicit FileTableSource(std::string folder) : folder_(std::move(folder)) {}
  std::vector<Locale> Locales() override;
  Result<StringTable> Load(std::string_view table, std::string_view localeCode) override;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// Tables held in memory, for tests and for text made at run time.
class MemoryTableSource : public TableSource {
 public:
  std::vector<Locale> locales{{"en", "English", "English"}};
  // tables[table][locale] = key -> value (nullopt: entry without a value)
  std::map<std::string, std::map<std::string, std::map<std::string, std::optional<std::string>>>, std::less<>> tables;
  int initFrames = 0;  // memory is there at once
  std::vector<Locale> Locales() override { return locales; }
  Result<StringTable> Load(std::string_view table, std::string_view localeCode) override;
  int InitFrames() override { return initFrames; }
};

// Wraps another source and delays: initialisation by `initFrames`, each table's asynchronous load
// by `tableFrames[table]` (negative: stuck for good), others by `defaultFrames`.
class DelayedTableSource final : public TableSource {
 public:
  explicit DelayedTableSource(std::unique_ptr<TableSource> inner) : inner_(std::move(inner)) {}
  int initFrames = 1;
  int defaultFrames = 1;
  std::map<std::string, int, std::less<>> tableFrames;
  std::vector<std::string> loadOrder;  // tables in the order their loads started (tests read it)

  std::vector<Locale> Locales() override { return inner_->Locales(); }
  Result<StringTable> Load(std::string_view table, std::string_view localeCode) override;
  int LoadFrames(std::string_view table) override;
  int InitFrames() override { return initFrames; }
  TableSource& inner() { return *inner_; }

 private:
  std::unique_ptr<TableSource> inner_;
};

// ---- [Operations] ---------------------------------------------------------------------------
class LocalizationOperation {
 public:
  bool isDone() const { return done_; }
  // The table, once done (null when it could not be loaded).
  const StringTable* result() const { return result_; }
  const std::string& tableName() const { return table_; }

 private:
  friend class Localization;
  bool done_ = false;
  int framesLeft_ = 0;
  bool stuck_ = false;
  bool isInit_ = false;
  std::string table_;
  const StringTable* result_ = nullptr;
};

// ---- [Service] ------------------------------------------------------------------------------
class Localization {
 public:
  static void SetSource(std::unique_ptr<TableSource> source);
  static TableSource* source();
  // Starts initialisation (idempotent): the locales are read and the selected locale chosen
  // ("en" unless one was selected before); the operation completes after the source's InitFrames.
  static std::shared_ptr<LocalizationOperation> Initialize();
  static std::shared_ptr<LocalizationOperation> InitializationOperation() { return Initialize(); }
  static bool isInitialized();

  static const std::vector<Locale>& AvailableLocales();
  static const Locale* SelectedLocale();  // null before initialisation
  static const Locale* GetLocale(std::string_view code);
  // Selects the locale, drops the loaded tables of the old one and loads the tables used so far
  // in the new one, then raises SelectedLocaleChanged, all in this call. An unknown code fails.
  static Status SetSelectedLocale(std::string_view code);
  static inline Event<const Locale&> SelectedLocaleChanged;

  // The table in the selected locale, loaded now when needed; null when it cannot be had (the
  // reason is logged once per table and locale).
  static const StringTable* GetTable(std::string_view table);
  static StringTable* GetTableForEdit(std::string_view table);
  // The table in the given locale: the selected locale's loaded table, or for another locale a
  // copy read from the source and kept until the selection changes. Null when it cannot be had.
  static StringTable* GetTable(std::string_view table, std::string_view localeCode);
  // Tells every text shown from the tables that entries changed under it (SetEntry), without a
  // locale change: live LocalizedStrings raise StringChanged and TextsRefreshed is raised, so
  // labels that follow the language rewrite themselves as they do on a locale change.
  static void RefreshLocalizedTexts();
  static inline Event<const Locale&> TextsRefreshed;
  // Asynchronous load through the source's delays; completes in a later frame.
  static std::shared_ptr<LocalizationOperation> GetTableAsync(std::string_view table);
  static bool IsTableLoaded(std::string_view table);
  // Forgets the loaded tables, so the next lookups read the source again.
  static void DropLoadedTables();

  // Advances pending operations (a loop hook installs it in the Input phase).
  static void Tick();
  static void InstallLoopHook();
  // Forgets the source, locales, tables and selection (tests; also run on engine reset).
  static void Reset();
};

// ---- [Formatting] ---------------------------------------------------------------------------
// Named arguments for smart formatting. Values are text; a `{name:format}` with a number value
// formats it as a number ("{price:N0}").
using SmartArguments = std::map<std::string, std::string, std::less<>>;
// Fills `{name}`, `{name:format}` and `{0}` (the first positional argument); an argument that is
// not given stays as written.
std::string SmartFormat(std::string_view text, const SmartArguments& named,
                        const std::vector<std::string>& positional = {});

// ---- [Localized strings] --------------------------------------------------------------------
// A table entry resolved at display time; StringChanged is raised (with the new text) when the
// selected locale changes while someone listens.
class LocalizedString {
 public:
  LocalizedString() = default;
  LocalizedString(std::string table, std::string key);
  ~LocalizedString();
  LocalizedString(const LocalizedString& o) : LocalizedString(o.table, o.key) {}
  LocalizedString& operator=(const LocalizedString& o);

  std::string table, key;
  SmartArguments arguments;
  bool IsEmpty() const { return table.empty() || key.empty(); }
  // The entry's text with the arguments filled; nullopt when the table or entry is missing.
  std::optional<std::string> GetLocalizedString() const;
  Event<const std::string&> StringChanged;

 private:
  void Listen();
  uint64_t token_ = 0, refreshToken_ = 0;
};

}  // namespace engine
