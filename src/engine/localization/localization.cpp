// The localization service: sources, the selected locale, loaded tables, asynchronous loads and
// smart formatting.
// Index: [Tables] [Sources] [Service] [Operations] [Formatting] [Localized strings]
#include "engine/localization/localization.h"

#include <algorithm>
#include <set>

#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Tables] ------------------------------------------------------------------------------------
uint64_t LocalizationKeyId(std::string_view key) {
  // This is 64-bit FNV-1a: each byte is xored in before the multiplication, and the product wraps
  // modulo 2^64. An empty key gives the starting constant itself. Taking the bytes as unsigned
  // char keeps ids the same for non-ASCII keys whether plain char is signed or not.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

const std::string* SharedTableData::GetKey(uint64_t id) const {
  auto it = keys.find(id);
  return it == keys.end() ? nullptr : &it->second;
}
// Ids index the map, names do not, so this compares the names one after another. Every lookup by
// name in a table with shared data pays for that scan.
std::optional<uint64_t> SharedTableData::GetId(std::string_view key) const {
  for (const auto& [id, name] : keys)
    if (name == key) return id;
  return std::nullopt;
}

const StringTable::Entry* StringTable::GetEntry(uint64_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}
const StringTable::Entry* StringTable::GetEntry(std::string_view key) const {
  // A key of the shared data names its entry; a text the keys do not list still answers by its
  // own name.
  if (sharedData)
    if (std::optional<uint64_t> id = sharedData->GetId(key)) return GetEntry(*id);
  // The id is only a hash, so another key could own it. Comparing the stored name turns such a
  // collision into a miss instead of a wrong text.
  const Entry* e = GetEntry(LocalizationKeyId(key));
  return e && e->key == key ? e : nullptr;
}
// Null covers two cases: no entry at all, and an entry without a text, such as a key listed in
// keys.json that the locale leaves untranslated. The pointer refers into the table and lives no
// longer than the entry's value.
const std::string* StringTable::Find(std::string_view key) const {
  const Entry* e = GetEntry(key);
  return e && e->value ? &*e->value : nullptr;
}
// Only changes an entry that exists; an unknown id is ignored without a report.
void StringTable::SetEntry(uint64_t id, std::string text) {
  auto it = entries_.find(id);
  if (it != entries_.end()) it->second.value = std::move(text);
}
void StringTable::AddEntry(std::string key, std::optional<std::string> value) {
  // The id has to be computed before the next line moves the key away. An entry with the same id
  // is replaced, which lets FileTableSource::Load add bare keys first and lay the texts over them.
  uint64_t id = LocalizationKeyId(key);
  entries_[id] = Entry{std::move(key), std::move(value)};
}
void StringTable::AddEntry(uint64_t id, std::optional<std::string> value) {
  // The name comes from the shared data. An id it does not list is still stored, but with an empty
  // key.
  const std::string* key = sharedData ? sharedData->GetKey(id) : nullptr;
  entries_[id] = Entry{key ? *key : std::string(), std::move(value)};
}

// ---- [Sources] -----------------------------------------------------------------------------------
namespace {
// Reading, strict UTF-8 decoding and parsing can each fail. The read failure's message is passed
// on unchanged, and LoadNow later searches it for "No such file" to choose the log level.
Result<json::Value> ReadJson(const std::string& path) {
  auto raw = FileSystem::Current().ReadAll(path);
  if (!raw) return Result<json::Value>::Fail(raw.message());
  auto text = DecodeUtf8Strict(*raw);
  if (!text) return Result<json::Value>::Fail(Format("{0}: {1}", path, text.message()));
  return json::Parse(*text, path);
}
}  // namespace

std::vector<Locale> FileTableSource::Locales() {
  std::vector<Locale> out;
  auto doc = ReadJson(folder_ + "/locales.json");
  if (!doc) {
    Log::Error("Localization: {0}; only English is offered", doc.message());
    return {{"en", "English", "English"}};
  }
  const json::Value* list = doc->Find("locales");
  if (list && list->type() == json::Value::Type::Array) {
    for (const json::Value& l : list->Items()) {
      const json::Value* code = l.Find("code");
      // An item without a non-empty string code is skipped, and the rest of the list still counts.
      if (!code || code->type() != json::Value::Type::String || code->AsString().empty()) continue;
      const json::Value* name = l.Find("name");
      Locale loc;
      loc.code = code->AsString();
      if (name && name->type() == json::Value::Type::String) loc.displayName = name->AsString();
      // The name falls back to the code: an item with only the code "fr" gets the name "fr" and an
      // empty displayName.
      loc.name = loc.displayName.empty() ? loc.code : loc.displayName;
      out.push_back(std::move(loc));
    }
  }
  // The list must not be empty, because Initialize takes its front() when no locale is "en".
  if (out.empty()) out.push_back({"en", "English", "English"});
  return out;
}

Result<StringTable> FileTableSource::Load(std::string_view table, std::string_view localeCode) {
  using R = Result<StringTable>;
  // Texts live in <folder>/<table>/<locale>.json beside the table's keys.json. Both files must be
  // readable, or the whole load fails.
  auto dir = FileSystem::JoinUnder(folder_, table);
  if (!dir) return R::Fail(Format("table \"{0}\": {1}", table, dir.message()));
  auto keys = ReadJson(*dir + "/keys.json");
  if (!keys) return R::Fail(Format("table \"{0}\": {1}", table, keys.message()));
  auto file = FileSystem::JoinUnder(*dir, std::string(localeCode) + ".json");
  if (!file) return R::Fail(Format("table \"{0}\": {1}", table, file.message()));
  auto texts = ReadJson(*file);
  if (!texts) return R::Fail(Format("table \"{0}\" in {1}: {2}", table, localeCode, texts.message()));
  if (texts->type() != json::Value::Type::Object)
    return R::Fail(Format("table \"{0}\" in {1}: {2} is not an object of key: text", table, localeCode, *file));
  StringTable t;
  t.tableName = std::string(table);
  t.localeCode = std::string(localeCode);
  auto shared = std::make_shared<SharedTableData>();
  shared->tableCollectionName = std::string(table);
  const json::Value* list = keys->Find("keys");
  if (list && list->type() == json::Value::Type::Array)
    for (const json::Value& k : list->Items())
      if (k.type() == json::Value::Type::String) {
        // Listed keys go in first without a text. With the keys "a" and "b" and the texts {"a":
        // "Hi"}, GetEntry("b") finds an entry while Find("b") gives null.
        t.AddEntry(k.AsString(), std::nullopt);
        shared->keys.emplace(LocalizationKeyId(k.AsString()), k.AsString());
      }
  t.sharedData = std::move(shared);
  for (const auto& [key, value] : texts->Members()) {
    // A text whose key is missing from keys.json is added all the same and answers by its own
    // name. A null value leaves the key without a text, and any other type rejects the whole
    // table.
    if (value.type() == json::Value::Type::String) t.AddEntry(key, value.AsString());
    else if (value.IsNull()) t.AddEntry(key, std::nullopt);
    else return R::Fail(Format("table \"{0}\" in {1}: \"{2}\" is not a text", table, localeCode, key));
  }
  return t;
}

Result<StringTable> MemoryTableSource::Load(std::string_view table, std::string_view localeCode) {
  auto t = tables.find(table);
  // LoadNow looks for the words "no table" in this message and logs such a miss as information; a
  // change of wording would turn it into an error line.
  if (t == tables.end()) return Result<StringTable>::Fail(Format("no table \"{0}\"", table));
  auto l = t->second.find(std::string(localeCode));
  if (l == t->second.end()) return Result<StringTable>::Fail(Format("table \"{0}\" has no {1} texts", table, localeCode));
  StringTable out;
  out.tableName = std::string(table);
  out.localeCode = std::string(localeCode);
  // The keys of every locale of the table stand for its keys.json.
  auto shared = std::make_shared<SharedTableData>();
  shared->tableCollectionName = std::string(table);
  // With "a" and "b" in English and only "a" in German, the German table knows the id of "b" but
  // has no entry for it, so Find("b") gives null.
  for (const auto& [code, texts] : t->second)
    for (const auto& [k, v] : texts) shared->keys.emplace(LocalizationKeyId(k), k);
  for (const auto& [k, v] : l->second) out.AddEntry(k, v);
  out.sharedData = std::move(shared);
  return out;
}

Result<StringTable> DelayedTableSource::Load(std::string_view table, std::string_view localeCode) {
  // No delay applies here: a direct load is immediate. The waiting is done by GetTableAsync, which
  // asks LoadFrames for the number of ticks.
  return inner_->Load(table, localeCode);
}
int DelayedTableSource::LoadFrames(std::string_view table) {
  // Each request is noted, including one for a table that is already loaded, since GetTableAsync
  // asks before it checks that.
  loadOrder.emplace_back(table);
  auto it = tableFrames.find(table);
  return it == tableFrames.end() ? defaultFrames : it->second;
}

// ---- [Service] -----------------------------------------------------------------------------------
namespace {
struct Service {
  std::unique_ptr<TableSource> source;
  std::vector<Locale> locales;
  std::string selected;  // code; empty before initialisation
  bool initialized = false;
  std::shared_ptr<LocalizationOperation> init;
  // GetTable hands out pointers into this map. Adding tables leaves them valid, as std::map nodes
  // do not move, but clearing the map on a locale change, drop or reset ends them.
  std::map<std::string, StringTable, std::less<>> tables;  // of the selected locale
  std::map<std::string, StringTable, std::less<>> others;  // "locale/table" of other locales
  std::vector<std::string> used;                            // tables asked for, in order
  std::set<std::string> failed;                             // "table/locale" already logged
  std::vector<std::shared_ptr<LocalizationOperation>> pending;
};
Service& Svc() {
  // The object is created on first use and never deleted, so it still exists for code that runs
  // during static destruction.
  static Service* s = new Service();
  return *s;
}

const StringTable* LoadNow(std::string_view table) {
  Service& s = Svc();
  if (auto it = s.tables.find(table); it != s.tables.end()) return &it->second;
  if (!s.source || s.selected.empty()) return nullptr;
  // The name is recorded before the load, so a table that fails in this locale is tried again when
  // the locale changes.
  if (std::find(s.used.begin(), s.used.end(), table) == s.used.end()) s.used.emplace_back(table);
  auto t = s.source->Load(table, s.selected);
  if (!t) {
    std::string key = std::string(table) + "/" + s.selected;
    // Failures are not cached, so each later call asks the source again; this set only keeps the
    // log to one line per table and locale.
    if (s.failed.insert(key).second) {
      // A table that does not exist at all is an ordinary miss; a broken one is worth a line.
      if (t.message().find("No such file") == std::string::npos && t.message().find("no table") == std::string::npos)
        Log::Error("Localization: {0}", t.message());
      else
        Log::Info("Localization: {0}", t.message());
    }
    // Broken texts of another language fall back to the English table.
    if (s.selected != "en") {
      // The English table is stored under the plain table name and from then on counts as loaded
      // for the selected locale, so the broken file is not retried until the tables are cleared.
      // Its localeCode still says "en".
      auto en = s.source->Load(table, "en");
      if (en) return &s.tables.emplace(std::string(table), std::move(*en)).first->second;
    }
    return nullptr;
  }
  return &s.tables.emplace(std::string(table), std::move(*t)).first->second;
}
}  // namespace

void Localization::SetSource(std::unique_ptr<TableSource> source) {
  // Reset comes first so that no tables, locales or pending operations of the old source survive.
  // It also clears both events, so listeners have to subscribe after this call.
  Reset();
  Svc().source = std::move(source);
}
TableSource* Localization::source() { return Svc().source.get(); }

std::shared_ptr<LocalizationOperation> Localization::Initialize() {
  Service& s = Svc();
  // The hook is checked before the early return, so a repeated call can register it again after an
  // engine reset even though the operation already exists.
  InstallLoopHook();
  if (s.init) return s.init;
  s.init = std::make_shared<LocalizationOperation>();
  s.init->isInit_ = true;
  // Locales and the selection are filled in at once, even if the operation stays pending; tables
  // can therefore be loaded before isInitialized() turns true.
  s.locales = s.source ? s.source->Locales() : std::vector<Locale>{{"en", "English", "English"}};
  if (s.selected.empty()) {
    bool hasEn = std::any_of(s.locales.begin(), s.locales.end(), [](const Locale& l) { return l.code == "en"; });
    s.selected = hasEn ? "en" : s.locales.front().code;
  }
  // Zero frames finishes before returning, a positive count finishes in that many ticks, and a
  // negative one never finishes. Without a source it takes one tick.
  int frames = s.source ? s.source->InitFrames() : 1;
  s.init->framesLeft_ = frames;
  s.init->stuck_ = frames < 0;
  if (frames == 0) {
    s.init->done_ = true;
    s.initialized = true;
  } else {
    s.pending.push_back(s.init);
  }
  return s.init;
}

bool Localization::isInitialized() { return Svc().initialized; }
const std::vector<Locale>& Localization::AvailableLocales() { return Svc().locales; }

const Locale* Localization::GetLocale(std::string_view code) {
  for (const Locale& l : Svc().locales)
    if (l.code == code) return &l;
  return nullptr;
}

const Locale* Localization::SelectedLocale() {
  Service& s = Svc();
  return s.selected.empty() ? nullptr : GetLocale(s.selected);
}

Status Localization::SetSelectedLocale(std::string_view code) {
  Service& s = Svc();
  if (s.locales.empty()) Initialize();
  const Locale* l = GetLocale(code);
  if (!l) return Status::Fail(Format("no locale \"{0}\"", code));
  // Choosing the current locale again keeps the loaded tables but still raises the event. With no
  // table loaded it takes the full path below.
  if (s.selected == code && !s.tables.empty()) {
    SelectedLocaleChanged.Raise(*l);
    return Status::Ok();
  }
  s.selected = std::string(code);
  // The old tables must go before the reload, because LoadNow returns whatever is cached under the
  // name. The reload in turn precedes the event, so listeners already read the new language.
  s.tables.clear();
  s.others.clear();
  std::vector<std::string> used = s.used;
  for (const std::string& t : used) LoadNow(t);
  SelectedLocaleChanged.Raise(*l);
  return Status::Ok();
}

const StringTable* Localization::GetTable(std::string_view table) { return LoadNow(table); }
StringTable* Localization::GetTable(std::string_view table, std::string_view localeCode) {
  Service& s = Svc();
  // The selected locale shares the table that GetTable(table) returns, so edits made through
  // either are seen by both. Other locales get their own cache, with no fallback to English and no
  // log line on failure.
  if (localeCode == s.selected) return const_cast<StringTable*>(LoadNow(table));
  if (!s.source || !GetLocale(localeCode)) return nullptr;
  const std::string key = std::string(localeCode) + "/" + std::string(table);
  if (auto it = s.others.find(key); it != s.others.end()) return &it->second;
  auto t = s.source->Load(table, localeCode);
  if (!t) return nullptr;
  return &s.others.emplace(key, std::move(*t)).first->second;
}
void Localization::RefreshLocalizedTexts() {
  const Locale* l = SelectedLocale();
  if (!l) return;
  // The copy keeps the argument valid even if a listener empties or replaces the locale list.
  const Locale copy = *l;
  TextsRefreshed.Raise(copy);
}
// Edits change only the loaded copy and are lost once the tables are cleared. After a fallback the
// copy being edited is the English one.
StringTable* Localization::GetTableForEdit(std::string_view table) { return const_cast<StringTable*>(LoadNow(table)); }
bool Localization::IsTableLoaded(std::string_view table) { return Svc().tables.count(table) > 0; }
void Localization::DropLoadedTables() {
  // The selection and the list of used tables stay, so the next lookup reads afresh from the
  // source. Clearing the failures lets a table that is still broken be logged again.
  Svc().tables.clear();
  Svc().others.clear();
  Svc().failed.clear();
}

// ---- [Operations] --------------------------------------------------------------------------------
std::shared_ptr<LocalizationOperation> Localization::GetTableAsync(std::string_view table) {
  Service& s = Svc();
  InstallLoopHook();
  auto op = std::make_shared<LocalizationOperation>();
  op->table_ = std::string(table);
  // The count works as in Initialize. A positive count is waited out even when the table is
  // already loaded.
  int frames = s.source ? s.source->LoadFrames(table) : 0;
  op->framesLeft_ = frames;
  op->stuck_ = frames < 0;
  if (frames == 0 && !IsTableLoaded(table)) {
    // The operation counts as done even if the load gives null, so callers have to check the
    // result as well.
    op->result_ = LoadNow(table);
    op->done_ = true;
  } else if (IsTableLoaded(table) && frames == 0) {
    op->result_ = &s.tables.find(table)->second;
    op->done_ = true;
  } else {
    s.pending.push_back(op);
  }
  return op;
}

void Localization::Tick() {
  Service& s = Svc();
  if (s.pending.empty()) return;
  std::vector<std::shared_ptr<LocalizationOperation>> work;
  // Operations that must wait are put back into s.pending while the loop walks the swapped-out
  // list, so the iteration is not disturbed and their order is kept.
  work.swap(s.pending);
  for (auto& op : work) {
    if (op->stuck_) {
      s.pending.push_back(op);
      continue;
    }
    // A count of 2 drops to 1 in the first tick and is requeued, then reaches 0 in the second and
    // completes.
    if (--op->framesLeft_ > 0) {
      s.pending.push_back(op);
      continue;
    }
    if (op->isInit_) {
      s.initialized = true;
    } else {
      // The table is loaded only now, in the locale selected at completion, which may differ from
      // the one at the request.
      op->result_ = LoadNow(op->table_);
    }
    op->done_ = true;
  }
}

void Localization::InstallLoopHook() {
  static int64_t installedFor = -1;
  // One registration per value of Engine::resetCount(). A second hook within the same count would
  // run Tick twice per pass and use up the frame counts too fast.
  if (installedFor == Engine::resetCount()) return;
  installedFor = Engine::resetCount();
  Engine::AddHook(LoopPhase::Input, [] { Tick(); }, 100);
}

void Localization::Reset() {
  // The source is left in place, so Initialize can start over with it. Pending operations are
  // dropped unfinished, and a caller still holding one will not see it complete.
  Service& s = Svc();
  s.locales.clear();
  s.selected.clear();
  s.initialized = false;
  s.init.reset();
  s.tables.clear();
  s.others.clear();
  s.used.clear();
  s.failed.clear();
  s.pending.clear();
  SelectedLocaleChanged.Clear();
  TextsRefreshed.Clear();
}

// ---- [Formatting] --------------------------------------------------------------------------------
std::string SmartFormat(std::string_view text, const SmartArguments& named, const std::vector<std::string>& positional) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      out += text[i];
      continue;
    }
    std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      // Without a closing brace there is no placeholder, and the rest of the text is copied as it
      // stands.
      out.append(text.substr(i));
      break;
    }
    std::string_view inside = text.substr(i + 1, close - i - 1);
    std::size_t colon = inside.find(':');
    // For "{score:0.00}" the name is "score" and the format "0.00". Without a colon the whole
    // inside is the name.
    std::string_view name = inside.substr(0, colon);
    std::string_view format = colon == std::string_view::npos ? std::string_view() : inside.substr(colon + 1);
    const std::string* value = nullptr;
    // Named arguments win, so one called "0" hides the first positional value. An index out of
    // range, such as "{3}" with two values, counts as unknown.
    if (auto it = named.find(name); it != named.end()) value = &it->second;
    else if (auto n = ParseInt32Strict(name); n && *n >= 0 && static_cast<std::size_t>(*n) < positional.size())
      value = &positional[static_cast<std::size_t>(*n)];
    if (!value) {
      out.append(text.substr(i, close - i + 1));  // kept as written
      i = close;
      continue;
    }
    if (!format.empty()) {
      // The format applies only to values that parse as a number: "abc" under "{x:0.00}" comes out
      // as "abc". Inserted values are not scanned again, so braces inside them stay plain text.
      if (auto d = ParseDoubleStrict(*value)) {
        out += Format(std::string("{0:") + std::string(format) + "}", *d);
        i = close;
        continue;
      }
    }
    out += *value;
    i = close;
  }
  return out;
}

// ---- [Localized strings] -------------------------------------------------------------------------
LocalizedString::LocalizedString(std::string t, std::string k) : table(std::move(t)), key(std::move(k)) { Listen(); }

void LocalizedString::Listen() {
  // The lambda holds `this`, so the destructor has to remove both tokens. It reads table and key
  // when the event is raised, so later changes to them take effect without subscribing again.
  // Nothing is raised if the text is missing.
  auto changed = [this](const Locale&) {
    if (auto s = GetLocalizedString()) StringChanged.Raise(*s);
  };
  token_ = Localization::SelectedLocaleChanged.AddLambda(changed);
  refreshToken_ = Localization::TextsRefreshed.AddLambda(changed);
}

LocalizedString::~LocalizedString() {
  if (token_) Localization::SelectedLocaleChanged.RemoveToken(token_);
  if (refreshToken_) Localization::TextsRefreshed.RemoveToken(refreshToken_);
}

LocalizedString& LocalizedString::operator=(const LocalizedString& o) {
  table = o.table;
  key = o.key;
  arguments = o.arguments;
  // The tokens are not copied, since each object must own its registrations; one that already
  // listens keeps its own. Assigning does not raise StringChanged.
  if (!token_) Listen();
  return *this;
}

std::optional<std::string> LocalizedString::GetLocalizedString() const {
  // This may load the table on the spot. Nothing is returned if either the table or the text is
  // missing, so callers can tell that from an empty text.
  const StringTable* t = Localization::GetTable(table);
  if (!t) return std::nullopt;
  const std::string* v = t->Find(key);
  if (!v) return std::nullopt;
  // Without arguments the text is returned untouched, placeholders included.
  return arguments.empty() ? *v : SmartFormat(*v, arguments);
}

}  // namespace engine
