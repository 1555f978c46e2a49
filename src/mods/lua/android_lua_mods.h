#pragma once
// Lua stat mods: folders under <files>/Mods holding "manifest.json" and "main.lua". The manifest
// names player stats (hooks, see AndroidModHooks); the script computes one number per hook, and
// each number becomes a moving stat modifier on the player, under "lua-mod/<id>" (api 1) or
// "lua-mod/<id>/<hook>" (api 2). The numbers are computed whenever the player's inventory is
// initialised (every stage spawn) and, for mods with refresh "level_up", again at every level-up
// with `level` set for the script.
//
// Also the per-mod enable flags, which stat mods and content packages share: the shared
// preferences "quillrun_mod_state", one boolean per mod id; a legacy flag in the engine's store
// under "quillrun.lua.enabled." + Base64(id) is copied over at its first read.
//
// A broken mod never stops the others: each folder is loaded in its own failure scope and logged
// once with its name, and a mod's values are all checked before any is applied.
//
// Index: [Records] [Run hooks] [State] [Operations]
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/enums/stat.h"
#include "engine/core/event.h"
#include "engine/core/result.h"
#include "mods/lua/lua_mod_manifest.h"

class PlayerInventory;
class PlayerStatsNew;
class StatInventory;

namespace engine {
class SharedPreferences;
}

class AndroidLuaMods {
 public:
  static constexpr uint64_t FileLimit = 65536;  // bytes of a manifest or a script

  // ---- [Records] --------------------------------------------------------------------------------
  struct ModInfo {
    std::string id;
    bool enabled = false;
  };
  // A mod evaluated again at every level-up.
  struct RefreshMod {
    std::string name;    // the folder's name
    std::string source;  // the script as read
    LuaModManifest manifest;
    std::vector<EStat> stats;  // of each hook, in order
  };

  // ---- [Run hooks] (process scope; the run layer installs them at boot) ------------------------
  struct Services {
    std::function<StatInventory*(PlayerInventory&)> statInventory;
    std::function<PlayerStatsNew*(PlayerInventory&)> playerStats;
    std::function<std::optional<int>(PlayerInventory&)> level;  // none without an experience part
    std::function<PlayerInventory*()> playerInventory;          // the player object's; none without one
  };
  static inline Services services;
  static bool ServicesInstalled() {
    return services.statInventory && services.playerStats && services.level && services.playerInventory;
  }

  // ---- [State] (process scope) ------------------------------------------------------------------
  // The inventory of the last application, compared by address only and never read through: a
  // new run's inventory at an old one's address finds none of the old keys, so it starts from
  // nothing all the same.
  static inline const PlayerInventory* lastInventory = nullptr;
  static inline std::vector<std::string> activeKeys;  // moving-stat keys of the last application
  static inline std::vector<RefreshMod> refreshMods;
  // The events Install was handed.
  static inline engine::Event<PlayerInventory*>* inventoryInitialized = nullptr;
  static inline engine::Event<int>* levelUp = nullptr;
  // Back to the start of the process (tests).
  static void Reset();

  // ---- [Operations] -----------------------------------------------------------------------------
  // The start-up hook: Apply on every inventory initialisation (subscribed once); keeps the
  // level-up event for RefreshAtLevel.
  static void Install(engine::Event<PlayerInventory*>& inventoryInitializedEvent,
                      engine::Event<int>& levelUpEvent);
  // Evaluates and applies every enabled stat mod to the inventory.
  static void Apply(PlayerInventory* inventory);
  // Evaluates the refresh mods again at `level`; subscribed to the level-up event only while there
  // are refresh mods.
  static void RefreshAtLevel(int level);
  // Every valid stat mod with its enable state, folders in ordinal order.
  static std::vector<ModInfo> ListMods();

  // The stored flag; else the legacy flag (copied into the store, the legacy entry kept); else the
  // manifest's `enabled`. A failing bridge call reaches the caller.
  static engine::Result<bool> Enabled(const LuaModManifest& manifest);
  // Fails "Could not save mod choice" when the store's commit fails (the new value stays held).
  static engine::Status SetEnabled(const std::string& id, bool enabled);
  static engine::Result<engine::SharedPreferences*> ModPreferences();
  static std::string PreferenceKey(const std::string& id);
  // refresh absent, or "level_up" on an api 2 mod.
  static bool ValidRefresh(const LuaModManifest& manifest);
  // <CurrentAppFolders().files>/Mods
  static std::string ModsFolder();
};
