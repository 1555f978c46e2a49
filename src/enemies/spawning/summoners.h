#pragma once
// Enemies are bought: a summoner earns spawn credits once a second and spends them at its own
// interval on enemy cards (one kind, normal or elite). The kinds below differ in what they buy,
// how fast they earn, how often they spend and whether their spawns ignore the enemy cap.
#include <memory>
#include <utility>
#include <vector>

#include "core/data/enemy_data.h"
#include "core/enums/enemy.h"
#include "core/enums/stat.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

class Enemy;
class PlayerInventory;

struct EnemyCard {
  std::shared_ptr<EnemyData> enemy;
  bool isElite = false;
  float cost = 0;    // creditCost, doubled for an elite card
  float weight = 0;  // 1 for a normal card; 0.04 x EliteSpawnIncrease for an elite one

  EnemyCard(std::shared_ptr<EnemyData> data, bool elite);
  void RefreshWeightAndCost();
};

class BaseSummoner {
 public:
  static constexpr int maxEnemiesPerSecond = 500;
  static constexpr int maxEnemiesPerCycle = 200;

  int id = 0;
  float credits = 0;
  std::vector<EnemyCard> cards;  // by cost, ascending
  float giveCreditsTimer = 0, spendCreditsTimer = 0;
  int enemiesThisSecond = 0;
  int nextSecond = 0;
  bool slowmode = false;
  float slowmodeMultiplier = 0.5f;
  float slowmodeOverAtTime = 0;
  bool isWaveMode = false;
  float waveModeOverAtTime = 0;
  std::vector<EnemyCard> waveModeCards;
  std::vector<EEnemy> currentEnemies;
  std::vector<Enemy*> spawnedEnemies;  // the last spending's result, reused; none for a failed spawn

  virtual ~BaseSummoner();
  BaseSummoner(const BaseSummoner&) = delete;
  BaseSummoner& operator=(const BaseSummoner&) = delete;

  // Construction calls the kind's own operations, so kinds are made through here.
  template <class T, class... A>
  static std::unique_ptr<T> Create(int id, std::vector<EEnemy> defaultEnemies, A&&... args) {
    std::unique_ptr<T> s(new T(std::forward<A>(args)...));
    static_cast<BaseSummoner*>(s.get())->Construct(id, std::move(defaultEnemies));
    return s;
  }

  void Cleanup();
  void Tick();
  void SetSlowmode(float multiplier, float duration);
  void SetWaveMode(const std::vector<EEnemy>& waveEnemies, float duration);
  void GenerateCardsForSummoner(const std::vector<EEnemy>& enemies);
  void RefreshCardWeights();
  float GetMultiplier() const;
  // None when nothing is affordable.
  const EnemyCard* GetRandomCard(bool useWeights) const;
  void AddCredits();

  virtual void TickExtra() {}
  virtual std::vector<EnemyCard> GenerateCards(const std::vector<EEnemy>& enemies) const;
  virtual std::vector<Enemy*>& SpendCredits(bool useWeights);
  virtual bool UseMultiplier() const { return true; }
  virtual void Init() = 0;
  virtual std::vector<EEnemy> GetEnemies() const = 0;
  virtual float GetSummonInterval() const = 0;
  virtual float GetBaseCreditsPerSecond() const = 0;
  virtual float GetInitialCredits() const = 0;
  virtual int GetNumTargetEnemies() const = 0;
  virtual bool UseDirectionBias() const = 0;
  virtual bool ForceSpawn() const = 0;

 protected:
  BaseSummoner() = default;
  virtual void Construct(int id, std::vector<EEnemy> defaultEnemies);

 private:
  void OnStatUpdated(EStat stat);
  void OnPlayerInventoryInitialized(PlayerInventory* inventory);
  bool subscribed_ = false;
  engine::Event<PlayerInventory*>* inventoryEvent_ = nullptr;
};

// Player stats with their values before a player exists.
float SummonerStat(EStat stat);
// Nearest integer, halves to even.
int RoundHalfEven(float v);

class StageSummoner : public BaseSummoner {
 public:
  static constexpr float capReduction = 0.25f;
  std::vector<EEnemy> enemyPool;  // kinds that may still join the stage
  float MapSpawnMultiplier = 1;

  // Moves one affordable new kind from the pool into currentEnemies; false when none fits.
  bool AddEnemyToPoolAndPickNewCard(EEnemy& selectedEnemy);
  float GetBaseCreditsPerSecondUncapped() const;
  bool IsGainingCredits() const;
  bool IsTargetEnemiesReached() const;

  void Init() override {}
  std::vector<EEnemy> GetEnemies() const override { return currentEnemies; }
  float GetSummonInterval() const override;
  float GetBaseCreditsPerSecond() const override;
  float GetInitialCredits() const override { return 0; }
  int GetNumTargetEnemies() const override;
  bool UseDirectionBias() const override;
  bool ForceSpawn() const override { return false; }

 protected:
  void Construct(int id, std::vector<EEnemy> defaultEnemies) override;
};

class SwarmSummoner : public BaseSummoner {
 public:
  static constexpr float swarmSummonInterval = 0.5f;
  std::vector<EEnemy> finalSwarmEnemies{EEnemy::Ghost};
  int ghostTier = 0;
  float swarmHpMultiplier = 1.3f;
  float swarmSpeedMultiplier = 1.2f;

  void TickExtra() override;
  std::vector<Enemy*>& SpendCredits(bool useWeights) override;
  void Init() override {}
  std::vector<EEnemy> GetEnemies() const override;
  float GetSummonInterval() const override { return swarmSummonInterval; }
  float GetBaseCreditsPerSecond() const override;
  float GetInitialCredits() const override { return 0; }
  int GetNumTargetEnemies() const override;
  bool UseDirectionBias() const override { return true; }
  bool ForceSpawn() const override { return false; }
};

// A golden or experience skeleton every 100 s, even at the enemy cap; its cards are free.
class SpecialSkeletonSummoner : public BaseSummoner {
 public:
  std::vector<Enemy*>& SpendCredits(bool useWeights) override;
  bool UseMultiplier() const override { return false; }
  void Init() override {}
  std::vector<EEnemy> GetEnemies() const override { return {EEnemy::GoldenSkeleton, EEnemy::XpSkeleton}; }
  float GetSummonInterval() const override { return 100; }
  float GetBaseCreditsPerSecond() const override { return 0; }
  float GetInitialCredits() const override { return 1000; }
  int GetNumTargetEnemies() const override { return 1; }
  bool UseDirectionBias() const override { return false; }
  bool ForceSpawn() const override { return true; }
};

// One wave bought at once around a point, of one kind fitting the stage; used once, never ticked.
class ChallengeSummoner : public BaseSummoner {
 public:
  std::vector<EEnemy> enemyPool;
  engine::Vector3 pos;

  std::vector<Enemy*> SpawnEnemies(bool onlyElites, engine::Vector3 position);
  std::vector<Enemy*>& SpendCredits(bool useWeights) override;
  void Init() override;
  std::vector<EEnemy> GetEnemies() const override { return enemyPool; }
  float GetSummonInterval() const override { return 0; }
  float GetBaseCreditsPerSecond() const override { return 0; }
  float GetInitialCredits() const override;
  int GetNumTargetEnemies() const override { return 999; }
  bool UseDirectionBias() const override { return false; }
  bool ForceSpawn() const override { return true; }
};
