#pragma once
// A weapon's own passive: stat changes it keeps for its weapon, folded into that weapon's stats.
// It listens to one game event between Init (the weapon's construction) and Cleanup (the run
// inventory's cleanup) and keeps its stacks for the whole run.
#include <functional>
#include <memory>
#include <string>

#include "core/data/stat_modifier.h"
#include "core/enums/stat.h"
#include "core/stats/stat_sources.h"
#include "engine/core/event.h"

class Enemy;
class StatInventory;
class WeaponBase;
struct DamageContainer;

class WeaponPassive {
 public:
  explicit WeaponPassive(WeaponBase& owner) : weaponBase(&owner) {}
  virtual ~WeaponPassive() = default;
  WeaponPassive(const WeaponPassive&) = delete;
  WeaponPassive& operator=(const WeaponPassive&) = delete;

  StatModifierMap statModifiers;
  WeaponBase* weaponBase;

  virtual void Init() = 0;
  virtual void Cleanup() = 0;

  // Replaces this passive's modifier of the same stat and modify type, then recomputes that stat
  // of its weapon.
  void SetStat(const StatModifier& statModifier);
};

// Stacks of maximum health from the weapon's own kills.
class WeaponPassiveBloodMagic : public WeaponPassive {
 public:
  static inline const std::string bloodMagicDamageSource = "BloodMagic";
  static inline float maxRollsUpgradesPerMinute = 100;

  // The player's stat inventory and the lifetime statistics live above combat; the run layer
  // installs these at boot. Not installed: the stack is counted but reaches no stat or statistic.
  static inline std::function<StatInventory*()> playerStatInventory;
  static inline std::function<void(const std::string& statistic, float value)> addLifetimeStat;

  int stacks = 0;
  float stackChance = 0.05f;
  float rollCooldown = maxRollsUpgradesPerMinute / 60.0f;
  float nextReadyTime = 0;

  using WeaponPassive::WeaponPassive;
  ~WeaponPassiveBloodMagic() override { Cleanup(); }

  void Init() override;
  void Cleanup() override;
  void OnEnemyDied(Enemy* enemy, DamageContainer& dc);

 private:
  engine::Event<Enemy*, DamageContainer&>::Token token_ = 0;
  StatModifierPtr modifier_;
};

// Weapon crit chance from rolled sixes.
class WeaponPassiveDice : public WeaponPassive {
 public:
  static inline float maxRollsUpgradesPerMinute = 100;

  int stacks = 0;
  float critPer6 = 0.005f;
  float rollCooldown = maxRollsUpgradesPerMinute / 60.0f;
  float nextRollTime = 0;
  float accumulatedCritChance = 0;

  using WeaponPassive::WeaponPassive;
  ~WeaponPassiveDice() override { Cleanup(); }

  void Init() override;
  void Cleanup() override;
  void OnStackAdded();

 private:
  engine::Event<>::Token token_ = 0;
};

class WeaponPassiveFactory {
 public:
  // Blood Magic and Dice have one; every other kind, and a weapon without data, none.
  static std::unique_ptr<WeaponPassive> GetWeaponPassive(WeaponBase& weaponBase);
};
