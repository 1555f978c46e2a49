#pragma once
// The content-package loader's registration step. A start-up hook that runs before the first scene
// installs it; inside the data registry's announcement it registers the installed packages'
// characters, weapons, items and maps, so they exist before any save is read. A refused record is
// reported and the rest go on.
#include <memory>
#include <string>
#include <vector>

struct CharacterData;
class WeaponData;
struct SkinData;
class VantreloItemData;
class VantreloLuaWeaponData;
class VantreloExternalMapData;

class AndroidContentMods {
 public:
  // One installed package's records, as the package loader read them.
  struct Package {
    std::string packageId;
    struct Character {
      std::string key, weaponKey;
      std::shared_ptr<CharacterData> character;
      std::shared_ptr<WeaponData> weapon;
      std::shared_ptr<SkinData> defaultSkin;
    };
    std::vector<Character> characters;
    std::vector<std::pair<std::string, std::shared_ptr<VantreloItemData>>> items;
    std::vector<std::pair<std::string, std::shared_ptr<VantreloLuaWeaponData>>> weapons;
    std::vector<std::pair<std::string, std::shared_ptr<VantreloExternalMapData>>> maps;
  };

  static inline std::vector<Package> packages;  // in load order
  static inline std::vector<std::string> failures;  // "<package>: <reason>" of refused records

  // The start-up hook: content ids for the registry and the registration on the data announcement.
  static void Install();
  static void Uninstall();
  static void OnDataLoaded();
};
