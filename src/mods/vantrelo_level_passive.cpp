/*
 * Keeps its own copy of a passive's record and sets the listed stats anew from the level at each
 * level-up.
 */
#include "mods/vantrelo_level_passive.h"

#include <algorithm>

VantreloLevelPassive::VantreloLevelPassive(const VantreloLevelPassiveData& source)
    : PassiveAbility(source.ePassive) {
  data.name = source.name;
  data.localizedName = source.localizedName;
  data.localizedDescription = source.localizedDescription;
  data.ePassive = source.ePassive;
  data.icon = source.icon;
  data.displayName = source.displayName;
  data.description = source.description;
  data.stats = source.stats;
  data.perLevel = source.perLevel;
}

void VantreloLevelPassive::OnLevelUp(int level) {
  const float l = static_cast<float>(std::max(0, level));
  // Stats and amounts pair up by index, and extras in the longer list are ignored: 3 stats with 2
  // amounts set 2.
  const size_t n = std::min(data.stats.size(), data.perLevel.size());
  for (size_t i = 0; i < n; ++i)
    SetStat(StatModifier{data.stats[i], EStatModifyType::Flat, data.perLevel[i] * l});
}
