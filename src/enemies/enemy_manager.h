#pragma once
// The stage's enemy registry. Absent outside a stage; callers skip their enemy work then.
#include <map>
#include <memory>
#include <utility>

#include "enemies/enemy.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/core/core.h"

class EnemyManager : public engine::Component {
 public:
  // The most enemies the stage's pool ever creates; shared hit and scan buffers are sized by it.
  static constexpr int maxNumEnemiesPooled = 700;

  static inline engine::Handle<EnemyManager> Instance;
  // The stage's bosses are gone: raised after the boss list was emptied and stageBossIsDead set.
  static inline engine::Event<> A_StageBossDied;

  std::map<int, engine::Handle<Enemy>> enemies;  // live enemies by id
  std::unique_ptr<SummonerController> summonerController;
  bool stageBossIsDead = false;

  void Awake() override;

  // Registers an enemy and its collider for GetEnemy.
  void RegisterEnemy(Enemy* enemy);
  void UnregisterEnemy(Enemy* enemy);

  // Turns a physics hit into an enemy: true with the enemy when the collider is registered and its
  // enemy is neither dead nor dying next frame. An unregistered collider is an error.
  bool GetEnemy(const engine::Object* collider, Enemy*& enemy) const;
  bool IsFinalSwarm() const { return summonerController && summonerController->isFinalSwarm; }

  // Every boss of the stage is gone.
  void OnStageBossesDead();

  // A boss of that kind at `pos` with the flags, from its enemy data; none when the kind has no
  // data. Each boss curse of the stage raises a boss's health by 16 %, except the invincible
  // ghost's.
  Enemy* SpawnBoss(EEnemy eEnemy, int summonerId, EEnemyFlag enemyFlag, engine::Vector3 pos, float extraSizeMultiplier);

 private:
  // Keyed by the collider's slot and generation, so a destroyed collider never matches a new one.
  using ColliderKey = std::pair<uint32_t, uint32_t>;
  static ColliderKey KeyOf(const engine::Object& collider) {
    return {collider.instanceSlot(), collider.instanceGeneration()};
  }
  template <class C>
  static ColliderKey KeyOf(const engine::Handle<C>& collider) {
    return {collider.slot(), collider.generation()};
  }
  std::map<ColliderKey, engine::Handle<Enemy>> colliderToEnemy_;
  int nextEnemyId_ = 1;
};
