#pragma once
// The enemy log: a bestiary kept in the statistics file. For each enemy kind, how many were
// killed and how many of its six kill challenges were claimed. A missing save manager, model or
// entry reads as no log. Kills are counted from the enemies' deaths.
#include "core/enums/enemy.h"
#include "progression/saves/stats_save_file.h"

class Enemy;
struct DamageContainer;

class LogUtility {
 public:
  static constexpr int numMaxChallenges = 6;

  struct Progress {
    float currentChallengeProgress = 0;  // kills over the next challenge's kills, at most 1
    int numChallengesClaimed = 0;
    int numKills = 0;
    int numKillsForNextChallengeTier = 0;
  };

  static EnemyLog* FindLog(EEnemy enemy);
  static int GetNumMaxEntries();
  static bool IsEntryUnlocked(EEnemy enemy);
  static int GetNumUnlockedEntries();
  // ceil(base / creditCost), base 1 for the first challenge and 10^(tier + 1) after it; 0 without
  // the kind's data.
  static int GetNumChallengeKills(EEnemy enemy, int tier);
  static Progress GetChallengeProgress(EEnemy enemy);
  static bool HasUnclaimedReward(EEnemy enemy);
  static bool HasAnyUnclaimedReward();
  static bool HasClaimedAllRewards(EEnemy enemy);
  // The next claim's reward as the logs window shows it: tier x 100 + 100 (0 without a log).
  static int GetReward(EEnemy enemy);

  // Every death of an enemy with data counts one kill into its kind's log (made at tier 0 when
  // missing) and marks the statistics unsaved.
  static void Init();
  static void Cleanup();
  static void OnEnemyDied(Enemy* enemy, DamageContainer& dc);
};
