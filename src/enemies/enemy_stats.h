#pragma once
// The enemy stat formulas: a kind's base values from its data turned into what an enemy has at
// this moment of the run (map tier, the player's enemy stats, difficulty, the run's growth over
// time, final swarm and stages, elite, challenge and boss status, the stage).
#include <functional>

class Enemy;
struct EnemyData;

class EnemyStats {
 public:
  static constexpr float maxSpeedMultiplier = 90;
  static constexpr float maxSpeedMultiplierOverride = 250;
  static constexpr float overrideMaxSpeedAtTime = 720;

  // The run's growth of hp, speed and knockback resistance (each 1 + this addition, with factors of
  // their own). The combat scaling sits above the enemies, so the run layer installs these at boot;
  // not installed: no growth.
  static inline std::function<float()> hpScalingAddition;
  static inline std::function<float()> speedScalingAddition;
  static inline std::function<float()> knockbackResistanceScalingAddition;

  // hp at spawn; the invincible ghost always has the largest float; not finite -> the largest
  // float, negative -> 0.
  static float GetHp(const Enemy& enemy);
  static float GetSpeed(const EnemyData& enemyData);
  static float GetMaxSpeed();
  static float GetEliteChance(const EnemyData& enemyData);
  static float GetKnockbackResistance(const Enemy& enemy);
  // Freeze and stun applications accepted per enemy: 15, shrinking after 1200 s of final swarm to
  // 0 at 3000 s. Computed at most once per clock value.
  static int GetCapCC();

  static constexpr int maxStunsAndFreezes = 15;
  static constexpr float startStunImmunityAtTime = 1200;
  static constexpr float decreaseCcImmunityOverTime = 1800;
  static inline int lastFoundCcCap = maxStunsAndFreezes;
  static inline float lastFoundCcCapTime = 0;
};
