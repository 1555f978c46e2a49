/*
 * Works out chances, counts and description values from the number of copies held. Chances kept in
 * fields are refreshed by OnInitOrAmountChanged, so a change of `amount` has to be followed by it
 * before the getters are read.
 */
#include "items/amount_items.h"

#include <cmath>

#include "core/data/data_services.h"
#include "core/stats/stat_scaling.h"
#include "core/util/my_random.h"
#include "items/item_level_cap.h"
#include "items/stat_items.h"

std::string ChargeShrineName() {
  return DataServices::Localize("Game_Interactables", "CHARGE_SHRINE_NAME", "Charge Shrine");
}

// The text states the gain of a single copy, so `amount` plays no part in it.
engine::SmartArguments ItemBeacon::GetLocalizationKeys() {
  return {{"charge_shrine", ChargeShrineName()}, {"value", "+" + std::to_string(extraShrinesPerAmount)}};
}

// NextDouble stays below 1, so from nine copies on (9 x 0.12 = 1.08) the shard is certain, but it
// is still just one.
int ItemEchoShard::GetExtraShards() const { return MyRandom::Get().NextDouble() < chance ? 1 : 0; }

engine::SmartArguments ItemEchoShard::GetLocalizationKeys() {
  return {{"value1", "+" + ItemPercentText(chancePerAmount) + "%"}};
}

void ItemGoldenGlove::OnInitOrAmountChanged() {
  // Eight copies give 1.2: one certain gold and a 0.2 chance of another.
  const float x = chancePerAmount * static_cast<float>(amount);
  if (x > 1.0f) {
    extraGoldFromOverload = static_cast<int>(std::floor(x));
    chance = x - static_cast<float>(extraGoldFromOverload);
  } else {
    extraGoldFromOverload = 0;
    chance = x;
  }
}

int ItemGoldenGlove::GetExtraGold() const {
  // The draw is made even when the chance is 0, so the shared generator advances by one on each
  // call.
  return extraGoldFromOverload + (MyRandom::Get().NextDouble() < chance ? 1 : 0);
}

engine::SmartArguments ItemGoldenGlove::GetLocalizationKeys() {
  return {{"value1", "+" + ItemPercentText(chancePerAmount) + "%"}};
}

void ItemKey::OnInitOrAmountChanged() {
  // Stored at each count change; GetChance just returns the stored value.
  currentChance = StatScaling::HyperbolicScaling(chancePerStack * static_cast<float>(amount), 1, 1);
}

engine::SmartArguments ItemKey::GetLocalizationKeys() {
  return {{"value1", "+" + ItemPercentText(chancePerStack) + "%"}};
}

// A quarter of the small-pot count: one copy adds 8 small and 2 big pots, three copies 24 and 6.
int ItemPumpkin::GetExtraPotsBig() const {
  // Half-way values go to the even neighbour.
  return static_cast<int>(std::nearbyint(static_cast<float>(extraPotsPerAmount * amount) * 0.25f));
}

engine::SmartArguments ItemPumpkin::GetLocalizationKeys() {
  return {{"value", "+" + std::to_string(extraPotsPerAmount)}, {"value2", ItemPercentText(rewardMultiplierPerAmount) + "%"}};
}

engine::SmartArguments ItemWrench::GetLocalizationKeys() {
  return {{"charge_shrine", ChargeShrineName()},
          {"value1", ItemPercentText(chargeSpeedIncrease)},
          {"value2", ItemPercentText(chargeRewardIncrease) + "%"}};
}

engine::SmartArguments ItemLevelCapRaise::GetLocalizationKeys() {
  return {{"value1", std::to_string(LevelsMax())},
          {"value2", std::to_string(LevelsMin())},
          {"value3", std::to_string(LevelsMax() + startFalloffAtAmount - LevelsMin())}};
}
