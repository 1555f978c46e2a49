#pragma once
// Items whose Tick sets a stat from the game situation: maximum health, missing health, poisoned
// enemies, raw armour, speed, or standing still (with a campfire). Timers run on game time, so
// nothing changes while paused, and each remembers its last value so that SetStat runs only on a
// change. The last copy removed leaves every bonus at 0 (through the count change, or Cleanup for
// the campfire).
#include "core/data/stat_modifier.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "items/item_no_implementation.h"

class Campfire;

// +10 maximum health a copy, and 0.002 damage addition per combined maximum health point a copy.
class ItemBeefyRing : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float maxHpPerStack = 10;
  float powerPerHpPerAmount = 0.002f;
  int lastStoredMaxHp = 0;
  float nextUpdateTime = 0;  // game time
  void OnInitOrAmountChanged() override;
  void Tick() override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Damage for missing health: (0.5 - health fraction) x 2 x copies below half health.
class ItemGamerGoggles : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float maxDamagePerAmount = 1;
  float updateCooldown = 1;
  float maxDamage = 0;
  float nextUpdateTime = 0;
  float lastValue = -1;  // so the first tick sets it
  void OnInitOrAmountChanged() override;
  void Tick() override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Armour and overheal of 0.005 per poisoned enemy, capped by the copies. The poisoned count starts
// over at every stage.
class ItemGasmask : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float armorPerStack = 0.005f;
  float overhealPerStack = 0.005f;
  float maxArmorPerAmount = 0.4f;
  float maxOverhealPerAmount = 0.25f;
  float updateInverval = 1;
  float maxArmor = 0, maxOverheal = 0;
  int lastStoredStacks = -1;
  float nextUpdateTime = 0;
  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  void UpdateStats();
  engine::SmartArguments GetLocalizationKeys() override;

 private:
  void OnStageStarted();
};

// Standing within 1.75 of one spot for 0.6 s builds flat damage by 0.04 a second up to 1 a copy;
// leaving the spot drops it to 0.
class ItemIdleJuice : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float damagePerAmount = 1;
  float damagePerSecond = 0.04f;
  float setupTime = 0.6f;
  float distThreshold = 1.75f;
  float updateDamageInterval = 1;
  float maxDamage = 0, currentDamage = 0;
  engine::Vector3 campfirePos;
  float startCampfireTime = 0;
  bool isCampActive = false;
  float nextUpdateDamageTime = 0;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Attack speed for speed above the base: (speed / base - 1) within [0, 0.4 x copies], x copies.
class ItemRollerblades : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float maxAttackSpeedPerAmount = 0.4f;
  float updateStatsInterval = 0.25f;
  float cap = 0;
  float nextUpdateTime = 0;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// 0.1 armour a copy, and thorns of 200 per point of raw armour a copy.
class ItemSpikyShield : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float armorPerAmount = 0.1f;
  float retaliationPerArmorPerAmount = 200;
  float lastStoredArmor = 0;
  float nextUpdateTime = 0;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Standing still 0.6 s lights a campfire 4 units ahead on the ground: 1100 flat health regeneration
// a copy (as it was when the fire was lit) until the player moves more than 1.75 away.
class ItemCampfire : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float healthRegenPerMinutePerAmount = 1100;
  float setupTime = 0.6f;
  float distThreshold = 1.75f;
  float healthRegen = 0;
  engine::Handle<Campfire> campfire;  // made once from the hub's template; goes with its stage
  engine::Vector3 campfirePos;
  float startCampfireTime = 0;
  bool isCampActive = false;
  void Cleanup() override { EndCamp(); }
  void OnInitOrAmountChanged() override {
    healthRegen = healthRegenPerMinutePerAmount * static_cast<float>(amount);
  }
  void Tick() override;

 private:
  void MakeCamp();
  void EndCamp();
};
