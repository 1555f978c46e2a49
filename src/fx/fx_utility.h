#pragma once
// Shared throttles of weapon effects. Damage is never throttled, only what is shown.
#include <map>

#include "core/enums/weapon.h"

class AttackHit;
namespace engine {
class AudioClip;
}

class FxUtility {
 public:
  // Game time before which a weapon's muzzle flash does not play again; emptied at run start.
  static inline std::map<EWeapon, float> muzzleCooldowns;
  // Game time before which no further hit effect of that weapon is shown; replaced by an empty
  // map at run start.
  static inline std::map<EWeapon, float> weaponCooldowns;

  // Also installs the player health's controller shake, and Cleanup removes it.
  static void Init();
  static void Cleanup();
  static void OnNewRunStarted();
  // A hit effect's sound: its RandomSfx, with `clip` as the first clip, when its source is enabled.
  static void PlayHitSfx(AttackHit& hit, engine::AudioClip* clip);

  // True when the weapon may show its hit effect now (game time past its entry); marks it shown
  // until now + cooldown.
  static bool TryUseWeaponCooldown(EWeapon weapon, float cooldown);
  // The same for its muzzle, which may play from its entry on.
  static bool TryUseMuzzleCooldown(EWeapon weapon, float cooldown);
};
