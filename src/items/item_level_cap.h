#pragma once
// The steel pot and the wizard's hat raise the weapon and tome level caps. The k-th copy is worth
// 10 levels, falling by one per copy after the first, never below 2: 10, 9, 8, ... 3, 2, 2.
#include "items/item_no_implementation.h"

class ItemLevelCapRaise : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;

  int startFalloffAtAmount = 1;
  int levelsPerAmountMax = 10;
  int levelsPerAmountMin = 2;

  // The worth of the k-th copy.
  int LevelsOfCopy(int k) const {
    int over = k - startFalloffAtAmount;
    if (over <= 0) return levelsPerAmountMax;
    int value = levelsPerAmountMax - over;
    return value < levelsPerAmountMin ? levelsPerAmountMin : value;
  }

 protected:
  // The held raise is the sum over the copies held.
  int HeldLevels() const {
    int sum = 0;
    for (int k = 1; k <= amount; ++k) sum += LevelsOfCopy(k);
    return sum;
  }
};

class ItemPotSteel : public ItemLevelCapRaise {
 public:
  using ItemLevelCapRaise::ItemLevelCapRaise;
  int weaponLevels = 0;  // extra maximum weapon levels granted now
  void OnInitOrAmountChanged() override { weaponLevels = HeldLevels(); }
};

class ItemWizardsHat : public ItemLevelCapRaise {
 public:
  using ItemLevelCapRaise::ItemLevelCapRaise;
  int tomeLevels = 0;  // extra maximum tome levels granted now
  void OnInitOrAmountChanged() override { tomeLevels = HeldLevels(); }
};
