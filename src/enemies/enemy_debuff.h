#pragma once
// One timed condition on one enemy, counted in debuff ticks. Objects are pooled by the debuff
// factory per kind and reset when taken again.
#include "enemies/debuff_type.h"

class Enemy;

class EnemyDebuff {
 public:
  virtual ~EnemyDebuff() = default;

  Enemy* enemy = nullptr;  // valid only while attached; the enemy detaches it before release
  int ticksLeft = 0;

  virtual EDebuff GetDebuffType() const = 0;
  virtual void OnRemove(bool fromDeath) = 0;
};
