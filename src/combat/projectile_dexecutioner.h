#pragma once
// A strike zone held in front of the player: at spawn it sweeps a sphere over the zone and either
// executes each enemy it touches (one in ten) or deals an ordinary weapon hit; then it stays glued
// to the player for the weapon's duration and times out. The hit effects follow 0.1 s later.
#include <vector>

#include "core/data/damage_container.h"
#include "combat/projectile_base.h"

class ProjectileDexecutioner : public ProjectileBase {
 public:
  struct MeleeHit {
    engine::Vector3 pos;
    engine::Vector3 dir;
  };
  static constexpr int maxEffectHits = 10;
  static constexpr float effectDelay = 0.1f;

  engine::Vector3 colliderOffset{0, 0, 0.5f};  // its z part sets where the sweep starts
  float projectileDistance = 5;                // zone depth before the size multiplier
  float forwardOffset = 0;                     // spawnOffset.z x size multiplier, set at spawn
  engine::Vector3 attackDir{0, 0, 1};
  float executionChance = 0.1f;
  DamageContainer dcExecute{0, ""};
  std::vector<MeleeHit> effectHits;
  bool useAudio = true;

  // The sweep's results: room for every pooled enemy.
  static std::vector<engine::RaycastHit>& SphereHits();

  static void Declare(engine::TypeBuilder& t);

  bool TryInit(int index) override;
  void CheckZone(WeaponBase* weapon, float radius, const engine::Handle<engine::GameObject>& hitEffect);
  // Every kept hit's effect; only the first plays a sound.
  void SpawnEffect();
  void MyUpdate() override;
  engine::Vector3 GetMovementDirection() override { return attackDir; }
  bool CheckCollision(engine::Collider&, engine::Vector3) override { return false; }
  void StepMovement() override {}
  void CheckSpawnCollision() override {}
  void FindMovementDirection() override {}
  void MyFixedUpdate() override {}

 private:
  engine::Vector3 GluedPosition(const engine::Transform& player) const;
};
