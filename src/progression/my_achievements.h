#pragma once
// Answers whether an achievement (quest), challenge or unlockable is done, bought, switched on or
// available, and owns the one way to complete an achievement: TryUnlock by internal name. Its
// statistic watcher completes every achievement that names a lifetime statistic once that
// statistic reaches the achievement's target.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/progression_data.h"
#include "engine/core/event.h"

struct MyStat;
class UnlockableBase;

class MyAchievements {
 public:
  static inline bool hasUnsavedChanges = false;
  static inline std::map<std::string, std::vector<const MyAchievement*>> statTrackers;  // by statistic
  static inline bool startedTracking = false;
  static inline std::set<std::string> queuedStatNames;
  static inline float statTrackersCooldown = 1.0f;  // engine seconds between two statistic checks
  static inline float nextStatTrackersCheck = 0.0f;
  static inline float saveCooldown = 5.0f;
  static inline float nextSaveTimeReady = 0.0f;

  static inline engine::Event<const std::string&> A_TryUnlock;     // after recording, before A_Unlocked
  static inline engine::Event<const MyAchievement*> A_Unlocked;

  static void Init();
  static void Cleanup();
  // Per frame: the queued statistic changes against the achievements that track them.
  static void Update();

  // False when already completed or when the registry holds no enabled achievement of that name.
  static bool TryUnlock(const std::string& unlockName);

  // A missing or disabled achievement counts as unlocked here.
  static bool IsUnlocked(const MyAchievement* achievement);
  // These three only read the completed set: a disabled achievement is not done.
  static bool IsUnlocked(std::string_view unlockName);
  static bool IsUnlockedInternalNameAch(std::string_view achName) { return IsUnlocked(achName); }
  static bool IsAchievementDone(std::string_view achName) { return IsUnlocked(achName); }
  // False without the registry, such an achievement or any target; otherwise value >= targetValue.
  static bool CheckAchievementValue(std::string_view achievementName, double value);
  // The achievement's target values; 0 without the data registry or such an achievement.
  static int GetAchievementTargetValue(std::string_view achName);
  static float GetAchievementTargetValueFloat(std::string_view achName);
  // The completed names saved (0 without saves).
  static int NumCompletedAchievements();
  // Enabled registry achievements, challenges included, that are not hidden in menus.
  static int NumTotalAchievements();
  // False without the registry or saves.
  static bool AreAllQuestsCompleted();
  // Over the enabled, visible achievements of the type: how many there are, how many are
  // completed, and how many of those wait to be claimed.
  static void GetAchievementTypeProgress(EAchievementType type, int& completed, int& total, int& unclaimed);

  static bool IsUnlocked(const UnlockableBase* unlockable, std::string* requirementsString);
  static bool IsPurchased(const UnlockableBase* unlockable);
  static bool IsActivated(const UnlockableBase* unlockable);
  // Bought, switched on and its requirements met: what a run may offer.
  static bool IsAvailable(const UnlockableBase* unlockable);
  // The player may switch it off and on: only with the Toggler bought, and then anything marked
  // canAlwaysToggle, or a priced unlockable with an unlock achievement that is neither a
  // character nor a hat.
  static bool CanToggleActivation(const UnlockableBase* unlockable);

  // The desktop build has no store service with achievements to test, switch off or sync.
  static bool IsTestUnlockEverything() { return false; }
  static bool AreAchievementsDisabled() { return false; }
  static void SyncToSteamAchievements() {}

  static void TryStartStatTracking();
  static void OnStatUpdated(const std::string& statName, const MyStat& stat);
  static void OnProgressionLoaded();
  static void OnDataLoaded();
  static void OnPause(bool paused);
  static void OnProgressionSaved();

  // The engine clock in seconds (it runs while the game is paused).
  static float Now();
};
