#pragma once
// Thrown area projectiles: they are flung away from the player and then damage every enemy in
// their radius on a cooldown instead of hitting what they touch.
//  - ProjectileAxe: a fan of axes thrown to fixed points around the player, where they stay.
//  - ProjectileBanana: a boomerang on a rigid body that flies out, curves back and is caught.
//  - ProjectileBlackHole: thrown towards a target, it pulls enemies in while it damages them.
// The axe and the banana count their hits into one tally per class; late in the frame the first
// projectile of the class to run pays it out, one record per enemy times its count.
#include <unordered_set>

#include "combat/collider_tally.h"
#include "combat/projectile_base.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class Enemy;
namespace engine {
class Rigidbody;
}

namespace ThrownMath {
// InOutCirc and OutQuad easing, t in 0..1.
float InOutCirc(float t);
float OutQuad(float t);
}  // namespace ThrownMath

class ProjectileAxe : public ProjectileBase {
 public:
  float collisionCooldown = 0.25f;
  engine::Handle<engine::TrailRenderer> trailRenderer;
  float forwardOffset = 0;
  engine::Handle<engine::GameObject> sfx;      // the throw sound, played by the burst's first axe
  engine::Handle<engine::GameObject> sfxLoop;  // switched on by the burst's first axe
  engine::Vector3 desiredPosition, startPosition;
  float moveTime = 0.3f;
  float moveTimer = 0;
  float nextCheckDamageTime = 0;

  // The class's tally of hits not yet paid out.
  static ColliderTally& numTimesEnemiesHitThisTick();
  static inline bool hasDamage = false;
  // Hit effects shown by the last payout (at most five) and how many of them had sound.
  static inline int lastPayoutEffects = 0;
  static inline int lastPayoutSounds = 0;

  // Degrees: the n axes of a burst spread evenly from -S to +S, S = clamp(12 n, 0, 348).
  static float GetAngle(int projectileIndex, int maxIndex);
  static void ResetTally();

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return transform().forward(); }
  void StepMovement() override {}
  void MyFixedUpdate() override { CheckDamage(); }
  void MyUpdate() override;
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override {}
  float GetRadius() const { return projectileRadius; }

  void CheckDamage();
  void TryPopDamage();
  void LateUpdate() override { TryPopDamage(); }

 private:
  engine::Vector3 CurrentCentre() const;
};

class ProjectileBanana : public ProjectileBase {
 public:
  engine::Handle<engine::Transform> renderer;  // the model, spun every frame
  engine::Handle<engine::TrailRenderer> trailRenderer;
  float trailStartWidth = 0;
  engine::Vector3 startDirection;
  engine::Vector3 movementVelocity;  // units per second
  // Game time of each collider's last banana hit.
  std::vector<std::pair<const engine::Collider*, float>> enemyHitCooldowns;
  float hitCooldown = 0.24f;
  float readyToCollectTime = 0;
  float sqrCollectDistance = 0;
  float maxSpeed = 0;
  float returnTime = 0;
  engine::Vector3 dirToPlayer;
  engine::Handle<engine::Rigidbody> rb;
  float nextCheckDamageTime = 0;
  static constexpr float spinDegreesPerSecond = 1200;

  static ColliderTally& numTimesEnemiesHitThisTick();
  static inline bool hasDamage = false;
  static inline int lastPayoutEffects = 0;
  static void ResetTally();

  bool TryInit(int index) override;
  engine::Vector3 GetMovementDirection() override { return movementVelocity; }
  void StepMovement() override;
  void MyFixedUpdate() override;
  void MyUpdate() override;
  bool CheckCollision(engine::Collider& collider, engine::Vector3 normal) override;
  void FindMovementDirection() override {}

  void CheckHitPlayer();
  void CheckRadiusDamage();
  bool IsUsingSphereCast() const;
  bool HitEnemy(engine::Collider& collider);
  void TryPopDamage();
  void LateUpdate() override { TryPopDamage(); }

  // The game time of the collider's last hit; none: -infinity.
  float LastHitTime(const engine::Collider* collider) const;

 private:
  void RecordHit(const engine::Collider* collider);
};

class ProjectileBlackHole : public ProjectileBase {
 public:
  float collisionCooldown = 0.3f;
  float forwardOffset = 0;
  float startFadeTime = 0;
  float maxSize = 35;
  engine::Vector3 desiredPosition, startPosition;
  float moveTime = 2;
  float moveTimer = 0;
  float nextCheckDamageTime = 0;
  // The enemies it pulls, held by handle: a pooled enemy may be gone or reused by the time it ends.
  std::vector<engine::Handle<Enemy>> suckedEnemies;
  engine::Vector3 startScaleSize;

  bool TryInit(int index) override;
  void CheckSpawnCollision() override {}
  engine::Vector3 GetMovementDirection() override { return transform().forward(); }
  void StepMovement() override {}
  void MyFixedUpdate() override { CheckDamage(); }
  void MyUpdate() override;
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void FindMovementDirection() override {}
  float GetRadius() const { return projectileRadius; }

  void CheckDamage();
  void OnDisable() override;
};
