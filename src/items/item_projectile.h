#pragma once
// A pooled homing item projectile (the ghosts): it flies from where it was launched toward the
// nearest living enemy within its range, hits it once with its damage and goes back to its pool;
// with nothing in range it drifts until its time runs out.
#include <memory>
#include <string>

#include "core/data/damage_container.h"
#include "core/pools/pool_components.h"
#include "engine/core/core.h"

class Enemy;

class ItemProjectile : public engine::Component {
 public:
  float speed = 12;  // m per second of game time
  float hitDistance = 1;

  float damage = 0;
  float procCoefficient = 1;
  std::string damageSource;
  float range = 30;
  float endTime = 0;  // game time it goes back
  int projectileIndex = 0, totalProjectiles = 1;
  std::weak_ptr<GameObjectPool> pool;
  engine::Handle<Enemy> target;

  void Set(engine::Vector3 pos, float damageValue, float procCoefficientValue, const std::string& source,
           const std::shared_ptr<GameObjectPool>& projectilePool, int index, int total, float duration,
           float rangeValue);
  void AddDamage(float extra) { damage += extra; }
  void ReleaseToPool();
  void Update() override;

 private:
  Enemy* FindTarget() const;
  DamageContainer dc_;
};
