#pragma once
// Shared throttles of weapon effects. Damage is never throttled, only what is shown.
#include <map>

#include "core/enums/weapon.h"

class FxUtility {
 public:
  // Game time before which a weapon's muzzle flash does not play again; emptied at run start.
  static inline std::map<EWeapon, float> muzzleCooldowns;
  // Game time before which no further end-of-projectile effect of that weapon is shown; replaced
  // by an empty map at run start.
  static inline std::map<EWeapon, float> weaponCooldowns;

  // Also installs the player health's controller shake, and Cleanup removes it.
  static void Init();
  static void Cleanup();
  static void OnNewRunStarted();

  // True when the weapon may show its end-of-projectile effect now; marks it shown until
  // now + cooldown.
  static bool TryUseWeaponCooldown(EWeapon weapon, float cooldown);
};
