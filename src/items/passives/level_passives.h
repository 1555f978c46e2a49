#pragma once
// Passives that only grow stats with the character's level: nine set one stat to a fixed amount
// per level (a Flat modifier of perLevel x the new level, replaced at every level-up), and the
// gamble draws one random permanent stat bonus per level gained, shrinking as the level grows.
#include <string>
#include <string_view>

#include "items/passives/passive_ability.h"

class PassiveAbilityLevelStat : public PassiveAbility {
 public:
  PassiveAbilityLevelStat(EPassive type, EStat stat, float perLevel, bool percent)
      : PassiveAbility(type), stat(stat), perLevel(perLevel), percent(percent) {}

  EStat stat;
  float perLevel;  // the stat's Flat amount per character level
  bool percent;    // the description shows the per-level amount as "{0}%" of x 100, else "+{0}"

  void Init() override { ListenToLevelUps(); }
  void Cleanup() override { StopListeningToLevelUps(); }
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;
};

#define QR_LEVEL_STAT_PASSIVE(Class, Kind, Stat, Field, Value, Percent)               \
  class Class : public PassiveAbilityLevelStat {                                      \
   public:                                                                            \
    Class() : PassiveAbilityLevelStat(EPassive::Kind, EStat::Stat, Value, Percent) {} \
    float& Field = perLevel;                                                          \
  };
QR_LEVEL_STAT_PASSIVE(PassiveAbilityRngBlessing, RngBlessing, Luck, luckPerLevel, 0.015f, true)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityReinforced, Reinforced, Armor, armorPerLevel, 0.01f, true)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityFlowstate, Flowstate, AttackSpeed, attackSpeedPerLevel, 0.01f, true)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityCritHappens, CritHappens, CritChance, critChancePerLevel, 0.01f, true)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityWarrior, Warrior, DamageMultiplier, damagePerLevel, 0.015f, true)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityWallClimb, WallClimb, MaxHealth, hpPerLevel, 2.0f, false)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityQuantumXp, Quantum, XpIncreaseMultiplier, xpPerLevel, 0.01f, true)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityVampire, Vampire, Lifesteal, lifestealPerLevel, 0.01f, true)
QR_LEVEL_STAT_PASSIVE(PassiveAbilityCurse, Curse, Difficulty, difficultyChancePerLevel, 0.01f, true)
#undef QR_LEVEL_STAT_PASSIVE

// One random stat offer per level gained: k = upgradeMultiplier / (1 + (level / 50)^1.5) within
// [minMultiplier, maxMultiplier], times the offer's value at common rarity, as a permanent change
// of the player's stat inventory (not a passive modifier), shown as a score popup while fewer than
// ten are queued.
class PassiveAbilityGamba : public PassiveAbility {
 public:
  PassiveAbilityGamba() : PassiveAbility(EPassive::Gamba) {}

  float maxMultiplier = 1;
  float upgradeMultiplier = 0.75f;
  float minMultiplier = 0.06f;
  int currentLevel = 0;  // levels already rewarded; the first level-up (to 2) rewards 0 and 1

  void Init() override { ListenToLevelUps(); }
  void Cleanup() override { StopListeningToLevelUps(); }
  float Multiplier(int level) const;

 protected:
  void OnLevelup(int level) override;
};

// The stat's display name and a per-level amount as the passive descriptions show them.
std::string PassiveStatName(EStat stat);
std::string PassivePercentText(float fraction);                         // "1.5%" of 0.015
std::string PassiveFlatText(float value);                               // "+2" of 2
std::string PassiveNumberText(float value);                             // "60" of 60
std::string PassiveText(std::string_view table, std::string_view key);  // a localised text
