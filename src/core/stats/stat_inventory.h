#pragma once
// Stat changes that belong to no item, tome, status effect or character: permanent ones (shrines,
// the chaos and gambler tomes, pots, challenges, map rules), timed ones (encounter rewards) and
// moving ones, named modifiers whose owner replaces them as their value moves and removes them
// when they end. Nothing is recomputed here: changed stats are marked and announced once per
// physics step in Tick, which runs after the stats' own pass, so a change made in step N reaches
// the values in step N + 1.
//
// Modifiers are kept by reference: an owner that later edits a stored modifier changes the stat
// at the stat's next recomputation.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/enums/stat.h"
#include "core/stats/stat_sources.h"
#include "engine/core/event.h"

struct TemporaryStat {
  StatModifierPtr modifier;
  float expirationTime = 0;  // game time (MyTime::time) at which the change ends

  TemporaryStat(StatModifierPtr statModifier, float expiration)
      : modifier(std::move(statModifier)), expirationTime(expiration) {}
};

class StatInventory {
 public:
  // Writes a permanent change to the HUD's shrine log (when a HUD exists). The HUD sits above the
  // stats, so the run layer installs this at boot; not installed: no log.
  static inline std::function<void(const StatModifierPtr&)> writeShrineLog;

  std::map<EStat, std::vector<StatModifierPtr>> permanentChanges;  // an entry is never removed
  std::map<EStat, std::vector<TemporaryStat>> temporaryChanges;    // an empty list is removed
  std::map<std::string, StatModifierPtr> movingStats;              // by a name the owner chooses

  static inline engine::Event<EStat> A_StatsChanged;

  StatInventory();

  // Permanent: kept for the run, and listed in the HUD's shrine log when asked and a HUD exists.
  // Otherwise timed: ends when game time reaches now + timeout (never logged). A null modifier is
  // refused with a warning.
  void ChangeStat(const StatModifierPtr& stat, bool permanent, float timeout, bool addToShrineLog);
  // Stores or replaces the named modifier.
  void ChangeMovingStat(const std::string& name, const StatModifierPtr& statModifier);
  // Nothing when the name is not present.
  void RemoveMovingStat(const std::string& name);

  // Once per physics step, sixth in the run inventory's tick: drops expired timed changes, then
  // announces every stat marked since the last tick, once each.
  void Tick();

  // This inventory's share of one stat's recomputation.
  void ApplyModifiers(EStat stat, StatAccumulator& acc) const;

  // Marked since the last tick, in the order first marked.
  const std::vector<EStat>& refreshStats() const { return refreshStats_; }

 private:
  void Mark(EStat stat);

  std::vector<EStat> refreshStats_;
  StatTable<bool> isMarked_;
  std::vector<EStat> announcing_;  // the marks being announced; swapped with refreshStats_
};
