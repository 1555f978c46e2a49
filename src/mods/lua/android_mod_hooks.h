#pragma once
// The hooks of a Lua stat mod: which player stat each names and whether its value adds to the stat
// or multiplies it.
//   "stat_add:" + stat name    that stat, Flat
//   "stat_mul:" + stat name    that stat, Multiplication
//   "move_speed_multiplier" MoveSpeedMultiplier, "damage_multiplier" DamageMultiplier,
//   "attack_speed_multiplier" AttackSpeed, "xp_multiplier" XpIncreaseMultiplier,
//   "gold_multiplier" GoldIncreaseMultiplier, "pickup_range_multiplier" PickupRange (all
//   Multiplication)
// A stat name is the exact, case-sensitive name of a defined stat other than Unused0; numbers,
// other spellings and combinations are refused.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums/stat.h"

class AndroidModHooks {
 public:
  // Every (stat, additive) pair once: 56 usable stats, each with both prefixes.
  static constexpr int kMaxHooks = 112;

  // api 1: `hook` names one stat. api 2: `hooks` holds 1 to 112 valid hooks and no (stat, additive)
  // pair twice. Any other api fails. `stats` gets the stat of each hook in order.
  static bool TryGetStats(int api, const std::optional<std::string>& hook,
                          const std::optional<std::vector<std::string>>& hooks, std::vector<EStat>& stats);
  static bool TryGetStat(std::string_view hook, EStat& stat);
  static bool IsAdditive(std::string_view hook) { return hook.starts_with("stat_add:"); }
};
