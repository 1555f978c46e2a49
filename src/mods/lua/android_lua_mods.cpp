/*
 * Runs the scripts of packages in the Mods folder and turns the numbers they give into stat
 * modifiers on the player. Install hooks Apply to the inventory event; Apply goes through the
 * folders, Load checks one package, and ApplyValues evaluates its script and sets the values. Keys
 * set at load are remembered in activeKeys and scripts that want refreshing in refreshMods, so a
 * later Apply on the same inventory can take the old values out and RefreshAtLevel can evaluate
 * again without reading files. Enabled decides whether a package takes part, from a stored choice
 * or the manifest.
 */
#include "mods/lua/android_lua_mods.h"

#include <cerrno>
#include <cmath>
#include <map>

#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "mods/lua/android_mod_hooks.h"
#include "mods/lua/quillrun_lua_binding.h"

namespace {

constexpr const char* kModStateStore = "quillrun_mod_state";

engine::Status Fail(std::string message) {
  return engine::Status::Fail(std::move(message));
}

// An entry under "Mods" that is missing, a link, in a linked folder or not a regular file counts as
// absent; other failures (an unreadable file) are errors.
bool Absent(int code) {
  return code == ENOENT || code == ENOTDIR || code == ELOOP || code == EINVAL;
}

// The text of Mods/<name>/<file>, or none when it is absent or longer than the limit.
engine::Result<std::optional<std::string>> ReadModFile(const std::string& name, const char* file) {
  using R = engine::Result<std::optional<std::string>>;
  engine::FileSystem& fs = engine::FileSystem::Current();
  // Nothing below "Mods" is followed; "Mods" itself is the folder that was listed.
  auto stream = fs.OpenUnder(AndroidLuaMods::ModsFolder(), name + "/" + file);
  if (!stream) {
    // Absent and oversized files come back as a successful empty value, so a caller can skip them
    // quietly; an error is left for files that are there but cannot be read.
    if (Absent(stream.error().code)) return std::optional<std::string>();
    return stream.error();
  }
  auto length = (*stream)->Length();
  if (!length) return length.error();
  if (*length > AndroidLuaMods::FileLimit) return std::optional<std::string>();
  // The length can change under us; the read stops one byte past the limit whatever it said.
  auto bytes = engine::ReadToEnd(**stream, AndroidLuaMods::FileLimit, file);
  if (!bytes) {
    if (bytes.error().code == EFBIG) return std::optional<std::string>();
    return bytes.error();
  }
  return R(std::optional<std::string>(engine::DecodeTextFile(*bytes)));
}

// An api 1 package has a single value and is keyed by its id alone; others get a key per hook, as
// in "lua-mod/a/h" for id "a" and hook "h". The id is dereferenced, so it must be set.
std::string KeyOf(const LuaModManifest& m, const std::string& hook) {
  return m.api == 1 ? "lua-mod/" + *m.id : "lua-mod/" + *m.id + "/" + hook;
}

// Evaluates the script and, when every value is in range, sets each hook's moving stat.
engine::Status ApplyValues(const std::string& name, const LuaModManifest& m, const std::vector<EStat>& stats,
                           const std::string& script, StatInventory& inventory, int level, bool initial) {
  // The level reaches the script as a first line such as "local level = 7"; a negative level
  // becomes 0. Line numbers in such a script's errors are therefore one higher than in the file.
  std::string source =
      m.RefreshesAtLevelUp() ? engine::Format("local level = {0}\n", level < 0 ? 0 : level) + script : script;
  std::vector<double> values(stats.size(), 0.0);
  LuaCall call = m.api == 1 ? QuillrunLua::Eval(source, values[0])
                            : QuillrunLua::EvalValues(source, static_cast<int>(values.size()), values.data());
  if (!call.ok()) return Fail(call.error);
  const std::vector<std::string> hooks = m.HookList();
  // All values are checked before the first one is set. With hooks giving 1.5 and 4.5 as
  // multipliers, the second fails and the first is not applied either. isfinite is needed for NaN,
  // which would pass both comparisons.
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    const double v = values[i];
    if (AndroidModHooks::IsAdditive(hooks[i])) {
      if (!std::isfinite(v) || v < -1000 || v > 1000)
        return Fail("stat addition must be between -1000 and 1000");
    } else if (!std::isfinite(v) || v < 0.1 || v > 4) {
      return Fail("stat multiplier must be between 0.1 and 4");
    }
  }
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    const std::string key = KeyOf(m, hooks[i]);
    const EStatModifyType type =
        AndroidModHooks::IsAdditive(hooks[i]) ? EStatModifyType::Flat : EStatModifyType::Multiplication;
    inventory.ChangeMovingStat(key, MakeStatModifier(stats[i], type, static_cast<float>(values[i])));
    // A refresh sets the same keys again, so only the first load records them; otherwise each
    // level would add duplicates.
    if (initial) AndroidLuaMods::activeKeys.push_back(key);
    engine::Log::Info("Lua mod loaded: {0} {1}={2}", name, hooks[i], values[i]);
  }
  return {};
}

// The refreshMods pointers lead into Apply's local vector, so a Previous must not outlive that
// call.
struct Previous {
  std::map<std::string, const AndroidLuaMods::RefreshMod*> refreshMods;  // by name
  std::map<std::string, StatModifierPtr> values;                         // by key
};

// One folder under "Mods". Returns the failure to log, or success (also for the silent skips).
engine::Status Load(const std::string& name, StatInventory& inventory, int level, const Previous& previous) {
  auto manifestText = ReadModFile(name, "manifest.json");
  if (!manifestText) return manifestText.error();
  if (!*manifestText) return {};
  auto parsed = ParseLuaModManifest(**manifestText);
  if (!parsed) return parsed.error();
  if (!*parsed || !(*parsed)->id) return {};
  const LuaModManifest& m = **parsed;
  auto enabled = AndroidLuaMods::Enabled(m);
  if (!enabled) return enabled.error();
  if (!*enabled || m.api == 3) return {};
  std::vector<EStat> stats;
  // The id has to equal the folder name. As folder names are unique, two packages cannot share an
  // id and overwrite each other's keys.
  if (!AndroidLuaMods::ValidRefresh(m) || !AndroidModHooks::TryGetStats(m.api, m.hook, m.hooks, stats) ||
      *m.id != name)
    return Fail("invalid id, API version, or hook");
  auto script = ReadModFile(name, "main.lua");
  if (!script) {
    if (Absent(script.error().code)) return Fail("missing or oversized main.lua");
    return script.error();
  }
  if (!*script) return Fail("missing or oversized main.lua");
  if ((*script)->find('\0') != std::string::npos) return Fail("NUL in script");

  engine::Status applied = ApplyValues(name, m, stats, **script, inventory, level, true);
  if (!applied) {
    // A refresh mod that worked before keeps its values when only this evaluation fails.
    auto before = previous.refreshMods.find(name);
    // Old values are matched by key, and keys contain hook names, so a changed hook list rules out
    // keeping them.
    bool retained = m.RefreshesAtLevelUp() && before != previous.refreshMods.end() &&
                    before->second->manifest.HookList() == m.HookList();
    std::vector<std::pair<std::string, StatModifierPtr>> restore;
    if (retained) {
      // Collects everything before restoring anything: one missing value means the package is
      // dropped whole, not kept in part.
      for (const std::string& hook : m.HookList()) {
        auto value = previous.values.find(KeyOf(m, hook));
        if (value == previous.values.end()) {
          retained = false;
          break;
        }
        restore.emplace_back(value->first, value->second);
      }
    }
    if (!retained) return applied;
    for (auto& [key, modifier] : restore) {
      inventory.ChangeMovingStat(key, modifier);
      AndroidLuaMods::activeKeys.push_back(key);
    }
    engine::Log::Warning("Lua mod retained after stage refresh failure: {0}: {1}", name, applied.message());
  }
  // Reached after a retained failure too, so the current script gets another try at the next
  // level.
  if (m.RefreshesAtLevelUp()) AndroidLuaMods::refreshMods.push_back({name, **script, m, stats});
  return {};
}

}  // namespace

void AndroidLuaMods::Reset() {
  if (inventoryInitialized) inventoryInitialized->Remove(&Apply);
  if (levelUp) levelUp->Remove(&RefreshAtLevel);
  lastInventory = nullptr;
  activeKeys.clear();
  refreshMods.clear();
  inventoryInitialized = nullptr;
  levelUp = nullptr;
}

void AndroidLuaMods::Install(engine::Event<PlayerInventory*>& inventoryInitializedEvent,
                             engine::Event<int>& levelUpEvent) {
  inventoryInitialized = &inventoryInitializedEvent;
  levelUp = &levelUpEvent;
  // Removing first keeps a repeated Install on the same event down to one subscription. The level
  // event is only stored; Apply subscribes to it when a loaded package needs it.
  inventoryInitializedEvent.Remove(&Apply);
  inventoryInitializedEvent.Add(&Apply);
}

std::string AndroidLuaMods::ModsFolder() {
  return engine::CurrentAppFolders().files + "/Mods";
}

bool AndroidLuaMods::ValidRefresh(const LuaModManifest& m) {
  return !m.refresh || (m.api == 2 && *m.refresh == "level_up");
}

void AndroidLuaMods::Apply(PlayerInventory* inventory) {
  if (!inventory || !ServicesInstalled()) return;
  StatInventory* stats = services.statInventory(*inventory);
  PlayerStatsNew* playerStats = services.playerStats(*inventory);
  if (!stats || !playerStats) return;
  // Taken off here and put back at the end only if a package wants refreshing, so repeated calls
  // do not stack subscriptions.
  if (levelUp) levelUp->Remove(&RefreshAtLevel);

  // A later stage of the same run: the refresh mods and the values they set may be kept.
  std::vector<RefreshMod> lastRefreshMods;
  Previous previous;
  bool removed = false;
  // Values are taken out only when the inventory is the same object as last time; for a new one
  // the old keys are just forgotten.
  if (inventory == lastInventory) {
    lastRefreshMods = std::move(refreshMods);
    for (const RefreshMod& r : lastRefreshMods) previous.refreshMods[r.name] = &r;
    for (const std::string& key : activeKeys) {
      auto it = stats->movingStats.find(key);
      if (it == stats->movingStats.end()) continue;
      previous.values[key] = it->second;
      removed = true;
    }
    for (const std::string& key : activeKeys) stats->RemoveMovingStat(key);
  }
  refreshMods.clear();
  activeKeys.clear();
  lastInventory = inventory;

  const int level = services.level(*inventory).value_or(0);
  engine::FileSystem& fs = engine::FileSystem::Current();
  const std::string folder = ModsFolder();
  if (fs.IsDirectory(folder)) {
    auto names = fs.ListDirectories(folder);
    if (!names) {
      engine::Log::Warning("Lua mods: cannot read mod directory: {0}", names.message());
    } else {
      for (const std::string& name : *names) {
        engine::Status loaded = Load(name, *stats, level, previous);
        if (!loaded) engine::Log::Warning("Lua mod skipped: {0}: {1}", name, loaded.message());
      }
    }
  }
  // `removed` matters when nothing is loaded now: a package switched off since the last stage
  // leaves activeKeys empty, yet its value was taken out and the stats must be worked out again.
  if (removed || !activeKeys.empty()) {
    stats->Tick();
    playerStats->ForceUpdateStats();
  }
  if (!refreshMods.empty() && levelUp) levelUp->Add(&RefreshAtLevel);
}

void AndroidLuaMods::RefreshAtLevel(int level) {
  if (!ServicesInstalled()) return;
  PlayerInventory* inventory = services.playerInventory();
  if (!inventory || inventory != lastInventory) return;
  StatInventory* stats = services.statInventory(*inventory);
  if (!stats) return;
  for (const RefreshMod& mod : refreshMods) {
    // A failed evaluation changes nothing, so the values from the last good level stay in place.
    engine::Status s = ApplyValues(mod.name, mod.manifest, mod.stats, mod.source, *stats, level, false);
    if (!s) engine::Log::Warning("Lua mod refresh skipped: {0}: {1}", mod.name, s.message());
  }
}

std::vector<AndroidLuaMods::ModInfo> AndroidLuaMods::ListMods() {
  std::vector<ModInfo> mods;
  engine::FileSystem& fs = engine::FileSystem::Current();
  const std::string folder = ModsFolder();
  if (!fs.IsDirectory(folder)) return mods;
  auto names = fs.ListDirectories(folder);
  if (!names) {
    engine::Log::Warning("Lua mods: cannot list packages: {0}", names.message());
    return mods;
  }
  for (const std::string& name : *names) {
    auto listed = [&]() -> engine::Status {
      auto text = ReadModFile(name, "manifest.json");
      if (!text) return text.error();
      if (!*text) return {};
      auto parsed = ParseLuaModManifest(**text);
      if (!parsed) return parsed.error();
      if (!*parsed) return {};
      const LuaModManifest& m = **parsed;
      std::vector<EStat> stats;
      if (!ValidRefresh(m) || !m.id || *m.id != name ||
          !AndroidModHooks::TryGetStats(m.api, m.hook, m.hooks, stats))
        return {};
      auto enabled = Enabled(m);
      if (!enabled) return enabled.error();
      mods.push_back({*m.id, *enabled});
      return {};
    }();
    if (!listed) engine::Log::Warning("Lua mods: cannot read manifest: {0}", listed.message());
  }
  return mods;
}

engine::Result<engine::SharedPreferences*> AndroidLuaMods::ModPreferences() {
  if (engine::Status s = engine::PlatformBridge::Instance().Attempt(engine::BridgeCall::GetSharedPreferences,
                                                                    kModStateStore);
      !s)
    return s.error();
  return engine::SharedPreferences::Open(kModStateStore);
}

// For the id "abc" the key ends in "YWJj", its Base64 form.
std::string AndroidLuaMods::PreferenceKey(const std::string& id) {
  return "quillrun.lua.enabled." + engine::Base64Encode(std::string_view(id));
}

engine::Result<bool> AndroidLuaMods::Enabled(const LuaModManifest& manifest) {
  const std::string id = manifest.id.value_or("");
  auto prefs = ModPreferences();
  if (!prefs) return prefs.error();
  // Asked before reading, because a stored false must win over the manifest while a missing entry
  // must not.
  if ((*prefs)->contains(id)) return (*prefs)->getBoolean(id, false);
  const std::string legacy = PreferenceKey(id);
  // A choice under the old key is copied to the new store, so the next call ends at the check
  // above. If the copy cannot be saved, the call fails instead of answering.
  if (engine::PlayerPrefs::HasKey(legacy)) {
    const bool on = engine::PlayerPrefs::GetInt(legacy, 0) != 0;
    if (engine::Status stored = SetEnabled(id, on); !stored) return stored.error();
    return on;
  }
  // Not stored, so a later change to the manifest's default still takes effect until a choice is
  // saved.
  return manifest.enabled;
}

engine::Status AndroidLuaMods::SetEnabled(const std::string& id, bool enabled) {
  auto prefs = ModPreferences();
  if (!prefs) return prefs.error();
  // commit writes before it returns and reports the result; that is what lets a failed save reach
  // the caller.
  if (!(*prefs)->edit().putBoolean(id, enabled).commit()) return Fail("Could not save mod choice");
  return {};
}
