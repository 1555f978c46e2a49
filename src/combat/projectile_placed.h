#pragma once
// Projectiles that do their work where they are placed and then only wait for their timeout: the
// blood-magic burst at an enemy's feet, the lightning bolt that chains on from its target, and the
// flamewalker's fire field laid behind the player.
#include <cstdint>
#include <string>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"

class Enemy;
class Firefield;

class ProjectileBloodMagic : public ProjectileBase {
 public:
  engine::Handle<Enemy> target;
  // The life of the target the burst stands on: a pooled enemy that comes back is another enemy,
  // and the burst stays where its own target died.
  uint32_t targetId = 0;

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return engine::Vector3::zero; }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override;
  void FindMovementDirection() override {}
};

class ProjectileLightningBolt : public ProjectileBase {
 public:
  static constexpr float bounceRangePerSize = 7;
  static constexpr float bounceProcCoefficient = 0.5f;

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override { return engine::Vector3::zero; }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  void FindMovementDirection() override {}
};

class ProjectileFirefield : public ProjectileBase {
 public:
  engine::Handle<Firefield> firefield;
  std::string damageSource = "Flamewalker";

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override { return engine::Vector3::zero; }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  bool CheckCollision(engine::Collider& collider, engine::Vector3 normal) override {
    (void)collider, (void)normal;
    return false;
  }
  void FindMovementDirection() override {}
  void CheckDamage() {}
};
