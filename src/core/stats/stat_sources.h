#pragma once
// Everything the stat walk reads. One stat is recomputed from the run's sources in a fixed order:
// the character, the tomes, the items, the status effects, the stat inventory, the passive
// ability. The run inventory fills StatSources with its parts; a part it does not have yet (the
// passive, which is made after the first computation) stays null and contributes nothing.
#include <array>
#include <cstddef>
#include <map>

#include "core/data/stat_modifier.h"
#include "core/enums/stat.h"
#include "core/enums/tome.h"
#include "core/stats/stat_modifiers_container.h"
#include "engine/core/event.h"
#include "engine/text/enum.h"

class CharacterData;
class PlayerStatusEffects;
class StatInventory;

inline constexpr std::size_t kStatCount = engine::EnumCount<EStat>();

// True for the ids 0 .. 56; anything else is no stat (a bad mod record, a corrupt value).
inline bool IsStatId(EStat stat) {
  const auto id = engine::EnumUnderlying(stat);
  return id >= 0 && static_cast<std::size_t>(id) < kStatCount;
}

// One value per stat, indexed by the stat. Callers pass valid ids only (see IsStatId).
template <class T>
struct StatTable {
  std::array<T, kStatCount> values{};
  constexpr T& operator[](EStat stat) {
    return values[static_cast<std::size_t>(engine::EnumUnderlying(stat))];
  }
  constexpr const T& operator[](EStat stat) const {
    return values[static_cast<std::size_t>(engine::EnumUnderlying(stat))];
  }
};

// The running sums of one recomputation: flat F, additions A, multiplications M.
struct StatAccumulator {
  float flat = 0;
  float additive = 0;
  float multiplicative = 1;

  // The modification taken `amount` times; a modify type outside the three changes nothing, so a
  // bad record in a mod cannot break a stat.
  void Apply(const StatModifier& modifier, int amount = 1);
};

// What the walk needs of the run's tomes. The tome inventory implements it and ends every level it
// adds with A_TomeUpgrade(tome, stat), on which the stats queue that stat.
class TomeStatSource {
 public:
  static inline engine::Event<ETome, EStat> A_TomeUpgrade;

  virtual ~TomeStatSource() = default;
  // The accumulated modifier of every held tome that changes `stat`.
  virtual void ApplyTomeModifiers(EStat stat, StatAccumulator& acc) const = 0;
  // The tome's accumulated modifier, or null when the tome is not held.
  virtual const StatModifier* GetTomeUpgrade(ETome tome) const = 0;
};

// The current stat changes of one owner, per stat: an item's, a passive ability's and a weapon
// passive's `statModifiers` alike, one container (one modifier per modify type) per stat.
using StatModifierMap = std::map<EStat, StatModifiersContainer>;

// What the walk needs of the run's items. The item inventory implements it; the items and the
// passive ability announce a changed stat on these events (ItemInventory::A_StatsChanged and
// PassiveAbility::A_StatModified are the same events), on which the stats queue that stat.
class ItemStatSource {
 public:
  static inline engine::Event<EStat> A_ItemStatsChanged;
  static inline engine::Event<EStat> A_PassiveStatModified;

  virtual ~ItemStatSource() = default;
  // Every held item's modifiers of `stat`, item by item in item order.
  virtual void ApplyItemModifiers(EStat stat, StatAccumulator& acc) const = 0;
};

struct StatSources {
  const CharacterData* character = nullptr;
  const TomeStatSource* tomes = nullptr;
  const ItemStatSource* items = nullptr;
  const PlayerStatusEffects* statusEffects = nullptr;
  const StatInventory* statInventory = nullptr;
  const StatModifierMap* passive = nullptr;  // set once the passive ability exists
};
