#pragma once
// Projectiles that damage every enemy in a blast at one moment: the exploding shot (the struck
// enemy takes the full hit, its neighbours three quarters), the die (its roll adds to the weapon's
// own damage; a six is announced) and the mine (dropped at the player, it blows when an enemy
// comes near). Blast effects are throttled per weapon; the damage never is.
#include <string>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "engine/core/event.h"

namespace engine {
class Rigidbody;
}

class ProjectileExploding : public ProjectileBasic {
 public:
  float explosionRadius = 5;  // before the attack size
  float fxCooldown = 0.06f;   // least game time between two blast effects of one weapon
  engine::Handle<engine::GameObject> explosionEffect;
  bool exploded = false;

  bool TryInit(int index) override;
  bool CheckCollision(engine::Collider& collider, engine::Vector3 normal) override;
  void Hitscan(engine::Collider& collider);
};

class ProjectileDice : public ProjectileBasic {
 public:
  float explosionRadius = 5;
  engine::Handle<engine::GameObject> diceFx, diceFx6;
  engine::Handle<engine::GameObject> rotator;  // carries the random spinner, when there is one
  float fxCooldown = 0.06f;
  float maxScale = 2.5f;
  int diceRoll = 1;
  std::string explosionFxName = "diceFx";
  std::string explosionFxName6 = "diceFx6";

  // Once for every six rolled, by any die.
  static inline engine::Event<> A_RollSix;

  bool TryInit(int index) override;
  bool CheckCollision(engine::Collider& collider, engine::Vector3 normal) override;
  void Hitscan(engine::Collider& collider);
};

// Drops at the player, grows in over scaleInTime, then checks every checkInterval for an enemy
// within checkRadius and blows with its own projectile radius. Unvisited it times out quietly.
class ProjectileMines : public ProjectileBase {
 public:
  engine::Handle<engine::Rigidbody> rb;
  float checkInterval = 0.5f;
  float nextCheckTime = 0;
  float checkRadius = 2;
  float scaleInTime = 0.5f;
  float spawnedAtTime = 0;
  float scaleMultiplier = 1;

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return engine::Vector3::zero; }
  void StepMovement() override {}
  void MyFixedUpdate() override;
  void MyUpdate() override {}
  void FindMovementDirection() override {}
  void Explode();
  void Timeout() {}
  // The scale-in replaces the base's frame entry (so it also runs while paused).
  void Update() override;

  // clamp(1 + (attack size - 1) x 0.3, 1, 3).
  static float ScaleMultiplier(float attackSize);
};
