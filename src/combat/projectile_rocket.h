#pragma once
// The homing rocket: it leaves upwards in a slightly random direction, bends towards its target
// over its first moments, flies into the first enemy, ground or object in its way and bursts with
// one hit on that enemy and an explosion effect (the effect hurts nobody). Item and effect code
// launch rockets from the generic rocket pool with a fixed damage; the Rockets weapon launches the
// one that sits on its projectile's object, so finishing that projectile also stops the rocket.
//
//   idle -> Set (may burst at once inside an enemy) -> flying -> hit, 3 s out, or projectile done
#include <string>
#include <vector>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "core/data/damage_container.h"

class Enemy;

class Rocket : public engine::Component {
 public:
  static constexpr float lifetime = 3;
  static constexpr float findTargetInterval = 0.5f;
  static constexpr float findTargetRadius = 30;

  float damage = 0;
  float spawnedAtTime = 0;
  float projectileSpeed = 0;  // distance per physics step
  float projectileRadius = 0.4f;
  float upTime = 0.5f;
  float expirationTime = 0;
  WeaponBase* weaponBase = nullptr;
  bool useGenericPool = false;
  std::string damageSource;
  CopyFreshEvent A_ProjectileDone;
  engine::Vector3 startDirection;
  engine::Vector3 lastDirection = engine::Vector3::up;
  // Kept across launches on purpose: a reused rocket homes on its previous target while that one
  // lives, and starts its smoothing from its previous flight's direction.
  engine::Handle<Enemy> targetEnemy;
  engine::Vector3 currentDir;
  float nextFindTime = 0;
  float procCoefficient = 0;
  DamageContainer reuseDc{0, ""};

  static std::vector<engine::RaycastHit>& RaycastBuffer();

  void Set(engine::Vector3 pos, float damage, float procCoefficient, WeaponBase* weaponBase, bool useGenericPool,
           const std::string& damageSource);
  void SetTarget(Enemy* enemy) { targetEnemy = enemy; }
  engine::Vector3 GetMovementDirection();
  void FindTarget();
  void CheckTimeout();
  void ProjectileDone();
  bool HitEnemy(engine::Collider& collider, engine::Vector3 normal);
  void HitOther(engine::Collider& collider, engine::Vector3 normal);

  virtual void StepMovement();
  virtual void CheckSpawnCollision();
  virtual bool CheckCollision(engine::Collider& collider, engine::Vector3 normal);

  void FixedUpdate() override;
};

class ProjectileRocket : public ProjectileBase {
 public:
  engine::Handle<Rocket> rocket;
  std::string damageSource = "Rockets";

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override { return engine::Vector3::zero; }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  void FindMovementDirection() override {}
  void OnRocketDone() { ProjectileDone(); }

  void Awake() override;
  void OnDestroy() override;
};
