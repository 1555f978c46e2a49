#pragma once
// Turns game events into run and lifetime statistics.
#include <string>

#include "engine/core/event.h"

struct DamageContainer;
class Enemy;
class Pickup;

class TrackStats {
 public:
  static inline engine::Event<> A_PotBroken;  // after a pot was broken

  // Repeated Init calls leave one subscription each; then the run statistics start.
  static void Init();
  static void Cleanup();

  // The run's counter first, then the lifetime statistic of the same name.
  static void AddValue(const std::string& key, int value);

  static void OnEnemyDied(Enemy* enemy, DamageContainer& hit);
  // One "powerupsUsed" for every collected kind except experience, gold and silver.
  static void OnPickup(Pickup* pickup);
  static void OnChestOpened();
  static void OnChestBought();
};
