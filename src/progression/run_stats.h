#pragma once
// The current run's statistics: counters by key (kills, pots broken, ...), damage per source and
// the achievements completed in the run. Replaced at every run start.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/enums/item.h"
#include "engine/core/containers.h"
#include "engine/core/event.h"

struct DamageContainer;
class Enemy;
struct MyAchievement;

// One row of the run's damage-by-source table.
struct DamageSource {
  std::string damageSource;  // a weapon, item, debuff or other source name
  float addedAtTime = 0;     // game time of the source's first hit
  float damage = 0;

  // The player's count of a mod item or item of that name, or level of a weapon of that name;
  // 1 for any other source. Without a player inventory the named kinds read 0.
  int GetLevel() const;
  // The icon's name in the icon sheet: the mod item's, weapon's or item's icon, else the HUD's own
  // icon of a debuff or of "Thorns", "Zap", "Shadowstep" or "Bullseye"; "" for the question mark.
  std::string GetIcon() const;

  // The player's count of an item in the run; unset reads as no inventory (the run layer installs it).
  static inline std::function<std::optional<int>(EItem)> playerItemCount;
};

class RunStats {
 public:
  static inline std::unique_ptr<std::map<std::string, float>> stats;
  // In the order the sources first dealt damage: equal damage keeps that order on the end screen.
  static inline std::unique_ptr<engine::OrderedMap<std::string, DamageSource>> damageSources;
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
