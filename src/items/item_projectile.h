#pragma once
// A pooled homing item projectile: the ghosts, the energy core's orbs and the harvested souls. It
// rises from its launch point in a loose upward spray, curves toward a random enemy near it, hits
// the first enemy it touches with one record of the player's other damage (crit and pre-attack
// items apply, and on-hit items fire from it) and goes back to its pool. Without a target it
// drifts around the player until its life runs out. It steps once per unpaused physics step.
#include <memory>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/pools/pool_components.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class Enemy;
namespace engine {
class Collider;
struct RaycastHit;
}  // namespace engine

class ItemProjectile : public engine::Component {
 public:
  // ---- Template values
  bool ignoreGroundCollision = false;  // true: ground and object colliders do not stop it
  float projectileSpeed = 0.5f;        // m per physics step, before the player's speed multiplier
  float projectileRadius = 0.5f;       // m, of the overlap test and of the sweep

  // ---- One flight
  float damage = 0;  // handed to the record builder, before the player's stats
  float spawnedAtTime = 0;
  float finalProjectileSpeed = 0;  // m per physics step
  float upTime = 0.4f;             // s of game time of the rising phase
  float expirationTime = 0;        // game time at which it ends by itself
  std::string damageSource;
  int projectileIndex = 0, projectilesCount = 0;
  float range = 0;  // enemies are searched within half of it
  engine::Vector3 startDirection;
  engine::Vector3 lastDirection;
  // Kept from flight to flight on purpose: a pooled projectile starts steering from its last
  // flight's target, direction and search time.
  engine::Handle<Enemy> targetEnemy;
  engine::Vector3 currentDir;
  float nextFindTime = 0;
  float procCoefficient = 0;
  // The record of the last hit (the player's shared other-damage record); none before the first.
  DamageContainer* reuseDc = nullptr;
  std::weak_ptr<GameObjectPool> projectilePool;  // not owned; none: deactivated, not released

  static constexpr float findTargetInterval = 0.5f;  // s of game time between searches
  static constexpr float driftRadius = 8;            // m around the player, without a target

  // Callers take the object from its pool and then launch it.
  void Set(engine::Vector3 pos, float damage, float procCoefficient, const std::string& damageSource,
           const std::shared_ptr<GameObjectPool>& projectilePool, int projectileIndex, int totalProjectiles,
           float duration, float range);
  void AddDamage(float extra) { damage += extra; }

  void FixedUpdate() override;
  void CheckTimeout();
  void FindTarget();
  bool HitEnemy(engine::Collider& collider, engine::Vector3 normal);
  void HitOther(engine::Collider& collider, engine::Vector3 normal);

  virtual void Init() {}
  virtual void Step() { StepAttackMovement(); }
  virtual engine::Vector3 GetMovementDirection();
  virtual void StepAttackMovement();
  virtual void CheckSpawnCollision();
  virtual bool CheckCollision(engine::Collider* collider, engine::Vector3 normal);
  virtual void ProjectileDone();

  static std::vector<engine::RaycastHit>& RaycastBuffer();  // one hit, shared by every projectile
};

// The energy core's hovering orb: declared with its hover and orbit state, but its steps do
// nothing and no template carries it.
class ItemProjectileOrb : public ItemProjectile {
 public:
  float startTime = 0, hoverTime = 0, offsetTime = 0, spinSpeed = 0, currentAngle = 0, moveTimer = 0;
  engine::Vector3 offset;
  engine::Handle<engine::Transform> orbitTarget;
  engine::Vector3 defaultScale{1, 1, 1};
  bool fired = false;
  engine::Handle<engine::GameObject> fireSfx;
  engine::Vector3 movementDirection;

  void Init() override {}
  void Step() override {}
  engine::Vector3 GetMovementDirection() override { return engine::Vector3::zero; }
  void ProjectileDone() override {}
  void FireOrb() {}
  void StepHoverMovement() {}
};
