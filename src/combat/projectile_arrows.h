#pragma once
// Projectiles that fly to their enemies:
//  - ProjectileArrow (the bow): a fan of arrows about the ground's normal, aimed by the burst's
//    first arrow at an enemy it can see within its stopping distance; each slows down by a fixed
//    amount per step and comes to rest as its duration ends.
//  - ProjectileBluetooth (the dagger): homes on one enemy after another, striking each it reaches.
// Both move by a distance per physics step.
#include "combat/projectile_base.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class Enemy;

class ProjectileArrow : public ProjectileBase {
 public:
  engine::Handle<engine::TrailRenderer> trailRenderer;
  float trailStartWidth = 0;
  // The current burst's aim, shared by all arrows and set by each burst's first arrow. Kept as it
  // is: two bursts in flight at once share it.
  static inline engine::Vector3 baseDir;
  float speedReduction = 0;

  // Degrees: the n arrows of a burst spread evenly from -S to +S, S = clamp(2.5 n, 0, 357.5).
  static float GetAngle(int projectileIndex, int maxIndex);

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override { return transform().forward(); }
  void MyFixedUpdate() override;
  void MyUpdate() override {}
  void FindMovementDirection() override {}
  float GetRadius() const { return projectileRadius; }
};

class ProjectileBluetooth : public ProjectileBase {
 public:
  engine::Handle<Enemy> target;
  engine::Handle<engine::GameObject> lastTarget;  // excluded from the next choice

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  // Towards the target's centre; zero without one or when it is 0.00001 away or closer.
  engine::Vector3 GetMovementDirection() override;
  void StepMovement() override;
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  bool HitEnemy(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override;
  void HitOther(engine::Collider&, engine::Vector3) override {}

  void HitTarget();
};
