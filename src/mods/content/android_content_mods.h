#pragma once
// Content packages: folders under <files>/Mods that add a character with its weapon (and an
// optional per-level passive), a standalone weapon, an item or a map. Each holds "manifest.json",
// which declares every file with its size and SHA-256 digest, and "main.lua". Once per process, in
// the data registry's announcement, the loader visits every package switched on by its
// shared-preference flag (the stat mods' flags), checks the manifest and the files it reads, and
// registers what passes. A failing package is logged with its reason and named in one dialog; the
// others load. Stat mods (api 1 and 2) in the same folder are passed over silently, and the loader
// never writes into "Mods".
//
// Index: [Manifest] [State] [Operations] [Rules]
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums/stat.h"
#include "core/enums/weapon.h"
#include "engine/core/result.h"
#include "mods/content/vantrelo_map_builds.h"

namespace engine {
class AssetBundle;
}
class VantreloItemData;
class VantreloLuaWeaponData;

class AndroidContentMods {
 public:
  static constexpr uint64_t MaxManifest = 65536;  // bytes of "manifest.json" and of "main.lua"
  static constexpr int64_t MaxFile = 67108864;    // bytes of one declared file
  static constexpr uint64_t MaxImage = 4194304;   // bytes of a portrait, icon or texture

  // A failed check; its message is the package's reason.
  struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // ---- [Manifest] ---------------------------------------------------------------------------------
  // Read from strict UTF-8 JSON: exact member names, others ignored, absent (or null) members keep
  // these defaults. A member of the wrong type, or an integer outside its type, is an error naming
  // the member.
  struct FileSpec {
    std::optional<std::string> path, sha256;
    int64_t size = 0;
  };
  struct HatSpec {
    std::optional<std::string> bone;
    float offsetX = 0, offsetY = 0, offsetZ = 0, scale = 0;
  };
  struct CharacterSpec {
    std::optional<std::string> id, name, description, bundle, model, walk, idle, run, jump, surf, surfboard,
        portrait;
    float scale = 0;
    std::optional<HatSpec> hat;
  };
  struct WeaponSpec {
    std::optional<std::string> id, name, description, effect, icon, lightningColor, soundClip;
    float damage = 0, cooldown = 0, range = 0, chainRange = 0, chainProc = 0;
    int32_t bounces = 0;
  };
  struct PerLevelSpec {
    std::optional<std::string> stat;
    float amount = 0;
  };
  struct PassiveSpec {
    std::optional<std::string> name, description;
    std::optional<std::vector<std::optional<PerLevelSpec>>> perLevel;
  };
  struct ItemBonusSpec {
    std::optional<std::string> stat, mode;
    float amount = 0;
  };
  struct ItemSpec {
    std::optional<std::string> id, name, description, icon, rarity;
    bool inPool = false;
    int32_t maxAmount = 0, maxAmountPerRun = 0;
    std::optional<std::vector<std::optional<ItemBonusSpec>>> bonuses;
    std::optional<std::vector<std::optional<std::string>>> hooks;
  };
  struct MapObjectSpec {
    std::optional<std::string> prefab;
    int32_t amount = 0;
    std::optional<std::vector<int32_t>> stages;
    float scaleMin = 0, scaleMax = 0, checkRadius = 0, maxSlopeAngle = 0, upOffset = 0;
  };
  struct MapSpec {
    std::optional<std::string> id, name, description, icon, groundTexture, wallTexture, bundle, base;
    std::optional<std::vector<std::optional<std::string>>> hooks;
    std::optional<std::vector<std::optional<MapObjectSpec>>> objects;
    int32_t tileGridSize = 0;
    float volatility = 0, slopeStrength = 0, flatMapBias = 0, stageDuration = 0, noiseScale = 0,
          heightMultiplier = 0, mapScale = 0;
  };
  struct Manifest {
    int32_t api = 0;
    std::optional<std::string> kind, id;
    std::optional<std::vector<std::optional<FileSpec>>> files;
    std::optional<CharacterSpec> character;
    std::optional<WeaponSpec> weapon;
    std::optional<PassiveSpec> passive;
    std::optional<ItemSpec> item;
    std::optional<MapSpec> map;
  };
  // The one manifest reader of the loader and the installer. None for a JSON null document.
  static engine::Result<std::optional<Manifest>> ReadManifest(std::string_view utf8);

  // ---- [State] (process scope) ------------------------------------------------------------------
  // The bundles of the registered packages (their records use what was loaded from them).
  static inline std::vector<engine::AssetBundle*> Bundles;
  // The builds of the registered maps: the tile maps and the mesh maps.
  static inline std::vector<std::unique_ptr<VantreloMapBuild>> Maps;
  static inline std::vector<std::unique_ptr<VantreloMapBuild>> MeshMaps;
  // Back to the start of the process (tests).
  static void Reset();

  // ---- [Operations] -----------------------------------------------------------------------------
  // The start-up hook: the registry's content ids, and Load subscribed once to its announcement.
  static void Install();
  // Every enabled package, once per process (it unsubscribes itself first).
  static void Load();
  // One package folder (Mods/<id>); throws Failure (or the registry's and file system's errors).
  static void LoadPackage(const std::string& modsFolder, const std::string& id);
  // A content weapon record from its manifest section and the template of its effect; throws
  // Failure ("projectile template unavailable", "invalid lightning color").
  static std::shared_ptr<VantreloLuaWeaponData> CreateWeapon(const std::string& packageId,
                                                             const WeaponSpec& spec,
                                                             const std::string& script,
                                                             const std::string& icon);
  // FireStaff for "fireball", Bow for "arrow", LightningStaff for any other effect.
  static EWeapon TemplateWeapon(const std::string& effect);
  // The dialog naming the failed packages, through the platform's UI thread.
  static void ShowLoadFailure(const std::vector<std::string>& failedIds);
  // <CurrentAppFolders().files>/Mods
  static std::string ModsFolder();
  // The package folders with their switches, for the mod manager: every folder but the hidden ones
  // (staging folders) and the stat mods, broken packages included so they can be switched off.
  static engine::Result<std::vector<std::pair<std::string, bool>>> ListPackages();

  // ---- [Rules] ----------------------------------------------------------------------------------
  // Present, not blank (Unicode white space), at most `max` UTF-16 units, no NUL.
  static bool Text(const std::optional<std::string>& text, int max);
  static bool Finite(double f, double min, double max);
  // 1 to 240 characters of at most 8 "/"-separated segments of 1 to 64 of [A-Za-z0-9._-], none "."
  // or "..".
  static bool SafePath(const std::optional<std::string>& path);
  // Declared path -> its spec; throws "invalid file declaration".
  static std::map<std::string, FileSpec> DeclaredFiles(const Manifest& manifest);
  // Opens the declared file without following links, compares its length, hashes it in 64 KiB
  // chunks (never past the declared size) and returns its full path; throws "missing declared
  // file", "content size mismatch" or "content hash mismatch".
  static std::string CheckedFile(const std::string& modsFolder, const std::string& id,
                                 const std::map<std::string, FileSpec>& files,
                                 const std::optional<std::string>& path, uint64_t limit);
};
