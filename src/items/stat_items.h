#pragma once
// Items that change only the player's stats, by a fixed amount per copy: on every count change each
// builds one modifier per stat it changes, worth its per-copy constant times the stack, so the bonus
// follows the stack and falls to 0 with the last copy. The credit cards also grow a stat with
// every chest opened while they are held.
#include <string>
#include <vector>

#include "items/item_no_implementation.h"

// Numbers as the descriptions show them: at most seven significant digits, so 0.15 x 100 in single
// precision (15.000001) reads "15" and 0.075 x 100 reads "7.5".
std::string ItemNumberText(float value);
// Per-copy fraction as a percent number ("0.08" -> "8").
inline std::string ItemPercentText(float fraction) { return ItemNumberText(fraction * 100.0f); }

// Common shape of the stat items: the stats changed, each with its type and per-copy value.
class ItemStatBonus : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  void OnInitOrAmountChanged() override;

 protected:
  struct Bonus {
    EStat stat;
    EStatModifyType type;
    const float* perCopy;  // the class's own constant field
  };
  virtual std::vector<Bonus> Bonuses() const = 0;
};

class ItemBackpack : public ItemStatBonus {
 public:
  using ItemStatBonus::ItemStatBonus;
  float projectilesPerAmount = 1;
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  std::vector<Bonus> Bonuses() const override { return {{EStat::Projectiles, EStatModifyType::Flat, &projectilesPerAmount}}; }
};

class ItemBattery : public ItemStatBonus {
 public:
  using ItemStatBonus::ItemStatBonus;
  float attackSpeedPerStack = 0.08f;
  std::string GetDescription(const std::string& localizedDescription) override;

 protected:
  std::vector<Bonus> Bonuses() const override { return {{EStat::AttackSpeed, EStatModifyType::Flat, &attackSpeedPerStack}}; }
};

class ItemBeer : public ItemStatBonus {
 public:
  using ItemStatBonus::ItemStatBonus;
  float damagePerStack = 0.2f;
  float maxHealthPerStack = -0.05f;
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  std::vector<Bonus> Bonuses() const override {
    return {{EStat::DamageMultiplier, EStatModifyType::Addition, &damagePerStack},
            {EStat::MaxHealth, EStatModifyType::Addition, &maxHealthPerStack}};
  }
};

class ItemChonkplate : public ItemStatBonus {
 public:
  using ItemStatBonus::ItemStatBonus;
  float overhealPerAmount = 0.75f;
  float lifestealPerAmount = 0.2f;
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  std::vector<Bonus> Bonuses() const override {
    return {{EStat::Overheal, EStatModifyType::Flat, &overhealPerAmount},
            {EStat::Lifesteal, EStatModifyType::Flat, &lifestealPerAmount}};
  }
};

class ItemLeechingCrystal : public ItemStatBonus {
 public:
  using ItemStatBonus::ItemStatBonus;
  float maxHpPerAmount = 50;
  float regenAdditivePerAmount = -0.5f;
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  std::vector<Bonus> Bonuses() const override {
    return {{EStat::MaxHealth, EStatModifyType::Flat, &maxHpPerAmount},
            {EStat::HealthRegen, EStatModifyType::Addition, &regenAdditivePerAmount}};
  }
};

// One stat, one per-copy value, described as "stat1" and "value1" in `format` ("+{0}%", "+{0}").
#define QUILL_SINGLE_STAT_ITEM(Class, field, value, statId, typeId, percent, sign)                     \
  class Class : public ItemStatBonus {                                                                \
   public:                                                                                            \
    using ItemStatBonus::ItemStatBonus;                                                               \
    float field = value;                                                                              \
    std::string GetDescription(const std::string& localizedDescription) override {                    \
      return DescribeSingleStat(localizedDescription, EStat::statId, field, percent, sign);           \
    }                                                                                                 \
                                                                                                      \
   protected:                                                                                         \
    std::vector<Bonus> Bonuses() const override { return {{EStat::statId, EStatModifyType::typeId, &field}}; } \
  };

// The description of a one-stat item: "stat1" the stat's name, "value1" its per-copy value.
std::string DescribeSingleStat(const std::string& localizedDescription, EStat stat, float perCopy, bool percent,
                               bool plusSign, engine::SmartArguments extra = {});

QUILL_SINGLE_STAT_ITEM(ItemClover, luckPerAmount, 0.1f, Luck, Flat, true, true)
QUILL_SINGLE_STAT_ITEM(ItemForbiddenJuice, critPerStack, 0.1f, CritChance, Flat, true, true)
QUILL_SINGLE_STAT_ITEM(ItemGymSauce, damagePerAmount, 0.1f, DamageMultiplier, Flat, true, true)
QUILL_SINGLE_STAT_ITEM(ItemMedkit, hpRegenPerAmount, 45.0f, HealthRegen, Flat, false, true)
QUILL_SINGLE_STAT_ITEM(ItemOats, hpPerAmount, 25.0f, MaxHealth, Flat, false, true)
QUILL_SINGLE_STAT_ITEM(ItemOldMask, eliteSpawnChancePerAmount, 0.15f, EliteSpawnIncrease, Flat, true, true)
QUILL_SINGLE_STAT_ITEM(ItemSkuleg, difficultyPerAmount, 0.07f, Difficulty, Flat, true, true)
QUILL_SINGLE_STAT_ITEM(ItemSlipperyRing, evasionPerStack, 0.15f, Evasion, Flat, true, true)
QUILL_SINGLE_STAT_ITEM(ItemTurboSocks, moveSpeedPerAmount, 0.15f, MoveSpeedMultiplier, Addition, true, true)
#undef QUILL_SINGLE_STAT_ITEM

class ItemTimeBracelet : public ItemStatBonus {
 public:
  using ItemStatBonus::ItemStatBonus;
  float damagePerAmount = 0.08f;  // the experience gain per copy; the field keeps its old name
  std::string GetDescription(const std::string& localizedDescription) override;

 protected:
  std::vector<Bonus> Bonuses() const override {
    return {{EStat::XpIncreaseMultiplier, EStatModifyType::Flat, &damagePerAmount}};
  }
};
