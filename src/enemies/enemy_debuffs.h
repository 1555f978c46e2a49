#pragma once
// The debuff kinds. Each object lives in its kind's pool and is reset in place when taken again;
// the hit records of burn and bloodmark belong to their objects, so ticking allocates nothing.
#include <string_view>

#include "core/data/damage_container.h"
#include "enemies/enemy_debuff.h"
#include "engine/core/event.h"

// Damage every tick by stacks, at least 1 per stack.
class DebuffPoison : public EnemyDebuff {
 public:
  static constexpr std::string_view poisonDamageSource = "Poison";
  static inline int numPoisonedEnemies = 0;

  int stacks = 0;

  EDebuff GetDebuffType() const override { return EDebuff::Poison; }
  void AddStacks(int numStacks) override { stacks += numStacks; }
  int GetStacks() const override { return stacks; }
  void OnAdded() override { numPoisonedEnemies += 1; }
  void OnRemove(bool) override { numPoisonedEnemies -= 1; }
  void OnResetState() override { stacks = 0; }
  void MyTick() override;

  // stacks x DamageMultiplier x PoisonDamageMultiplier (without the per-stack floor of the tick).
  static float GetPoisonDamagePerTick(int stacks);
  // The poison damage still to come, for a health bar.
  float GetDamageForHpBar() const;

 private:
  float TickDamage() const;
  DamageContainer dc_;
};

// One hit per second (every other tick, from the first).
class DebuffFire : public EnemyDebuff {
 public:
  static constexpr std::string_view damageSource = "Burn";
  static constexpr float baseDamageFactor = 0.85f;

  DamageContainer dc{0, damageSource};
  bool canDamage = false;

  EDebuff GetDebuffType() const override { return EDebuff::Burn; }
  void OnRemove(bool) override {}
  void OnResetState() override { canDamage = false; }
  void MyTick() override;
  static float GetDamage();
};

// Slows the steering to 30 % while active.
class DebuffIce : public EnemyDebuff {
 public:
  static constexpr float slowMultiplier = 0.3f;
  static inline int numFrozenEnemies = 0;

  EDebuff GetDebuffType() const override { return EDebuff::Freeze; }
  void OnAdded() override;
  void OnRemove(bool) override;
};

// Stops the steering and the turning while active.
class DebuffStun : public EnemyDebuff {
 public:
  EDebuff GetDebuffType() const override { return EDebuff::Stun; }
  void OnAdded() override;
  void OnRemove(bool) override;
};

// Banks every accepted hit (in Enemy::echoDamage) and deals the sum when it ends; an enemy that
// dies or leaves for the pool drops the bank.
class DebuffEcho : public EnemyDebuff {
 public:
  EDebuff GetDebuffType() const override { return EDebuff::Echo; }
  void OnRemove(bool fromDeath) override;
};

// Stores 0.75 x base damage per stack and deals it all at once: as soon as it is enough to kill,
// else when the mark ends.
class DebuffBloodmark : public EnemyDebuff {
 public:
  static constexpr std::string_view damageSource = "Bloodmark";
  static constexpr float baseDamageMultiplier = 0.75f;
  static constexpr float defaultDuration = 4;

  int stacks = 0;
  float damage = 0;
  DamageContainer dc{0, damageSource};
  bool isDone = false;
  bool isSubscribed = false;

  ~DebuffBloodmark() override { Unsubscribe(); }

  EDebuff GetDebuffType() const override { return EDebuff::Bloodmark; }
  void AddStacks(int numStacks) override;
  int GetStacks() const override { return stacks; }
  void OnAdded() override;
  void OnRefresh() override {
    if (isDone) ticksLeft = 0;
  }
  void OnRemove(bool fromDeath) override;
  void OnResetState() override {
    stacks = 0;
    damage = 0;
    isDone = false;
  }
  float GetDamage() const { return damage; }

 private:
  void OnEnemyDamaged(Enemy* enemy, DamageContainer& hit);
  void Unsubscribe();
  engine::Handle<Enemy> subscribedTo_;
  engine::Event<Enemy*, DamageContainer&>::Token token_ = 0;
};
