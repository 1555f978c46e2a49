#include "enemies/enemy_manager.h"

#include <cmath>

#include "core/data/data_manager.h"
#include "core/run/game_manager.h"
#include "engine/log/log.h"

void EnemyManager::Awake() {
  if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
}

void EnemyManager::RegisterEnemy(Enemy* enemy) {
  if (!enemy) return;
  enemies[enemy->id] = enemy;
  if (!enemy->collider.IsNull()) colliderToEnemy_[KeyOf(enemy->collider)] = enemy;
}

void EnemyManager::UnregisterEnemy(Enemy* enemy) {
  if (!enemy) return;
  enemies.erase(enemy->id);
  for (auto it = colliderToEnemy_.begin(); it != colliderToEnemy_.end();) {
    if (it->second == enemy) it = colliderToEnemy_.erase(it);
    else ++it;
  }
}

bool EnemyManager::GetEnemy(const engine::Object* collider, Enemy*& enemy) const {
  enemy = nullptr;
  auto it = collider ? colliderToEnemy_.find(KeyOf(*collider)) : colliderToEnemy_.end();
  if (it == colliderToEnemy_.end() || !it->second) {
    engine::Log::Error("AAH COLLIDER TO ENEMY FAILED? WTF?");
    return false;
  }
  Enemy* found = it->second.get();
  if (found->IsDeadOrDyingNextFrame()) return false;
  enemy = found;
  return true;
}

void EnemyManager::OnStageBossesDead() {
  stageBossIsDead = true;
  A_StageBossDied.Raise();
}

Enemy* EnemyManager::SpawnBoss(EEnemy eEnemy, int summonerId, EEnemyFlag enemyFlag, engine::Vector3 pos,
                               float extraSizeMultiplier) {
  (void)summonerId;
  DataManager* data = DataManager::Instance;
  std::shared_ptr<EnemyData> enemyData = data ? data->GetEnemyData(eEnemy) : nullptr;
  if (!enemyData) return nullptr;
  engine::GameObject* go = engine::GameObject::Create(engine::Format("{0}", eEnemy));
  go->transform().SetPosition(pos);
  go->transform().SetLocalScale(engine::Vector3::one * extraSizeMultiplier);
  Enemy* enemy = go->AddComponent<Enemy>();
  enemy->id = nextEnemyId_++;
  enemy->enemyData = enemyData.get();
  enemy->enemyFlag = enemyFlag;
  float hp = static_cast<float>(enemyData->hp);
  GameManager* gm = GameManager::Instance.get();
  if (gm && eEnemy != EEnemy::GhostInvincible) hp *= std::pow(1.16f, static_cast<float>(gm->bossCurses));
  enemy->hp = enemy->maxHp = hp;
  RegisterEnemy(enemy);
  return enemy;
}
