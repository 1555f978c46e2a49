#pragma once
// The stage's registry of living enemies and the driver of their physics step. Every enemy enters
// through SpawnEnemy or SpawnBoss, is found by collider on every hit, is ticked here, and leaves
// when its object goes back to the enemy pool. It counts enemies per wave, applies the enemy cap,
// keeps the stage bosses and announces when the last one is gone. Absent outside a stage; callers
// skip their enemy work then.
//
// Index: [Statics] [Registry] [Spawning] [Lookups] [Removal and bosses] [Physics step]
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/core/core.h"

class EnemyManager : public engine::Component {
 public:
  // ---- [Statics] ---------------------------------------------------------------------------------
  // The size of the enemy pool; shared hit and scan buffers are sized by it.
  static constexpr int maxNumEnemiesPooled = 700;
  static constexpr int maxEnemies = 550;
  static constexpr int maxEnemiesFinalSwarm = 400;
  static constexpr int maxEnemiesLateFinalSwarm = 300;
  static constexpr float lateFinalSwarmTime = 120;  // s of final swarm after which the cap drops again
  static constexpr int spawnPositionAttempts = 50;
  static constexpr float debuffCooldownSeconds = 0.5f;

  static inline engine::Handle<EnemyManager> Instance;
  // The stage's bosses are gone: raised after the boss list was emptied and stageBossIsDead set.
  static inline engine::Event<> A_StageBossDied;

  // ---- [Registry] --------------------------------------------------------------------------------
  std::unordered_map<uint32_t, engine::Handle<Enemy>> enemies;  // registered (living or dying) by id
  std::unordered_map<int, int> waveEnemies;                     // registered enemies per wave number
  uint32_t id = 0;                                              // next enemy id; never reused on a stage
  bool enabledWaves = true;                                     // whether the summoners are ticked
  std::unique_ptr<SummonerController> summonerController;
  std::vector<engine::Handle<Enemy>> stageBosses;
  bool stageBossIsDead = false;
  int numEnemies = 0;
  float nextDebuffTickTime = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  // ---- [Spawning] --------------------------------------------------------------------------------
  // At a point in the ring around the player; none when no point is found.
  Enemy* SpawnEnemy(const EnemyData& enemyData, int summonerId, bool forceSpawn, EEnemyFlag flag,
                    bool useDirectionBias);
  // At `pos`: none for the invalid position, at the cap (unless forced) or with the enemy pool used
  // up; nothing changes then.
  Enemy* SpawnEnemy(const EnemyData& enemyData, engine::Vector3 pos, int waveNumber, bool forceSpawn, EEnemyFlag flag,
                    bool canBeElite, float extraSizeMultiplier);
  // A forced spawn of a boss-like enemy at `pos`; none when the kind has no data. Boss curses raise
  // its health by 16 % each (not the invincible ghost's).
  Enemy* SpawnBoss(EEnemy eEnemy, int summonerId, EEnemyFlag enemyFlag, engine::Vector3 pos, float extraSizeMultiplier);
  bool CanSpawnEnemy() const { return numEnemies < GetNumMaxEnemies(); }
  bool HasMaxEnemies() const { return numEnemies >= GetNumMaxEnemies(); }
  // 550; during the final swarm 400 for its first 120 s, then 300. Binds unforced spawns only.
  int GetNumMaxEnemies() const;
  bool IsFinalSwarm() const { return summonerController && summonerController->isFinalSwarmStarted; }
  int GetNumEnemies() const { return numEnemies; }
  int GetEnemiesFromSummoner(int wave) const;

  // ---- [Lookups] ---------------------------------------------------------------------------------
  // True with the enemy when the collider is an enemy's body and that enemy is neither dead nor
  // dying next frame. A collider that never belonged to an enemy is an error.
  bool GetEnemy(const engine::Object* collider, Enemy*& enemy) const;
  // By the enemy's object; no dying test.
  bool GetEnemy(const engine::GameObject* enemyObject, Enemy*& enemy) const;

  // Step 6 of a spawn: puts an initialised enemy into the registry and the lookup maps.
  void RegisterEnemy(Enemy* enemy);

  // ---- [Removal and bosses] ----------------------------------------------------------------------
  // On every A_EnemyReleasedFromPool. The collider and object maps keep their entries: the pooled
  // objects keep their identity, and a released enemy's hp of 0 answers lookups.
  void RemoveEnemy(Enemy* enemy);
  void StageBossDied();

 private:
  using Key = uint64_t;
  static Key KeyOf(const engine::Object& o) {
    return (static_cast<uint64_t>(o.instanceSlot()) << 32) | o.instanceGeneration();
  }
  template <class C>
  static Key KeyOf(const engine::Handle<C>& h) {
    return (static_cast<uint64_t>(h.slot()) << 32) | h.generation();
  }

  std::unordered_map<Key, engine::Handle<Enemy>> collidersToEnemies_;
  std::unordered_map<Key, engine::Handle<Enemy>> gameobjectsToEnemies_;
  std::vector<engine::Handle<Enemy>> enemyUpdateBuffer_;  // reused snapshot for the ticks
  // The registry's enumeration order, kept while the registry is unchanged: walking the map's
  // nodes costs a cache miss an enemy, and the passes run every step.
  std::vector<engine::Handle<Enemy>> enumeration_;
  bool enumerationStale_ = true;
  const std::vector<engine::Handle<Enemy>>& Enumeration();
  bool registered_ = false;
};
