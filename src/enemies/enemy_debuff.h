#pragma once
// One timed condition on one enemy, counted in debuff ticks of 0.5 s. Objects are pooled by the
// debuff factory per kind and reset when taken again.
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
  // The kind's work in one tick; the tick itself counts ticksLeft down afterwards.
  virtual void MyTick() {}
  virtual void AddStacks(int stacks) { (void)stacks; }
  virtual void OnRefresh() {}

  void Tick() {
    MyTick();
    ticksLeft -= 1;
  }
  bool IsDone() const { return ticksLeft <= 0; }
  // Adds the stacks and extends to at least `duration`; a refresh never shortens a debuff.
  void Refresh(float duration, int stacks);
  // Ticks of a duration: the player's DurationMultiplier x 2 per second, rounded half to even.
  static int GetTicks(float duration);
};
