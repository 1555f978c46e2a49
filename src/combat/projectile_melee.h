#pragma once
// Swings that strike in a zone near the player instead of flying. The hero sword swings toward its
// target and sends a wave on along the swing; the corrupt sword swings where the player faces,
// sends its wave backwards and hits harder the lower the player's health; the katana jumps onto its
// target; the plain swing hits its zone and shows the hits a moment later.
//
// Sword speeds are units per second on the game clock. A zone hits once, at spawn; the sword wave
// hits during its first 0.3 s while its visual flies on until the swing times out.
#include <vector>

#include "combat/projectile_base.h"
#include "engine/core/handle.h"

class ProjectileHeroSword : public ProjectileBase {
 public:
  engine::Handle<engine::GameObject> movingProjectile;  // the wave's visual; without it no swing
  engine::Vector3 movingProjectileDir;
  engine::Vector3 hitboxPos;
  engine::Quaternion movingProjectileRotation = engine::Quaternion::identity;
  float movingProjectileDuration = 0.3f;
  float startTime = 0;
  engine::Vector3 colliderOffset{0, 0, 0.5f};  // (right, up, forward) of the swing, x attack size
  float forwardOffset = 0;
  engine::Vector3 posOffset;
  float actualProjectileSpeed = 0;
  // This swing's own hit book (zone and wave together), apart from the base's pierce book.
  std::vector<engine::Handle<engine::Collider>> hitEnemies;
  engine::Vector3 movingProjectilePosition;

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return movingProjectileDir; }
  void StepMovement() override {}
  void MyFixedUpdate() override;
  void MyUpdate() override;
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override {}
  float GetRadius() const { return projectileRadius; }

  void CheckZone(WeaponBase* weapon, float radius);
  void CheckColliderCustom(engine::Collider* collider, float damageMultiplier);

 protected:
  // 1 for the hero sword; the corrupt sword's health factor.
  virtual bool DamageFactor(float& factor) const {
    factor = 1;
    return true;
  }
  // Places swing and wave; false when the swing cannot start.
  virtual bool Aim(int index);
  bool HasHit(const engine::Collider& collider) const;
};

class ProjectileCringeSword : public ProjectileHeroSword {
 public:
  // 3 at exactly 1 combined hp; else 0.4 + 1.85 x min(1 - OutQuad(hp / max), 1), at least 0.4.
  static float HealthFactor(int combinedHp, int combinedMaxHp);

 protected:
  bool DamageFactor(float& factor) const override;
  bool Aim(int index) override;
};

class ProjectileMelee : public ProjectileBase {
 public:
  struct MeleeHit {
    engine::Vector3 pos;
    engine::Vector3 dir;
  };
  static constexpr float effectDelay = 0.1f;

  engine::Vector3 colliderOffset{0, 0, 0.5f};
  float forwardOffset = 0;
  bool useAudio = true;
  std::vector<MeleeHit> effectHits;

  static void Declare(engine::TypeBuilder& t);

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return transform().forward(); }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override;
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override {}
  float GetRadius() const { return projectileRadius; }

  void CheckZone(WeaponBase* weapon, float radius, const engine::Handle<engine::GameObject>& hitEffect);
  // Every recorded hit's effect; only the first plays a sound.
  void SpawnEffect();
};

class ProjectileKatana : public ProjectileBase {
 public:
  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return transform().forward(); }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override {}
  float GetRadius() const { return projectileRadius; }

  void CheckZone(WeaponBase* weapon);
};
