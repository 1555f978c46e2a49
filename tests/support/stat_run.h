#pragma once
// One run's stat sources wired the way the run inventory wires them, with its physics step in the
// inventory's order (items, stats, status effects, [health], stat inventory, [passive]), a tome
// source and a player health that record what reaches them.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data/character_data.h"
#include "core/effects/player_status_effects.h"
#include "core/stats/player_stats.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "items/item_inventory.h"
#include "items/item_no_implementation.h"
#include "items/passives/passive_ability.h"
#include "pickups/pickup.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/shrine_logs.h"
#include "ui/hud/ui_manager.h"

namespace testsupport {

// The tome inventory's share as the stat walk sees it.
class RecordingTomes : public TomeStatSource {
 public:
  std::map<ETome, StatModifier> tomeUpgrade;
  std::map<EStat, std::set<ETome>> statToTomes;

  // Holds the tome with this accumulated modifier and announces it as a new level would.
  void Hold(ETome tome, const StatModifier& accumulated) {
    tomeUpgrade[tome] = accumulated;
    statToTomes[accumulated.stat].insert(tome);
    A_TomeUpgrade.Raise(tome, accumulated.stat);
  }
  void ApplyTomeModifiers(EStat stat, StatAccumulator& acc) const override {
    auto it = statToTomes.find(stat);
    if (it == statToTomes.end()) return;
    for (ETome t : it->second) acc.Apply(tomeUpgrade.at(t));
  }
  const StatModifier* GetTomeUpgrade(ETome tome) const override {
    auto it = tomeUpgrade.find(tome);
    return it == tomeUpgrade.end() ? nullptr : &it->second;
  }
};

// Health as the player's would answer: lethal when hp + overheal - damage <= 0 unless a shield
// takes the hit.
class RecordingHealth : public IStatusEffectTarget {
 public:
  struct Hit {
    float damage;
    bool ignoreShield;
    std::string source;
    DcFlags flags;
    EDamageEffect effect;
  };
  int maxHp = 100;
  float hp = 100;
  float overheal = 0;
  float shield = 0;
  bool poisonWarded = false;
  std::vector<Hit> hits;

  int GetMaxHp() const override { return maxHp; }
  bool WillDamageKill(float damage, bool ignoreShield) const override {
    if (!ignoreShield && shield > 0) return false;
    return overheal + hp - damage <= 0;
  }
  void DamagePlayerExternal(float damage, float, const engine::Vector3&, bool ignoreShield,
                            const std::string& source, DcFlags flags, EDamageEffect effect,
                            engine::Handle<Enemy>) override {
    hits.push_back(Hit{damage, ignoreShield, source, flags, effect});
    hp -= damage;
  }
  bool IsPoisonWarded() const override { return poisonWarded; }
};

// An item whose tick runs a callback: a change made "during the item inventory's tick".
class CallbackItem : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  std::function<void(CallbackItem&)> onTick;
  void Tick() override {
    if (onTick) onTick(*this);
  }
};

// Every static the stat model and the status effects touch, back to start-up.
inline void ResetStatStatics() {
  MyTime::time = 0;
  MyTime::paused = false;
  PlayerStatsNew::A_StatUpdate.Clear();
  PlayerStatusEffects::A_StatusModifiedStat.Clear();
  PlayerStatusEffects::A_StatusEffectAdded.Clear();
  PlayerStatusEffects::A_StatusEffectRemoved.Clear();
  StatInventory::A_StatsChanged.Clear();
  TomeStatSource::A_TomeUpgrade.Clear();
  ItemInventory::A_StatsChanged.Clear();
  PassiveAbility::A_StatModified.Clear();
  LevelupScreen::A_LevelUpClose.Clear();
  Pickup::A_PickupTriggered.Clear();
  PlayerStats::findPlayerStats = nullptr;
  UiManager::Instance.Reset();
  ShrineLogs::Reset();
}

class StatRun {
 public:
  CharacterData character;
  RecordingTomes tomes;
  ItemInventory items;
  PlayerStatusEffects statusEffects;
  StatInventory statInventory;
  PassiveAbility passive{EPassive::None};
  RecordingHealth health;
  std::unique_ptr<PlayerStatsNew> stats;

  // The character's own modifiers must be given before the stats exist, as with a real asset.
  explicit StatRun(StatModifierList characterModifiers = {}) {
    character.statModifiers = std::move(characterModifiers);
    StatSources sources;
    sources.character = &character;
    sources.tomes = &tomes;
    sources.items = &items;
    sources.statusEffects = &statusEffects;
    sources.statInventory = &statInventory;
    stats = std::make_unique<PlayerStatsNew>(sources, false);
    statusEffects.target = &health;
  }
  ~StatRun() { PlayerStats::findPlayerStats = nullptr; }
  StatRun(const StatRun&) = delete;
  StatRun& operator=(const StatRun&) = delete;

  // The passive exists after the first computation, as in the run inventory.
  void AttachPassive() { stats->sources.passive = &passive.statModifiers; }
  // Makes this run the stage's player for the PlayerStats facade.
  void BecomeStagePlayer() {
    PlayerStatsNew* s = stats.get();
    PlayerStats::findPlayerStats = [s] { return s; };
  }
  CallbackItem& HoldItem(EItem eItem) {
    auto item = std::make_unique<CallbackItem>(eItem, &items);
    CallbackItem& ref = *item;
    item->amount = 1;
    items.items[eItem] = std::move(item);
    items.itemsSorted.push_back(eItem);
    return ref;
  }

  // One physics step at game time `time`, in the run inventory's order.
  void PhysicsStepAt(float time) {
    MyTime::time = time;
    items.Tick();
    stats->Tick();
    statusEffects.Tick();
    statInventory.Tick();
  }

  float Stat(EStat stat) const { return stats->GetStat(stat); }
};

}  // namespace testsupport
