/*
 * Resolves an enemy's display name, where a non-empty forceName wins over the localized "Enemies"
 * entry, and its elite XP, rounded to whole points.
 */
#include "core/data/enemy_data.h"

#include "core/data/data_services.h"
#include "engine/math/math.h"
#include "engine/text/text.h"

std::string EnemyData::GetName() const {
  if (forceName && !forceName->empty()) return *forceName;
  return DataServices::Localize("Enemies", engine::Format("{0}", enemyName));
}

int EnemyData::GetEliteXp() const {
  return engine::Mathf::RoundToInt(static_cast<float>(xp) * DataServices::GetEliteEnemyXpMultiplier());
}
