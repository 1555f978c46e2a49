#pragma once
// Items that change the damage of the player's hits while the hit record is built: after the crit
// roll and before the damage is computed, each tests the hit's enemy or its crit and adds to the
// shared per-hit item modifier (an addition, a flat amount or a multiplier to the player's damage
// factor for this one hit). Their other hooks do nothing.
#include "items/item_no_implementation.h"

// More damage against bosses and elites.
class ItemBossBuster : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float damagePerAmount = 0.15f;
  float additiveDamage = 0;

  void OnInitOrAmountChanged() override { additiveDamage = damagePerAmount * static_cast<float>(amount); }
  void PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) override;
  bool HasPreAttackProc() override { return true; }
  std::string GetDescription(const std::string& localizedDescription) override;
};

// More damage against enemies close to their own target (as their movement last measured it).
class ItemBrassKnuckles : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float damagePerAmount = 0.25f;
  float baseRadius = 8;
  float radiusAddPerAmount = 2;
  float flatValue = 0;
  float radius = 0;  // m

  void OnInitOrAmountChanged() override;
  void PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) override;
  bool HasPreAttackProc() override { return true; }
  engine::SmartArguments GetLocalizationKeys() override;
};

// Crit chance, and a chance that a crit becomes a megacrit with a large multiplier.
class ItemGiantFork : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float critChancePerAmount = 0.15f;
  float megaCritChancePerAmount = 0.14f;
  float megaCritDamageMultiplier = 4;
  float extraDamageMultiplierPerAmount = 0.15f;
  float finalMegacritMultiplier = 4;
  float megaCritChance = 0;

  void OnInitOrAmountChanged() override;
  // One draw of the shared generator per critical hit on an enemy.
  void PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) override;
  bool HasPreAttackProc() override { return true; }
  std::string GetDescription(const std::string& localizedDescription) override;
};

// More damage against enemies at 90 % of their health or more.
class ItemTacticalGlasses : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float damagePerAmount = 0.2f;
  float additiveDamage = 0;

  static constexpr float minHealthRatio = 0.9f;

  void OnInitOrAmountChanged() override { additiveDamage = damagePerAmount * static_cast<float>(amount); }
  void PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) override;
  bool HasPreAttackProc() override { return true; }
  std::string GetDescription(const std::string& localizedDescription) override;
};
