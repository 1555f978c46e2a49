#pragma once
// One run's choice: map, stage, difficulty tier, challenge and music track. Map selection builds it
// and the run controller holds it for the whole run.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/enums/item.h"
#include "core/enums/weapon.h"

struct ChallengeData;
class MapData;
struct StageData;

struct RunConfig {
  std::shared_ptr<MapData> mapData;
  std::shared_ptr<StageData> stageData;  // the current stage
  int mapTierIndex = 0;                  // 0 to 2
  std::shared_ptr<const ChallengeData> challenge;
  int musicTrackIndex = -1;              // -1: none chosen; the music plays the chosen track when >= 0
  std::map<int, float> tierSilverMultipliers{{0, 1.0f}, {1, 1.1f}, {2, 1.2f}};
  // The test run's weapons (--test-weapons): when the run's inventory is built they replace the
  // character's starting weapon. Empty: the starting weapon alone, as in every other run.
  std::vector<EWeapon> testWeapons;
  // The test run's items (--test-items) and their counts, added when the run's inventory is built.
  std::vector<std::pair<EItem, int>> testItems;

  // Enemy numbers scaled by map and tier.
  float GetEnemyHp(float hp) const;
  float GetEnemySpeed(float speed) const;
  float GetEnemyDamage(float value) const;
  // 2 on the graveyard map, else the tier.
  int GetIndexToMultiplier() const;
  // The tier's multiplier plus (challenge multiplier - 1) with a challenge.
  float GetSilverMultiplier() const;
  std::string GetFormattedSilverMultiplier() const;
};
