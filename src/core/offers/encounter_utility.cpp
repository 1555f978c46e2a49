/*
 * Builds the stat offers for shrines and for chaos and gamble effects. PickStats draws distinct
 * stats from one of three fixed pools. Ordinary offers then take a base size from a table and
 * scale it by a rarity that depends on luck, whereas balance offers ignore table and luck and pair
 * a doubled stat with a halved one. The pools and the table are filled during static
 * initialisation and stay constant, so a call changes no state here beyond drawing random numbers.
 */
#include "core/offers/encounter_utility.h"

#include <array>
#include <stdexcept>

#include "core/offers/rarity.h"
#include "core/stats/player_stats.h"
#include "core/stats/stat_utility.h"
#include "core/util/my_random.h"
#include "engine/text/text.h"

namespace {

using S = EStat;

// Order matters as well as content: PickStats turns a random index into a position in the list, so
// moving entries changes which stats a given random sequence yields.
const std::vector<EStat> kShrines{S::MaxHealth,       S::HealthRegen,
                                  S::Shield,          S::Thorns,
                                  S::Armor,           S::Evasion,
                                  S::SizeMultiplier,  S::DurationMultiplier,
                                  S::ProjectileSpeedMultiplier, S::DamageMultiplier,
                                  S::AttackSpeed,     S::Projectiles,
                                  S::Lifesteal,       S::CritChance,
                                  S::CritDamage,      S::EliteDamageMultiplier,
                                  S::KnockbackMultiplier, S::MoveSpeedMultiplier,
                                  S::JumpHeight,      S::PickupRange,
                                  S::Luck,            S::GoldIncreaseMultiplier,
                                  S::XpIncreaseMultiplier, S::EliteSpawnIncrease,
                                  S::PowerupBoostMultiplier, S::PowerupChance,
                                  S::Difficulty,      S::ExtraJumps};

std::vector<EStat> WithoutJumpHeight() {
  std::vector<EStat> out;
  for (EStat s : kShrines)
    if (s != S::JumpHeight) out.push_back(s);
  return out;
}
// Must stay below kShrines, because constants in one file are initialised from top to bottom and
// this one reads that list. It holds 27 of the 28 shrine stats.
const std::vector<EStat> kChaosAndGamble = WithoutJumpHeight();

// Compared with kShrines, this pool lacks Projectiles, EliteSpawnIncrease, Difficulty and
// ExtraJumps and adds FallDamageReduction, which leaves 25 stats.
const std::vector<EStat> kBalanceShrine{S::MaxHealth,       S::HealthRegen,
                                        S::Shield,          S::Thorns,
                                        S::Armor,           S::Evasion,
                                        S::SizeMultiplier,  S::DurationMultiplier,
                                        S::ProjectileSpeedMultiplier, S::DamageMultiplier,
                                        S::AttackSpeed,     S::Lifesteal,
                                        S::CritChance,      S::CritDamage,
                                        S::EliteDamageMultiplier, S::KnockbackMultiplier,
                                        S::MoveSpeedMultiplier, S::JumpHeight,
                                        S::FallDamageReduction, S::PickupRange,
                                        S::Luck,            S::GoldIncreaseMultiplier,
                                        S::XpIncreaseMultiplier, S::PowerupBoostMultiplier,
                                        S::PowerupChance};

struct StatValue {
  float value = 0;
  EStatModifyType type = EStatModifyType::Flat;
};

// One offer's base size per stat id 0 .. 49; unlisted stats are 0.
std::array<StatValue, 50> MakeRandomStatValues() {
  std::array<StatValue, 50> t{};
  // The stat's number is the array index and is not checked, so a stat set here must have an id
  // below 50. A stat put into a pool of the ordinary offers without a line here would be offered
  // with a base of 0.
  auto set = [&](EStat s, float v, EStatModifyType type) { t[static_cast<std::size_t>(s)] = {v, type}; };
  const auto F = EStatModifyType::Flat;
  const auto A = EStatModifyType::Addition;
  set(S::MaxHealth, 15, F);
  set(S::HealthRegen, 20, F);
  set(S::Shield, 5, F);
  set(S::Thorns, 5, F);
  set(S::Armor, 0.05f, F);
  set(S::Evasion, 0.05f, F);
  set(S::SizeMultiplier, 0.08f, A);
  set(S::DurationMultiplier, 0.08f, A);
  set(S::ProjectileSpeedMultiplier, 0.1f, A);
  set(S::DamageMultiplier, 0.12f, A);
  set(S::AttackSpeed, 0.06f, A);
  set(S::Projectiles, 1, F);
  set(S::Lifesteal, 0.06f, F);
  set(S::CritChance, 0.05f, F);
  set(S::CritDamage, 0.1f, A);
  set(S::EliteDamageMultiplier, 0.1f, A);
  set(S::KnockbackMultiplier, 0.1f, A);
  set(S::MoveSpeedMultiplier, 0.08f, A);
  set(S::JumpHeight, 0.1f, A);
  set(S::FallDamageReduction, 0.1f, F);
  set(S::PickupRange, 0.2f, A);
  set(S::Luck, 0.05f, F);
  set(S::GoldIncreaseMultiplier, 0.075f, A);
  set(S::XpIncreaseMultiplier, 0.075f, A);
  set(S::Difficulty, 0.08f, F);
  set(S::EliteSpawnIncrease, 0.15f, A);
  set(S::PowerupBoostMultiplier, 0.1f, A);
  set(S::PowerupChance, 0.05f, A);
  set(S::ProjectileBounces, 1, F);
  set(S::ExtraJumps, 1, F);
  set(S::SilverIncreaseMultiplier, 0.075f, A);
  return t;
}
const std::array<StatValue, 50> kRandomStatValues = MakeRandomStatValues();

float Luck() { return PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::Luck) : 0.0f; }

}  // namespace

const std::vector<EStat>& EncounterUtility::upgradableStatsShrines() { return kShrines; }
const std::vector<EStat>& EncounterUtility::upgradableStatsChaosAndGamble() { return kChaosAndGamble; }
const std::vector<EStat>& EncounterUtility::upgradableStatsBalanceShrine() { return kBalanceShrine; }

std::vector<EncounterOffer> EncounterUtility::GetRandomStatOffers(int amount, bool forceLegendary, bool useShrineStats) {
  // Throws if `amount` is negative or larger than the pool, so the result has exactly `amount`
  // offers, each for a different stat.
  std::vector<EStat> stats = PickStats(useShrineStats ? kShrines : kChaosAndGamble, amount);
  std::vector<EncounterOffer> offers;
  offers.reserve(stats.size());
  for (EStat stat : stats) {
    // Rolled afresh for each stat, so offers in one batch can differ in rarity.
    ERarity rarity = Rarity::GetUpgradeOfferRarity(Luck());
    EStatModifyType type = EStatModifyType::Flat;
    float value = GetRandomStatValue(stat, type);
    // Has to come before the rarity is used below, so that the offer's label and the size of its
    // change agree.
    if (forceLegendary) rarity = ERarity::Legendary;
    EncounterOffer offer;
    offer.rarity = rarity;
    EffectStat effect;
    effect.effectType = EEncounterEffect::StatChange;
    effect.statModifier = MakeStatModifier(stat, type, StatUtility::GetRarityValue(value, rarity, 3));
    offer.effects.push_back(std::move(effect));
    offers.push_back(std::move(offer));
  }
  return offers;
}

std::vector<EncounterOffer> EncounterUtility::GetBalanceShrineOffers(int amount) {
  // One draw covers both halves of every offer, so no stat appears twice in the batch. With 25
  // stats in the pool, 12 offers need 24 and work, while 13 need 26 and make PickStats throw.
  std::vector<EStat> stats = PickStats(kBalanceShrine, 2 * amount);
  std::vector<EncounterOffer> offers;
  for (int k = 0; k < amount; ++k) {
    EncounterOffer offer;
    offer.rarity = ERarity::Rare;
    for (int j = 0; j < 2; ++j) {
      EffectStat effect;
      effect.effectType = EEncounterEffect::StatChangeBalanceShrine;
      // Offer k owns positions 2k and 2k + 1. For k = 1, stats[2] is multiplied by 2 and stats[3]
      // by 0.5, so the gain always comes first in `effects`.
      effect.statModifier = MakeStatModifier(stats[static_cast<std::size_t>(2 * k + j)],
                                             EStatModifyType::Multiplication, j == 0 ? 2.0f : 0.5f);
      offer.effects.push_back(std::move(effect));
    }
    offers.push_back(std::move(offer));
  }
  return offers;
}

std::vector<EStat> EncounterUtility::GetRandomStats(int amount) { return PickStats(kShrines, amount); }
std::vector<EStat> EncounterUtility::GetRandomStatsChaosAndGamble(int amount) { return PickStats(kChaosAndGamble, amount); }
std::vector<EStat> EncounterUtility::GetRandomStatsBalanceShrine(int amount) { return PickStats(kBalanceShrine, amount); }

std::vector<EStat> EncounterUtility::PickStats(const std::vector<EStat>& source, int amount) {
  // The negative test must come first, since the cast would turn -1 into a huge unsigned number.
  // An amount of 0 passes and gives an empty list.
  if (amount < 0 || static_cast<std::size_t>(amount) > source.size())
    throw std::out_of_range(engine::Format("PickStats: {0} stats asked of a list of {1}", amount, source.size()));
  // Draws without replacement from a copy, which leaves the shared pool untouched.
  std::vector<EStat> left = source;
  std::vector<EStat> picked;
  picked.reserve(static_cast<std::size_t>(amount));
  for (int i = 0; i < amount; ++i) {
    int index = MyRandom::Get().Next(0, static_cast<int>(left.size()));
    picked.push_back(left[static_cast<std::size_t>(index)]);
    // Erasing closes the gap and keeps the order. From {A, B, C, D}, index 1 takes B and leaves
    // {A, C, D}, so a second index 1 takes C.
    left.erase(left.begin() + index);
  }
  return picked;
}

// Casts the numbers in order without checking that each names a stat.
std::vector<EStat> EncounterUtility::Stats(std::span<const int> values) {
  std::vector<EStat> out;
  out.reserve(values.size());
  for (int v : values) out.push_back(static_cast<EStat>(v));
  return out;
}

// Draws nothing at random: it looks up the fixed base size and writes the matching modify type to
// `type`. Both must be used together, since 0.05 is Flat for Armor but 0.06 is Addition for
// AttackSpeed.
float EncounterUtility::GetRandomStatValue(EStat stat, EStatModifyType& type) {
  const int id = static_cast<int>(stat);
  // Ids outside 0 to 49 give Flat 0, the same answer as a stat without a table entry.
  if (id < 0 || id >= static_cast<int>(kRandomStatValues.size())) {
    type = EStatModifyType::Flat;
    return 0;
  }
  const StatValue& v = kRandomStatValues[static_cast<std::size_t>(id)];
  type = v.type;
  return v.value;
}
