#pragma once
// The run's economy: gold per kill, timed silver, the coin split and the paid-chest count.
#include <vector>

#include "core/data/damage_container.h"
#include "engine/core/event.h"

class Enemy;

class MoneyUtility {
 public:
  static inline int moneyTiers[3] = {20, 5, 1};  // coin denominations, largest first
  static constexpr float spawnInterval = 60.0f;  // seconds between timed silver drops at multiplier 1
  static inline float nextSilverSpawnTime = 0;   // game time after which the next kill drops silver
  static inline std::vector<int> coins;          // reused result of Exchange
  static inline int chestBasePrice = 30;
  static inline int priceIncreasePerChest = 35;
  static inline float chestPriceIncrease = 1.22f;
  static inline int chestsPurchased = 0;  // paid chests bought in this run
  static inline float bigPotMultiplier = 2.0f;
  static inline float potMoneyFractionOfChest = 0.3f;

  static inline engine::Event<> A_ChestPriceIncreased;

  // Repeated Init calls leave one subscription each.
  static void Init();
  static void Cleanup();

  static void OnEnemyDied(Enemy* enemy, DamageContainer& deathSource);
  static void OnNewRun();
  static void OnNewStage();

  // Greedy split into 20/5/1 coins. The returned list is shared and overwritten by the next call.
  static const std::vector<int>& Exchange(int amount);
  static void IncreaseChestPrice();
};
