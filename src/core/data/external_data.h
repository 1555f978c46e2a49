#pragma once
// Records built from content packages. The registry recognises them by their exact type and
// gives them content ids.
#include <string>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/weapon_data.h"
#include "engine/math/math.h"

// One per-stack stat bonus of a content item.
struct VantreloItemBonus {
  EStat stat = EStat::MaxHealth;
  EStatModifyType modifyType = EStatModifyType::Flat;
  float perStack = 0;
};

class VantreloItemData : public ItemData {
 public:
  std::string externalId;  // package id + ":" + item key
  std::string displayName;
  std::string description;
  // Content names and descriptions are plain texts, not localization keys.
  std::string GetName() const override { return displayName; }
  std::string GetDescription() const override { return description; }
  std::string GetInternalName() const override { return externalId; }
  std::optional<std::vector<VantreloItemBonus>> bonuses;
  std::string luaSource;
  bool luaStackChanged = false, luaPreAttack = false, luaOnHit = false, luaLevelUp = false;
  bool luaEnemyKilled = false, luaPlayerDamaged = false, luaBeforePlayerDamage = false, luaTick = false;

  bool HasAnyHook() const {
    return luaStackChanged || luaPreAttack || luaOnHit || luaLevelUp || luaEnemyKilled || luaPlayerDamaged ||
           luaBeforePlayerDamage || luaTick;
  }
  // A present list of at most 16 bonuses (empty only when a combat hook carries the item), each on
  // a distinct defined stat, Addition or Flat, with a finite perStack of at most 10 either way.
  bool ValidBonuses() const;
};

// A content weapon: every firing asks its script for a damage multiplier, then fires the template's
// projectile attack ("fireball", "arrow") or chained lightning strikes (any other effect).
class VantreloLuaWeaponData : public WeaponData {
 public:
  std::string effect = "lightning";
  std::string externalId;  // package id + ":" + weapon key
  std::string displayName;
  std::string description;
  std::string luaSource;
  float chainRange = 7;               // base bounce range of the chain, x the attack size
  float chainProcCoefficient = 0.5f;  // of each bounce
  bool hasLightningColor = false;
  engine::Color lightningColor = engine::Color::white;
  std::string lightningSound;  // a registered clip ("<package>/<name>"), empty for none

  std::string GetName() const override { return displayName; }
  std::string GetDescription() const override { return description; }
  std::string GetInternalName() const override { return externalId; }

  // The template's modifiers on the stats a content weapon can use (shared, not copied): size,
  // damage, attack speed, projectiles, crit chance and damage, knockback and bounces, and for a
  // projectile weapon duration and projectile speed too. Without any, DamageMultiplier +0.1.
  static std::shared_ptr<UpgradeData> CreateUpgrades(const UpgradeData* templateUpgrades, bool projectile);
};

class VantreloExternalCharacterData : public CharacterData {
 public:
  std::string externalId;
  std::string displayName;
  std::string description;
  std::string walkAnimation, idleAnimation, runAnimation, jumpAnimation, surfAnimation;
  std::string surfboard;  // child shown while surfing
  float modelScale = 1;
  std::string hatBone;
  engine::Vector3 hatOffset;
  float hatScale = 1;
  bool hasHatOverride = false;

  std::string GetName() const override { return displayName; }
  std::string GetDescription() const override { return description; }
  std::string GetInternalName() const override { return externalId; }
};

// A content character's passive: per level, a Flat bonus of perLevel[i] x the level on stats[i].
class VantreloLevelPassiveData : public PassiveData {
 public:
  std::string displayName;
  std::string description;
  std::vector<EStat> stats;
  std::vector<float> perLevel;  // the same length as stats

  std::string GetName() const override { return displayName; }
  std::string GetDescription() const override { return description; }
};

class VantreloExternalMapData : public MapData {
 public:
  std::string externalId;  // package id + ":" + map key, set by the registry
  std::string displayName;
  std::string description;
  std::string luaSource;
  // One per map hook of the package, in the hook list's order.
  bool luaStageSpawnMultiplier = false, luaStageEnemyHealthMultiplier = false, luaStageEnemySpeedMultiplier = false,
       luaStageEnemyDamageMultiplier = false, luaEnemyHealthMultiplier = false, luaEnemySpeedMultiplier = false,
       luaEnemyDamageMultiplier = false;
  // The built-in map whose enemy pool and map events the content map uses.
  EMap enemyPoolMap = EMap::Forest;

  std::string GetName() const override { return displayName; }
  std::string GetDescription() const override { return description; }
  std::string GetInternalName() const override { return externalId; }

  // The map whose enemy kinds a stage of `map` spawns: a content map's enemyPoolMap, else its eMap.
  static EMap EnemyPoolMap(const MapData& map);
};

// A script is present, without NUL and at most 64 KiB of UTF-8.
bool IsValidLuaSource(const std::string& source);
