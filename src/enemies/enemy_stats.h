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
  static inline std::function<float()> damageScalingAddition;
  // A content map's factor on one enemy value of a kind (what: 0 hp, 1 speed, 2 damage) for the
  // stage number (index + 1). The mods sit above the enemies: the run layer installs it; not
  // installed, or an ordinary map: 1.
  enum class MapValue { Hp = 0, Speed = 1, Damage = 2 };
  static inline std::function<float(const EnemyData&, int stageNumber, MapValue what)> contentMapMultiplier;
  static float ContentMapMultiplier(const EnemyData& data, MapValue what);

  // hp at spawn; the invincible ghost always has the largest float; not finite -> the largest
  // float, negative -> 0.
  static float GetHp(const Enemy& enemy);
  static float GetSpeed(const EnemyData& enemyData);
  static float GetMaxSpeed();
  // In a crypt, 0.2 more speed per second past the crypt's time limit.
  static float GetParkourMultiplier();
  // Contact and special-attack damage; clamped to [0, largest float].
  static float GetDamage(const Enemy& enemy);
  // Evasion and armour penetration of enemy hits: 0.0002 per whole minute after 3600 s of final swarm.
  static float GetEvasionAndArmorPenetration();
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
  static constexpr float startPenetrationAtTime = 3600;
  static constexpr float penetrationPerMinute = 0.0002f;
  static constexpr float parkourSpeedPerSecond = 0.2f;
};
