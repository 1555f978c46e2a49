/*
 * Turns the two chest events into one call, OnChestOpened, in which each card adds its present
 * step to its own total and hands that total to the player's stats. Init and Cleanup share the
 * subscribed_ flag, so repeating either one neither doubles nor misses a handler.
 */
#include "items/credit_cards.h"

#include "core/data/stat_modifier.h"
#include "core/offers/chest_events.h"
#include "core/stats/stat_inventory.h"
#include "core/util/text_utility.h"

void ItemCreditCard::Init() {
  if (subscribed_) return;
  ChestEvents::A_ChestOpened.Add(this, &ItemCreditCard::HandleChest);
  ChestEvents::A_OpenChestOpened.Add(this, &ItemCreditCard::HandleChest);
  subscribed_ = true;
}

void ItemCreditCard::Cleanup() {
  if (!subscribed_) return;
  ChestEvents::A_ChestOpened.Remove(this, &ItemCreditCard::HandleChest);
  ChestEvents::A_OpenChestOpened.Remove(this, &ItemCreditCard::HandleChest);
  subscribed_ = false;
}

void ItemCreditCard::SetMovingStat(const char* name, EStat stat, EStatModifyType type, float value) const {
  StatInventory* stats = CreditCardPlayer::statInventory ? CreditCardPlayer::statInventory() : nullptr;
  if (stats) stats->ChangeMovingStat(name, MakeStatModifier(stat, type, value));
}

void ItemCreditCardGreen::OnInitOrAmountChanged() {
  // Three copies make the step 0.06 luck and the price increase 0.3. Only later chests use the new
  // step; accumulatedLuck keeps what earlier chests added.
  luckPerChest = luckPerChestPerAmount * static_cast<float>(amount);
  SetStat(StatModifier{EStat::ChestPriceMultiplier, EStatModifyType::Flat,
                       chestPriceIncreasePerAmount * static_cast<float>(amount)});
}

void ItemCreditCardGreen::OnChestOpened() {
  accumulatedLuck += luckPerChest;
  // The whole total is sent, not the step: two chests at 0.02 and one at 0.04 send 0.02, 0.04 and
  // then 0.08.
  SetMovingStat("CreditCardGreen", EStat::Luck, EStatModifyType::Flat, accumulatedLuck);
}

engine::SmartArguments ItemCreditCardGreen::GetLocalizationKeys() {
  return {{"stat1", EnumUtility::EnumToReadable(EStat::Luck)},
          {"value1", "+" + ItemPercentText(luckPerChestPerAmount) + "%"},
          {"stat2", EnumUtility::EnumToReadable(EStat::ChestPriceMultiplier)},
          {"value2", "+" + ItemPercentText(chestPriceIncreasePerAmount) + "%"}};
}

void ItemCreditCardRed::OnChestOpened() {
  accumulatedDamage += damagePerChest;
  SetMovingStat("CreditCardRed", EStat::DamageMultiplier, EStatModifyType::Addition, accumulatedDamage);
}

engine::SmartArguments ItemCreditCardRed::GetLocalizationKeys() {
  return {{"stat1", EnumUtility::EnumToReadable(EStat::DamageMultiplier)},
          {"value1", "+" + ItemPercentText(damagePerChestAmount) + "%"}};
}
