#pragma once
// The player's timed effects, at most one of each kind: the five powerups from pickups, the short
// invulnerability after a level-up choice, and the harmful slow, freeze, bleed, poison and boss
// poison. Effects carry stat modifiers that the stats include while the effect is active; bleed
// and the poisons also deal their damage over time from here. Everything else an effect does is
// decided by the code that asks HasStatusEffect.
//
// Index: [State] [Lifecycle] [Adding and removing] [Starters] [Tick]
#include <map>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/effects/status_effect.h"
#include "core/effects/status_effect_target.h"
#include "core/enums/pickup.h"
#include "core/enums/stat.h"
#include "core/enums/status_effect.h"
#include "core/stats/stat_sources.h"
#include "engine/core/event.h"

class Pickup;

class PlayerStatusEffects {
 public:
  // ---- [State] --------------------------------------------------------------------------------
  std::map<EStatusEffect, StatusEffect> statusEffects;  // the active effects
  float nextBleedTime = 0;                              // game time of the next bleed damage
  float bleedInterval = 0.5f;
  float nextPoisonTime = 0;  // game time of the next poison damage
  float poisonInterval = 1;
  static constexpr const char* poisonEffectName = "Poison";
  static constexpr const char* bleedEffectName = "Bleed";

  // The player whose health bleed and poison damage; none until the run inventory's health exists
  // (and then no damage over time is dealt).
  IStatusEffectTarget* target = nullptr;

  static inline engine::Event<EStat> A_StatusModifiedStat;
  static inline engine::Event<EStatusEffect, bool> A_StatusEffectAdded;  // the kind, and whether it is new
  static inline engine::Event<EStatusEffect> A_StatusEffectRemoved;

  // ---- [Lifecycle] ----------------------------------------------------------------------------
  // Listens for collected pickups and for the level-up screen closing after a choice.
  PlayerStatusEffects();
  ~PlayerStatusEffects();
  PlayerStatusEffects(const PlayerStatusEffects&) = delete;
  PlayerStatusEffects& operator=(const PlayerStatusEffects&) = delete;
  // Ends the subscriptions (the run inventory's cleanup); safe to call twice.
  void OnDestroy();

  // ---- [Adding and removing] ------------------------------------------------------------------
  void AddTimed(EStatusEffect type, float duration, std::vector<StatModifier> modifiers);
  // Adds the effect, or refreshes the active one of its kind: a refresh only moves the end to
  // now + statusLengthTime and keeps the first one's modifiers (a refreshed rage keeps the
  // strength it started with).
  void AddNewEffect(const StatusEffect& statusEffect, float statusLengthTime);
  // Raises A_StatusEffectRemoved also when the kind was not active.
  void RemoveStatusEffect(EStatusEffect eStatusEffect);
  void RemoveAllStatusEffects();
  bool HasStatusEffect(EStatusEffect effect) const;

  // ---- [Starters] -----------------------------------------------------------------------------
  void SlowPlayer(float time);
  void FreezePlayer(float time);
  void BleedPlayer(float duration);
  // Nothing while the target wards poison off.
  void PoisonPlayer(float duration);
  void BossPoisonPlayer(float duration);
  // The five powerup pickups start their effect, scaled by PowerupBoostMultiplier as it reads
  // now; every other pickup kind is ignored.
  void OnPickupTriggered(EPickup ePickup);
  void OnPickupTriggered(Pickup* pickup);
  void TestPickup(EPickup ePickup) { OnPickupTriggered(ePickup); }
  // A quarter second of invulnerability after a level-up choice (also the call the screen's close
  // announcement reaches).
  void OnLevelupScreenDone();
  static StatModifier Modifier(EStat stat, EStatModifyType type, float value);

  // ---- [Tick] ---------------------------------------------------------------------------------
  // Once per physics step, fourth in the run inventory's tick: ends expired effects, then deals
  // bleed and poison damage. Neither ever kills: a tick whose damage would be lethal deals nothing.
  void Tick();

  // The active effects' share of one stat's recomputation.
  void ApplyModifiers(EStat stat, StatAccumulator& acc) const;

 private:
  void ApplyPoison(float fraction);

  std::vector<EStatusEffect> expired_;  // reused by every tick
  bool subscribed_ = false;
};
