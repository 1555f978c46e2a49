/*
 * Starts and stops the progression services through their static Init and Cleanup calls, holding
 * no state itself.
 */
#include "run/trackers/progression.h"

#include "progression/challenges_tracker.h"
#include "progression/log_utility.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/track_stats.h"
#include "run/offers/run_unlockables.h"
#include "run/trackers/achievement_tracker.h"
#include "run/trackers/player_run_stats.h"
#include "run/trackers/population_stats.h"

void Progression::Init() {
  MyStats::Init();
  MyAchievements::Init();
  AchievementTracker::Init();
  ChallengesTracker::Init();
  TrackStats::Init();
  LogUtility::Init();
  PopulationStats::Init();
  PlayerRunStats::Init();
  RunUnlockables::Init();
}

// Runs in the same order as Init, not in reverse: the handlers of PopulationStats and
// PlayerRunStats are still subscribed while TrackStats cleans up.
void Progression::Cleanup() {
  MyStats::Cleanup();
  MyAchievements::Cleanup();
  AchievementTracker::Cleanup();
  ChallengesTracker::Cleanup();
  TrackStats::Cleanup();
  LogUtility::Cleanup();
  PopulationStats::Cleanup();
  PlayerRunStats::Cleanup();
  RunUnlockables::Cleanup();
}
