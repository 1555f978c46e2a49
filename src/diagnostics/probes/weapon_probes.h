#pragma once
// The weapon probes: a weapon kind fires projectiles of its own class that hit a diagnostic Goblin
// with the weapon's damage source; the shotgun's aim and hits, the sniper held on a target, one
// bananarang throw and its return, and a fire staff attack that must go back to its pool.
#include "core/enums/weapon.h"
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;
class ProjectileBase;
struct WeaponData;

namespace weaponprobes {

// Whether `projectile` is of the class the kind fires (derived classes count); never for the aura
// kinds, which fire none.
bool IsKindsProjectile(EWeapon kind, const ProjectileBase* projectile);
// A hit below 0.75 × the weapon's base damage is reduced; exactly 0.75 × is not.
bool IsReducedHit(float damage, const WeaponData& data);

// Where the kind's target stands along the model's forward, and its second target (0 for none).
struct WeaponProbeSpots {
  float target = 3;
  float second = 0;
  bool oneBounce = false;  // the player's ProjectileBounces entry is 1 during the probe
};
WeaponProbeSpots SpotsFor(EWeapon kind);

engine::Routine ProbeWeapon(MyPlayer& player, EWeapon kind);
engine::Routine ProbeShotgun(MyPlayer& player);
engine::Routine ProbeSniperController();
engine::Routine ProbeBananarang(MyPlayer& player);
// Started by the shrine sweep, which does not wait for it.
engine::Routine ProbeAttackTimeout(MyPlayer& player);
inline constexpr float kAttackTimeout = 12;  // real seconds

}  // namespace weaponprobes

void RegisterWeaponProbes(ProbeRegistry& registry);
