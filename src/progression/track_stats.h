#pragma once
// Turns game events into run and lifetime statistics: every row counts into the run's totals
// (RunStats) and into the lifetime statistics (MyStats) under one key. The rows whose events belong
// to the player, its inventory and its items are counted by the run layer's companions
// (src/run/trackers/), which call AddValue; the player's view for the kill rows comes through the
// hook below.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/enums/character.h"
#include "engine/core/event.h"
#include "progression/saves/stats_save_file.h"

struct DamageContainer;
class Enemy;
class Pickup;
class ProjectileBase;
struct MyAchievement;
class UnlockableBase;

class TrackStats {
 public:
  static inline engine::Event<> A_PotBroken;  // after a pot was broken

  // What the kill rows read of the stage's player.
  struct PlayerView {
    ECharacter character = ECharacter::Fox;
    bool hasMovement = false;
    float averageSpeed = 0;  // the movement's averaged speed, units/s
    bool touchingTornado = false;
  };
  // The stage player; none without one. Installed by the run layer's player companion.
  static inline std::function<std::optional<PlayerView>()> playerView;

  // Repeated Init calls leave one subscription each; then the run statistics start.
  static void Init();
  static void Cleanup();

  // The run's counter first, then the lifetime statistic of the same name.
  static void AddValue(EMyStat stat, int value);
  static void AddValue(const std::string& key, int value);
  // The member's name, built once.
  static const std::string& GetStatString(EMyStat stat);

  static void OnEnemyDied(Enemy* enemy, DamageContainer& hit);
  static void OnEnemyDamaged(Enemy* enemy, DamageContainer& hit);
  // One "powerupsUsed" for every collected kind except experience, gold and silver.
  static void OnPickup(Pickup* pickup);
  static void OnChestOpened();
  static void OnChestBought();
  static void OnSilverChanged(int change);
  static void OnProjectileSpawned(ProjectileBase* projectile);
  static void OnAchievementUnlocked(const MyAchievement* achievement);
  static void OnUnlockablePurchased(const UnlockableBase* unlockable);

 private:
  static inline std::unordered_map<EMyStat, std::string> statNames;  // process scope: a pure cache
};
