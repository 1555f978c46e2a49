#pragma once
// Passives driven by the physics step or by player events rather than by hits on enemies: speed
// that builds over time, floating, frozen enemies, held gold, missing health, and a chest timer
// with a hover. Every stat change goes through SetStat, so a new value replaces the previous one.
#include <string>

#include "items/passives/passive_ability.h"

class PlayerHealth;
struct DamageContainer;

// Move speed builds by 0.0085 a second up to +1.5 and turns into damage while moving fast; a hit
// (not a fall, poison or regeneration) takes 1.5 / hitsToFullyResetSpeed off. Not in crypts.
class PassiveAbilitySpeedDemon : public PassiveAbility {
 public:
  PassiveAbilitySpeedDemon() : PassiveAbility(EPassive::SpeedDemon) {}
  float increaseInterval = 1;
  float increasePerInterval = 0.0085f;
  float cap = 1.5f;
  float updateStatsInterval = 0.25f;
  float damagePerSpeedMultiplier = 0.5f;
  float damagePerLevel = 0.0075f;
  int hitsToFullyResetSpeedMin = 4;
  int hitsToFullyResetSpeedMax = 15;
  int hitsToFullyResetSpeed = 4;
  int levelPerHitIncrease = 10;
  float speedIncrease = 0;                           // within [0, cap]
  float nextInterval = 0, nextUpdateDamageTime = 0;  // game time

  void Init() override;
  void Cleanup() override;
  void Tick() override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnTakeDamage(PlayerHealth* health, const DamageContainer& dc, bool brokeShield);
};

// Jump held while the movement can float: a slow fall of 2. Damage per level while airborne.
class PassiveAbilityFloating : public PassiveAbility {
 public:
  PassiveAbilityFloating() : PassiveAbility(EPassive::Float) {}
  float floatingDamagePerLevel = 0.01f;
  float updateDamageCooldown = 0.5f;
  float lastSetDamage = 0, updateDamageAtTime = 0;
  void Tick() override;
  std::string GetDescription(const std::string& localizedDescription) const override;
};

// Size per level, and damage x (1 + 0.015 per frozen enemy) up to x 3. The frozen count starts
// over with the passive and at every stage start.
class PassiveAbilityEnduring : public PassiveAbility {
 public:
  PassiveAbilityEnduring() : PassiveAbility(EPassive::Enduring) {}
  float sizePerLevel = 0.0075f;
  float maxSize = 4;
  float damageMultiplierPerFrozenEnemy = 0.015f;
  float maxDamageFromFrozenEnemies = 3;
  int lastNumFrozenEnemies = 0;
  void Init() override;
  void Cleanup() override;
  void Tick() override;
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnStageStarted();
};

// Gold gain per level, and damage from the gold held, in tiers of 1000 gold.
class PassiveAbilityStonks : public PassiveAbility {
 public:
  PassiveAbilityStonks() : PassiveAbility(EPassive::Stonks) {}
  float goldIncreasePerLevel = 0.01f;
  float damageIncreasePer1000Gold = 0.1f;  // not read: the tiers below decide
  float damagePer1000Gold_First10k = 0.2f;
  float damagePer1000Gold_First200k = 0.085f;
  float damagePer1000Gold_First1m = 0.06f;
  float damagePer1000Gold_After1m = 0.035f;
  float updateCooldown = 1;
  float lastValue = -1;
  float nextUpdateTime = 0;
  void Init() override { ListenToLevelUps(); }
  void Cleanup() override { StopListeningToLevelUps(); }
  void Tick() override;
  float GetDamage() const;
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;
};

// Damage for missing health (up to maxDamage), thorns per level, and attack speed while the aegis
// is spent.
class PassiveAbilityLockIn : public PassiveAbility {
 public:
  PassiveAbilityLockIn() : PassiveAbility(EPassive::LockIn) {}
  int thornsPerLevel = 2;
  float updateCooldown = 1;
  float maxDamage = 1;
  float maxDamagePerLevel = 0.01f;
  float lastValue = -1;
  float nextUpdateTime = 0;
  void Init() override;
  void Cleanup() override;
  void Tick() override;
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnAegisChanged(int currentAmount);
};

// An open chest near the player after 60, 62.5, 65 ... seconds of play (the interval stops at
// 120), and a hover while jump is held.
class PassiveAbilityHoarder : public PassiveAbility {
 public:
  PassiveAbilityHoarder() : PassiveAbility(EPassive::Hoarder) {}
  float spawnIntervalSeconds = 60;
  float hoverFallSpeed = 12;
  float spawnIntervalStartSeconds = 60;
  float spawnIntervalEndSeconds = 120;
  float spawnIntervalIncreasePerDrop = 2.5f;
  int maxAccumulatedTicks = 1000;
  float currentTimer = 60;  // seconds of play left to the next chest
  int accumulatedTicks = 0;
  float lastAccumulatedTime = -1;
  void Init() override;
  void Tick() override;
  std::string GetDescription(const std::string& localizedDescription) const override;

 private:
  void ChestTimer();
  void Hover();
};
