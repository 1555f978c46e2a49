/*
 * Rolls crits and evasion, turns a hit into an execute, and fills the record for damage dealt to
 * the player. That record is a single static object, so the contents of a returned reference last
 * only until the next GetPlayerDamage call. The overload taking an Enemy reference settles damage,
 * knockback and poison, then hands over to the other, which applies armor first and damage
 * reduction second.
 */
#include "combat/damage_utility.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/weapon_utility.h"
#include "core/data/enemy_data.h"
#include "core/effects/player_status_effects.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"

DamageContainer& DamageUtility::ReuseDc() {
  static DamageContainer reuseDc(0, enemyDamageSource);
  return reuseDc;
}

bool DamageUtility::GetCritDamageMultiplier(float critChance, float& multiplier) {
  multiplier = 1;
  double floorChance = std::floor(static_cast<double>(critChance));
  int64_t n = engine::ToInt64(floorChance);
  double r = MyRandom::Get().NextDouble();
  // The whole part of the chance is guaranteed and the fraction is the odds of one more level: 2.3
  // gives level 2, or level 3 about 30% of the time.
  if (r < static_cast<double>(critChance) - floorChance) n += 1;
  if (n <= 0) return false;
  if (n == 1) {
    multiplier = 2;
    return true;
  }
  float level = static_cast<float>(n);
  float half = level / 2;
  // Level 2 gives 2 + 1 + 1 = 4 and level 3 gives 6.25. Level 1 would come out as 2.25, hence its
  // own branch with 2.
  multiplier = level + 1 + half * half;
  return true;
}

void DamageUtility::ApplyExecute(DamageContainer& dc) {
  dc.damageEffect = EDamageEffect::Execute;
  dc.isExecute = true;
  Enemy* enemy = dc.enemy.get();
  // Without an enemy the record stays marked as an execute but keeps its damage.
  if (!enemy) return;
  bool protectedEnemy = enemy->IsBoss() || (enemy->enemyData && !enemy->enemyData->canBeExecuted);
  // A protected enemy with 5000 maximum health takes 100; others take exactly their current
  // health.
  dc.damage = protectedEnemy ? enemy->maxHp * 0.02f : enemy->hp;
}

DamageContainer& DamageUtility::GetPlayerDamage(const Enemy& enemy, engine::Vector3 direction, DcFlags flags) {
  float damage = 0;
  if (getEnemyDamage) damage = getEnemyDamage(enemy);
  else if (enemy.enemyData) damage = enemy.enemyData->GetDamage();
  damage = std::max(damage, 0.0f);
  float knockback = enemy.enemyData ? enemy.enemyData->GetKnockback() : 3.0f;
  // Poison is applied while the record is being built, so merely calling this overload can affect
  // the player.
  if (enemy.enemyData && enemy.enemyData->isPoison)
    if (PlayerStatusEffects* effects = CombatContext::StatusEffects()) effects->PoisonPlayer(poisonDuration);
  return GetPlayerDamage(damage, knockback, direction, &enemy, enemyDamageSource, flags);
}

DamageContainer& DamageUtility::GetPlayerDamage(float damage, float knockback, engine::Vector3 direction,
                                                const Enemy* enemy, std::string_view damageSource, DcFlags flags) {
  DamageContainer& dc = ReuseDc();
  dc.Reuse(0, damageSource);
  dc.flags = flags;
  dc.enemy = const_cast<Enemy*>(enemy);
  dc.knockback = knockback;
  dc.direction = direction;
  float armor = WeaponUtility::PlayerStat(EStat::Armor);
  // Tested first, so a hit carrying both boss flags keeps 75% of the armor, not 50%.
  if (HasFlag(flags, DcFlags::FinalBossDamage)) armor *= 0.75f;
  else if (HasFlag(flags, DcFlags::BossDamage)) armor *= 0.5f;
  float factor = HasFlag(flags, DcFlags::IgnoreArmor) ? 1.0f : 1 - armor;
  // Armor of 0.25 turns 40 damage into 30; armor of 1 or more still leaves 1.
  float v = std::clamp(factor * damage, 1.0f, 2147483648.0f);
  // Comparisons with NaN are false, so clamp lets it through.
  if (std::isnan(v)) v = 1;
  // Reduction comes after the floor of 1, so the final damage can be below 1: a reduction of 0.5
  // turns 1 into 0.5.
  dc.damage = v * (1 - WeaponUtility::PlayerStat(EStat::DamageReductionMultiplier));
  dc.damageBlockedByArmor = engine::ToInt(damage - v);
  return dc;
}

bool DamageUtility::CheckEvade(const Enemy* enemy) {
  (void)enemy;
  double roll = MyRandom::Get().NextDouble();
  return roll <= std::max(static_cast<double>(WeaponUtility::PlayerStat(EStat::Evasion)), 0.0);
}
