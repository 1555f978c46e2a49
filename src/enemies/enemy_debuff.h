#pragma once
// One timed condition on one enemy, counted in debuff ticks. Objects are pooled by the debuff
// factory per kind and reset when taken again.
#include "enemies/debuff_type.h"
#include "engine/core/handle.h"

class Enemy;

class EnemyDebuff {
 public:
  virtual ~EnemyDebuff() = default;

  engine::Handle<Enemy> enemy;  // the enemy it is attached to; cleared when it returns to its pool
  int ticksLeft = 0;

  virtual EDebuff GetDebuffType() const = 0;
  virtual void OnRemove(bool fromDeath) = 0;
};
