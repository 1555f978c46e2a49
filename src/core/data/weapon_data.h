#pragma once
// Weapons and the upgrade candidates offered for them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/enums/damage.h"
#include "core/enums/weapon.h"
#include "engine/core/result.h"
#include "engine/math/math.h"

// The candidate modifiers one weapon (or tome) level-up offer is drawn from.
struct UpgradeData {
  std::string name;
  StatModifierList upgradeModifiers;
};

class WeaponData : public UnlockableBase, public IUpgradable {
 public:
  EWeapon eWeapon = EWeapon::None;
  std::string icon;
  bool onlySpawnWhenCloseEnemies = false;
  float damage = 1;
  float knockback = 1;
  float critChance = 0;
  EElement element = EElement::Neutral;
  int projectiles = 1;
  int projectileBounces = 0;
  float attackDuration = 1;
  float maxDuration = 10;
  float maxSizeMultiplier = 10;
  float projectileSpeed = 1;
  float endCooldown = 1;        // seconds after a burst
  float burstTime = 0;          // length of a burst
  float minBurstInterval = 0;   // shortest interval between shots of a burst
  bool canBounce = false;
  EAmplificationMode amplificationMode = EAmplificationMode::Bounce;
  float procCoefficient = 1;
  bool useVision = false;
  bool canMultiHit = false;
  bool hasCrosshair = false;
  bool isAura = false;
  float spawnProjectileRange = 20;
  // Where the attack object sits relative to the player; its height also lifts the projectiles and
  // its depth moves a straight shot forward at spawn.
  engine::Vector3 spawnOffset{0, 0, 0};
  std::string attack;  // the attack's template
  std::shared_ptr<UpgradeData> upgradeData;
  std::shared_ptr<MyAchievement> AchievementRequirement;

  // Built by Init.
  std::string damageSourceName;
  std::vector<std::pair<EStat, float>> baseStats;

  // Names the weapon as a damage source and builds the ten base stats. Virtual so content
  // weapons can add their own checks.
  virtual engine::Status Init();
  // Throws std::out_of_range for a stat outside the ten base stats.
  float GetBaseStat(EStat stat) const;
  float GetSpawnProjectileRange() const { return spawnProjectileRange; }
  // Sum of the speeds of successive steps, each lowered by `reduction` and kept in [0, 99], until
  // the speed is 0. A reduction that is not positive would never end and gives 0.
  static float CalculateTotalDistance(float initialSpeed, float reduction);

  // UnlockableBase
  std::string GetName() const override { return UnlockableBase::GetName(); }
  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return AchievementRequirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override;

  // IUpgradable
  std::string GetUpgradeDescription(int level, const StatModifierList& upgradeOffer, ERarity rarity) const override;
  int GetLevel() const override;
  int GetMaxLevel() const override;
  StatModifierList GetUpgradeOffer(ERarity rarity) const override;
};
