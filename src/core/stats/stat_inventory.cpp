#include "core/stats/stat_inventory.h"

#include "core/time/my_time.h"
#include "engine/log/log.h"

StatInventory::StatInventory() {
  refreshStats_.reserve(kStatCount);
  announcing_.reserve(kStatCount);
}

void StatInventory::ChangeStat(const StatModifierPtr& stat, bool permanent, float timeout,
                               bool addToShrineLog) {
  if (!stat) {
    engine::Log::Warning("StatInventory.ChangeStat: no modifier given");
    return;
  }
  if (!IsStatId(stat->stat)) {
    engine::Log::Warning("StatInventory.ChangeStat: ignoring a change of unknown stat {0}", stat->stat);
    return;
  }
  if (permanent) {
    permanentChanges[stat->stat].push_back(stat);
    if (addToShrineLog && writeShrineLog) writeShrineLog(stat);
  } else {
    temporaryChanges[stat->stat].emplace_back(stat, MyTime::time + timeout);
  }
  Mark(stat->stat);
}

void StatInventory::ChangeMovingStat(const std::string& name, const StatModifierPtr& statModifier) {
  if (!statModifier) {
    engine::Log::Warning("StatInventory.ChangeMovingStat: no modifier given for {0}", name);
    return;
  }
  if (!IsStatId(statModifier->stat)) {
    engine::Log::Warning("StatInventory.ChangeMovingStat: ignoring a change of unknown stat {0}",
                         statModifier->stat);
    return;
  }
  StatModifierPtr& slot = movingStats[name];
  // An owner that moves its change to another stat must not leave the old stat stale.
  if (slot && slot->stat != statModifier->stat) Mark(slot->stat);
  slot = statModifier;
  Mark(statModifier->stat);
}

void StatInventory::RemoveMovingStat(const std::string& name) {
  auto it = movingStats.find(name);
  if (it == movingStats.end()) return;
  const EStat stat = it->second->stat;
  movingStats.erase(it);
  Mark(stat);
}

void StatInventory::Tick() {
  if (!temporaryChanges.empty()) {
    const float now = MyTime::time;
    for (auto it = temporaryChanges.begin(); it != temporaryChanges.end();) {
      std::vector<TemporaryStat>& list = it->second;
      for (std::size_t i = list.size(); i-- > 0;) {
        if (now >= list[i].expirationTime) {
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
          Mark(it->first);
        }
      }
      it = list.empty() ? temporaryChanges.erase(it) : std::next(it);
    }
  }
  if (refreshStats_.empty()) return;
  // The marks are taken out before anyone hears of them: a listener that changes a stat while we
  // announce marks it for the next tick instead of being lost with this tick's set.
  announcing_.swap(refreshStats_);
  refreshStats_.clear();
  for (EStat s : announcing_) isMarked_[s] = false;
  for (EStat s : announcing_) A_StatsChanged.Raise(s);
  announcing_.clear();
}

void StatInventory::ApplyModifiers(EStat stat, StatAccumulator& acc) const {
  if (auto it = permanentChanges.find(stat); it != permanentChanges.end())
    for (const StatModifierPtr& m : it->second) acc.Apply(*m);
  if (auto it = temporaryChanges.find(stat); it != temporaryChanges.end())
    for (const TemporaryStat& t : it->second) acc.Apply(*t.modifier);
  for (const auto& [name, m] : movingStats)
    if (m->stat == stat) acc.Apply(*m);
}

void StatInventory::Mark(EStat stat) {
  // Stored modifiers are shared with their owners, so a stat may have been rewritten since it was
  // checked on the way in.
  if (!IsStatId(stat) || isMarked_[stat]) return;
  isMarked_[stat] = true;
  refreshStats_.push_back(stat);
}
