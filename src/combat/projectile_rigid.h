#pragma once
// Projectiles the physics engine moves through a rigid body: the poison flask, lobbed on a
// ballistic arc at where its target will be and bursting on the first enemy, ground or object it
// touches; and the whirlwind, which slides from the player's feet towards its target through the
// world (a trigger body without gravity), hitting each enemy at most once every half second.
#include <unordered_map>
#include <vector>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"

namespace engine {
class Rigidbody;
}

class ProjectilePoisonFlask : public ProjectileBase {
 public:
  // Stacks one burst adds to one enemy at most: far above any value an upgrade reaches, and a
  // bound on the work of a huge or infinite multiplier.
  static constexpr int maxPoisonStacksPerBurst = 1000;
  static constexpr float outOfReachAngle = 0.17453292f;  // 10 degrees

  engine::Handle<engine::Rigidbody> rb;
  float defaultProjectileRadius = 0.6f;
  float maxProjectileSpeed = 40;  // units per second
  float explosionRadius = 5;
  // The burst effect: a child of the flask until its first burst, then a free object that every
  // later burst of this flask moves and replays.
  engine::Handle<engine::GameObject> effect;
  engine::Vector3 explosionSizeDefault;

  static std::vector<engine::Collider*>& EnemyCollidersBuffer();

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override;
  void StepMovement() override;
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  bool HitEnemy(engine::Collider& collider, engine::Vector3 normal) override;
  void HitOther(engine::Collider& collider, engine::Vector3 normal) override;
  void FindMovementDirection() override {}

  float GetSpeed() const;
  float GetExplosionRadius() const;
  float GetPoisonDuration() const;
  int GetNumPoisonStacks() const;
  void ExplodeFlask();

  // The launch angle for speed v at horizontal distance x and height y under gravity g: the
  // flatter of the two arcs, 10 degrees when out of reach; finite for every finite input.
  static float LaunchAngle(float v, float x, float y, float g);
};

class ProjectileWhirlwind : public ProjectileBase {
 public:
  engine::Handle<engine::Rigidbody> rb;
  std::unordered_map<const engine::Collider*, float> enemyHitCooldowns;
  float hitCooldown = 0.5f;
  engine::Vector3 startDirection;
  float speed = 0;  // units per second
  float nextCheckDamageTime = 0;

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override { return startDirection; }
  void StepMovement() override;
  void MyFixedUpdate() override { CheckRadiusDamage(); }
  void MyUpdate() override {}
  bool CheckCollision(engine::Collider& collider, engine::Vector3 normal) override;
  void FindMovementDirection() override {}

  void CheckRadiusDamage();
  engine::Vector3 GetRaycastPosition() const;
  bool HitEnemy(engine::Collider& collider);
};
