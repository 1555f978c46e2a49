#pragma once
// The computed stats of one run's player. A stat is recomputed only when a source announces it,
// and then once per physics step for everything announced since the last step:
//
//   raw    = M x ((base + F) x (1 + A))      F flat sum, A addition sum, M multiplication product
//   stored = raw, except Evasion raw/(raw+1) x 0.999, Armor raw/(raw+0.75) x 0.999,
//            MaxHealth within 1 .. 2^31
//
// Timing matters to callers: a change announced before Tick (items, tomes, status effects, the
// passive) is read from that step's Tick on; the stat inventory announces in its own tick, after
// ours, so its changes are read one step later.
//
// Index: [Base values] [Construction] [Queue] [Reading] [Recomputation]
#include <array>
#include <vector>

#include "core/enums/stat.h"
#include "core/enums/tome.h"
#include "core/stats/stat_components.h"
#include "core/stats/stat_sources.h"
#include "engine/core/event.h"

class PlayerStatsNew {
 public:
  // ---- [Base values] ----------------------------------------------------------------------------
  static const StatTable<float> baseValues;

  // ---- State ----------------------------------------------------------------------------------
  StatSources sources;                      // the run inventory's parts; passive set after construction
  StatTable<float> stats;                   // after the final adjustment (evasion, armour, max health)
  StatTable<float> rawStats;                // before it
  StatTable<StatComponents> statValuesMap;  // parts of each stat's last computation

  // After every recomputation of a stat.
  static inline engine::Event<EStat> A_StatUpdate;

  // ---- [Construction] -------------------------------------------------------------------------
  // Computes every stat once from the given sources (A_StatUpdate 57 times, in id order), then
  // listens to the sources' announcements. The flag has no effect on the stats.
  PlayerStatsNew(const StatSources& statSources, bool ignoreShopItems);
  ~PlayerStatsNew();
  PlayerStatsNew(const PlayerStatsNew&) = delete;
  PlayerStatsNew& operator=(const PlayerStatsNew&) = delete;

  // Ends the subscriptions (the run inventory's cleanup); safe to call twice.
  void OnDestroy();

  // ---- [Queue] --------------------------------------------------------------------------------
  // Once per physics step, third in the run inventory's tick: recomputes the queued stats.
  void Tick();
  // The same pass at once, for callers that need a change before the next step (mods, probes).
  void ForceUpdateStats();
  // A stat queued twice before a pass is recomputed once. Ids outside the table are ignored.
  void QueueUpdateStat(EStat stat);
  void QueueUpdateStatTome(ETome eTome, EStat stat);
  const std::vector<EStat>& queuedUpdateStats() const { return queuedUpdateStats_; }

  // ---- [Reading] ------------------------------------------------------------------------------
  // The stored value, with MaxHealth at least 1 and Projectiles / ProjectileBounces as whole
  // numbers. These throw std::out_of_range for an id outside the table.
  float GetStat(EStat stat) const;
  float GetRawStat(EStat stat) const;
  float GetUnclampedStat(EStat stat) const;
  StatComponents& GetStatComponents(EStat stat);
  // 0 for an id outside the table.
  static float GetBaseValue(EStat stat);
  // The final adjustment applied to `value` as if it were the stat's raw value.
  static float CheckFinalValue(EStat stat, float value);

 private:
  // ---- [Recomputation] ------------------------------------------------------------------------
  void QueuePass();
  void UpdateStat(EStat stat);
  void ApplySources(EStat stat, StatAccumulator& acc) const;

  std::vector<EStat> queuedUpdateStats_;  // in the order first queued
  StatTable<bool> isQueued_;
  std::vector<EStat> statsToUpdateBuffer_;  // reused by every pass, so a pass allocates nothing
  bool inPass_ = false;
  bool subscribed_ = false;
};
