#pragma once
// The steel pot and the wizard's hat raise the weapon and tome level caps. The k-th copy is worth
// 10 levels, falling by one per copy after the first, never below 2: 10, 9, 8, ... 3, 2, 2.
#include "items/item_no_implementation.h"

class ItemLevelCapRaise : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;

  int startFalloffAtAmount = 1;

  // The worth of the k-th copy.
  int LevelsOfCopy(int k) const {
    int over = k - startFalloffAtAmount;
    if (over <= 0) return LevelsMax();
    int value = LevelsMax() - over;
    return value < LevelsMin() ? LevelsMin() : value;
  }
  // "value1" the first copy's worth, "value2" the least worth, "value3" the copy count at which
  // the least is reached (max + start - min).
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  virtual int LevelsMax() const = 0;
  virtual int LevelsMin() const = 0;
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
  int weaponLevelsPerAmountMax = 10;
  int weaponLevelsPerAmountMin = 2;
  int weaponLevels = 0;  // extra maximum weapon levels granted now
  void OnInitOrAmountChanged() override { weaponLevels = HeldLevels(); }

 protected:
  int LevelsMax() const override { return weaponLevelsPerAmountMax; }
  int LevelsMin() const override { return weaponLevelsPerAmountMin; }
};

class ItemWizardsHat : public ItemLevelCapRaise {
 public:
  using ItemLevelCapRaise::ItemLevelCapRaise;
  int tomeLevelsPerAmountMax = 10;
  int tomeLevelsPerAmountMin = 2;
  int tomeLevels = 0;  // extra maximum tome levels granted now
  void OnInitOrAmountChanged() override { tomeLevels = HeldLevels(); }

 protected:
  int LevelsMax() const override { return tomeLevelsPerAmountMax; }
  int LevelsMin() const override { return tomeLevelsPerAmountMin; }
};
