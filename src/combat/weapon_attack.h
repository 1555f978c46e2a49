#pragma once
// The pooled attack object of a non-aura weapon (one pool per weapon kind) and the projectile and
// hit-effect components that the stage's pools hand out. The burst that fires the projectiles,
// the projectiles' flight and the hit effects grow on these.
#include "engine/core/core.h"

class MyPlayer;
class WeaponBase;

class WeaponAttack : public engine::Component {
 public:
  engine::Handle<engine::GameObject> prefabProjectile;  // template of the projectile pool
  engine::Handle<engine::GameObject> prefabMuzzle;      // may be none
  engine::Handle<engine::GameObject> prefabHit;         // may be none
  float projectileSizeMultiplier = 1;
  int maxNumProjectilesWithoutInterval = 80;
  float muzzleCooldown = 0.1f;

  // Set at every use. The weapon belongs to the run's inventory, which outlives the stage.
  WeaponBase* weaponBase = nullptr;
  engine::Handle<MyPlayer> player;
  float damageMultiplier = 1;
  bool attackDone = false;
  bool isAttacking = false;
  float expirationTime = 0;  // game time at which a finished attack goes back to its pool
  float timer = 0;           // since the last spawn of the burst
  int attackQuantity = 0;
  int attackQuantityCurrent = 0;
  float burstInterval = 0;

  void SetAttack(WeaponBase* weapon, MyPlayer* attackingPlayer, float multiplier);
  // A new burst: the first projectile comes in the first step.
  void StartAttackNoCoroutine();
};

class ProjectileBase : public engine::Component {
 public:
  WeaponBase* weaponBase = nullptr;
  engine::Handle<WeaponAttack> weaponAttack;
  int projectileIndex = 0;
};

// A pooled hit effect; it returns itself when it has played.
class AttackHit : public engine::Component {};
