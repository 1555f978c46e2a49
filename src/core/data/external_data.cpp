/*
 * Checks the bonuses and scripts of content records, picks the map whose enemies a stage spawns,
 * and filters a template's upgrades for a content weapon.
 */
#include "core/data/external_data.h"

#include <cmath>
#include <set>
#include <typeinfo>

bool VantreloItemData::ValidBonuses() const {
  if (!bonuses || bonuses->size() > 16) return false;
  // The stack-changed, level-up and player-damaged hooks do not count here: an item with only
  // those still needs a bonus.
  if (bonuses->empty() && !(luaPreAttack || luaOnHit || luaBeforePlayerDamage || luaTick || luaEnemyKilled))
    return false;
  std::set<EStat> seen;
  for (const auto& b : *bonuses) {
    if (!engine::IsDefined(b.stat) || !seen.insert(b.stat).second) return false;
    if (b.modifyType != EStatModifyType::Addition && b.modifyType != EStatModifyType::Flat) return false;
    // The finite test is needed beside the range test, because a NaN compares false with 10 and
    // would pass.
    if (!std::isfinite(b.perStack) || std::fabs(b.perStack) > 10) return false;
  }
  return true;
}

EMap VantreloExternalMapData::EnemyPoolMap(const MapData& map) {
  // An exact type match, which makes the cast valid; a class derived from VantreloExternalMapData
  // would get its eMap instead.
  if (typeid(map) == typeid(VantreloExternalMapData)) return static_cast<const VantreloExternalMapData&>(map).enemyPoolMap;
  return map.eMap;
}

std::shared_ptr<UpgradeData> VantreloLuaWeaponData::CreateUpgrades(const UpgradeData* templateUpgrades,
                                                                   bool projectile) {
  auto upgrades = std::make_shared<UpgradeData>();
  if (templateUpgrades) {
    for (const StatModifierPtr& m : templateUpgrades->upgradeModifiers) {
      if (!m) continue;
      switch (m->stat) {
        case EStat::SizeMultiplier:
        case EStat::DamageMultiplier:
        case EStat::AttackSpeed:
        case EStat::Projectiles:
        case EStat::CritChance:
        case EStat::CritDamage:
        case EStat::KnockbackMultiplier:
        case EStat::ProjectileBounces:
          upgrades->upgradeModifiers.push_back(m);
          break;
        case EStat::DurationMultiplier:
        case EStat::ProjectileSpeedMultiplier:
          if (projectile) upgrades->upgradeModifiers.push_back(m);
          break;
        default:
          break;
      }
    }
  }
  // Keeps the list from being empty: a template with only DurationMultiplier, used for a weapon
  // that is not a projectile one, ends here with +0.1 damage.
  if (upgrades->upgradeModifiers.empty())
    upgrades->upgradeModifiers.push_back(
        MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f));
  return upgrades;
}

// The size is counted in bytes, so characters outside ASCII use up more of the limit.
bool IsValidLuaSource(const std::string& source) {
  return !source.empty() && source.find('\0') == std::string::npos && source.size() <= 65536;
}
