#pragma once
// The weapon maths shared by every weapon: cooldown, quantity, burst interval, size, duration,
// speed, bounces, range, the pool sizes, and the damage records of weapon hits and of the player's
// other damage. "Weapon S" is the weapon's own value of S, "player S" the player's stat (the base
// value while no stage player exists).
//
// The two damage records (weaponDc, otherDc) and itemModifier are shared: every call refills
// them, so a receiver that keeps a hit copies it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/data/damage_container.h"
#include "core/enums/stat.h"
#include "core/stats/stat_components.h"
#include "engine/math/math.h"

class Enemy;
class ProjectileBase;
class WeaponBase;

class WeaponUtility {
 public:
  // Strikes `enemy` with the prepared record, then chains `bounces` times when above 0. A strike
  // visual from the lightning pool marks the hit when one is free (restyled by a content package
  // when a tint or sound is given); without one only the visual is missing.
  static void LightningStrike(Enemy& enemy, int bounces, DamageContainer& dc, float bounceRange,
                              float bounceProcCoefficient, std::optional<engine::Color> tint = std::nullopt,
                              std::string_view sound = {});
  // Hops from `initialEnemy` to a random enemy not yet hit within `bounceRange` of the last one, up
  // to `numBounces` times; each hop deals half the source record's damage (read once) as lightning
  // with its own proc coefficient. Stops at the first hop without a live candidate.
  static void ChainLightning(Enemy& initialEnemy, int numBounces, float bounceRange, const DamageContainer& sourceDc,
                             float bounceProcCoefficient, std::optional<engine::Color> tint = std::nullopt);

  static int GetMaxProjectilesPoolSize() { return 250; }
  static int GetMaxAttacksPoolSize() { return 100; }
  static int GetMaxProjectileHitsPoolSize() { return 10; }
  static int GetMaxProjectileDonePoolSize() { return 10; }

  // The player's stat, or its base value without a stage player. AttackSpeed never reads below
  // 0.01, as a weapon's own does, so no cooldown or interval divides by zero or turns negative.
  static float PlayerStat(EStat stat);

  // max(engine step, burst interval x quantity + endCooldown / (weapon x player AttackSpeed)).
  static float GetWeaponCooldown(const WeaponBase& weaponBase);
  // 2 for the shotgun; else truncate(max(weapon Projectiles + truncate(player Projectiles), 1)).
  // A sum beyond the integer range (or an infinite stat) converts to the lowest integer, which
  // fires one projectile.
  static int GetAttackQuantity(const WeaponBase& weaponBase);
  // 0 without a burst time; else at least one engine step.
  static float GetBurstInterval(const WeaponBase& weaponBase);
  static float GetAttackSizeMultiplier(const WeaponBase& weaponBase);
  static float GetDuration(const WeaponBase& weaponBase);
  static float GetProjectileSpeed(const WeaponBase& weaponBase);
  // truncate(weapon ProjectileBounces) + truncate(player ProjectileBounces), summed in 64 bits.
  static int64_t GetProjectileBounces(const WeaponBase& weaponBase);
  static float GetKnockback(const WeaponBase& weaponBase);
  // x1.33 during the final boss fight.
  static float GetWeaponRange(const WeaponBase& weaponBase);

  // Starts one attack of a non-aura weapon with an object from its pool, placed at the player +
  // the weapon's spawn offset; nothing when the stage has no pools or the weapon's pool is used up.
  static void WeaponAttack(WeaponBase& weapon, float damageMultiplier);

  // ---- Damage ------------------------------------------------------------------------------
  static DamageContainer& WeaponDc();
  static DamageContainer& OtherDc();
  static StatComponents& ItemModifier();

  // A weapon hit on `enemy`: crit roll, the items' pre-attack adjustments, the weapon's damage
  // (x the projectile's multiplier), crit damage and execution. The direction keeps only its
  // horizontal part. `forceDamage` -1 uses the weapon's damage; any other value replaces it.
  static DamageContainer& GetDamageContainer(const WeaponBase& weaponBase, const ProjectileBase* projectile,
                                             Enemy* enemy, engine::Vector3 direction, float forceDamage);
  // The player's other damage (items, thorns, passives); the direction is kept as given. The
  // first argument is not read: the result is always the shared otherDc.
  static DamageContainer& GetDamageContainer(const DamageContainer* recycleDc, float baseDamage,
                                             float procCoefficient, std::string_view damageSourceName,
                                             engine::Vector3 direction, Enemy* enemy);
  // Player CritChance + weapon CritChance (the player's alone without a weapon).
  static float GetCritChance(const WeaponBase* weaponBase);
  static float GetCritDamageMultiplier(const WeaponBase* weaponBase);
  // Rolls a crit; on a crit marks the record and returns the roll's multiplier, else 1.
  static float GetDcCritMultiplier(float critChance, DamageContainer& dc);
  // `forceDamage` when it differs from -1 by more than 0.01; else the weapon's damage, plus the
  // player's Thorns for the aegis.
  static float GetWeaponDamage(const WeaponBase& weaponBase, float forceDamage);
  static float GetNewDamage(float baseDamage, const StatComponents& itemModifier);
  static float GetDamage(const WeaponBase& weaponBase);
  static float GetDamage(float damage);
  // Weapon x player DamageMultiplier, at least 1 once the projectile has bounced.
  static float GetDamageProjectile(const ProjectileBase& projectile);
};
