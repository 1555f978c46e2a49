/*
 * Turns character levels into stats. The fixed-rate passives work out their one Flat modifier from
 * the new level itself, so a jump over several levels gives the same amount as climbing one by
 * one. The gamble has to pay per level instead: it counts the levels it has rewarded, loops up to
 * the new one and changes the player's stat inventory directly. The text helpers here also serve
 * the descriptions of other passives.
 */
#include "items/passives/level_passives.h"

#include <algorithm>
#include <cmath>

#include "core/data/data_services.h"
#include "core/offers/encounter_utility.h"
#include "core/stats/stat_inventory.h"
#include "core/stats/stat_utility.h"
#include "core/util/text_utility.h"
#include "engine/text/enum.h"
#include "items/credit_cards.h"
#include "items/stat_items.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"

std::string PassiveStatName(EStat stat) {
  return EnumUtility::EnumToReadable(stat);
}

std::string PassivePercentText(float fraction) {
  return ItemPercentText(fraction) + "%";
}

std::string PassiveFlatText(float value) {
  return "+" + ItemNumberText(value);
}

std::string PassiveNumberText(float value) {
  return ItemNumberText(value);
}

std::string PassiveText(std::string_view table, std::string_view key) {
  return DataServices::Localize(table, key);
}

std::string PassiveAbilityLevelStat::GetDescription(const std::string& localizedDescription) const {
  return engine::SmartFormat(
      localizedDescription, {{"stat1", PassiveStatName(stat)},
                             {"value1", percent ? PassivePercentText(perLevel) : PassiveFlatText(perLevel)}});
}

void PassiveAbilityLevelStat::OnLevelup(int level) {
  SetStat(StatModifier{stat, EStatModifyType::Flat, perLevel * static_cast<float>(level)});
}

// With the default fields level 0 gives 0.75, level 50 gives 0.75 / 2 = 0.375 and level 100 about
// 0.2; from about level 255 on the floor of 0.06 holds.
float PassiveAbilityGamba::Multiplier(int level) const {
  const float k = upgradeMultiplier / (1.0f + std::pow(static_cast<float>(level) / 50.0f, 1.5f));
  return std::clamp(k, minMultiplier, maxMultiplier);
}

void PassiveAbilityGamba::OnLevelup(int level) {
  // Shown only while the popup queue is short, so a big level jump does not bury the screen.
  constexpr size_t kMaxQueuedPopups = 9;
  while (currentLevel < level) {
    // Read before the increment, so the first reward uses level 0.
    const float k = Multiplier(currentLevel);
    std::vector<EncounterOffer> offers = EncounterUtility::GetRandomStatOffers(1, false, false);
    // Counted before the offer is checked: a level without a usable offer is spent, and the loop
    // still ends.
    ++currentLevel;
    if (offers.empty() || offers.front().effects.empty() || !offers.front().effects.front().statModifier)
      continue;
    const StatModifier& offered = *offers.front().effects.front().statModifier;
    StatModifierPtr modifier =
        MakeStatModifier(offered.stat, offered.modifyType,
                         k * StatUtility::GetRarityValue(offered.modification, ERarity::Common, 3));
    if (StatInventory* stats = CreditCardPlayer::statInventory ? CreditCardPlayer::statInventory() : nullptr)
      stats->ChangeStat(modifier, true, 0, false);
    if (UiManager::Instance && UiManager::Instance->scoreUi &&
        UiManager::Instance->scoreUi->GetQueueCount() <= kMaxQueuedPopups)
      UiManager::Instance->scoreUi->AddScore(*modifier, true, true, 1);
  }
}
