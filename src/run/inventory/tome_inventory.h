#pragma once
// The tomes of a run: each held tome's level and its one accumulated modifier, which is the tome's
// whole share of the stats. A modifier starts at 1 for a multiplying tome and 0 otherwise, and
// every level taken adds its offer's values, so offers of 0.1 multiply a stat by 1.1, 1.2, 1.3.
// The four special tomes act when taken (TomeUtility). Tomes are only ever added; there is no
// cleanup.
#include <map>

#include "core/data/stat_modifier.h"
#include "core/enums/rarity.h"
#include "core/enums/stat.h"
#include "core/enums/tome.h"
#include "core/stats/stat_sources.h"
#include "engine/core/containers.h"

class StatInventory;
class TomeData;

class TomeInventory : public TomeStatSource {
 public:
  engine::OrderedMap<ETome, int> tomeLevels;  // in the order first taken
  std::map<EStat, engine::OrderedSet<ETome>> statToTomes;
  std::map<ETome, StatModifier> tomeUpgrade;  // the accumulated modifier per tome
  // Where the chaos and gambler tomes put their stat change: the owning inventory's; none falls
  // back to the stage player's.
  StatInventory* statInventory = nullptr;

  TomeInventory() = default;
  TomeInventory(const TomeInventory&) = delete;
  TomeInventory& operator=(const TomeInventory&) = delete;

  // One level of the tome. At the maximum level the level stays (logged as an error) and the
  // offer's values are still added. Ends with A_TomeUpgrade(tome, stat) after the special tome's
  // effect, so listeners see its change already made.
  void AddTome(const TomeData& tomeData, const StatModifierList& upgradeOffer, ERarity rarity);
  int GetTomeLevel(ETome tome) const;
  int GetNumTomes() const { return tomeLevels.Count(); }
  bool HasTome(ETome eTome) const { return tomeLevels.ContainsKey(eTome); }
  bool IsMaxLevel(ETome eTome) const;
  // Every available slot is filled and every held tome is at its maximum level.
  bool IsMaxed() const;

  // TomeStatSource
  void ApplyTomeModifiers(EStat stat, StatAccumulator& acc) const override;
  const StatModifier* GetTomeUpgrade(ETome tome) const override;
};
