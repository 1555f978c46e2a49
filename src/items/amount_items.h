#pragma once
// Items read by other systems: the chests, pickups, shrines, stage placement and the player's
// health look the item up and change their own numbers by it, or read a value the item keeps.
// None of them acts on its own.
#include <string>

#include "items/item_no_implementation.h"
#include "items/item_player.h"

// Each copy adds one more stat line to a weapon upgrade offer (read by the offers).
class ItemAnvil : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
};

// More on-hit passes per hit (read by the on-hit dispatch).
class ItemOverpoweredLamp : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
};

// More charge shrines on a stage, and a healing circle at each completed one.
class ItemBeacon : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  int extraShrinesPerAmount = 2;
  float healingRadiusPerAmount = 2;
  float healingFractionPerInterval = 0.025f;

  int GetExtraShrines() const { return amount * extraShrinesPerAmount; }
  float GetRadius() const { return healingRadiusPerAmount * static_cast<float>(amount) + 8.0f; }
  // Of the player's maximum health, per heal interval.
  float GetHealingPerInterval() const {
    return healingFractionPerInterval * static_cast<float>(amount) * ItemPlayer::MaxHp();
  }
  engine::SmartArguments GetLocalizationKeys() override;
};

// A chance per enemy death of one more experience pickup.
class ItemEchoShard : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  static inline float chancePerAmount = 0.12f;
  float chance = 0;
  void OnInitOrAmountChanged() override { chance = chancePerAmount * static_cast<float>(amount); }
  // One draw of the shared generator.
  int GetExtraShards() const;
  engine::SmartArguments GetLocalizationKeys() override;
};

// More gold per enemy death: the whole part of 0.15 per copy is certain, the rest a chance.
class ItemGoldenGlove : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float chancePerAmount = 0.15f;
  float chance = 0;
  int extraGoldFromOverload = 0;
  void OnInitOrAmountChanged() override;
  // The certain gold plus one draw of the shared generator.
  int GetExtraGold() const;
  engine::SmartArguments GetLocalizationKeys() override;
};

// The chance that a bought chest is free, growing hyperbolically with the copies.
class ItemKey : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float chancePerStack = 0.1f;
  float currentChance = 0.1f;
  void OnInitOrAmountChanged() override;
  float GetChance() const { return currentChance; }
  engine::SmartArguments GetLocalizationKeys() override;
};

// More pots on a stage, and richer pots.
class ItemPumpkin : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  int extraPotsPerAmount = 8;
  float rewardMultiplierPerAmount = 0.18f;
  float GetRewardMultiplier() const { return 1.0f + rewardMultiplierPerAmount * static_cast<float>(amount); }
  int GetExtraPotsSmall() const { return extraPotsPerAmount * amount; }
  int GetExtraPotsBig() const;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Experience pickups in flight damage enemies (the damager on the pickup reads these).
class ItemShatteredWisdom : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  // One value for the whole program, taken from the player's base damage at each count change.
  static inline float damage = 0;
  static inline float procCoefficient = 0.5f;
  void OnInitOrAmountChanged() override { damage = ItemPlayer::BaseDamage() * static_cast<float>(amount); }
};

// Faster and richer charge shrines.
class ItemWrench : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float chargeSpeedIncrease = 0.04f;
  float chargeRewardIncrease = 0.075f;
  float GetChargeSpeedIncrease() const { return chargeSpeedIncrease * static_cast<float>(amount); }
  float GetChargeRewardMultiplier() const { return 1.0f + chargeRewardIncrease * static_cast<float>(amount); }
  engine::SmartArguments GetLocalizationKeys() override;
};

// The charge shrine's own name for the descriptions that mention it.
std::string ChargeShrineName();
