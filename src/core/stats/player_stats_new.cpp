/*
 * Keeps the computed stats in step with their sources: source events fill a queue, and a pass
 * started by Tick or ForceUpdateStats drains it through UpdateStat. Each update folds the
 * modifiers of the sources present into one accumulator, writes the raw, adjusted and component
 * tables, then raises A_StatUpdate. isQueued_ mirrors the queue to keep out duplicates, and
 * inPass_ protects the shared buffer when a listener starts a pass itself. The event subscriptions
 * begin once construction has computed the stats and must end before the object goes away.
 */
#include "core/stats/player_stats_new.h"

#include <stdexcept>

#include "core/data/character_data.h"
#include "core/effects/player_status_effects.h"
#include "core/stats/stat_inventory.h"
#include "core/stats/stat_modifier_helpers.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/text/text.h"

// ---- [Base values] ----------------------------------------------------------------------------
namespace {

// Multiplier stats start at 1, so an addition of 0.2 gives 1.2. A stat that starts at 0 stays 0
// under additions and multiplications until a flat change gives them something to scale.
constexpr StatTable<float> MakeBaseValues() {
  StatTable<float> t;  // every stat not listed starts at 0
  t[EStat::MaxHealth] = 100;
  t[EStat::HealthRegen] = 10;
  t[EStat::Evasion] = 0.01f;
  t[EStat::DamageCooldownMultiplier] = 1;
  t[EStat::SizeMultiplier] = 1;
  t[EStat::DurationMultiplier] = 1;
  t[EStat::ProjectileSpeedMultiplier] = 1;
  t[EStat::DamageMultiplier] = 1;
  t[EStat::AttackSpeed] = 1;
  t[EStat::CritChance] = 0.01f;
  t[EStat::CritDamage] = 1;
  t[EStat::FireDamage] = 1;
  t[EStat::IceDamage] = 1;
  t[EStat::LightningDamage] = 1;
  t[EStat::EliteDamageMultiplier] = 1;
  t[EStat::KnockbackMultiplier] = 1;
  t[EStat::MoveSpeedMultiplier] = 1;
  t[EStat::JumpHeight] = 7;
  t[EStat::PickupRange] = 5;
  t[EStat::GoldIncreaseMultiplier] = 1;
  t[EStat::XpIncreaseMultiplier] = 1;
  t[EStat::ChestIncreaseMultiplier] = 1;
  t[EStat::ChestPriceMultiplier] = 1;
  t[EStat::EliteSpawnIncrease] = 1;
  t[EStat::PowerupBoostMultiplier] = 1;
  t[EStat::PowerupChance] = 1;
  t[EStat::HealingMultiplier] = 1;
  t[EStat::SilverIncreaseMultiplier] = 1;
  t[EStat::EnemyAmountMultiplier] = 1;
  t[EStat::EnemySizeMultiplier] = 1;
  t[EStat::EnemySpeedMultiplier] = 1;
  t[EStat::EnemyHpMultiplier] = 1;
  t[EStat::EnemyDamageMultiplier] = 1;
  t[EStat::EnemyScalingMultiplier] = 1;
  t[EStat::PoisonDamageMultiplier] = 1;
  // DamageReductionMultiplier and EffectDurationMultiplier start at 0 on purpose: shields and
  // invulnerability add a flat 1 to the first.
  return t;
}

void CheckStatId(EStat stat) {
  if (!IsStatId(stat)) throw std::out_of_range(engine::Format("{0} is not a stat", stat));
}

}  // namespace

// Constant-initialised, so other start-up code may read it in any order.
constinit const StatTable<float> PlayerStatsNew::baseValues = MakeBaseValues();

// Flat and addition totals are summed and multiplication totals multiplied, each in its own part,
// so the order in which sources apply theirs matters only for rounding.
void StatAccumulator::Apply(const StatModifier& modifier, int amount) {
  const float total = GetModificationTotal(modifier, amount);
  switch (modifier.modifyType) {
    case EStatModifyType::Flat:
      flat += total;
      break;
    case EStatModifyType::Addition:
      additive += total;
      break;
    case EStatModifyType::Multiplication:
      multiplicative *= total;
      break;
  }
}

// ---- [Construction] ---------------------------------------------------------------------------
PlayerStatsNew::PlayerStatsNew(const StatSources& statSources, bool /*ignoreShopItems*/)
    : sources(statSources) {
  // A stat sits in the queue at most once, so this capacity is enough for the queue never to
  // regrow.
  queuedUpdateStats_.reserve(kStatCount);
  statsToUpdateBuffer_.reserve(kStatCount);
  for (const auto& entry : engine::EnumEntries<EStat>()) {
    stats[entry.value] = baseValues[entry.value];
    rawStats[entry.value] = baseValues[entry.value];
    statValuesMap[entry.value] = StatComponents();
  }
  // A second loop, because UpdateStat raises A_StatUpdate: a listener that reads a stat not
  // computed yet finds its base value.
  for (const auto& entry : engine::EnumEntries<EStat>()) UpdateStat(entry.value);

  // These events are static and outlive this object, so each Add needs its matching Remove in
  // OnDestroy.
  PlayerStatusEffects::A_StatusModifiedStat.Add(this, &PlayerStatsNew::QueueUpdateStat);
  StatInventory::A_StatsChanged.Add(this, &PlayerStatsNew::QueueUpdateStat);
  ItemStatSource::A_ItemStatsChanged.Add(this, &PlayerStatsNew::QueueUpdateStat);
  ItemStatSource::A_PassiveStatModified.Add(this, &PlayerStatsNew::QueueUpdateStat);
  TomeStatSource::A_TomeUpgrade.Add(this, &PlayerStatsNew::QueueUpdateStatTome);
  subscribed_ = true;
}

PlayerStatsNew::~PlayerStatsNew() {
  OnDestroy();
}

void PlayerStatsNew::OnDestroy() {
  // The destructor calls this again after an explicit cleanup; the flag makes the second call do
  // nothing.
  if (!subscribed_) return;
  subscribed_ = false;
  PlayerStatusEffects::A_StatusModifiedStat.Remove(this, &PlayerStatsNew::QueueUpdateStat);
  StatInventory::A_StatsChanged.Remove(this, &PlayerStatsNew::QueueUpdateStat);
  ItemStatSource::A_ItemStatsChanged.Remove(this, &PlayerStatsNew::QueueUpdateStat);
  ItemStatSource::A_PassiveStatModified.Remove(this, &PlayerStatsNew::QueueUpdateStat);
  TomeStatSource::A_TomeUpgrade.Remove(this, &PlayerStatsNew::QueueUpdateStatTome);
}

// ---- [Queue] ----------------------------------------------------------------------------------
void PlayerStatsNew::Tick() {
  QueuePass();
}

void PlayerStatsNew::ForceUpdateStats() {
  QueuePass();
}

void PlayerStatsNew::QueueUpdateStat(EStat stat) {
  if (!IsStatId(stat)) {
    engine::Log::Warning("PlayerStatsNew: ignoring a change of unknown stat {0}", stat);
    return;
  }
  if (isQueued_[stat]) return;
  isQueued_[stat] = true;
  queuedUpdateStats_.push_back(stat);
}

void PlayerStatsNew::QueueUpdateStatTome(ETome /*eTome*/, EStat stat) {
  QueueUpdateStat(stat);
}

void PlayerStatsNew::QueuePass() {
  if (queuedUpdateStats_.empty()) return;
  // A listener of A_StatUpdate may force a pass of its own; it must not refill the buffer this
  // pass is still walking, so a nested pass takes a buffer of its own.
  std::vector<EStat> nestedBuffer;
  std::vector<EStat>& buffer = inPass_ ? nestedBuffer : statsToUpdateBuffer_;
  buffer.clear();
  buffer.insert(buffer.end(), queuedUpdateStats_.begin(), queuedUpdateStats_.end());
  // Cleared before any recomputation, so a stat that a listener announces during this pass is
  // queued again instead of being dropped as a duplicate.
  for (EStat s : queuedUpdateStats_) isQueued_[s] = false;
  queuedUpdateStats_.clear();

  const bool outer = !inPass_;
  inPass_ = true;
  // Stats queued from here on (by listeners) wait for the next pass.
  for (std::size_t i = 0; i < buffer.size(); ++i) UpdateStat(buffer[i]);
  // Only the outermost pass clears the flag. If a nested pass did, the next one started from the
  // same outer loop would take the shared buffer and overwrite it mid-walk.
  if (outer) inPass_ = false;
}

// ---- [Reading] --------------------------------------------------------------------------------
float PlayerStatsNew::GetStat(EStat stat) const {
  CheckStatId(stat);
  const float value = stats[stat];
  switch (stat) {
    case EStat::MaxHealth:
      // CheckFinalValue already holds computed values at 1 or more; this also covers a value
      // written straight into the public table.
      return value < 1.0f ? 1.0f : value;
    case EStat::Projectiles:
    case EStat::ProjectileBounces:
      // Whole counts through the checked conversion, so an endless count reads as INT_MIN like
      // every other float->int in the game (callers clamp it).
      return static_cast<float>(engine::Mathf::FloorToInt(value));
    default:
      return value;
  }
}

float PlayerStatsNew::GetRawStat(EStat stat) const {
  CheckStatId(stat);
  return rawStats[stat];
}

// Skips only the adjustments made on reading: Projectiles stored as 2.9 come back as 2.9 here and
// as 2 from GetStat, while Evasion and Armor still carry the curve from CheckFinalValue.
float PlayerStatsNew::GetUnclampedStat(EStat stat) const {
  CheckStatId(stat);
  return stats[stat];
}

// Writing through this reference does not change stats or rawStats, and the stat's next UpdateStat
// overwrites the three parts.
StatComponents& PlayerStatsNew::GetStatComponents(EStat stat) {
  CheckStatId(stat);
  return statValuesMap[stat];
}

float PlayerStatsNew::GetBaseValue(EStat stat) {
  return IsStatId(stat) ? baseValues[stat] : 0.0f;
}

float PlayerStatsNew::CheckFinalValue(EStat stat, float value) {
  switch (stat) {
    // Both approach 99.9 % and never reach it.
    case EStat::Evasion:
      return value / (value + 1.0f) * 0.999f;
    case EStat::Armor:
      // The smaller constant makes armour climb faster: raw 0.75 gives 0.75 / 1.5 x 0.999 =
      // 0.4995, a value evasion reaches only at raw 1.
      return value / (value + 0.75f) * 0.999f;
    case EStat::MaxHealth:
      if (value < 1.0f) return 1.0f;
      return engine::Mathf::Min(value, 2147483648.0f);
    default:
      return value;
  }
}

// ---- [Recomputation] --------------------------------------------------------------------------
void PlayerStatsNew::UpdateStat(EStat stat) {
  StatAccumulator acc;
  ApplySources(stat, acc);
  const float base = GetBaseValue(stat);
  // With base 100, flat 20, additions 0.5 and multiplier 2 this is 2 x (120 x 1.5) = 360, so flat
  // changes are scaled by both other kinds.
  const float raw = acc.multiplicative * ((base + acc.flat) * (1.0f + acc.additive));
  rawStats[stat] = raw;
  stats[stat] = CheckFinalValue(stat, raw);
  // The parts multiply to the raw value, before the curve or limits of CheckFinalValue.
  statValuesMap[stat].SetValues(base + acc.flat, 1.0f + acc.additive, acc.multiplicative);
  // Raised last, so listeners find the new value in all three tables.
  A_StatUpdate.Raise(stat);
}

// Rebuilds the totals from what the sources hold now instead of patching the old value, so a
// removed modifier needs no undoing, only an announcement. A null source adds nothing.
void PlayerStatsNew::ApplySources(EStat stat, StatAccumulator& acc) const {
  if (sources.character) {
    for (const StatModifierPtr& m : sources.character->statModifiers)
      if (m && m->stat == stat) acc.Apply(*m);
  }
  if (sources.tomes) sources.tomes->ApplyTomeModifiers(stat, acc);
  if (sources.items) sources.items->ApplyItemModifiers(stat, acc);
  if (sources.statusEffects) sources.statusEffects->ApplyModifiers(stat, acc);
  if (sources.statInventory) sources.statInventory->ApplyModifiers(stat, acc);
  // Attached after construction, so its modifiers count from each stat's next recomputation.
  if (sources.passive) {
    auto it = sources.passive->find(stat);
    if (it != sources.passive->end())
      for (const StatModifier& m : it->second.GetModifiers()) acc.Apply(m);
  }
}
