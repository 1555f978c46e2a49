#pragma once
// One timed condition on one enemy, counted in debuff ticks of 0.5 s. Objects are pooled by the
// debuff factory per kind and reset when taken again.
#include <functional>

#include "enemies/debuff_type.h"
#include "engine/core/handle.h"

class Enemy;
struct DamageContainer;

struct DebuffUtility {
  static constexpr int debuffTicksPerSecond = 2;
  static constexpr float debuffCooldownSeconds = 0.5f;  // the tick period
  // The player's base damage (burn and bloodmark hits scale with it). The player sits above the
  // enemies, so the run layer installs this at boot; without it the starting base damage holds.
  static inline std::function<float()> playerBaseDamage;
  static constexpr float defaultPlayerBaseDamage = 8;
  static float PlayerBaseDamage() { return playerBaseDamage ? playerBaseDamage() : defaultPlayerBaseDamage; }
};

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
  virtual int GetStacks() const { return 0; }
  virtual void OnAdded() {}
  virtual void OnRefresh() {}
  // Back to a fresh state when taken from the pool.
  virtual void OnResetState() {}

  void Tick() {
    MyTick();
    ticksLeft -= 1;
  }
  bool IsDone() const { return ticksLeft <= 0; }
  // Attaches to the enemy and starts: the stacks added and the ticks set (AddStacks and OnRefresh
  // run before OnAdded).
  void Set(Enemy& target, const DamageContainer* dc, float duration, int stacks);
  void ResetState() {
    ticksLeft = 0;
    OnResetState();
  }
  void RefreshTimeout(float duration) { ticksLeft = GetTicks(duration); }
  // Adds the stacks and extends to at least `duration`; a refresh never shortens a debuff.
  void Refresh(float duration, int stacks);
  // Ticks of a duration: the player's DurationMultiplier x 2 per second, rounded half to even.
  static int GetTicks(float duration);
};
