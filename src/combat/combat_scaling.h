#pragma once
// How enemies grow stronger over a run. Three clocks feed it: the difficulty time (a steady rise
// per minute), the final-swarm time (doubling growth once the final swarm has begun) and the stage
// index (a step per stage). Each addition is handed back whole and in its three parts; enemy stats
// multiply by 1 + the addition, together with factors of their own.
//
// Reads the game clock, the run's stage index and the player's EnemyScalingMultiplier and
// Difficulty stats, so it answers only inside a stage with a player.
class CombatScaling {
 public:
  // Per minute of difficulty time, before the EnemyScalingMultiplier stat.
  static inline float speedMultiplicationPerMinute = 0.025f;
  static inline float hpMultiplicationPerMinute = 0.1f;
  static inline float damageMultiplicationPerMinute = 0.028f;
  static inline float knockbackResistancePerMinute = 0.028f;
  static inline float stageKnockbackResMultiplier = 0.5f;  // per stage index

  static float GetMinutes();          // difficulty time in minutes
  static float GetStageMultiplier();  // the stage index (0 on the first stage)

  // 2^(2 x swarm minutes) - 1.
  static float GetFinalSwarmMultiplier();
  static float GetFinalSwarmHpMultiplier();
  // 2^(swarm minutes) - 1.
  static float GetFinalSwarmDamageMultiplier();
  // Half the final-swarm multiplier, kept within [0, 20].
  static float GetSwarmSpeedMultiplier();

  // The first three stages have tuned steps; later stages (and any index below 0) grow by powers.
  static float GetStageSpeedMultiplier();   // 0, 0.18, 0.46, then 5^i - 1
  static float GetStageHpMultiplier();      // 0, 27 and 145 x (1 + 0.45 x Difficulty), then 20^i - 1
  static float GetStageDamageMultiplier();  // 0, 2, 4, then 20^i - 1

  // Each returns base + swarm + stage and hands back the three parts.
  static float GetSpeedMultiplierAddition(float& base, float& swarm, float& stage);
  static float GetHpMultiplierAddition(float& base, float& swarm, float& stage);
  static float GetDamageMultiplierAddition(float& base, float& swarm, float& stage);
  static float GetKnockbackResistanceMultiplierAddition(float& base, float& swarm, float& stage);
};
