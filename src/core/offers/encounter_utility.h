#pragma once
// Builders of random stat offers: the shrines' random stats, the chaos and gambler tomes, the
// gamble passive and the balance shrine's paired offers. Stats are picked without repeats with
// the shared generator (MyRandom); each offer's rarity comes from the luck-shifted rarity roll.
#include <span>
#include <vector>

#include "core/data/progression_data.h"
#include "core/enums/stat.h"

class EncounterUtility {
 public:
  static const std::vector<EStat>& upgradableStatsShrines();         // 28 stats
  static const std::vector<EStat>& upgradableStatsChaosAndGamble();  // the same without JumpHeight
  static const std::vector<EStat>& upgradableStatsBalanceShrine();   // 25 stats

  // `amount` offers of one distinct stat each: from the shrine list with useShrineStats, else the
  // chaos-and-gamble list. The rarity is rolled also when forceLegendary then overrides it.
  static std::vector<EncounterOffer> GetRandomStatOffers(int amount, bool forceLegendary, bool useShrineStats);
  // `amount` Rare offers, each doubling one stat and halving another (2 x amount distinct stats).
  static std::vector<EncounterOffer> GetBalanceShrineOffers(int amount);

  static std::vector<EStat> GetRandomStats(int amount);
  static std::vector<EStat> GetRandomStatsChaosAndGamble(int amount);
  static std::vector<EStat> GetRandomStatsBalanceShrine(int amount);
  // `amount` distinct entries in pick order; `amount` must not exceed the list's length.
  static std::vector<EStat> PickStats(const std::vector<EStat>& source, int amount);
  static std::vector<EStat> Stats(std::span<const int> values);

  // The base size of one random offer of the stat and its modify type; 0 and Flat above 49.
  static float GetRandomStatValue(EStat stat, EStatModifyType& type);
};
