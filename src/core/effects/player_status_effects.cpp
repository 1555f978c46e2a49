/*
 * Keeps the player's timed effects in a map with one entry per kind and turns bleed and poison
 * into damage. The starters, the pickup announcement and the level-up close all go through
 * AddTimed to AddNewEffect, and each ending goes through RemoveStatusEffect, so the map changes
 * before the affected stats are announced. Stats then read the active modifiers back through
 * ApplyModifiers. Times are absolute MyTime::time values, and Tick compares them with the clock.
 * Stat effects work without a target, but damage over time needs one.
 */
#include "core/effects/player_status_effects.h"

#include "core/effects/effect_triggers.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "engine/math/math.h"

namespace {

// Powerup lengths and strengths at a PowerupBoostMultiplier of 1.
constexpr float kHasteSeconds = 20;
constexpr float kHasteMoveSpeed = 1.75f;
constexpr float kRageSeconds = 15;
constexpr float kRageDamage = 1.5f;
constexpr float kRageAttackSpeed = 2;
constexpr float kShieldSeconds = 15;
constexpr float kStonksSeconds = 15;
constexpr float kTimeFreezeSeconds = 12;
constexpr float kInvulnerabilitySeconds = 0.25f;

constexpr float kSlowMoveSpeed = 0.5f;
constexpr float kFreezeMoveSpeed = 0.075f;
constexpr float kBleedDamage = 5;
constexpr float kPoisonFraction = 0.01f;  // of max health per poison tick
constexpr float kBossPoisonFraction = 0.03f;

// The overload that the pickup announcement calls.
constexpr void (PlayerStatusEffects::*kOnPickup)(Pickup*) = &PlayerStatusEffects::OnPickupTriggered;

}  // namespace

StatusEffect::StatusEffect(EStatusEffect type, float expiration, std::vector<StatModifier> statModifiers)
    : eStatusEffect(type),
      modifiers(std::move(statModifiers)),
      expirationTime(expiration),
      addedTime(MyTime::time) {}

// ---- [Lifecycle] ------------------------------------------------------------------------------
PlayerStatusEffects::PlayerStatusEffects() {
  // The events are static and outlive this object, so each Add here needs the matching Remove in
  // OnDestroy, or a later raise would call into a destroyed object.
  EffectTriggers::A_PickupTriggered.Add(this, kOnPickup);
  EffectTriggers::A_LevelUpClose.Add(this, &PlayerStatusEffects::OnLevelupScreenDone);
  subscribed_ = true;
}

PlayerStatusEffects::~PlayerStatusEffects() {
  OnDestroy();
}

void PlayerStatusEffects::OnDestroy() {
  // Makes the second call harmless when the owner calls OnDestroy and the destructor then calls it
  // again.
  if (!subscribed_) return;
  subscribed_ = false;
  EffectTriggers::A_PickupTriggered.Remove(this, kOnPickup);
  EffectTriggers::A_LevelUpClose.Remove(this, &PlayerStatusEffects::OnLevelupScreenDone);
}

// ---- [Adding and removing] --------------------------------------------------------------------
void PlayerStatusEffects::AddTimed(EStatusEffect type, float duration, std::vector<StatModifier> modifiers) {
  // The length goes in twice: a new effect uses the absolute end stored in the object, while a
  // refresh computes its end from the duration.
  AddNewEffect(StatusEffect(type, MyTime::time + duration, std::move(modifiers)), duration);
}

// A refresh can also shorten an effect: a slow with 5 seconds left that is started again for 2
// seconds ends in 2.
void PlayerStatusEffects::AddNewEffect(const StatusEffect& statusEffect, float statusLengthTime) {
  const EStatusEffect kind = statusEffect.eStatusEffect;
  auto it = statusEffects.find(kind);
  const bool isNew = it == statusEffects.end();
  if (isNew)
    statusEffects.emplace(kind, statusEffect);
  else
    it->second.expirationTime = MyTime::time + statusLengthTime;
  // A refresh announces the new object's stats; they are the same stats as the kept ones.
  for (const StatModifier& m : statusEffect.modifiers) A_StatusModifiedStat.Raise(m.stat);
  A_StatusEffectAdded.Raise(kind, isNew);
}

void PlayerStatusEffects::RemoveStatusEffect(EStatusEffect eStatusEffect) {
  auto it = statusEffects.find(eStatusEffect);
  if (it != statusEffects.end()) {
    // The modifiers are moved out because erase destroys the entry. Erasing before the
    // announcements means a listener that recomputes a stat through ApplyModifiers no longer
    // counts this effect.
    const std::vector<StatModifier> modifiers = std::move(it->second.modifiers);
    statusEffects.erase(it);
    for (const StatModifier& m : modifiers) A_StatusModifiedStat.Raise(m.stat);
  }
  A_StatusEffectRemoved.Raise(eStatusEffect);
}

void PlayerStatusEffects::RemoveAllStatusEffects() {
  // The kinds are copied first because RemoveStatusEffect erases from the map, which would
  // invalidate the iterator of a loop running over it.
  std::vector<EStatusEffect> active;
  active.reserve(statusEffects.size());
  for (const auto& [kind, effect] : statusEffects) active.push_back(kind);
  for (EStatusEffect kind : active) RemoveStatusEffect(kind);
}

// Tests presence only, not time, so an effect past its end still counts until the next Tick
// removes it.
bool PlayerStatusEffects::HasStatusEffect(EStatusEffect effect) const {
  return statusEffects.count(effect) != 0;
}

StatModifier PlayerStatusEffects::Modifier(EStat stat, EStatModifyType type, float value) {
  return StatModifier{stat, type, value};
}

// ---- [Starters] -------------------------------------------------------------------------------
void PlayerStatusEffects::SlowPlayer(float time) {
  AddTimed(EStatusEffect::Slow, time,
           {Modifier(EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, kSlowMoveSpeed)});
}

void PlayerStatusEffects::FreezePlayer(float time) {
  AddTimed(EStatusEffect::Freeze, time,
           {Modifier(EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, kFreezeMoveSpeed)});
}

void PlayerStatusEffects::BleedPlayer(float duration) {
  AddTimed(EStatusEffect::Bleed, duration, {});
}

void PlayerStatusEffects::PoisonPlayer(float duration) {
  // The ward is checked only at the start: poison that is already active keeps its damage when the
  // ward comes up. With no target the effect is still added.
  if (target && target->IsPoisonWarded()) return;
  AddTimed(EStatusEffect::Poison, duration, {});
}

// Does not ask for the ward. As a kind of its own it can run beside Poison, with a separate end
// time.
void PlayerStatusEffects::BossPoisonPlayer(float duration) {
  AddTimed(EStatusEffect::BossPoison, duration, {});
}

void PlayerStatusEffects::OnPickupTriggered(EPickup ePickup) {
  switch (ePickup) {
    case EPickup::Time:
    case EPickup::Shield:
    case EPickup::Rage:
    case EPickup::Haste:
    case EPickup::Stonks:
      break;
    default:
      return;  // experience, gold, health, nuke, magnet and silver are handled elsewhere
  }
  // The strength is fixed when the powerup is taken; a later change of the boost does not reach it.
  const float p = PlayerStats::GetStat(EStat::PowerupBoostMultiplier);
  // The boost p scales the length and the multiplication factors, but not the flat 1 of the
  // shield. With p at 1.5, rage lasts 22.5 seconds with damage x2.25 and attack speed x3.
  switch (ePickup) {
    case EPickup::Time:
      AddTimed(EStatusEffect::TimeFreeze, kTimeFreezeSeconds * p, {});
      break;
    case EPickup::Shield:
      AddTimed(EStatusEffect::Shield, kShieldSeconds * p,
               {Modifier(EStat::DamageReductionMultiplier, EStatModifyType::Flat, 1)});
      break;
    case EPickup::Rage:
      AddTimed(EStatusEffect::Rage, kRageSeconds * p,
               {Modifier(EStat::DamageMultiplier, EStatModifyType::Multiplication, kRageDamage * p),
                Modifier(EStat::AttackSpeed, EStatModifyType::Multiplication, kRageAttackSpeed * p)});
      break;
    case EPickup::Haste:
      AddTimed(EStatusEffect::Haste, kHasteSeconds * p,
               {Modifier(EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, kHasteMoveSpeed * p)});
      break;
    case EPickup::Stonks:
      AddTimed(EStatusEffect::Stonks, kStonksSeconds * p, {});
      break;
    default:
      break;
  }
}

void PlayerStatusEffects::OnPickupTriggered(Pickup* pickup) {
  // Calling an empty std::function throws, so the installed check has to come before the call.
  if (pickup && EffectTriggers::pickupKind) OnPickupTriggered(EffectTriggers::pickupKind(*pickup));
}

void PlayerStatusEffects::OnLevelupScreenDone() {
  // Uses a kind separate from Shield, so closing the level-up screen never cuts a running shield
  // down to a quarter second.
  AddTimed(EStatusEffect::Invulnerability, kInvulnerabilitySeconds,
           {Modifier(EStat::DamageReductionMultiplier, EStatModifyType::Flat, 1)});
}

// ---- [Tick] -----------------------------------------------------------------------------------
void PlayerStatusEffects::Tick() {
  if (statusEffects.empty()) return;
  const float now = MyTime::time;
  expired_.clear();
  // Expired kinds are collected first and removed afterwards, since removal erases from the map
  // being walked. An effect that ends exactly now goes before it can deal damage in this step.
  for (const auto& [kind, effect] : statusEffects)
    if (effect.expirationTime <= now) expired_.push_back(kind);
  for (EStatusEffect kind : expired_) RemoveStatusEffect(kind);

  if (!target) return;
  if (HasStatusEffect(EStatusEffect::Bleed) && nextBleedTime < MyTime::time) {
    // The clock moves on even when the damage is withheld as lethal, so the next attempt waits a
    // full interval. While no bleed is active it stays in the past, and a new bleed can hurt on
    // the first Tick.
    nextBleedTime = MyTime::time + bleedInterval;
    if (!target->WillDamageKill(kBleedDamage, true))
      target->DamagePlayerExternal(kBleedDamage, 0, engine::Vector3(0, 0, 0), true, bleedEffectName,
                                   DcFlags::BypassAll, EDamageEffect::None, {});
  }
  // Both poisons share one clock that is tested once, so when both are active they hit in the same
  // step, although the first call already moves the clock.
  if (MyTime::time >= nextPoisonTime) {
    if (HasStatusEffect(EStatusEffect::Poison)) ApplyPoison(kPoisonFraction);
    if (HasStatusEffect(EStatusEffect::BossPoison)) ApplyPoison(kBossPoisonFraction);
  }
}

void PlayerStatusEffects::ApplyPoison(float fraction) {
  nextPoisonTime = MyTime::time + poisonInterval;
  // The floor of 1 applies before rounding: 40 max health at 0.01 gives 0.4 and deals 1, while 500
  // gives 5, or 15 for boss poison.
  const float damage =
      engine::Mathf::Round(engine::Mathf::Max(static_cast<float>(target->GetMaxHp()) * fraction, 1.0f));
  if (target->WillDamageKill(damage, true)) return;
  target->DamagePlayerExternal(damage, 0, engine::Vector3(0, 0, 0), true, poisonEffectName,
                               DcFlags::IgnoreArmor | DcFlags::BypassAegis | DcFlags::BypassEvade,
                               EDamageEffect::Poison, {});
}

void PlayerStatusEffects::ApplyModifiers(EStat stat, StatAccumulator& acc) const {
  for (const auto& [kind, effect] : statusEffects)
    for (const StatModifier& m : effect.modifiers)
      if (m.stat == stat) acc.Apply(m);
}
