/*
 * Counts enemy deaths into the saved log and works out kill-challenge progress from those counts.
 * The death handler is the only writer here; the queries look the log up anew on each call and
 * keep no state, so they follow the save data at once. They read the claimed tier but do not raise
 * it.
 */
#include "progression/log_utility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "enemies/enemy.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"

// Looks up without creating an entry, so a query leaves the statistics unchanged. The pointer
// leads into the save data, and the caller does not own it.
EnemyLog* LogUtility::FindLog(EEnemy enemy) {
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->stats) return nullptr;
  return saves->stats->enemyLogs.Find(enemy);
}

int LogUtility::GetNumMaxEntries() { return static_cast<int>(engine::EnumEntries<EEnemy>().size()); }

bool LogUtility::IsEntryUnlocked(EEnemy enemy) {
  const EnemyLog* log = FindLog(enemy);
  // An entry may exist with zero kills; that still counts as locked.
  return log && log->kills > 0;
}

int LogUtility::GetNumUnlockedEntries() {
  int n = 0;
  for (const auto& entry : engine::EnumEntries<EEnemy>()) n += IsEntryUnlocked(entry.value) ? 1 : 0;
  return n;
}

int LogUtility::GetNumChallengeKills(EEnemy enemy, int tier) {
  const DataManager* data = DataManager::Instance;
  std::shared_ptr<EnemyData> enemyData = data ? data->GetEnemyData(enemy) : nullptr;
  // A kind that costs nothing (or no number) has no challenges to reach.
  if (!enemyData || !(enemyData->creditCost > 0)) return 0;
  // With a creditCost of 30, tier 0 needs ceil(1 / 30) = 1 kill, tier 1 ceil(100 / 30) = 4 and
  // tier 2 ceil(1000 / 30) = 34.
  const double base = tier <= 0 ? 1.0 : std::pow(10.0, tier + 1);
  const double kills = std::ceil(base / static_cast<double>(enemyData->creditCost));
  // Clamped first, because converting a double beyond the int range is undefined.
  return kills >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(kills);
}

LogUtility::Progress LogUtility::GetChallengeProgress(EEnemy enemy) {
  Progress p;
  if (const EnemyLog* log = FindLog(enemy)) {
    p.numKills = log->kills;
    p.numChallengesClaimed = log->currentChallengeTier;
  }
  p.numKillsForNextChallengeTier = GetNumChallengeKills(enemy, p.numChallengesClaimed);
  // A need of 0 leaves the progress at 0, which avoids the division and keeps such a kind from
  // ever showing a reward. Otherwise 30 kills of 40 give 0.75.
  if (p.numKillsForNextChallengeTier >= 1)
    p.currentChallengeProgress =
        std::min(1.0f, static_cast<float>(p.numKills) / static_cast<float>(p.numKillsForNextChallengeTier));
  return p;
}

bool LogUtility::HasUnclaimedReward(EEnemy enemy) {
  const Progress p = GetChallengeProgress(enemy);
  // The second test matters after the sixth claim, when the kill count could still reach the
  // number computed for a seventh.
  return p.currentChallengeProgress >= 1 && p.numChallengesClaimed < numMaxChallenges;
}

bool LogUtility::HasAnyUnclaimedReward() {
  for (const auto& entry : engine::EnumEntries<EEnemy>())
    if (HasUnclaimedReward(entry.value)) return true;
  return false;
}

bool LogUtility::HasClaimedAllRewards(EEnemy enemy) {
  const EnemyLog* log = FindLog(enemy);
  return log && log->currentChallengeTier >= numMaxChallenges;
}

int LogUtility::GetReward(EEnemy enemy) {
  const EnemyLog* log = FindLog(enemy);
  return log ? log->currentChallengeTier * 100 + 100 : 0;
}

void LogUtility::Init() {
  // Removed first so that a repeated Init does not count each death twice.
  Enemy::A_EnemyDied.Remove(&LogUtility::OnEnemyDied);
  Enemy::A_EnemyDied.Add(&LogUtility::OnEnemyDied);
}

void LogUtility::Cleanup() {
  Enemy::A_EnemyDied.Remove(&LogUtility::OnEnemyDied);
}

void LogUtility::OnEnemyDied(Enemy* enemy, DamageContainer&) {
  if (!enemy || !enemy->enemyData) return;
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->stats) return;
  EnemyLog& log = saves->stats->enemyLogs[enemy->enemyData->enemyName];
  // Stops at the maximum, since a signed overflow would be undefined.
  if (log.kills < std::numeric_limits<int32_t>::max()) ++log.kills;
  // Written with the statistics at their usual points (a death, the main menu, a pause).
  MyStats::hasUnsavedChanges = true;
}
