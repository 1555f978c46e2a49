/*
 * Builds the display text of stat changes and stat values. An offer text starts from a list of
 * modifiers, looks up the value held now, works out the value after the change, and sends both
 * through the same number formatter so the two sides of the arrow read alike. Lookups and wording
 * that belong to other layers come in through static callbacks, and the offer texts go out to the
 * data assets the same way, so InstallDataServices must run before those assets ask for a
 * description.
 */
#include "core/stats/stat_utility.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/data/data_services.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/player_stats.h"
#include "core/util/text_utility.h"
#include "engine/text/text.h"

namespace {

constexpr const char* kStatNameColor = "#ffe88a";
// Opens a green colour span that the caller's format string has to close with </color>.
constexpr const char* kArrow = " <sprite name=arrow> <color=green>";

// Round to `decimals` places with halves to even, in double precision: scale, round, unscale.
double RoundHalfEven(double value, int decimals) {
  // With the default rounding mode, nearbyint takes ties to the even neighbour: 0.125 at two
  // places becomes 12.5, then 12, then 0.12.
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(value * scale) / scale;
}

std::string StatName(EStat stat) {
  // Falls back to the enum's own name while no tooltip callback is installed, so texts can be
  // built without the UI.
  if (StatUtility::statTooltip) return StatUtility::statTooltip(stat, kStatNameColor);
  return std::string(engine::EnumName(stat));
}

}  // namespace

float StatUtility::GetRarityValue(float value, ERarity rarity, int decimals) {
  // One rule for every offer value: the tome offers scale through the same function.
  return RarityScaledValue(value, rarity, decimals);
}

// The listed stats store flat changes as fractions, so 0.1 Armor has to be multiplied by 100
// before it is shown. A stat left out of the list has its flat changes printed as they are.
bool StatUtility::IsFlatShownAsPercent(EStat stat) {
  switch (stat) {
    case EStat::Armor:
    case EStat::Evasion:
    case EStat::Lifesteal:
    case EStat::CritChance:
    case EStat::CritDamage:
    case EStat::FallDamageReduction:
    case EStat::Luck:
    case EStat::Difficulty:
      return true;
    default:
      return false;
  }
}

// Works in three steps: the modify type picks scale, sign and suffix, the number is rounded to two
// places, and the last lines choose how many decimals to print. An addition of 0.125 becomes 12.5,
// keeps its half at one decimal and ends as 12.5%.
std::string StatUtility::GetModificationString(EStatModifyType modifyType, EStat stat, float value,
                                               bool addOneToMultiplication, bool usePrefix) {
  float number = value;
  const char* prefix = "";
  const char* suffix = "";
  bool multiplier = false;
  // A modify type outside the three cases leaves the raw number with neither sign nor suffix.
  switch (modifyType) {
    case EStatModifyType::Addition:
      number = value * 100.0f;
      suffix = "%";
      break;
    case EStatModifyType::Multiplication:
      // Pass false when the value already contains the base 1, as a held tome's does; otherwise
      // 1.5 would read as 2.5x.
      number = addOneToMultiplication ? value + 1.0f : value;
      multiplier = true;
      break;
    case EStatModifyType::Flat:
      // Percent stats get no plus sign even with usePrefix: flat 0.1 Armor gives 10%, while flat
      // 25 MaxHealth gives +25.
      if (IsFlatShownAsPercent(stat)) {
        number = value * 100.0f;
        suffix = "%";
      } else if (value >= 0.0f) {
        prefix = "+";  // a negative number brings its own minus sign
      }
      break;
  }
  number = static_cast<float>(RoundHalfEven(number, 2));
  if (!usePrefix) prefix = "";
  if (multiplier) return engine::Format("{0}{1}x", prefix, MyStringUtil::ShowOnlyDecimals(number));
  // One decimal only when the number keeps a fraction at one decimal: 12.5% but 10%.
  const double tenths = RoundHalfEven(number, 1);
  // fmod keeps the sign of its first argument, so -12.5 leaves -0.5 and still counts as a
  // fraction. A value of 12.04 rounds to 12.0 here and prints without decimals.
  if (std::fmod(tenths, 1.0) != 0.0) return engine::Format("{0}{1:N1}{2}", prefix, number, suffix);
  return engine::Format("{0}{1:N0}{2}", prefix, number, suffix);
}

std::string StatUtility::GetModificationString(const StatModifier& modifier, bool addOneToMultiplication) {
  return GetModificationString(modifier.modifyType, modifier.stat, modifier.modification,
                               addOneToMultiplication, true);
}

std::string StatUtility::GetWeaponModificationString(EStatModifyType modifyType, EStat stat, float value,
                                                     bool /*addOneToMultiplication*/) {
  // These stats are chosen before the modify type is looked at, so a duration reads in seconds
  // whether the modifier adds or multiplies.
  switch (stat) {
    case EStat::DurationMultiplier:
      return engine::Format("{0}s",
                            MyStringUtil::ShowOnlyDecimals(static_cast<float>(RoundHalfEven(value, 2))));
    case EStat::ProjectileSpeedMultiplier:
    case EStat::KnockbackMultiplier:
      return engine::Format("{0:N1}", value);
    default:
      // The value is a total and not a change, hence no plus sign.
      return GetModificationString(modifyType, stat, value, true, false);
  }
}

std::string StatUtility::GetUpgradeDescriptionWeapon(const StatModifierList& modifiers,
                                                     const WeaponData& weaponData) {
  std::string out;
  for (const StatModifierPtr& m : modifiers) {
    if (!m) continue;
    // Testing the output instead of the loop index avoids a leading line break when the first
    // entries are null.
    if (!out.empty()) out += "\n";
    out += GetUpgradeDescriptionWeaponModifier(*m, weaponData, "#ffffff");
  }
  return out;
}

std::string StatUtility::GetUpgradeDescriptionWeaponModifier(const StatModifier& modifier,
                                                             const WeaponData& weaponData,
                                                             const std::string& /*color*/) {
  // A missing callback and a weapon that is not held both end as null, and so both reach the throw
  // below.
  const IWeaponStatPreview* weapon = findHeldWeapon ? findHeldWeapon(weaponData.eWeapon) : nullptr;
  if (!weapon) throw std::logic_error(engine::Format("Weapon {0} is not held", weaponData.eWeapon));
  const float now = weapon->GetValue(modifier.stat);
  // The weapon itself works out the value after the change, so its own stacking rules apply
  // instead of a plain sum here.
  const float after = weapon->GetTestUpdateStat(modifier.stat, modifier);
  return engine::Format("{0}: {1}{2}{3}</color>", StatName(modifier.stat),
                        GetWeaponModificationString(modifier.modifyType, modifier.stat, now, true), kArrow,
                        GetWeaponModificationString(modifier.modifyType, modifier.stat, after, true));
}

std::string StatUtility::GetUpgradeDescriptionTome(const StatModifierList& modifiers,
                                                   const TomeData& tomeData) {
  std::string out;
  for (const StatModifierPtr& m : modifiers) {
    if (!m) continue;
    if (!out.empty()) out += "\n";
    out += GetUpgradeDescriptionTomeModifier(*m, &tomeData, "#ffffff");
  }
  return out;
}

std::string StatUtility::GetUpgradeDescriptionTomeModifier(const StatModifier& modifier,
                                                           const TomeData* tomeData,
                                                           const std::string& /*color*/) {
  float before = 0;
  bool addOne = true;
  if (tomeData) {
    // Current stats, tome source and held tome may each be null; a null at any step keeps the
    // start value of 0.
    const PlayerStatsNew* stats = PlayerStats::Current();
    const TomeStatSource* tomes = stats ? stats->sources.tomes : nullptr;
    // A held tome's accumulated modifier already holds the 1 of a multiplier.
    if (const StatModifier* held = tomes ? tomes->GetTomeUpgrade(tomeData->eTome) : nullptr) {
      before = held->modification;
      addOne = false;
    }
  }
  // Adds for every modify type, since a tome's levels accumulate in the modification itself.
  const float after = before + modifier.modification;
  return engine::Format("{0}: {1}{2}{3}</color>", StatName(modifier.stat),
                        GetModificationString(modifier.modifyType, modifier.stat, before, addOne, false),
                        kArrow,
                        GetModificationString(modifier.modifyType, modifier.stat, after, addOne, false));
}

std::string StatUtility::GetUpgradeDescriptionStat(const StatModifier& modifier, const std::string& color) {
  // Uses the signed form, because a shrine line shows the change alone and has no earlier value
  // beside it.
  const std::string upgrade = engine::Format(
      "{0} {1}", EncapsulateNumber(GetModificationString(modifier, true), color), StatName(modifier.stat));
  return shrineChargeUpgradeText ? shrineChargeUpgradeText(upgrade) : upgrade;
}

std::string StatUtility::EncapsulateNumber(const std::string& number, const std::string& color) {
  return engine::Format("<b><color={0}>{1}</color></b>", color, number);
}

std::string StatUtility::EncapsulateNumber(float number, const std::string& color) {
  // The number gets the formatter's default text here; percent and multiplier rules apply only to
  // strings prepared beforehand.
  return engine::Format("<b><color={0}>{1}</color></b>", color, number);
}

std::string StatUtility::ModifyStatName(const std::string& statName, EWeapon /*eWeapon*/) {
  return statName;
}

// Every category is listed by hand, so a stat added to the enum counts as Null until it gets a
// case here.
EStatCategory StatUtility::GetStatCategory(EStat eStat) {
  switch (eStat) {
    case EStat::MaxHealth:
    case EStat::HealthRegen:
    case EStat::Shield:
    case EStat::Thorns:
    case EStat::Armor:
    case EStat::Evasion:
    case EStat::Evolve:
    case EStat::DamageReductionMultiplier:
    case EStat::DamageCooldownMultiplier:
      return EStatCategory::Defensive;

    case EStat::SizeMultiplier:
    case EStat::DurationMultiplier:
    case EStat::ProjectileSpeedMultiplier:
    case EStat::DamageMultiplier:
    case EStat::AttackSpeed:
    case EStat::Projectiles:
    case EStat::Lifesteal:
    case EStat::CritChance:
    case EStat::CritDamage:
    case EStat::FireDamage:
    case EStat::IceDamage:
    case EStat::LightningDamage:
    case EStat::EliteDamageMultiplier:
    case EStat::KnockbackMultiplier:
    case EStat::BurnChance:
    case EStat::FreezeChance:
    case EStat::ProjectileBounces:
      return EStatCategory::Offensive;

    case EStat::MoveSpeedMultiplier:
    case EStat::JumpHeight:
    case EStat::FallDamageReduction:
    case EStat::Slam:
    case EStat::ExtraJumps:
      return EStatCategory::Movement;

    case EStat::PickupRange:
    case EStat::Luck:
    case EStat::GoldIncreaseMultiplier:
    case EStat::XpIncreaseMultiplier:
    case EStat::ChestIncreaseMultiplier:
    case EStat::ChestPriceMultiplier:
    case EStat::ShopPriceReduction:
    case EStat::Holiness:
    case EStat::Wickedness:
    case EStat::Difficulty:
    case EStat::EliteSpawnIncrease:
    case EStat::PowerupBoostMultiplier:
    case EStat::PowerupChance:
      return EStatCategory::Utility;

    default:
      return EStatCategory::Null;  // the enemy and bookkeeping stats, and ids outside the table
  }
}

void StatUtility::InstallDataServices() {
  DataServices::describeWeaponUpgrade = [](const StatModifierList& modifiers, const WeaponData& weapon) {
    return GetUpgradeDescriptionWeapon(modifiers, weapon);
  };
  DataServices::describeTomeUpgrade = [](const StatModifierList& modifiers, const TomeData& tome) {
    return GetUpgradeDescriptionTome(modifiers, tome);
  };
  DataServices::describeTomeModifier = [](const StatModifier& modifier, const TomeData& tome,
                                          std::string_view color) {
    // The tome arrives by reference, so its address is never null and the held value is always
    // looked up.
    return GetUpgradeDescriptionTomeModifier(modifier, &tome, std::string(color));
  };
}

// Clears exactly the three services set by InstallDataServices; one added there needs its reset
// here. The callbacks of StatUtility itself are left alone.
void StatUtility::UninstallDataServices() {
  DataServices::describeWeaponUpgrade = nullptr;
  DataServices::describeTomeUpgrade = nullptr;
  DataServices::describeTomeModifier = nullptr;
}

// Formats a stat's whole value, with rules separate from those for changes: CritDamage is a factor
// here but a percentage as a flat change. The precise flag affects only DurationMultiplier and
// PowerupChance.
std::string StatUtility::FormatStat(EStat stat, float value, bool precise) {
  switch (stat) {
    case EStat::Armor:
    case EStat::Evasion:
    case EStat::AttackSpeed:
    case EStat::Lifesteal:
    case EStat::CritChance:
    case EStat::FallDamageReduction:
    case EStat::Luck:
    case EStat::Difficulty: return engine::Format("{0:N0}%", value * 100);
    case EStat::SizeMultiplier:
    case EStat::ProjectileSpeedMultiplier:
    case EStat::DamageMultiplier:
    case EStat::EliteDamageMultiplier:
    case EStat::KnockbackMultiplier:
    case EStat::GoldIncreaseMultiplier:
    case EStat::EliteSpawnIncrease:
    case EStat::PowerupBoostMultiplier:
    case EStat::SilverIncreaseMultiplier: return engine::Format("{0:N1}x", value);
    case EStat::DurationMultiplier:
    case EStat::PowerupChance: return engine::Format(precise ? "{0:N2}x" : "{0:N1}x", value);
    // The stored value is doubled for display: 1.5 reads 3.0x.
    case EStat::CritDamage: return engine::Format("{0:N1}x", value * 2);
    // Only the text is capped: a value of 12 reads 10.0x while the stat itself stays 12.
    case EStat::XpIncreaseMultiplier: return engine::Format("{0:N1}x", std::min(value, 10.0f));
    case EStat::MoveSpeedMultiplier: return engine::Format("{0:N2}x", value);
    default: return engine::Format("{0:N0}", value);
  }
}
