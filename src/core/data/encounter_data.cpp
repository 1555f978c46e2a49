/*
 * Turns an encounter's effects into text, checks whether the player can pay for them, and applies
 * them through the EncounterServices hooks. EncounterData supplies the offers, stored or freshly
 * generated; an EncounterOffer walks its EffectStat entries in order, and each of those switches
 * on effectType. ApplyEffects does not repeat the check made by CanAccept, so a caller that wants
 * costs refused must ask CanAccept first. Hooks are tested before they are called, so the code
 * also runs before they are installed.
 */
#include <cmath>
#include <cstdio>

#include "core/data/data_services.h"
#include "core/data/encounter_services.h"
#include "core/data/progression_data.h"
#include "core/offers/encounter_utility.h"
#include "core/stats/stat_inventory.h"
#include "core/stats/stat_utility.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "engine/math/math.h"

namespace {

constexpr const char* kNoDescription = "No description defined u oh";

// The general form: no trailing zeros, at most seven significant digits.
std::string General(float v) {
  // Long enough for any finite float: the longest forms, such as "-1.234567e+38", take 13
  // characters plus the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  return text;
}

// CanApplyEffect and ApplyEffect both convert gold with this, so the amount checked equals the
// amount charged.
int ToInt(float v) { return engine::ToInt(v); }

std::string Fill(std::string text, const std::string& name, const std::string& value) {
  const std::string placeholder = "{" + name + "}";
  // The search resumes after the inserted value, so a value that itself contains the placeholder
  // is not expanded again and the loop ends.
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

std::string StatTooltip(EStat stat, const std::string& color) {
  if (StatUtility::statTooltip) return StatUtility::statTooltip(stat, color);
  return EnumUtility::EnumToReadable(stat);
}

}  // namespace

std::string EffectStat::GetColor() const { return MyColorUtility::GetStatTextColor(isPositiveEffect); }

std::string EffectStat::GetStatDescription(const std::string& color) const {
  if (!statModifier) return {};
  const std::string text = StatUtility::GetUpgradeDescriptionStat(*statModifier, color);
  if (permanent) return text;
  return text + " for " + General(duration) + " seconds";
}

// For gold, value is a factor on the current chest price: 2 at a price of 30 gives 60. Without the
// price hook gold amounts to 0.
float EffectStat::GetValue() const {
  if (effectType == EEncounterEffect::EGold)
    return value * (EncounterServices::chestPrice ? EncounterServices::chestPrice() : 0.0f);
  return value;
}

std::string EffectStat::GetDescription() const {
  switch (effectType) {
    case EEncounterEffect::StatChange:
      return GetStatDescription(GetColor());
    case EEncounterEffect::EGold:
      if (value < 0) return "Lose " + StatUtility::EncapsulateNumber(General(value), GetColor()) + " gold";
      return Fill(Fill(DataServices::Localize("Game_Ui", "SHRINE_GREEDY_GOLD"), "gold_icon",
                       "<size=110%><sprite name=gold></size>"),
                  "gold_amount", General(GetValue()));
    case EEncounterEffect::EHealth:
      return std::string(value < 0 ? "Lose " : "Heal ") +
             StatUtility::EncapsulateNumber(General(value * 100.0f) + "%", GetColor()) + " HP of max HP";
    case EEncounterEffect::StatChangeBalanceShrine:
      if (!statModifier) return {};
      // modification only chooses the wording: 0.5 reads "Halve", 2 reads "Double", and the
      // figures in brackets are fixed text.
      if (statModifier->modification < 1)
        return "Halve " + StatTooltip(statModifier->stat, "#ffe88a") + " <color=red>(-0.5x)</color>";
      return "Double " + StatTooltip(statModifier->stat, "#ffe88a") + " <color=green>(+2.0x)</color>";
    default:
      return kNoDescription;
  }
}

std::string EffectStat::GetShortDescription() const {
  switch (effectType) {
    case EEncounterEffect::StatChange:
      return GetEffectNumber() + " " + GetEffectName();
    case EEncounterEffect::EGold:
    case EEncounterEffect::EHealth:
      return {};
    default:
      return kNoDescription;
  }
}

// Empty for every type but StatChange, balance shrine changes included; ApplyEffects relies on
// that to leave those effects without a popup.
std::string EffectStat::GetEffectNumber() const {
  if (effectType != EEncounterEffect::StatChange || !statModifier) return {};
  return StatUtility::EncapsulateNumber(StatUtility::GetModificationString(*statModifier, true), GetColor());
}

std::string EffectStat::GetEffectName() const {
  if (effectType != EEncounterEffect::StatChange || !statModifier) return {};
  return EnumUtility::EnumToReadable(statModifier->stat);
}

void EffectStat::ApplyEffect() const {
  switch (effectType) {
    case EEncounterEffect::StatChange:
    case EEncounterEffect::StatChangeBalanceShrine:
      if (StatInventory* stats = EncounterServices::playerStatInventory ? EncounterServices::playerStatInventory() : nullptr;
          stats && statModifier)
        stats->ChangeStat(statModifier, permanent, duration, true);
      break;
    case EEncounterEffect::EGold:
      if (EncounterServices::changeGold) EncounterServices::changeGold(ToInt(GetValue()));
      break;
    case EEncounterEffect::EHealth:
      HealthEffect();
      break;
    default:
      break;
  }
}

void EffectStat::HealthEffect() const {
  auto health = EncounterServices::playerHealth ? EncounterServices::playerHealth() : std::nullopt;
  if (!health) return;
  // value is a fraction of max HP, not of current HP: -0.25 with 200 max HP gives 50. The sign is
  // dropped here and only picks healing or damage below.
  const float amount = std::fabs(value) * health->second;
  if (value > 0) {
    if (EncounterServices::heal) EncounterServices::heal(ToInt(amount));
  } else if (EncounterServices::damageExternal) {
    EncounterServices::damageExternal(amount);
  }
}

bool EffectStat::CanApplyEffect(std::string& reason) const {
  reason.clear();
  if (effectType == EEncounterEffect::EGold && value < 0) {
    // Example: value -0.5 at a chest price of 40 costs 20, so 20 gold is accepted and 19 refused.
    // An unknown gold amount is refused too.
    const auto gold = EncounterServices::playerGold ? EncounterServices::playerGold() : std::nullopt;
    // What ApplyEffect takes, not the bare factor: an accepted loss never drives gold below 0.
    if (!gold || *gold < static_cast<float>(-ToInt(GetValue()))) {
      reason = "Not enough gold";
      return false;
    }
  }
  if (effectType == EEncounterEffect::EHealth && value < 0) {
    const auto health = EncounterServices::playerHealth ? EncounterServices::playerHealth() : std::nullopt;
    // The loss must be strictly below current HP, so that some is left: -0.5 of 100 max HP is
    // refused at 50 HP and accepted at 51. The negated comparison also refuses a NaN.
    if (!health || !(std::fabs(value) * health->second < health->first)) {
      reason = "Not enough HP";
      return false;
    }
  }
  return true;
}

std::string EncounterOffer::GetEffectsDescription() const {
  std::string out;
  // The first effect alone decides whether the shrine's introduction goes on top.
  if (!effects.empty() && effects.front().effectType == EEncounterEffect::StatChangeBalanceShrine)
    out = DataServices::Localize("Game_Ui", "BALANCE_SHRINE_TEXT") + "\n\n";
  for (size_t i = 0; i < effects.size(); ++i) {
    if (i > 0) out += "\n";
    out += effects[i].GetDescription();
  }
  return out;
}

// Stops at the first effect that refuses and leaves its reason in place; an offer without effects
// is accepted.
bool EncounterOffer::CanAccept(std::string& reason) const {
  reason.clear();
  for (const EffectStat& e : effects)
    if (!e.CanApplyEffect(reason)) return false;
  return true;
}

void EncounterOffer::ApplyEffects(bool showInScoreUi) const {
  for (const EffectStat& e : effects) {
    e.ApplyEffect();
    if (!showInScoreUi) continue;
    const std::string number = e.GetEffectNumber();
    const std::string name = e.GetEffectName();
    // The name goes in as the description and the number as the header.
    if ((!number.empty() || !name.empty()) && EncounterServices::addScore) EncounterServices::addScore(name, number);
  }
}

std::string EncounterData::GetName() const {
  return localizedName.IsSet() ? DataServices::Localize(localizedName.table, localizedName.key) : std::string();
}

std::string EncounterData::GetDescription() const {
  return localizedDescription.IsSet() ? DataServices::Localize(localizedDescription.table, localizedDescription.key)
                                      : std::string();
}

std::vector<EncounterOffer> EncounterData::GetOffers() const {
  switch (encounterType) {
    case EEncounter::BalanceShrine:
      return EncounterUtility::GetBalanceShrineOffers(2);
    case EEncounter::RandomStats: {
      const bool golden = EncounterServices::lastRewardShrineGolden && EncounterServices::lastRewardShrineGolden();
      std::vector<EncounterOffer> fresh = EncounterUtility::GetRandomStatOffers(3, golden, true);
      // A Wrench factor of 1.5 turns a fresh modification of 0.1 into 0.15; with no Wrench the
      // offers stay as generated.
      const auto wrench = EncounterServices::wrenchMultiplier ? EncounterServices::wrenchMultiplier() : std::nullopt;
      if (wrench)
        for (EncounterOffer& o : fresh)
          for (EffectStat& e : o.effects)
            if (e.statModifier) {
              // A copy: the generated modifier may be shared with nothing else, but never scale in place.
              e.statModifier = std::make_shared<StatModifier>(*e.statModifier);
              e.statModifier->modification *= *wrench;
            }
      return fresh;
    }
    default:
      return offers;
  }
}
