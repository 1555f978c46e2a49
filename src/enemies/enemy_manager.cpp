#include "enemies/enemy_manager.h"

#include <cfloat>

#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/core/prefetch.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"

// ---- [Lifecycle] --------------------------------------------------------------------------------

void EnemyManager::Awake() {
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  registered_ = true;
  Enemy::A_EnemyReleasedFromPool.Add(this, &EnemyManager::RemoveEnemy);
  // Enemy bodies move as a crowd: static contacts from the crowd pass and separation on its grid,
  // so Enemy x Enemy solver contacts are off.
  if (int layer = engine::LayerMask::NameToLayer("Enemy"); layer >= 0) {
    engine::Physics::SetCrowdLayers(1 << layer);
    engine::Physics::IgnoreLayerCollision(layer, layer, true);
  }
  enemyUpdateBuffer_.reserve(maxNumEnemiesPooled);
}

void EnemyManager::Start() {
  if (!registered_) return;
  // The stage may already have made and configured one.
  if (!summonerController) summonerController = std::make_unique<SummonerController>();
}

void EnemyManager::OnDestroy() {
  if (!registered_) return;
  registered_ = false;
  Enemy::A_EnemyReleasedFromPool.Remove(this, &EnemyManager::RemoveEnemy);
}

// ---- [Spawning] ---------------------------------------------------------------------------------

int EnemyManager::GetNumMaxEnemies() const {
  if (!IsFinalSwarm()) return maxEnemies;
  return MyTime::finalSwarmTimer < lateFinalSwarmTime ? maxEnemiesFinalSwarm : maxEnemiesLateFinalSwarm;
}

int EnemyManager::GetEnemiesFromSummoner(int wave) const {
  auto it = waveEnemies.find(wave);
  return it == waveEnemies.end() ? 0 : it->second;
}

Enemy* EnemyManager::SpawnEnemy(const EnemyData& enemyData, int summonerId, bool forceSpawn, EEnemyFlag flag,
                                bool useDirectionBias) {
  engine::Vector3 pos = SpawnPositions::GetEnemySpawnPosition(&enemyData, spawnPositionAttempts, useDirectionBias, FLT_MAX);
  if (SpawnPositions::IsInvalid(pos)) return nullptr;
  return SpawnEnemy(enemyData, pos, summonerId, forceSpawn, flag, true, 1);
}

Enemy* EnemyManager::SpawnEnemy(const EnemyData& enemyData, engine::Vector3 pos, int waveNumber, bool forceSpawn,
                                EEnemyFlag flag, bool canBeElite, float extraSizeMultiplier) {
  if (!registered_ || SpawnPositions::IsInvalid(pos)) return nullptr;
  if (!forceSpawn && numEnemies >= GetNumMaxEnemies()) return nullptr;
  StagePools* pools = StagePools::Current();
  if (!pools || !pools->enemyPool) return nullptr;
  engine::Handle<engine::GameObject> taken = pools->enemyPool->Get();
  engine::GameObject* object = taken.get();
  if (!object) return nullptr;
  auto [it, fresh] = gameobjectsToEnemies_.try_emplace(KeyOf(*object));
  if (fresh) it->second = object->GetComponent<Enemy>();
  Enemy* enemy = it->second.get();
  if (!enemy) {
    // Not an enemy template: hand the object back and count nothing.
    gameobjectsToEnemies_.erase(it);
    pools->enemyPool->Release(taken);
    return nullptr;
  }
  enemy->InitEnemy(id, enemyData, pos, waveNumber, flag, canBeElite, extraSizeMultiplier);
  id += 1;
  RegisterEnemy(enemy);
  return enemy;
}

Enemy* EnemyManager::SpawnBoss(EEnemy eEnemy, int summonerId, EEnemyFlag enemyFlag, engine::Vector3 pos,
                               float extraSizeMultiplier) {
  DataManager* data = DataManager::Instance;
  std::shared_ptr<EnemyData> enemyData = data ? data->GetEnemyData(eEnemy) : nullptr;
  if (!enemyData) return nullptr;
  Enemy* enemy = SpawnEnemy(*enemyData, pos, summonerId, true, enemyFlag, false, extraSizeMultiplier);
  if (!enemy) return nullptr;
  // One factor for all curses (1 + 0.16 per curse), applied after the miniboss factor.
  if (eEnemy != EEnemy::GhostInvincible && RunState::BossCurses() > 0)
    enemy->SetSwarmMultiplierHp(1 + 0.16f * static_cast<float>(RunState::BossCurses()));
  if (HasFlag(enemyFlag, EEnemyFlag::StageBoss)) stageBosses.push_back(enemy);
  return enemy;
}

void EnemyManager::RegisterEnemy(Enemy* enemy) {
  if (!enemy) return;
  auto [slot, added] = enemies.try_emplace(enemy->id, enemy);
  enumerationStale_ = true;
  if (!added) {
    // The same id twice would break the counts; an enemy registered again is no new enemy.
    if (slot->second.get() == enemy) return;
    slot->second = enemy;
  }
  if (engine::CapsuleCollider* body = enemy->collider.get()) collidersToEnemies_.try_emplace(KeyOf(*body), enemy);
  gameobjectsToEnemies_.try_emplace(KeyOf(enemy->gameObject()), enemy);
  waveEnemies[enemy->waveNumber] += 1;
  numEnemies += 1;
}

// ---- [Lookups] ----------------------------------------------------------------------------------

bool EnemyManager::GetEnemy(const engine::Object* collider, Enemy*& enemy) const {
  enemy = nullptr;
  auto it = collider ? collidersToEnemies_.find(KeyOf(*collider)) : collidersToEnemies_.end();
  if (it == collidersToEnemies_.end() || !it->second) {
    engine::Log::Error("AAH COLLIDER TO ENEMY FAILED? WTF?");
    return false;
  }
  Enemy* found = it->second.get();
  // A released enemy that left alive (sank away, fell out) is no more in play than a dead one.
  if (found->IsDeadOrDyingNextFrame() || found->isReleased()) return false;
  enemy = found;
  return true;
}

bool EnemyManager::GetEnemy(const engine::GameObject* enemyObject, Enemy*& enemy) const {
  enemy = nullptr;
  if (!enemyObject) return false;
  auto it = gameobjectsToEnemies_.find(KeyOf(*enemyObject));
  if (it == gameobjectsToEnemies_.end() || !it->second) return false;
  enemy = it->second.get();
  return true;
}

// ---- [Removal and bosses] -----------------------------------------------------------------------

void EnemyManager::RemoveEnemy(Enemy* enemy) {
  if (!enemy) return;
  auto it = enemies.find(enemy->id);
  // Only the registered holder of the id counts down; a stray release changes nothing.
  if (it == enemies.end() || it->second.get() != enemy) return;
  enemies.erase(it);
  enumerationStale_ = true;
  numEnemies -= 1;
  if (auto wave = waveEnemies.find(enemy->waveNumber); wave != waveEnemies.end()) wave->second -= 1;
  if (!enemy->IsStageBoss()) return;
  std::erase_if(stageBosses, [enemy](const engine::Handle<Enemy>& boss) { return !boss || boss.get() == enemy; });
  if (stageBosses.empty()) StageBossDied();
}

const std::vector<engine::Handle<Enemy>>& EnemyManager::Enumeration() {
  if (enumerationStale_ || enumeration_.size() != enemies.size()) {
    enumeration_.clear();
    for (auto& [key, enemy] : enemies) enumeration_.push_back(enemy);
    enumerationStale_ = false;
  }
  return enumeration_;
}

void EnemyManager::StageBossDied() {
  stageBosses.clear();
  stageBossIsDead = true;
  A_StageBossDied.Raise();
}

// ---- [Physics step] -----------------------------------------------------------------------------

void EnemyManager::FixedUpdate() {
  if (!registered_) return;
  if (!RunState::HasStage() || RunState::GameTimer() <= 0 || MyTime::paused) return;
  // Snapshots: enemies may spawn, die or leave during a pass. One removed during the pass is still
  // ticked (its own step checks that its object is active); one spawned waits for the next pass.
  if (MyTime::time >= nextDebuffTickTime) {
    nextDebuffTickTime = MyTime::time + debuffCooldownSeconds;
    enemyUpdateBuffer_ = Enumeration();
    for (const engine::Handle<Enemy>& handle : enemyUpdateBuffer_)
      if (Enemy* enemy = handle.get()) enemy->DebuffTick();
  }
  enemyUpdateBuffer_ = Enumeration();
  // The crowd is scattered on the heap: what the enemies a few places ahead read is asked for
  // while this one steps, one hop nearer at each place.
  const size_t count = enemyUpdateBuffer_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + 12 < count) enemyUpdateBuffer_[i + 12].PrefetchSlot();
    for (int stage = 0; stage < 3; ++stage) {
      const size_t ahead = i + 9 - 3 * static_cast<size_t>(stage);
      if (ahead < count)
        if (const Enemy* e = enemyUpdateBuffer_[ahead].get()) e->PrefetchStep(stage);
    }
    if (Enemy* enemy = enemyUpdateBuffer_[i].get()) enemy->MyFixedUpdate();
  }
  if (enabledWaves && summonerController) summonerController->Tick();
}
