/*
 * Resolves hook strings to player stats, first through a table of fixed names and then by parsing
 * a prefixed stat name. The list form passes each entry through the single-hook lookup and leaves
 * either a full list or an empty one, so a caller can match stats to hooks by position.
 */
#include "mods/lua/android_mod_hooks.h"

#include <set>
#include <utility>

#include "engine/text/enum.h"

namespace {

struct NamedHook {
  std::string_view hook;
  EStat stat;
};

constexpr NamedHook kNamedHooks[] = {
    {"move_speed_multiplier", EStat::MoveSpeedMultiplier}, {"damage_multiplier", EStat::DamageMultiplier},
    {"attack_speed_multiplier", EStat::AttackSpeed},       {"xp_multiplier", EStat::XpIncreaseMultiplier},
    {"gold_multiplier", EStat::GoldIncreaseMultiplier},    {"pickup_range_multiplier", EStat::PickupRange},
};

}  // namespace

bool AndroidModHooks::TryGetStat(std::string_view hook, EStat& stat) {
  for (const auto& named : kNamedHooks) {
    if (hook == named.hook) {
      stat = named.stat;
      return true;
    }
  }
  std::string_view name;
  // Both prefixes are nine characters long, so one cut serves either: "stat_mul:AttackSpeed"
  // leaves "AttackSpeed".
  if (hook.starts_with("stat_add:") || hook.starts_with("stat_mul:"))
    name = hook.substr(9);
  else
    return false;
  // Names only: the exact parse refuses numbers and other spellings.
  auto parsed = engine::ParseEnumExact<EStat>(name);
  if (!parsed || *parsed == EStat::Unused0) return false;
  stat = *parsed;
  return true;
}

bool AndroidModHooks::TryGetStats(int api, const std::optional<std::string>& hook,
                                  const std::optional<std::vector<std::string>>& hooks,
                                  std::vector<EStat>& stats) {
  stats.clear();
  if (api == 2) {
    if (!hooks || hooks->empty() || static_cast<int>(hooks->size()) > kMaxHooks) return false;
    std::set<std::pair<EStat, bool>> seen;
    for (const auto& h : *hooks) {
      EStat stat;
      // The pair is compared, not the text: "attack_speed_multiplier" and "stat_mul:AttackSpeed"
      // both give (AttackSpeed, false) and clash, while "stat_add:AttackSpeed" may stand beside
      // either.
      if (!TryGetStat(h, stat) || !seen.insert({stat, IsAdditive(h)}).second) {
        stats.clear();
        return false;
      }
      stats.push_back(stat);
    }
    return true;
  }
  if (api == 1) {
    EStat stat;
    if (!hook || !TryGetStat(*hook, stat)) return false;
    stats.push_back(stat);
    return true;
  }
  return false;
}
