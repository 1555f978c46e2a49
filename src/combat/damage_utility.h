#pragma once
// The crit roll, executions and the hits enemies deal to the player. Enemy-to-player hits refill
// one shared record (reuseDc) on every call; a receiver that keeps one copies it.
#include <functional>
#include <string_view>

#include "core/data/damage_container.h"

class Enemy;

class DamageUtility {
 public:
  static constexpr std::string_view enemyDamageSource = "Enemy";

  // An enemy's current damage against the player. Installed by the owner of the enemies'
  // scaling; not installed: the enemy data's damage, never below 0.
  static inline std::function<float(const Enemy&)> getEnemyDamage;

  static DamageContainer& ReuseDc();

  // Crit chances above 1 give several crit levels: level n = floor(chance), one more with the
  // chance's fractional part. Level 1 doubles, level n >= 2 multiplies by n + 1 + (n / 2)^2.
  // A level of 0 or below is no crit.
  static bool GetCritDamageMultiplier(float critChance, float& multiplier);
  // The hit takes the enemy's whole remaining health; bosses and enemies that cannot be executed
  // take 2 % of their maximum health instead.
  static void ApplyExecute(DamageContainer& dc);

  // An enemy's contact or attack hit; a poisonous enemy also poisons the player for 6 s.
  static DamageContainer& GetPlayerDamage(const Enemy& enemy, engine::Vector3 direction, DcFlags flags);
  // The player's armour (half of it with BossDamage, three quarters with FinalBossDamage, none
  // with IgnoreArmor) leaves at least 1, then the damage reduction applies.
  static DamageContainer& GetPlayerDamage(float damage, float knockback, engine::Vector3 direction, const Enemy* enemy,
                                          std::string_view damageSource, DcFlags flags);
  // The player evades when a draw in [0, 1) is at most the player's evasion (never below 0).
  static bool CheckEvade(const Enemy* enemy);

  static constexpr float poisonDuration = 6;
};
