/*
 * Turns per-copy constants into stat modifiers and into the text that describes them. Both sides
 * read the same fields, so changing a constant changes the effect and its description together.
 * The modifiers carry the total for the stack, while the text shows the value of one copy.
 */
#include "items/stat_items.h"

#include <cstdio>

#include "core/data/data_services.h"
#include "core/util/text_utility.h"

std::string ItemNumberText(float value) {
  char buffer[32];
  // %g drops trailing zeros but switches to exponent form from ten million up and below 0.0001.
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  std::string text = buffer;
  // A negative zero would otherwise print with its minus sign.
  return text == "-0" ? "0" : text;
}

namespace {

// The plus is simply put in front, so ask for it only with values that cannot be negative; -5
// would read "+-5".
std::string Signed(float value, bool plusSign) { return (plusSign ? "+" : "") + ItemNumberText(value); }

std::string StatName(EStat stat) { return EnumUtility::EnumToReadable(stat); }

}  // namespace

void ItemStatBonus::OnInitOrAmountChanged() {
  // perCopy points into this same item, so the constant is read afresh at each count change. Three
  // beers set +0.6 on damage and -0.15 on max health.
  for (const Bonus& bonus : Bonuses())
    SetStat(StatModifier{bonus.stat, bonus.type, *bonus.perCopy * static_cast<float>(amount)});
}

std::string DescribeSingleStat(const std::string& localizedDescription, EStat stat, float perCopy, bool percent,
                               bool plusSign, engine::SmartArguments extra) {
  // extra is a copy, so the caller's arguments stay untouched, but a "stat1" or "value1" passed in
  // it is overwritten. With percent set 0.08 becomes "+8%"; without it 45 becomes "+45".
  extra["stat1"] = StatName(stat);
  extra["value1"] = Signed(percent ? perCopy * 100.0f : perCopy, plusSign) + (percent ? "%" : "");
  return engine::SmartFormat(localizedDescription, extra);
}

engine::SmartArguments ItemBackpack::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::Projectiles)}, {"value1", Signed(projectilesPerAmount, true)}};
}

std::string ItemBattery::GetDescription(const std::string& localizedDescription) {
  return DescribeSingleStat(localizedDescription, EStat::AttackSpeed, attackSpeedPerStack, true, true);
}

engine::SmartArguments ItemBeer::GetLocalizationKeys() {
  // The health loss brings its own minus sign and reads "-5%", so only the damage gets a plus.
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"value1", "+" + ItemPercentText(damagePerStack) + "%"},
          {"stat2", StatName(EStat::MaxHealth)},
          {"value2", ItemPercentText(maxHealthPerStack) + "%"}};
}

engine::SmartArguments ItemChonkplate::GetLocalizationKeys() {
  // MaxHealth is named for the text only; the modifiers of this item change Overheal and
  // Lifesteal.
  return {{"stat1", StatName(EStat::MaxHealth)},
          {"stat2", StatName(EStat::Overheal)},
          {"stat3", StatName(EStat::Lifesteal)},
          {"value1", ItemPercentText(overhealPerAmount) + "%"},
          {"value2", ItemPercentText(lifestealPerAmount) + "%"}};
}

engine::SmartArguments ItemLeechingCrystal::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::MaxHealth)},
          {"value1", "+" + ItemNumberText(maxHpPerAmount)},
          {"stat2", StatName(EStat::HealthRegen)},
          {"value2", ItemPercentText(regenAdditivePerAmount) + "%"}};
}

std::string ItemTimeBracelet::GetDescription(const std::string& localizedDescription) {
  return DescribeSingleStat(localizedDescription, EStat::XpIncreaseMultiplier, damagePerAmount, true, true,
                            {{"time_bracelet", DataServices::Localize("ItemsGray", "TimeBracelet_NAME", "Time Bracelet")}});
}
