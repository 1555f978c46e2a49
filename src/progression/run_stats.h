#pragma once
// The current run's statistics: counters by key (kills, pots broken, ...), damage per source and
// the achievements completed in the run. Replaced at every run start.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

struct DamageContainer;
class Enemy;
struct MyAchievement;

// One row of the run's damage-by-source table.
struct DamageSource {
  std::string source;
  float damage = 0;
  float addedAtTime = 0;  // game time of the source's first hit
};

class RunStats {
 public:
  static inline std::unique_ptr<std::map<std::string, float>> stats;
  static inline std::unique_ptr<std::map<std::string, DamageSource>> damageSources;
  static inline std::unique_ptr<std::vector<const MyAchievement*>> achievements;

  // (key, new total) after every change.
  static inline engine::Event<const std::string&, float> A_StatChange;

  static void Init();
  static void Cleanup();
  static void Reset();
  static void OnNewRun();
  static void OnEnemyDamaged(Enemy* enemy, DamageContainer& hit);

  static void AddValue(const std::string& key, int value);
  // The total truncated toward zero; 0 when absent or before the first reset.
  static int GetStat(const std::string& key);
  static void AddAchievement(const MyAchievement* achievement);
};
