#pragma once
// A weapon's own passive: stat changes it keeps for its weapon, folded into that weapon's stats.
// The passives per weapon kind derive from this as they are written.
#include <map>
#include <memory>

#include "core/enums/stat.h"
#include "core/stats/stat_sources.h"

class WeaponBase;

class WeaponPassive {
 public:
  virtual ~WeaponPassive() = default;

  StatModifierMap statModifiers;

  virtual void Init() {}
  virtual void Cleanup() {}
};

class WeaponPassiveFactory {
 public:
  // The passive of the weapon's kind; none for a kind without one (every kind, until the weapon
  // passives are written).
  static std::unique_ptr<WeaponPassive> GetWeaponPassive(WeaponBase& weaponBase) {
    (void)weaponBase;
    return nullptr;
  }
};
