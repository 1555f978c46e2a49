#pragma once
// The texts of stat changes in upgrade offers, shrine offers, score popups and tooltips, and the
// rarity scaling of offer values.
#include <functional>
#include <string>

#include "core/data/stat_modifier.h"
#include "core/enums/rarity.h"
#include "core/enums/stat.h"
#include "core/enums/weapon.h"

class TomeData;
class WeaponData;

// What a weapon offer's text needs of the held weapon: its value of a stat now, and after a change.
class IWeaponStatPreview {
 public:
  virtual ~IWeaponStatPreview() = default;
  virtual float GetValue(EStat stat) const = 0;
  virtual float GetTestUpdateStat(EStat stat, const StatModifier& modifier) const = 0;
};

class StatUtility {
 public:
  // The held weapon of a kind, or null; installed by the weapon inventory's owner.
  static inline std::function<const IWeaponStatPreview*(EWeapon)> findHeldWeapon;
  // The UI framework's texts, which sit above the stats: a stat's name as a tooltip link in a colour,
  // and the shrine's "charge upgrade" line around an upgrade text. The run layer installs them at
  // boot; not installed: the stat's own name, and the upgrade text alone.
  static inline std::function<std::string(EStat, const std::string& color)> statTooltip;
  static inline std::function<std::string(const std::string& upgrade)> shrineChargeUpgradeText;

  // value x the rarity's factor (Uncommon 1.2, Rare 1.4, Epic 1.6, Legendary 2, otherwise 1),
  // rounded as a double to `decimals` places, halves to even: (0.15, Uncommon, 2) gives 0.18.
  static float GetRarityValue(float value, ERarity rarity, int decimals);

  // The number text of a change: "12.5%" for an addition of 0.125, "1.5x" for a multiplication of
  // 0.5 shown plus one, "+25" for a flat 25 (the sign only with usePrefix), "10%" for a flat 0.1 of
  // a stat shown in percent. Numbers use the invariant culture.
  static std::string GetModificationString(EStatModifyType modifyType, EStat stat, float value,
                                           bool addOneToMultiplication, bool usePrefix);
  static std::string GetModificationString(const StatModifier& modifier, bool addOneToMultiplication);
  // A weapon's own value of a stat: durations in seconds, projectile speed and knockback with one
  // decimal, everything else as the general text with multiplications plus one and no sign.
  static std::string GetWeaponModificationString(EStatModifyType modifyType, EStat stat, float value,
                                                 bool addOneToMultiplication);

  // "<stat>: <now> <sprite name=arrow> <color=green><after></color>", one line per modifier. The
  // weapon must be held (std::logic_error otherwise).
  static std::string GetUpgradeDescriptionWeapon(const StatModifierList& modifiers,
                                                 const WeaponData& weaponData);
  static std::string GetUpgradeDescriptionWeaponModifier(const StatModifier& modifier,
                                                         const WeaponData& weaponData,
                                                         const std::string& color);
  // The same for a tome: from the held tome's accumulated value, or from nothing for a tome not
  // held (or no tome given).
  static std::string GetUpgradeDescriptionTome(const StatModifierList& modifiers, const TomeData& tomeData);
  static std::string GetUpgradeDescriptionTomeModifier(const StatModifier& modifier, const TomeData* tomeData,
                                                       const std::string& color);
  // The shrine offer line: "SHRINE_CHARGE_UPGRADE" of "Game_Ui" with the coloured change and the
  // stat's name as its "upgrade" argument.
  static std::string GetUpgradeDescriptionStat(const StatModifier& modifier, const std::string& color);

  // The short text of a stat's value as the stats panels show it: percentages, factors with one or
  // two decimals, plain counts; durations and powerup chance with two decimals when `preciseExternalPassive`.
  static std::string FormatStat(EStat stat, float value, bool preciseExternalPassive);
  static std::string EncapsulateNumber(const std::string& number, const std::string& color);
  static std::string EncapsulateNumber(float number, const std::string& color);
  static std::string ModifyStatName(const std::string& statName, EWeapon eWeapon);
  // Never Difficulty or Coolness; Null for an id outside the stat table.
  static EStatCategory GetStatCategory(EStat eStat);
  // Whether a flat change of the stat is written as a percentage.
  static bool IsFlatShownAsPercent(EStat stat);

  // Hands the offer texts to the data assets (weapon and tome offers, a tome's own modifier).
  static void InstallDataServices();
  static void UninstallDataServices();
};
