/*
 * Apart from a few special kinds, hp, speed and damage follow one pattern: a base value goes
 * through RunState, is multiplied by 1 + growth + difficulty, a player stat and the content map's
 * factor, and is clamped at the end. Growth and difficulty are summed first, so they don't
 * compound. Player stats take neutral values outside a run. Only the crowd-control cap is kept
 * between calls.
 */
#include "enemies/enemy_stats.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/data/enemy_data.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"

namespace {

// A player stat, or its neutral value outside a run (tests, menus).
float Stat(EStat stat, float neutral) { return PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : neutral; }

int CharacterLevel() {
  return RunState::StageCharacterLevel().value_or(1);
}

}  // namespace

float EnemyStats::GetHp(const Enemy& enemy) {
  const EnemyData* data = enemy.enemyData;
  if (!data) return 0;
  const EEnemy kind = data->enemyName;
  if (kind == EEnemy::GhostInvincible) return FLT_MAX;
  float base = static_cast<float>(data->hp);
  // These kinds ignore the hp in their data: at character level 10 a frog starts from 700 and one
  // of these skeletons from 40.
  if (kind == EEnemy::FrogGreen || kind == EEnemy::FrogBlue || kind == EEnemy::FrogRed)
    base = 500.0f + 20.0f * static_cast<float>(CharacterLevel());
  else if (kind == EEnemy::GoldenSkeleton || kind == EEnemy::XpSkeleton)
    base = static_cast<float>(CharacterLevel()) + 30.0f;
  float b = RunState::RunEnemyHp(base);
  float c = 1 + (hpScalingAddition ? hpScalingAddition() : 0) + 1.1f * Stat(EStat::Difficulty, 0);
  // The first match wins, so these factors never stack with each other. The boss factor below
  // does: an elite boss at stage index 1 gets 10 x 2.5 = 25.
  if (enemy.IsEliteChallenge()) c *= 15;
  else if (enemy.IsElite()) c *= 10;
  else if (enemy.IsChallenge()) c *= 7;
  if (enemy.IsBoss()) {
    if (RunState::StageIndex() == 1) c *= 2.5f;
    else if (RunState::StageIndex() == 2) c *= 5;
  }
  float hp = Stat(EStat::EnemyHpMultiplier, 1) * b * c * ContentMapMultiplier(*data, MapValue::Hp);
  if (!std::isfinite(hp)) return FLT_MAX;
  return std::max(hp, 0.0f);
}

float EnemyStats::GetMaxSpeed() {
  if (MyTime::finalSwarmTimer < overrideMaxSpeedAtTime) return maxSpeedMultiplier;
  // The cap climbs by 6 per minute: 90 at 720 s, 96 at 780 s, and 250 from 2320 s on.
  return std::min(maxSpeedMultiplier + 6 * (MyTime::finalSwarmTimer - overrideMaxSpeedAtTime) / 60,
                  maxSpeedMultiplierOverride);
}

float EnemyStats::GetSpeed(const EnemyData& data) {
  if (data.enemyName == EEnemy::GhostKing) return data.speed;
  float s = RunState::RunEnemySpeed(data.speed);
  float a = 1 + (speedScalingAddition ? speedScalingAddition() : 0) + 0.5f * Stat(EStat::Difficulty, 0);
  if (RunState::IsCrypt()) a += GetParkourMultiplier();
  float v = Stat(EStat::EnemySpeedMultiplier, 1) * s * a * ContentMapMultiplier(data, MapValue::Speed);
  // Written as a negated test so that NaN gives 0 too, not only zero and negative speeds.
  if (!(v > 0)) return 0;
  return std::min(v, GetMaxSpeed());
}

float EnemyStats::GetParkourMultiplier() {
  return std::max(0.0f, parkourSpeedPerSecond * (MyTime::cryptTimer - RunState::DungeonTimeToComplete()));
}

float EnemyStats::ContentMapMultiplier(const EnemyData& data, MapValue what) {
  return contentMapMultiplier ? contentMapMultiplier(data, RunState::StageIndex() + 1, what) : 1.0f;
}

float EnemyStats::GetDamage(const Enemy& enemy) {
  const EnemyData* data = enemy.enemyData;
  if (!data) return 0;
  float d = RunState::RunEnemyDamage(data->GetDamage());
  float m = 1 + (damageScalingAddition ? damageScalingAddition() : 0) + Stat(EStat::Difficulty, 0);
  if (enemy.IsElite()) m *= 1.5f;
  float damage = Stat(EStat::EnemyDamageMultiplier, 1) * d * m * ContentMapMultiplier(*data, MapValue::Damage);
  // NaN has to be caught here, since std::min below would hand it back; infinity ends as the
  // largest float.
  if (std::isnan(damage) || damage < 0) return 0;
  return std::min(damage, FLT_MAX);
}

float EnemyStats::GetEvasionAndArmorPenetration() {
  if (MyTime::finalSwarmTimer < startPenetrationAtTime) return 0;
  // Whole minutes only: 3659 s still gives 0, 3720 s gives 2 x 0.0002 = 0.0004.
  return std::floor((MyTime::finalSwarmTimer - startPenetrationAtTime) / 60) * penetrationPerMinute;
}

float EnemyStats::GetEliteChance(const EnemyData& data) {
  return data.canBeElite ? 0.006f * Stat(EStat::EliteSpawnIncrease, 1) : 0.0f;
}

float EnemyStats::GetKnockbackResistance(const Enemy& enemy) {
  float m = 1 + (knockbackResistanceScalingAddition ? knockbackResistanceScalingAddition() : 0) +
            Stat(EStat::Difficulty, 0);
  if (enemy.IsElite()) m *= 1.5f;
  float own = enemy.enemyData ? enemy.enemyData->knockbackResistance : 0;
  return m * (1 + own + enemy.extraKnockbackRes);
}

int EnemyStats::GetCapCC() {
  if (lastFoundCcCapTime >= MyTime::time) return lastFoundCcCap;
  lastFoundCcCapTime = MyTime::time;
  int cap = maxStunsAndFreezes;
  if (MyTime::finalSwarmTimer >= startStunImmunityAtTime) {
    // The cast drops the fraction, so the cap falls in whole steps: at 1300 s the shrink of 0.83
    // becomes 0, at 1800 s it is 5 and leaves 10.
    int shrink = static_cast<int>(maxStunsAndFreezes * (MyTime::finalSwarmTimer - startStunImmunityAtTime) /
                                  decreaseCcImmunityOverTime);
    cap = std::max(0, maxStunsAndFreezes - shrink);
  }
  lastFoundCcCap = cap;
  return cap;
}
