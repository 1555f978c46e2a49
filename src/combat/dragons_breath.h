#pragma once
// The flame breath: a cone that stays with the player and breathes in bursts. For the weapon's
// duration it is active, turns towards the nearest enemy (at most rotationSpeed degrees a second)
// and burns every enemy in a 30-degree cone of length 8 x size, each at most once per 0.25 s;
// then it rests for its cooldown (never less than half the end cooldown), its flames lingering
// 0.2 s. It turns itself: the aura holder leaves its orientation alone.
#include <unordered_map>

#include "combat/aura_attacks.h"
#include "engine/audio/audio.h"

class Enemy;
namespace engine {
class Collider;
}

class ProjectileDragonsBreath : public ConstantAttack {
 public:
  engine::Handle<engine::GameObject> ps;       // the flames (no particle systems draw here: a cone)
  float flameStartSpeed = 15;                  // the speed the flames would leave at
  engine::Handle<engine::AudioSource> sfx;     // optional: the breath's sound
  engine::Handle<engine::AudioClip> sfxStart;  // a burst's start, played once
  engine::Handle<engine::AudioClip> sfxLoop;   // looped once the start has ended, while the burst lasts
  float defaultVolume = 1;                     // the source's volume, read in Init
  bool isActive = false;
  float startTime = 0, stopTime = 0, previousStopTime = 0, stopHitboxTime = 0;
  float lingerTime = 0.2f;
  float duration = 1;
  float cooldown = 1;
  float minCooldown = 1;
  float range = 8;
  float rotationSpeed = 1500;
  engine::Vector3 attackDir = engine::Vector3::forward;
  engine::Handle<Enemy> enemyTarget;
  float nextFindTargetTime = 0;
  float findTargetInterval = 0.25f;
  float hitboxCooldown = 0.06f;
  float nextHitboxTime = 0;
  std::unordered_map<const engine::Collider*, float> enemyHitCooldowns;
  float enemyHitCooldown = 0.25f;
  float scaleTimer = 1;
  float scaleOverTime = 0.8f;
  float scale = 2, oldScale = 2;

  void Init() override;
  void OnWeaponStatUpdate(EStat stat, EWeapon weapon) override;
  void OnStatUpdate(EStat stat) override;
  float GetAuraRotationSpeed() override { return 0; }
  bool IsManualRotation() override { return true; }

  bool IsAttacking() const { return isActive; }
  void FindClosestTarget();
  void StepActive();
  bool HitEnemy(engine::Collider& collider);
  void SizeUpdate();
  // The start sound, then the loop while active; after a burst the loop fades out over 0.6 s of
  // game time from the stop and the source stops, its volume back at 1.
  void UpdateSfx();
  void UpdateSize();
  void UpdateCooldown();

  void Update() override;
  void FixedUpdate() override;

  static float InOutCirc(float t);
};
