#pragma once
// The run's economy: gold per kill, timed silver, the coin split, the chest price curve, merchant
// and pot prices and the paid-chest count; and the coins and silver sparks that fly to the player
// and are credited on arrival (money never lies on the ground).
#include <array>
#include <unordered_map>
#include <vector>

#include "core/data/damage_container.h"
#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class Enemy;
class MoneyFlying;

class MoneyUtility {
 public:
  static inline std::array<int, 3> moneyTiers = {20, 5, 1};  // coin denominations, largest first
  QR_SCOPE(Process, moneyTiers);
  static constexpr float spawnInterval = 60.0f;  // seconds between timed silver drops at multiplier 1
  static inline float nextSilverSpawnTime = 0;   // game time after which the next kill drops silver
  QR_SCOPE(Process, nextSilverSpawnTime);
  static inline std::vector<int> coins;          // reused result of Exchange
  QR_SCOPE(Process, coins);
  static inline std::unordered_map<const engine::GameObject*, engine::Handle<MoneyFlying>> flyingMoneyDict;
  QR_SCOPE(Stage, flyingMoneyDict);
  static inline engine::Handle<MoneyFlying> lastSpawnedMoney;
  QR_SCOPE(Stage, lastSpawnedMoney);
  static inline int chestBasePrice = 30;
  QR_SCOPE(Process, chestBasePrice);
  static inline int priceIncreasePerChest = 35;
  QR_SCOPE(Process, priceIncreasePerChest);
  static inline int priceIncreasePerChestOver10 = 300;
  QR_SCOPE(Process, priceIncreasePerChestOver10);
  static inline int priceIncreasePerChestOver20 = 550;
  QR_SCOPE(Process, priceIncreasePerChestOver20);
  static inline int priceIncreasePerChestOver30 = 1200;
  QR_SCOPE(Process, priceIncreasePerChestOver30);
  static inline int priceIncreasePerChestOver40 = 2400;
  QR_SCOPE(Process, priceIncreasePerChestOver40);
  static inline int priceIncreasePerChestOver50 = 4500;
  QR_SCOPE(Process, priceIncreasePerChestOver50);
  static inline float chestPriceIncrease = 1.22f;
  QR_SCOPE(Process, chestPriceIncrease);
  static inline int chestsPurchased = 0;  // paid chests bought in this run
  QR_SCOPE(Run, chestsPurchased);
  static inline float bigPotMultiplier = 2.0f;
  QR_SCOPE(Process, bigPotMultiplier);
  static inline float potMoneyFractionOfChest = 0.3f;
  QR_SCOPE(Process, potMoneyFractionOfChest);
  static constexpr int maxSilverObjects = 30;

  static inline engine::Event<> A_ChestPriceIncreased;
  QR_SCOPE(Process, A_ChestPriceIncreased);

  // Repeated Init calls leave one subscription each.
  static void Init();
  static void Cleanup();

  static void OnEnemyDied(Enemy* enemy, DamageContainer& deathSource);
  static void CheckSilver(const Enemy& enemy);
  static void SpawnSilver(const Enemy& enemy);
  static void SpawnSilver(engine::Vector3 pos);
  static void SpawnSilverNoTimerImpact(int amount, engine::Vector3 pos);
  // The coins of Exchange(amount); past the pool's free objects every coin folds into the last
  // one started, so a large amount never walks its whole split.
  static void SpawnMoney(int amount, engine::Vector3 pos);
  static void OnNewRun();
  static void OnNewStage();

  // Greedy split into 20/5/1 coins. The returned list is shared and overwritten by the next call.
  static const std::vector<int>& Exchange(int amount);
  static int GetChestPrice();
  static void IncreaseChestPrice();
  static int GetShadyguyPrice();
  static int GetItemPriceShadyGuy(EItemRarity rarity);
  static int GetPotMoney(bool isBig);

  // Test support: back to start-up values (subscriptions untouched).
  static void ResetState();
};

// A pooled gold coin on its way to the player.
class MoneyFlying : public engine::Component {
 public:
  static constexpr int maxMoneyObjects = 30;  // the gold pool's cap

  int value = 1;
  bool pickedUp = false;
  engine::Handle<engine::Transform> target;
  float speed = 0;
  engine::Handle<engine::Renderer> ps;
  engine::Color colorTier1{0.85f, 0.6f, 0.25f, 1}, colorTier2{1, 0.8f, 0.2f, 1}, colorTier3{1, 0.95f, 0.45f, 1};
  float currentSize = 0;
  engine::Vector3 randomDir;
  float rndSpeed = 0, rndMaxSpeed = 40, rndTime = 0;
  engine::Vector3 lastPosition;

  void Set(int newValue, engine::Vector3 pos);
  void AddValue(int v);
  void RefreshVisuals();
  void Update() override;
  void FixedUpdate() override;
  void Pickup();
  static float DistancePointToSegment(engine::Vector3 p, engine::Vector3 a, engine::Vector3 b);
  static float SizeFor(int value) { return value >= 20 ? 1.0f : value >= 5 ? 0.8f : 0.4f; }
  engine::Color CurrentColor() const;
};

// A pooled silver spark worth one silver.
class SilverFlying : public engine::Component {
 public:
  bool pickedUp = false;
  engine::Handle<engine::Transform> target;
  float speed = 0;
  engine::Vector3 randomDir;
  float rndSpeed = 0, rndMaxSpeed = 40, rndTime = 0;

  void Set(engine::Vector3 pos);
  void Update() override;
  void FixedUpdate() override;
  void Pickup();
};
