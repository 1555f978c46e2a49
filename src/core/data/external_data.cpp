#include "core/data/external_data.h"

#include <cmath>
#include <set>
#include <typeinfo>

bool VantreloItemData::ValidBonuses() const {
  if (!bonuses || bonuses->size() > 16) return false;
  if (bonuses->empty() && !(luaPreAttack || luaOnHit || luaBeforePlayerDamage || luaTick || luaEnemyKilled))
    return false;
  std::set<EStat> seen;
  for (const auto& b : *bonuses) {
    if (!engine::IsDefined(b.stat) || !seen.insert(b.stat).second) return false;
    if (b.modifyType != EStatModifyType::Addition && b.modifyType != EStatModifyType::Flat) return false;
    if (!std::isfinite(b.perStack) || std::fabs(b.perStack) > 10) return false;
  }
  return true;
}

EMap VantreloExternalMapData::EnemyPoolMap(const MapData& map) {
  if (typeid(map) == typeid(VantreloExternalMapData)) return static_cast<const VantreloExternalMapData&>(map).enemyPoolMap;
  return map.eMap;
}

bool IsValidLuaSource(const std::string& source) {
  return !source.empty() && source.find('\0') == std::string::npos && source.size() <= 65536;
}
