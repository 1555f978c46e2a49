/*
 * Turns weapon and player stats into the numbers an attack uses, launches attacks, and builds the
 * damage container for each hit. The stat getters combine a weapon's value with the player's
 * through PlayerStat. Both GetDamageContainer overloads follow one path: reset a container, roll
 * the crit, run the pre-attack hook, then compute damage with whatever the hook left in the
 * modifier. Containers and modifier are shared statics, so a returned container holds its hit only
 * until the same overload runs again.
 */
#include "combat/weapon_utility.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/damage_utility.h"
#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "core/stats/player_stats.h"
#include "enemies/enemy.h"
#include "enemies/bosses/final_fight_controller.h"
#include "engine/loop/loop.h"

// Without live player stats this falls back to the base values. Attack speed is used as a divisor
// below, so it is held at 0.01 or more; the negated comparison also catches NaN, which a plain
// less-than test would let through.
float WeaponUtility::PlayerStat(EStat stat) {
  float value = PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : PlayerStatsNew::GetBaseValue(stat);
  if (stat == EStat::AttackSpeed && !(value >= 0.01f)) return 0.01f;
  return value;
}

// The whole burst plus the pause after it. With 3 shots 0.1 s apart, endCooldown 1, weapon speed 1
// and player speed 2, that is 0.3 + 0.5 = 0.8 s. The result is never shorter than one fixed step.
float WeaponUtility::GetWeaponCooldown(const WeaponBase& w) {
  float cooldown = GetBurstInterval(w) * static_cast<float>(GetAttackQuantity(w)) +
                   w.weaponData->endCooldown / (w.GetValue(EStat::AttackSpeed) * PlayerStat(EStat::AttackSpeed));
  return std::max(engine::Time::fixedDeltaTime(), cooldown);
}

// The player's count is made whole before the sum, while the weapon's fraction survives until the
// final conversion. The result is at least 1, and the Shotgun ignores both stats.
int WeaponUtility::GetAttackQuantity(const WeaponBase& w) {
  if (w.weaponData->eWeapon == EWeapon::Shotgun) return 2;
  // In double, so adding the player's whole projectiles never rounds the weapon's fraction away.
  double quantity = static_cast<double>(w.GetValue(EStat::Projectiles)) +
                    static_cast<double>(engine::ToInt(PlayerStat(EStat::Projectiles)));
  return engine::ToInt(std::max(quantity, 1.0));
}

// Zero means the shots have no spacing, so the cooldown is then endCooldown alone. Otherwise the
// largest of three limits wins: burstTime 0.6 over 3 shots at speed 2 gives 0.1, but a
// minBurstInterval of 0.3 gives 0.15, which is used.
float WeaponUtility::GetBurstInterval(const WeaponBase& w) {
  const WeaponData& data = *w.weaponData;
  if (data.burstTime <= 0) return 0;
  float attackSpeed = PlayerStat(EStat::AttackSpeed);
  float perShot = data.burstTime / static_cast<float>(GetAttackQuantity(w)) / attackSpeed;
  return std::max({engine::Time::fixedDeltaTime(), data.minBurstInterval / attackSpeed, perShot});
}

float WeaponUtility::GetAttackSizeMultiplier(const WeaponBase& w) {
  float v = w.GetValue(EStat::SizeMultiplier) * PlayerStat(EStat::SizeMultiplier);
  // A maximum of 1 or less means no cap.
  return w.weaponData->maxSizeMultiplier > 1 ? std::min(v, w.weaponData->maxSizeMultiplier) : v;
}

float WeaponUtility::GetDuration(const WeaponBase& w) {
  float v = w.GetValue(EStat::DurationMultiplier) * PlayerStat(EStat::DurationMultiplier);
  return w.weaponData->maxDuration > 0 ? std::min(v, w.weaponData->maxDuration) : v;
}

float WeaponUtility::GetProjectileSpeed(const WeaponBase& w) {
  return w.GetValue(EStat::ProjectileSpeedMultiplier) * PlayerStat(EStat::ProjectileSpeedMultiplier);
}

// Each side is converted on its own, so two fractions never add up to an extra bounce. The sum is
// 64-bit so that two large counts cannot overflow.
int64_t WeaponUtility::GetProjectileBounces(const WeaponBase& w) {
  return static_cast<int64_t>(engine::ToInt(w.GetValue(EStat::ProjectileBounces))) +
         static_cast<int64_t>(engine::ToInt(PlayerStat(EStat::ProjectileBounces)));
}

float WeaponUtility::GetKnockback(const WeaponBase& w) {
  return w.GetValue(EStat::KnockbackMultiplier) * PlayerStat(EStat::KnockbackMultiplier);
}

float WeaponUtility::GetWeaponRange(const WeaponBase& w) {
  float multiplier = FinalFightController::isFightingFinalBoss ? FinalFightController::weaponRangeMultiplier : 1.0f;
  return w.weaponData->GetSpawnProjectileRange() * multiplier;
}

// Aura weapons take no attack object. The attack is activated and placed before SetAttack hands it
// the weapon; without a player it keeps its current position and SetAttack receives null.
void WeaponUtility::WeaponAttack(WeaponBase& weapon, float damageMultiplier) {
  if (weapon.weaponData->isAura) return;
  if (!CombatContext::services.takeAttack) return;
  ::WeaponAttack* attack = CombatContext::services.takeAttack(weapon);
  if (!attack) return;
  attack->gameObject().SetActive(true);
  engine::Transform* player = CombatContext::PlayerTransform();
  if (player) attack->transform().SetPosition(player->position() + weapon.weaponData->spawnOffset);
  attack->SetAttack(&weapon, player, damageMultiplier);
}

// ---- Damage --------------------------------------------------------------------------------

DamageContainer& WeaponUtility::WeaponDc() {
  static DamageContainer weaponDc(0, "");
  return weaponDc;
}

DamageContainer& WeaponUtility::OtherDc() {
  static DamageContainer otherDc(0, "");
  return otherDc;
}

// Shared by both damage paths, so it must be read right after RunPreAttack, before another hit
// refills it.
StatComponents& WeaponUtility::ItemModifier() {
  static StatComponents itemModifier;
  return itemModifier;
}

namespace {

void RunPreAttack(DamageContainer& dc) {
  StatComponents& modifier = WeaponUtility::ItemModifier();
  // With no hook, or one that returns false, the modifier is recycled so that an earlier hit's
  // changes don't carry over.
  if (!CombatContext::services.preAttack || !CombatContext::services.preAttack(dc, modifier)) modifier.Recycle();
}

}  // namespace

DamageContainer& WeaponUtility::GetDamageContainer(const WeaponBase& weaponBase, const ProjectileBase* projectile,
                                                   Enemy* enemy, engine::Vector3 direction, float forceDamage) {
  const WeaponData& data = *weaponBase.weaponData;
  DamageContainer& dc = WeaponDc();
  dc.Reuse(data.procCoefficient, data.damageSourceName);
  // The height is dropped without renormalizing, so a sloped direction comes out shorter than it
  // went in.
  dc.direction = engine::Vector3(direction.x, 0, direction.z);
  dc.enemy = enemy;
  dc.element = data.element;
  dc.knockback = GetKnockback(weaponBase);
  dc.canProcJoe = true;
  // Rolled before the hook, so the hook can see whether the hit is a crit.
  float critMultiplier = GetDcCritMultiplier(GetCritChance(&weaponBase), dc);
  RunPreAttack(dc);
  float m = projectile ? projectile->damageMultiplier : 1.0f;
  dc.damage = GetNewDamage(GetWeaponDamage(weaponBase, forceDamage) * m, ItemModifier());
  // The flag is read after the hook. Base 10, projectile multiplier 0.5 and player multiplier 2
  // give 10; a crit with multiplier 1 and crit damage 2 + 0.5 makes it 25.
  if (dc.crit) dc.damage *= critMultiplier * GetCritDamageMultiplier(&weaponBase);
  if (dc.isExecute) DamageUtility::ApplyExecute(dc);
  return dc;
}

// For damage without a weapon: crit chance and crit damage come from the player alone, and the
// direction keeps its height.
DamageContainer& WeaponUtility::GetDamageContainer(const DamageContainer* recycleDc, float baseDamage,
                                                   float procCoefficient, std::string_view damageSourceName,
                                                   engine::Vector3 direction, Enemy* enemy) {
  (void)recycleDc;
  DamageContainer& dc = OtherDc();
  dc.Reuse(procCoefficient, damageSourceName);
  dc.direction = direction;
  dc.enemy = enemy;
  dc.canProcJoe = damageSourceName == "Thorns";
  float critMultiplier = GetDcCritMultiplier(PlayerStat(EStat::CritChance), dc);
  RunPreAttack(dc);
  dc.damage = GetNewDamage(baseDamage, ItemModifier());
  if (dc.crit) dc.damage *= critMultiplier * PlayerStat(EStat::CritDamage);
  if (dc.isExecute) DamageUtility::ApplyExecute(dc);
  return dc;
}

// Weapon and player chances add rather than multiply; a null weapon leaves the player's share.
float WeaponUtility::GetCritChance(const WeaponBase* weaponBase) {
  float player = PlayerStat(EStat::CritChance);
  return weaponBase ? player + weaponBase->GetValue(EStat::CritChance) : player;
}

float WeaponUtility::GetCritDamageMultiplier(const WeaponBase* weaponBase) {
  float player = PlayerStat(EStat::CritDamage);
  return weaponBase ? player + weaponBase->GetValue(EStat::CritDamage) : player;
}

// Sets the crit flag on success but does not clear it on a miss, so the container must be reset
// first.
float WeaponUtility::GetDcCritMultiplier(float critChance, DamageContainer& dc) {
  float multiplier = 1;
  if (!DamageUtility::GetCritDamageMultiplier(critChance, multiplier)) return 1;
  dc.crit = true;
  return multiplier;
}

float WeaponUtility::GetWeaponDamage(const WeaponBase& weaponBase, float forceDamage) {
  // About -1 means no forced damage. Any other value, 0 included, replaces the weapon's damage and
  // skips the Aegis bonus.
  if (std::fabs(forceDamage - -1.0f) > 0.01f) return forceDamage;
  float damage = weaponBase.GetValue(EStat::DamageMultiplier);
  if (weaponBase.weaponData->eWeapon == EWeapon::Aegis) damage += PlayerStat(EStat::Thorns);
  return damage;
}

// Item changes go into the stat's own final value instead of multiplying the finished damage.
float WeaponUtility::GetNewDamage(float baseDamage, const StatComponents& itemModifier) {
  if (itemModifier.hasModifications && PlayerStats::HasStats())
    return PlayerStats::GetStatComponents(EStat::DamageMultiplier).GetFinalValue(itemModifier) * baseDamage;
  return PlayerStat(EStat::DamageMultiplier) * baseDamage;
}

float WeaponUtility::GetDamage(const WeaponBase& weaponBase) {
  return GetWeaponDamage(weaponBase, -1) * PlayerStat(EStat::DamageMultiplier);
}

float WeaponUtility::GetDamage(float damage) { return PlayerStat(EStat::DamageMultiplier) * damage; }

float WeaponUtility::GetDamageProjectile(const ProjectileBase& projectile) {
  float damage = projectile.weaponBase->GetValue(EStat::DamageMultiplier) * PlayerStat(EStat::DamageMultiplier);
  // A projectile with bounces left deals at least 1: 0.4 times 2 gives 0.8, raised to 1.
  return projectile.bounces > 0 ? std::max(damage, 1.0f) : damage;
}
