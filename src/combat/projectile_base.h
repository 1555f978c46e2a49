#pragma once
// The projectiles a weapon attack fires: pooled objects with one component derived from
// ProjectileBase. The base takes the flight's parameters from the weapon at spawn (bounce budget,
// lifetime, speed, radius), runs the step order (own work, move with a sphere cast ahead,
// timeout), applies the collision rules (ground and objects versus enemies), hits enemies through
// the shared damage record, keeps the bounce and pierce books, reflects off walls and returns the
// object to its weapon's pool.
//
//   pooled -> taken, placed, Set -> flying -> done (final hit, no new direction, wall without
//   bounce, timeout, or TryInit refused) -> inactive in the weapon's projectile pool
//
// Speed is a distance per physics step (no dt). A paused game clock freezes everything here; the
// lifetime is game time, so it resumes where it stopped.
#include <cstdint>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

class Enemy;
class WeaponAttack;
class WeaponBase;
namespace engine {
class Collider;
struct Collision;
struct RaycastHit;
}  // namespace engine

class ProjectileBase : public engine::Component {
 public:
  WeaponBase* weaponBase = nullptr;  // the run's inventory owns it and outlives the stage
  engine::Handle<WeaponAttack> weaponAttack;
  int projectileIndex = 0;
  float damageMultiplier = 1;
  float projectileRadius = 0.5f;     // the template's radius until the first spawn
  float baseProjectileRadius = 0;    // the template's radius, kept across flights
  engine::Vector3 direction;         // kept by the concrete class; a wall reflection writes it
  int64_t bounces = 0;
  int64_t maxBounces = 0;
  bool timedOut = false;
  float expirationTime = 0;
  float projectileSpeed = 0;         // distance per physics step
  engine::Handle<engine::Collider> lastHitEnemy;
  std::vector<engine::Handle<engine::Collider>> hitEnemies;  // pierced this flight

  // Every weapon hit writes one info line to the log while set.
  static inline bool logHits = true;
  // The sphere cast's results: room for every pooled enemy plus one.
  static std::vector<engine::RaycastHit>& RaycastBuffer();

  // ---- Spawn and end ----------------------------------------------------------------------
  // Called by the attack once the object is active, placed and scaled: resets the flight, aims
  // (TryInit; refused: back to the pool), announces the spawn and hits what overlaps already.
  void Set(WeaponBase* weapon, WeaponAttack* attack, int index);
  // Only while active, so calling it twice is harmless.
  void ProjectileDone();
  float GetDuration() const;
  void CheckTimeout();

  // ---- Virtual slots ----------------------------------------------------------------------
  virtual bool TryInit(int index) = 0;
  virtual void CheckSpawnCollision();
  virtual engine::Vector3 GetMovementDirection() = 0;
  virtual void StepMovement();
  virtual void MyFixedUpdate() = 0;
  virtual void MyUpdate() = 0;
  // "Ground" or "Object": HitOther, true. "Enemy": HitEnemy. Any other layer: false.
  virtual bool CheckCollision(engine::Collider& collider, engine::Vector3 normal);
  virtual bool HitEnemy(engine::Collider& collider, engine::Vector3 normal);
  virtual void FindMovementDirection() = 0;
  virtual void HitOther(engine::Collider& collider, engine::Vector3 normal);

  // Engine entry points; nothing while the game clock is paused.
  void FixedUpdate() override;
  void Update() override;

 protected:
  // Normalised, zero when 1e-5 long or shorter.
  static engine::Vector3 Normalized(engine::Vector3 v);
  // Hands the overlapping enemies to CheckCollision in turn until one takes the hit.
  bool CheckOverlappingEnemies();
  const WeaponAttack* Attack() const { return weaponAttack.get(); }

 private:
  int groundLayer_ = -1, objectLayer_ = -1, enemyLayer_ = -1;
  bool Pierced(const engine::Collider& collider) const;
};

// A straight shot toward the enemy its burst index picks; after an enemy hit in bounce mode it
// turns to the next target.
class ProjectileBasic : public ProjectileBase {
 public:
  engine::Handle<Enemy> currentTarget;

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override;
  void FindMovementDirection() override;
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  // Contacts from the template's own collider, when it has one.
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
};

// Follows its target: the direction is recomputed every step.
class ProjectileHoming : public ProjectileBase {
 public:
  engine::Handle<Enemy> enemyTarget;

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override;
  void FindMovementDirection() override;
  void DestroySelf() { ProjectileDone(); }
  bool HasBounces() const { return bounces < maxBounces; }
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
};

// Placeholder component of the explosive templates; its operations do nothing.
class ProjectileExplosion : public engine::Component {
 public:
  engine::Handle<WeaponAttack> weaponAttack;
  engine::Handle<engine::GameObject> collisionEffect;
  engine::Vector3 effectPos;
  engine::Vector3 effectDir;
  bool useAudio = true;
  void Set(WeaponAttack* attack, float radius, engine::Vector3 position, float defaultRadius) {
    (void)attack, (void)radius, (void)position, (void)defaultRadius;
  }
  void CheckZone(WeaponBase* weapon, float radius, engine::Handle<engine::GameObject> hitEffect) {
    (void)weapon, (void)radius, (void)hitEffect;
  }
  void SpawnEffect() {}
};

class ProjectileUtility {
 public:
  // Projectile speed + size multiplier x 0.25.
  static float GetArrowSpeed(const WeaponBase& weaponBase);
  // The speed to take off per 0.02 s step so an arrow comes to rest as its duration ends.
  static float GetArrowSpeedReduction(const WeaponBase& weaponBase);
};
