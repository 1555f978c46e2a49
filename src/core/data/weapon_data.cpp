/*
 * Builds a weapon's base stat table and answers the level-up questions about it. GetBaseStat reads
 * the table Init fills, so Init has to run first, and again if an authored field changes, because
 * the table holds copies. Level, offer and upgrade wording come through DataServices hooks, with
 * level 0, an empty offer and plain lines when they are unset.
 */
#include "core/data/weapon_data.h"

#include <cmath>
#include <stdexcept>

#include "core/data/data_services.h"
#include "engine/text/text.h"

namespace {

// An id with no member name (a content weapon) is named by its number.
std::string WeaponName(EWeapon id) { return engine::Format("{0}", id); }

std::string PlainOfferText(const StatModifierList& offer) {
  std::string out;
  for (const auto& m : offer) {
    if (!m) continue;
    if (!out.empty()) out += "\n";
    out += engine::Format("+{0} {1}", m->modification, m->stat);
  }
  return out;
}

}  // namespace

engine::Status WeaponData::Init() {
  damageSourceName = WeaponName(eWeapon);
  // The assignment replaces the whole table, so a repeated Init leaves no duplicates.
  baseStats = {
      {EStat::AttackSpeed, 1.0f},
      {EStat::DamageMultiplier, damage},
      {EStat::KnockbackMultiplier, knockback},
      {EStat::Projectiles, static_cast<float>(projectiles)},
      {EStat::ProjectileBounces, static_cast<float>(projectileBounces)},
      {EStat::DurationMultiplier, attackDuration},
      {EStat::ProjectileSpeedMultiplier, projectileSpeed},
      {EStat::SizeMultiplier, 1.0f},
      {EStat::CritChance, critChance},
      {EStat::CritDamage, 0.0f},
  };
  return {};
}

float WeaponData::GetBaseStat(EStat stat) const {
  for (const auto& [s, v] : baseStats)
    if (s == stat) return v;
  // A stat outside Init's list, such as MaxHealth, throws instead of reading as 0.
  throw std::out_of_range(engine::Format("Weapon {0} has no base stat {1}", damageSourceName, stat));
}

float WeaponData::CalculateTotalDistance(float initialSpeed, float reduction) {
  // Written as a negation so that NaN is refused along with zero and negative values, which would
  // keep the loop from ending.
  if (!(reduction > 0) || !std::isfinite(reduction)) return 0;
  float total = 0;
  float speed = initialSpeed;
  // Each pass lowers the speed by a positive amount and caps it at 99, so this ends.
  while (speed > 0) {
    // The speed is added before it drops: 10 with a reduction of 4 gives 10 + 6 + 2 = 18. A start
    // of 200 thus counts in full once, before the cap applies.
    total += speed;
    speed = speed - reduction;
    speed = speed < 0 ? 0 : (speed > 99 ? 99 : speed);
  }
  return total;
}

std::string WeaponData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "WEAPON", "Weapon");
}

std::string WeaponData::GetInternalName() const { return WeaponName(eWeapon); }

std::string WeaponData::GetUpgradeDescription(int level, const StatModifierList& upgradeOffer, ERarity) const {
  // Level 0 means the weapon is not owned yet, so it is introduced by its own description and the
  // offer is ignored.
  if (level == 0) return GetDescription();
  if (DataServices::describeWeaponUpgrade) return DataServices::describeWeaponUpgrade(upgradeOffer, *this);
  return PlainOfferText(upgradeOffer);
}

int WeaponData::GetLevel() const { return DataServices::getWeaponLevel ? DataServices::getWeaponLevel(eWeapon) : 0; }

int WeaponData::GetMaxLevel() const { return DataServices::GetWeaponMaxLevel(); }

StatModifierList WeaponData::GetUpgradeOffer(ERarity rarity) const {
  if (!upgradeData) return {};
  if (DataServices::getUpgradeOffer) return DataServices::getUpgradeOffer(*upgradeData, rarity, eWeapon);
  return {};
}
