#pragma once
// The weapon maths shared by every weapon: cooldown, quantity, burst interval, size, duration,
// speed, bounces, range and the pool sizes. "Weapon S" is the weapon's own value of S, "player S"
// the player's stat (the base value while no stage player exists).
class WeaponBase;

class WeaponUtility {
 public:
  static int GetMaxProjectilesPoolSize() { return 250; }
  static int GetMaxAttacksPoolSize() { return 100; }
  static int GetMaxProjectileHitsPoolSize() { return 10; }
  static int GetMaxProjectileDonePoolSize() { return 10; }

  // max(engine step, burst interval x quantity + endCooldown / (weapon x player AttackSpeed)).
  static float GetWeaponCooldown(const WeaponBase& weaponBase);
  // 2 for the shotgun; else truncate(max(weapon Projectiles + truncate(player Projectiles), 1)).
  static int GetAttackQuantity(const WeaponBase& weaponBase);
  // 0 without a burst time; else at least one engine step.
  static float GetBurstInterval(const WeaponBase& weaponBase);
  static float GetAttackSizeMultiplier(const WeaponBase& weaponBase);
  static float GetDuration(const WeaponBase& weaponBase);
  static float GetProjectileSpeed(const WeaponBase& weaponBase);
  static int GetProjectileBounces(const WeaponBase& weaponBase);
  static float GetKnockback(const WeaponBase& weaponBase);
  // x1.33 during the final boss fight.
  static float GetWeaponRange(const WeaponBase& weaponBase);

  // Starts one attack of a non-aura weapon with an object from its pool; nothing when the stage
  // has no pools or the weapon's pool is used up.
  static void WeaponAttack(WeaponBase& weapon, float damageMultiplier);
};
