#pragma once
// Items that act on the world from their Tick (or, the ghost, from the player's interactions):
// experience pulled in, ghosts for distance and for interactions, the lantern's blast, orb volleys
// and gold for distance. Timers run on game time; missing services (hub, pools, templates, player)
// make a step do nothing while the timers still advance.
#include <array>
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "items/item_no_implementation.h"

class BaseInteractable;

// Every 15 / n s, pulls every experience pickup within 100 + 50 n of the player.
class ItemSuckyHoof : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float range = 100;
  float interval = 15;
  float nextSuckTime = 0;
  std::array<engine::Collider*, 512> found{};  // the overlap's buffer, so a pull allocates nothing

  void OnInitOrAmountChanged() override;
  void Tick() override;
};

// n ghosts of 1.5 x base damage for every 14 units moved (sampled every 0.05 s; the overshoot of
// the sample that reaches 14 is dropped).
class ItemBobDead : public ItemNoImplementation {
 public:
  explicit ItemBobDead(EItem eItem, ItemInventory* inventory) : ItemNoImplementation(eItem, inventory) {
    damageSource = "BobDead";
  }
  float unitsPerProjectile = 14;
  float minSpawnTime = 0.05f;
  float nextCheckTime = 0;
  float accumulatedDistance = 0;
  engine::Vector3 lastPos;

  void OnInitOrAmountChanged() override;
  void Tick() override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// 6 ghosts a copy of 2 x base damage for every successful interaction.
class ItemGhost : public ItemNoImplementation {
 public:
  explicit ItemGhost(EItem eItem, ItemInventory* inventory) : ItemNoImplementation(eItem, inventory) {
    damageSource = "Ghost";
  }
  int numGhostsPerAmount = 6;
  int numGhosts = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override { numGhosts = numGhostsPerAmount * amount; }
  void OnInteracted(BaseInteractable* interactable, bool used);
};

// A blast around the player every 45 - 3 n s (at least 5) of radius 50 + 10 n (at most 250); the
// first 2 s after every count change. Its kill zone names "BobsLantern". The one blast object is
// kept for the stage.
class ItemBobLantern : public ItemNoImplementation {
 public:
  explicit ItemBobLantern(EItem eItem, ItemInventory* inventory) : ItemNoImplementation(eItem, inventory) {
    damageSource = "BobsLantern";
  }
  float cooldownReductionPerAmount = 3;
  float cooldownMin = 5, cooldownMax = 45;
  float radiusMin = 50, radiusMax = 250, radiusPerAmount = 10;
  float cooldown = 45;
  float nextExplodeTime = 0;
  float radius = 50;
  engine::Handle<engine::GameObject> explosionPrefab;  // the blast object, once made

  void OnInitOrAmountChanged() override;
  void Tick() override;
  void Explode();
  engine::SmartArguments GetLocalizationKeys() override;
};

// Volleys of 2 n + 5 orbs of 2 x base damage + 8, spread over at most 1.5 s, every 4 s.
class ItemEnergyCore : public ItemNoImplementation {
 public:
  explicit ItemEnergyCore(EItem eItem, ItemInventory* inventory) : ItemNoImplementation(eItem, inventory) {
    damageSource = "EnergyCore";
  }
  int orbsPerAmount = 2;
  float range = 70;
  float cooldown = 4;
  int numOrbs = 4;
  float cooldownPerOrb = 0.2f;
  float nextSpawnTime = 0;
  int orbsLeftToShoot = 0;
  float nextOrbTime = 0;

  void OnInitOrAmountChanged() override;
  void Tick() override;
  void FireOrb(int index);
};

// Gold for distance moved: 0.1 a unit, +0.05 a further copy, sampled every 0.5 s.
class ItemGoldenSneakers : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  float goldPerMeterBase = 0.1f;
  float checkInterval = 0.5f;
  float goldPerMeter = 0.1f;
  engine::Vector3 lastPos;
  float nextCheckTime = 0;
  float accumulatedGold = 0;

  void OnInitOrAmountChanged() override;
  void Tick() override;
};
