#pragma once
// Enemy special attacks as the pools see them: the authored record, the pooled attack object and
// its pooled effect.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/text/enum.h"

class Enemy;

#define QR_EENEMYATTACK(X)                                                                              \
  X(RootSpikes, 0) X(StoneSpikes, 1) X(PoisonSpikes, 2) X(PoisonSpikeProjectiles, 3) X(CactusProjectile, 4) \
  X(SandPillar, 5) X(BanditSlice, 6) X(SniperShot, 7) X(GroundSlam, 8) X(MudSplash, 9) X(GhostBoss, 10)    \
  X(GhostBossSpike, 11) X(BonePillar, 12)
QR_ENUM(EEnemyAttack, int32_t, QR_EENEMYATTACK)

// One authored special attack of an enemy (read-only at run time).
struct EnemySpecialAttack {
  std::string attackName;                           // key of the pool of this attack's objects
  engine::Handle<engine::GameObject> attackPrefab;  // the attack object's template
  float attackChargeTime = 1;    // s of warning before the strike
  float attackRadius = 2;        // m
  float attackCooldown = 5;      // s after use
  float attackCooldownMax = 0;   // above attackCooldown: the cooldown is uniform in between
  float duration = 0;            // s, continuous attacks
  float nextSpecialAttackCooldown = 1;
  float triggerDistance = 20;    // m to the target at most
  float endLag = 0;              // s in the attack state after the charge
};

// The base of every pooled attack object.
class EnemySpecialAttackPrefab : public engine::Component {
 public:
  engine::Handle<engine::GameObject> attackEffectPrefab;  // the strike's effect; may be empty
  EEnemyAttack eAttack = EEnemyAttack::RootSpikes;        // key of its effect pool
  engine::Handle<Enemy> enemy;                            // the attacker, set at each use
  std::shared_ptr<const EnemySpecialAttack> specialAttack;

  virtual void Init() {}
  virtual void OnEnemyDied(Enemy* dead) { (void)dead; }
};

// On a pooled attack effect; it returns to the pool keyed by eAttack.
class EnemyAttackEffectPrefab : public engine::Component {
 public:
  EEnemyAttack eAttack = EEnemyAttack::RootSpikes;
  float aliveTime = 1;   // s, authored
  float returnTime = 0;  // game time
};
