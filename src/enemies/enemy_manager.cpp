#include "enemies/enemy_manager.h"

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
