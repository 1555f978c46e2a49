#include "items/item_projectile.h"

#include <cmath>

#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"

void ItemProjectile::Set(engine::Vector3 pos, float damageValue, float procCoefficientValue, const std::string& source,
                         const std::shared_ptr<GameObjectPool>& projectilePool, int index, int total, float duration,
                         float rangeValue) {
  transform().SetPosition(pos);
  damage = damageValue;
  procCoefficient = procCoefficientValue;
  damageSource = source;
  pool = projectilePool;
  projectileIndex = index;
  totalProjectiles = total;
  range = rangeValue;
  endTime = MyTime::time + duration;
  target = nullptr;
}

Enemy* ItemProjectile::FindTarget() const {
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!enemies) return nullptr;
  const engine::Vector3 at = transform().position();
  Enemy* best = nullptr;
  float bestDistance = range * range;
  uint32_t bestId = 0;
  for (const auto& [id, handle] : enemies->enemies) {
    Enemy* enemy = handle.get();
    if (!enemy || enemy->IsDeadOrDyingNextFrame()) continue;
    const float d = (enemy->GetCenterPosition() - at).sqrMagnitude();
    // Ties go to the lower id, so the pick does not depend on the map's order.
    if (d < bestDistance || (d == bestDistance && best && id < bestId)) {
      best = enemy;
      bestDistance = d;
      bestId = id;
    }
  }
  return best;
}

void ItemProjectile::Update() {
  if (MyTime::paused) return;
  if (MyTime::time >= endTime) {
    ReleaseToPool();
    return;
  }
  Enemy* enemy = target.get();
  if (!enemy || enemy->IsDeadOrDyingNextFrame()) {
    enemy = FindTarget();
    target = enemy;
  }
  if (!enemy) return;
  const engine::Vector3 to = enemy->GetCenterPosition() - transform().position();
  const float distance = to.magnitude();
  if (distance <= hitDistance) {
    dc_.Reuse(procCoefficient, damageSource);
    dc_.damage = damage;
    dc_.direction = distance > 1e-5f ? to / distance : engine::Vector3::zero;
    enemy->DamageFromPlayerOther(dc_);
    ReleaseToPool();
    return;
  }
  const float step = std::min(distance, speed * MyTime::deltaTime);
  transform().SetPosition(transform().position() + to / distance * step);
}

void ItemProjectile::ReleaseToPool() {
  gameObject().SetActive(false);
  if (std::shared_ptr<GameObjectPool> p = pool.lock()) p->Release(&gameObject());
}
