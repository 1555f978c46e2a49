#pragma once
// The orbiting ring: for the weapon's duration a ring of orbs circles the player, spiralling out
// from the player's width + 2 and hitting every enemy an orb touches (each orb at most once per
// 0.4 s per enemy), then it fades out over 0.25 s (still hitting) and rests for the weapon's
// cooldown, never less than a tenth of the weapon's end cooldown.
//
//   idle -> attacking (Show, fade in, spiral out) -> fading (Hide) -> idle -> attacking ...
#include <unordered_map>
#include <vector>

#include "combat/aura_attacks.h"
#include "engine/audio/audio.h"

class Enemy;
namespace engine {
class Collider;
}

class RotatingProjectiles : public engine::Component {
 public:
  static constexpr int maxQuantity = 50;  // at most maxQuantity - 1 orbs show

  engine::Handle<engine::GameObject> prefab;  // the first orb; the copies are made from it
  float baseProjectileRadius = 1;
  // Optional; kept off the ring's own object, which Show switches off and on again.
  engine::Handle<engine::AudioSource> audioSpawn, audioLoop;
  float baseLoopVolume = 1;  // the loop's configured volume, read at set-up
  float loopVolume = 0;      // the loop's volume now: faded in over fadeTime after Show, out after Hide
  std::vector<engine::Handle<engine::GameObject>> prefabs;
  int amount = 0;
  float projectileRadius = 1;
  float rotationSpeed = 50;  // degrees per second
  float maxRotationSpeed = 450;
  // Per orb: enemy collider -> game time of that orb's last hit on it.
  std::vector<std::unordered_map<const engine::Collider*, float>> projectileEnemiesCooldowns;
  float enemyHitCooldown = 0.4f;
  WeaponBase* weaponBase = nullptr;
  float fadeTimer = 0;
  float fadeTime = 0.25f;
  bool isActive = false;
  float startTime = 0, endTime = 0, duration = 0;
  float baseDistance = 4;
  engine::Vector3 defaultScale = engine::Vector3::one;
  engine::Vector3 projectileScale = engine::Vector3::one;
  float scaleMultiplier = 1;
  float distance = 0;

  void SetWeapon(WeaponBase* weapon) {
    weaponBase = weapon;
    TryInit();
  }
  void TryInit();
  void Show();
  void Hide();
  void SetAmount(int newAmount);
  void SetSize(float multiplier);
  void SetSpeed(float speed);
  void SetDuration(float value) { duration = value; }
  bool CanHitbox() const { return isActive || fadeTimer < fadeTime; }
  void StepHitboxes();
  bool HitEnemy(int projectileIndex, engine::Collider& collider);

  void Update() override;
  void FixedUpdate() override { StepHitboxes(); }
};

class ChunkersAttack : public ConstantAttack {
 public:
  engine::Handle<RotatingProjectiles> rotatingProjectiles;
  float cooldown = 1, minCooldown = 0.1f;
  float duration = 1;
  int amount = 0;
  float startTime = 0, stopTime = 0, nextStartTime = 0;
  bool isAttacking = false;

  void Init() override;
  void OnWeaponStatUpdate(EStat stat, EWeapon weapon) override;
  void OnStatUpdate(EStat stat) override;
  float GetAuraRotationSpeed() override { return 0; }

  void FindNewTimes();
  void StartAttack();
  void StopAttack();
  void FixedUpdate() override;
};
