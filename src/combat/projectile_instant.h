#pragma once
// Weapons that deal all their damage the moment they are spawned: the shotgun's cone blast (weaker
// toward its far end), the sniper's hit-scan line through every enemy on it (with a fast visible
// bullet and a mark where the line meets the ground) and the scythe's sweep, which an elite kill
// makes big once.
#include <vector>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "engine/core/handle.h"

// Where the shotgun and the sniper aim: the aim mode's camera ray, else the targeted enemy, else
// where the player's model faces.
class InstantAim {
 public:
  static engine::Vector3 ShootingPosition(const WeaponBase& weapon);
  static engine::Vector3 GetAttackDir(ProjectileBase& projectile, const WeaponBase& weapon,
                                      int projectileIndex);
};

class ProjectileShotgun : public ProjectileBase {
 public:
  // The pellets shown by the blast's particles: clamp(trunc(sum) + 2, 1, 20).
  static int PelletCount(float projectileSum);

  float forwardOffset = 0;
  engine::Vector3 attackDir{0, 0, 1};
  int shownPellets = 0;  // what the pellet particles were last told to burst

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return attackDir; }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override {}
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override {}

  void SetBurstCount();
  void CheckZone(WeaponBase* weapon);
  // trunc(player Projectiles + weapon Projectiles) - 1.
  int GetRawQuantity() const;
  float GetRange() const { return projectileRadius; }
  float GetRadius() const { return projectileRadius; }
  // 1 at a fifth of the radius or closer, 0 at the radius, linear between; 0 for radius 0.
  static float Falloff(float dist, float radius);
};

class ProjectileSniper : public ProjectileBase {
 public:
  engine::Vector3 attackDir{0, 0, 1};
  float bulletSpeed = 800;  // units per second of the visible bullet
  float maxDistance = 999;
  float distTravelled = 0;
  bool hasHitRaycast = false;
  engine::Vector3 hitPoint, hitNormal;
  engine::Handle<engine::GameObject> lastMark;  // the bullet mark placed by this shot, if any

  // Shared by every sniper shot: room for every pooled enemy plus one.
  static std::vector<engine::RaycastHit>& RaycastBuffer();

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return attackDir; }
  void StepMovement() override {}
  void MyFixedUpdate() override {}
  void MyUpdate() override;
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override {}

  void Hitscan(WeaponBase* weapon, float radius);
};

class ProjectileScythe : public ProjectileBase {
 public:
  struct MeleeHit {
    engine::Vector3 pos;
    engine::Vector3 dir;
  };
  static constexpr float effectDelay = 0.1f;

  // The big sweep is shared by every scythe; a new run's inventory clears the armed flag.
  static inline bool nextHitIsBig = false;
  static inline float nextBigHitReadyTime = 0;

  engine::Vector3 colliderOffset{0, 0, 0.5f};
  float bigHitMultiplierSize = 1.5f;
  float bigHitMultiplierDamage = 2;
  float bigHitCooldown = 2;
  bool isThisHitBig = false;
  engine::Color defaultColor{1, 1, 1, 1};
  engine::Color bigHitColor{1, 0.15f, 0.1f, 1};
  engine::Color startColor{1, 1, 1, 1};  // what the sweep's particles start with
  std::vector<MeleeHit> effectHits;
  bool useAudio = true;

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
  void SpawnEffect();

 private:
  void Follow();
};
