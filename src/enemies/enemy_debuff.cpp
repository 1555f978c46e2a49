/*
 * Starts and extends debuffs; a first application and a repeat both go through Refresh.
 */
#include "enemies/enemy_debuff.h"

#include <algorithm>

#include "core/data/damage_container.h"
#include "core/stats/player_stats.h"
#include "enemies/enemy.h"
#include "engine/math/math.h"

int EnemyDebuff::GetTicks(float duration) {
  float multiplier = PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::DurationMultiplier) : 1.0f;
  // With multiplier 1, 3 s gives 6 ticks and 0.2 s rounds to 0.
  return engine::Mathf::RoundToInt(multiplier * 2 * duration);
}

void EnemyDebuff::Refresh(float duration, int stacks) {
  AddStacks(stacks);
  ticksLeft = std::max(ticksLeft, GetTicks(duration));
  OnRefresh();
}

void EnemyDebuff::Set(Enemy& target, const DamageContainer* dc, float duration, int stacks) {
  (void)dc;
  // Attached before Refresh, because AddStacks may already need the enemy.
  enemy = &target;
  ticksLeft = 0;
  Refresh(duration, stacks);
  OnAdded();
}
