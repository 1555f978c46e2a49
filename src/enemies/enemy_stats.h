#pragma once
// The enemy stat formulas: a kind's base values from its data turned into what an enemy has at
// this moment of the run (map tier, the player's enemy stats, difficulty, elite, challenge and
// boss status, the stage). Time scaling over the run joins here with the combat scaling.
class Enemy;
struct EnemyData;

class EnemyStats {
 public:
  static constexpr float maxSpeedMultiplier = 90;
  static constexpr float maxSpeedMultiplierOverride = 250;
  static constexpr float overrideMaxSpeedAtTime = 720;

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
