#pragma once
// The weapons the player holds during a run, one WeaponBase per weapon kind, in the order they
// were acquired (which is also the order they attack in). There is no slot limit here: the offers
// only offer a new weapon while a slot is free, and the starting weapon, mods and diagnostics may
// add beyond it.
#include <memory>
#include <utility>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/stat_modifier.h"
#include "core/enums/weapon.h"
#include "engine/core/event.h"

class WeaponData;

class WeaponInventory {
 public:
  std::vector<std::pair<EWeapon, std::unique_ptr<WeaponBase>>> weapons;  // acquisition order
  bool hasAimableWeapon = false;  // a weapon with a crosshair was added this run; never cleared

  // After every addition and every upgrade, with the held weapon of that kind.
  static inline engine::Event<WeaponBase*> A_WeaponAdded;
  static inline engine::Event<WeaponBase*> A_WeaponToggled;
  // For listeners only: weapons are never removed during a run.
  static inline engine::Event<WeaponBase*> A_WeaponRemoved;

  WeaponInventory() = default;
  WeaponInventory(const WeaponInventory&) = delete;
  WeaponInventory& operator=(const WeaponInventory&) = delete;

  // Upgrades the held weapon of that kind with the offer, or adds a new one at level 1 built from
  // the registry's asset for the kind (the offer is not used then). Nothing under "no_weapons" or
  // without an asset. A kind missing from the registry is a content error (std::out_of_range).
  void AddWeapon(const WeaponData* weaponData, const StatModifierList* upgradeOffer);
  // Nothing (and no event) for a kind not held.
  void ToggleWeapon(EWeapon eWeapon, bool enable);
  void RemoveWeapon() {}

  // Every weapon's Use, in acquisition order; first in the inventory's physics step.
  void Tick();

  int GetNumWeapons() const { return static_cast<int>(weapons.size()); }
  WeaponBase* GetWeapon(EWeapon eWeapon) const;
  int GetWeaponLevel(EWeapon eWeapon) const;
  bool IsMaxLevel(EWeapon eWeapon) const;
  // Every available slot is filled and every held weapon is at its maximum level.
  bool IsMaxed() const;
  bool HasAimableWeapon() const { return hasAimableWeapon; }

  void Cleanup();
};
