#pragma once
// The pooled attack object of a non-aura weapon (one pool per weapon kind). One use of the weapon
// takes one: it fires the weapon's projectiles in a burst, one per burst interval (or up to
// maxNumProjectilesWithoutInterval in one step when the interval is 0), and returns to its pool
// the weapon's duration + 0.5 s after the burst. Projectiles keep their reference to it and go
// back to the weapon's projectile pool through it, also after it returned to its own pool.
//
//   pooled -> taken and placed (player + spawnOffset) -> bursting -> attackDone (waits) -> pooled
#include <functional>
#include <memory>

#include "combat/enemy_targeting.h"
#include "combat/projectile_base.h"
#include "core/pools/pool_components.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"

class WeaponBase;

// An instance event that a copy of its object starts without listeners.
struct CopyFreshEvent : engine::Event<> {
  CopyFreshEvent() = default;
  CopyFreshEvent(const CopyFreshEvent&) : engine::Event<>() {}
  CopyFreshEvent& operator=(const CopyFreshEvent&) { return *this; }
};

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
  engine::Handle<engine::Transform> player;  // the player root
  float damageMultiplier = 1;
  bool attackDone = false;
  bool isAttacking = false;
  float expirationTime = 0;  // game time at which a finished attack goes back to its pool
  float timer = 0;           // since the last spawn of the burst
  int attackQuantity = 0;
  int attackQuantityCurrent = 0;  // spawned so far, also the next projectile index
  float burstInterval = 0;
  // The close-enemy gate's last and current check.
  EnemyScanContainer lastCheckSphere;
  EnemyScanContainer reuseContainer;
  bool lastWasSkip = false;
  engine::Handle<engine::GameObject> muzzle;  // the muzzle-flash object once made

  // After each projectile spawn of this attack.
  CopyFreshEvent A_SpawnedProjectile;
  // For every projectile that initialised successfully.
  static inline engine::Event<ProjectileBase*> A_SpawnedProjectileSuccessfully;
  // Shows a hit effect from prefabHit; installed by the effects hub. Not installed: nothing shown.
  static inline std::function<void(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, const WeaponAttack&,
                                   bool useSfx)>
      enemyHitEffect;

  void SetAttack(WeaponBase* weapon, engine::Transform* attackingPlayer, float multiplier);
  // A new burst: the first projectile comes in the first step.
  void StartAttackNoCoroutine();
  void FixedUpdateAttack();
  void StopAttackNoCoroutine();
  // The weapon's own spawn of one projectile; a skipped or dropped spawn still counts.
  virtual void SpawnProjectile(int index);
  // 1 + projectileSizeMultiplier x (attack size multiplier - 1).
  float GetSize() const;
  engine::Quaternion GetProjectileRotation() const;
  // The player's position + up x spawnOffset.y (the other offsets only place the attack object).
  engine::Vector3 GetProjectilePosition() const;
  // Prepares the muzzle object for a burst; installed by the effects with the muzzle flash.
  static inline std::function<void(engine::GameObject& muzzle, int quantity, float burstInterval)> setMuzzle;
  // Muzzle flash (throttled per weapon kind) and the spawn event.
  void SuccessfullySpawnedProjectile(ProjectileBase& projectile);
  void ProjectileDone(ProjectileBase& projectile);
  void ProjectileHit(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, bool useSfx);
  void AttackTimeout();

  void FixedUpdate() override { FixedUpdateAttack(); }
  void Update() override;

 private:
  // The close-enemy gate: true when this spawn is to be skipped.
  bool SkipForNoCloseEnemies(float range);
};

// A pooled hit effect; it returns itself `timeout` seconds (engine time) after it has played.
class AttackHit : public engine::Component {
 public:
  float timeout = 0.5f;
  engine::Handle<engine::ParticleSystem> ps;  // its effect
  std::weak_ptr<GameObjectPool> pool;  // set by whoever takes it
  // The clip its sound plays on an enemy or on anything else.
  engine::Handle<engine::AudioClip> enemyHitSfx, wallHitSfx;
  bool lastHitEnemy = false, lastUsedSfx = false;

  // Plays the hit's sound with `clip` as its first clip (none: the sound's own clips); the effects
  // layer installs it, since the sound components sit above combat. Without it a hit is silent.
  static inline std::function<void(AttackHit& hit, engine::AudioClip* clip)> playSfx;

  static void Declare(engine::TypeBuilder& t);
  // Plays the effect (its effect player, with its sound when useSfx) and schedules the return; a
  // timeout that is not positive is an error and the hit is not released.
  void Play(bool hitEnemy, bool useSfx);
  void ReleaseToPool();
};
