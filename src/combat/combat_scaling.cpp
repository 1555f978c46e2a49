/*
 * Works out how much is added to the enemies' speed, health, damage and knockback resistance
 * multipliers as a run goes on. Each addition sums a base part linear in difficulty minutes, a
 * swarm part that is 0 while the swarm timer is 0, and a stage part taken from the stage index. No
 * result is stored, so each call reflects the clocks, stage and player stats of that moment.
 */
#include "combat/combat_scaling.h"

#include <cmath>

#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "engine/math/math.h"

namespace {

float Pow(float base, float exponent) { return std::pow(base, exponent); }
float SwarmMinutes() { return MyTime::finalSwarmTimer / 60.0f; }
int StageIndex() { return RunState::StageIndex(); }

}  // namespace

float CombatScaling::GetMinutes() { return MyTime::difficultyTimer / 60.0f; }

float CombatScaling::GetStageMultiplier() { return static_cast<float>(StageIndex()); }

// Swarm time of 30 s gives 1, 60 s gives 3 and 120 s gives 15.
float CombatScaling::GetFinalSwarmMultiplier() { return Pow(2.0f, 2.0f * SwarmMinutes()) - 1.0f; }

float CombatScaling::GetFinalSwarmHpMultiplier() { return Pow(2.0f, 2.0f * SwarmMinutes()) - 1.0f; }

// Half the exponent of the health version: two swarm minutes give 3 here against 15 there.
float CombatScaling::GetFinalSwarmDamageMultiplier() { return Pow(2.0f, SwarmMinutes()) - 1.0f; }

float CombatScaling::GetSwarmSpeedMultiplier() {
  // The cap of 20 is reached when the swarm multiplier is 40, at about 2.7 swarm minutes.
  return engine::Mathf::Clamp(0.5f * GetFinalSwarmMultiplier(), 0.0f, 20.0f);
}

float CombatScaling::GetStageSpeedMultiplier() {
  switch (int i = StageIndex()) {
    case 0: return 0.0f;
    case 1: return 0.18f;
    case 2: return 0.46f;
    // Index 3 gives 5^3 - 1 = 124. A negative index also lands here and gives a value below 0,
    // such as -0.8 for -1.
    default: return Pow(5.0f, static_cast<float>(i)) - 1.0f;
  }
}

float CombatScaling::GetStageHpMultiplier() {
  switch (int i = StageIndex()) {
    case 0: return 0.0f;
    // A Difficulty of 1 makes this 27 x 1.45 = 39.15. The stat matters only for indexes 1 and 2.
    case 1: return 27.0f * (1.0f + 0.45f * PlayerStats::GetStat(EStat::Difficulty));
    case 2: return 145.0f * (1.0f + 0.45f * PlayerStats::GetStat(EStat::Difficulty));
    default: return Pow(20.0f, static_cast<float>(i)) - 1.0f;
  }
}

float CombatScaling::GetStageDamageMultiplier() {
  switch (int i = StageIndex()) {
    case 0: return 0.0f;
    case 1: return 2.0f;
    case 2: return 4.0f;
    default: return Pow(20.0f, static_cast<float>(i)) - 1.0f;
  }
}

float CombatScaling::GetSpeedMultiplierAddition(float& base, float& swarm, float& stage) {
  base = GetMinutes() * speedMultiplicationPerMinute * PlayerStats::GetStat(EStat::EnemyScalingMultiplier);
  swarm = GetSwarmSpeedMultiplier();
  stage = GetStageSpeedMultiplier();
  return base + swarm + stage;
}

float CombatScaling::GetHpMultiplierAddition(float& base, float& swarm, float& stage) {
  // Ten minutes at a stat of 1 give 10 x 0.1 = 1, which alone takes the 1 + addition factor to 2.
  base = GetMinutes() * hpMultiplicationPerMinute * PlayerStats::GetStat(EStat::EnemyScalingMultiplier);
  swarm = GetFinalSwarmHpMultiplier();
  stage = GetStageHpMultiplier();
  return base + swarm + stage;
}

float CombatScaling::GetDamageMultiplierAddition(float& base, float& swarm, float& stage) {
  base = GetMinutes() * damageMultiplicationPerMinute * PlayerStats::GetStat(EStat::EnemyScalingMultiplier);
  swarm = GetFinalSwarmDamageMultiplier();
  stage = GetStageDamageMultiplier();
  return base + swarm + stage;
}

float CombatScaling::GetKnockbackResistanceMultiplierAddition(float& base, float& swarm, float& stage) {
  base = GetMinutes() * knockbackResistancePerMinute * PlayerStats::GetStat(EStat::EnemyScalingMultiplier);
  swarm = GetFinalSwarmMultiplier();
  // Linear in the index, with no tuned steps: index 2 adds 1 at the default rate of 0.5.
  stage = GetStageMultiplier() * stageKnockbackResMultiplier;
  return base + swarm + stage;
}
