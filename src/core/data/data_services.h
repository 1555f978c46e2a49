#pragma once
// What the data assets ask of the rest of the game: saved progression, the current run, factories
// and localization. The owning subsystems install these at boot; until then each answers as a
// fresh profile outside a run would (nothing unlocked, no statistics, level 0, keys as texts), so
// the assets stay usable in tools and tests without the whole game.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/enums/rarity.h"
#include "core/enums/shop.h"
#include "core/enums/tome.h"
#include "core/enums/weapon.h"
#include "core/data/stat_modifier.h"
#include "core/stats/xp_utility.h"

struct MyAchievement;
class UnlockableBase;
class TomeData;
class WeaponData;
struct CharacterData;
struct ItemData;
struct PassiveData;
struct UpgradeData;
class ItemBase;
class PassiveAbility;
namespace engine {
class GameObject;
class Material;
}  // namespace engine

struct DataServices {
  // Saved progression.
  static inline std::function<bool(const MyAchievement&)> isAchievementUnlocked;
  static inline std::function<float(std::string_view statName)> getLifetimeStat;
  static inline std::function<bool(std::string_view internalName)> isAchievementClaimed;
  static inline std::function<int(const CharacterData&)> getCharacterRank;
  static inline std::function<int(EShopItem)> getShopItemLevel;
  static inline std::function<int()> getSilver;  // the saved silver
  // The achievements service's unlock test of an unlockable (its requirements met).
  static inline std::function<bool(const UnlockableBase&)> isUnlockableUnlocked;

  // The current run (0 outside a run).
  static inline std::function<int(EWeapon)> getWeaponLevel;
  static inline std::function<int(ETome)> getTomeLevel;
  static inline std::function<int()> getWeaponMaxLevel;  // 40 when not installed
  static inline std::function<int()> getTomeMaxLevel;    // 99 when not installed
  static inline std::function<StatModifierList(const UpgradeData&, ERarity, EWeapon)> getUpgradeOffer;
  static inline std::function<float()> getEliteEnemyXpMultiplier;  // XpUtility's when not installed

  // Factories for the template behaviour objects that give items and passives their descriptions.
  static inline std::function<std::shared_ptr<ItemBase>(const ItemData&)> createItem;
  static inline std::function<std::shared_ptr<PassiveAbility>(const PassiveData&)> createPassive;
  static inline std::function<std::string(ItemBase&, const std::string& localizedDescription)> describeItem;
  static inline std::function<std::string(const PassiveAbility&, const std::string& localizedDescription)>
      describePassive;

  // Offer texts of the stat model (weapon offer, tome offer, a tome's own modifier with a colour,
  // and the special tomes' texts). Not installed: a plain "+value Stat" list.
  static inline std::function<std::string(const StatModifierList&, const WeaponData&)> describeWeaponUpgrade;
  static inline std::function<std::string(const StatModifierList&, const TomeData&)> describeTomeUpgrade;
  static inline std::function<std::string(const StatModifier&, const TomeData&, std::string_view color)>
      describeTomeModifier;
  static inline std::function<std::string(const TomeData&, ERarity)> describeSpecialTome;

  // Records name their meshes, materials and templates; the asset layer resolves the names.
  // Not installed: nothing resolves.
  static inline std::function<engine::GameObject*(std::string_view name)> findTemplate;
  static inline std::function<engine::Material*(std::string_view name)> findMaterial;

  // Localized text of (table, key); `fallback` when the entry is missing. Not installed: the
  // fallback, else the key.
  static inline std::function<std::string(std::string_view table, std::string_view key, std::string_view fallback)>
      localize;

  // Wrappers with the defaults above.
  static bool IsAchievementUnlocked(const MyAchievement& a) { return isAchievementUnlocked && isAchievementUnlocked(a); }
  static float GetLifetimeStat(std::string_view name) { return getLifetimeStat ? getLifetimeStat(name) : 0.0f; }
  static int GetSilver() { return getSilver ? getSilver() : 0; }
  static bool IsUnlockableUnlocked(const UnlockableBase& u) {
    return isUnlockableUnlocked && isUnlockableUnlocked(u);
  }
  static int GetWeaponMaxLevel() { return getWeaponMaxLevel ? getWeaponMaxLevel() : 40; }
  static int GetTomeMaxLevel() { return getTomeMaxLevel ? getTomeMaxLevel() : 99; }
  static float GetEliteEnemyXpMultiplier() {
    return getEliteEnemyXpMultiplier ? getEliteEnemyXpMultiplier() : XpUtility::eliteEnemyXpMultiplier;
  }
  static std::string Localize(std::string_view table, std::string_view key, std::string_view fallback = {}) {
    if (localize) return localize(table, key, fallback);
    return std::string(fallback.empty() ? key : fallback);
  }

  // Back to the not-installed state (tests).
  static void Reset();
};
