#pragma once
// Lifetime statistics: the one door through which the game reads and raises them. Statistics only
// grow (a decrease is refused) except where a value is the total of something else and is forced.
// Changes are marked unsaved and the statistics file is written when the game is paused, at most
// once per cool-down.
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/result.h"
#include "progression/saves/stats_save_file.h"

class MyStats {
 public:
  static inline bool hasUnsavedChanges = false;  // cleared when the saves load and when stats.json is saved
  static inline float nextSaveTimeReady = 0.0f;  // engine seconds before which a pause does not save
  static inline float saveCooldown = 5.0f;       // seconds

  // After every change, with the statistic's name and its new state.
  static inline engine::Event<const std::string&, const MyStat&> A_StatUpdated;

  // 0 when there is no such statistic (none is created) or no statistics are loaded.
  static float GetStat(std::string_view name);
  static bool HasStat(std::string_view name);

  // Adds to a statistic, creating it at 0 first. A result below the current value (or not a
  // number) is refused with "Cannot decrease statistic {0} from {1} to {2}" and changes nothing.
  static engine::Status AddValue(EMyStat stat, float value);
  static engine::Status AddValue(const std::string& name, float value);
  // Stores the value even when lower: for statistics that mirror a total ("silver").
  static void SetValueForce(const std::string& name, float value);

  static void Init();
  static void Cleanup();
  // Game clock pause (true) and resume (false).
  static void OnPause(bool paused);
  // The desktop store service has no statistics to sync with; kept so callers need not know.
  static void SyncToStoreService() {}

  // The engine clock in seconds since start-up (it keeps running while the game is paused);
  // tests may put their own clock here.
  static inline float (*clock)() = nullptr;
  static float Now();

 private:
  static StatsSaveFile* Model();
  static void OnSavesLoaded();
  static void OnStatsSaved();
  static void Changed(const std::string& name, const MyStat& stat);
};
