#pragma once
// The beam weapon's standing attack: it locks a beam from the player's hips onto one target for
// the weapon's duration, marks that target with Echo, cuts every other enemy the beam sweeps
// through (each at most every 0.5 s), and ends with one heavy blow on the target that grows with
// the duration. The beam whips out towards its target over its first second. The next beam waits
// the weapon's cooldown + 1 s after the last one started its duration.
//
//   idle (ready time; 0.5 s steps while nobody is in range) -> shooting -> final blow -> idle
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "combat/aura_attacks.h"
#include "engine/audio/audio.h"

class Enemy;
namespace engine {
class Collider;
}

// The line the beam is drawn with: its points and start width, shown as one stretched box per
// segment (the engine has no line drawer).
class BeamLine : public engine::Component {
 public:
  static constexpr int maxSegments = 32;
  float startWidth = 0.5f;
  std::vector<engine::Vector3> points;
  std::vector<engine::Handle<engine::GameObject>> segments;

  void SetPositions(const std::vector<engine::Vector3>& newPoints);
  void SetVisible(bool visible) { gameObject().SetActive(visible); }
};

class LaserBeamAttack : public ConstantAttack {
 public:
  engine::Handle<BeamLine> linerenderer;
  engine::Handle<engine::GameObject> laserStart, laserEnd, explosionFx;
  engine::Handle<engine::AudioSource> audioLoop;  // optional: plays while the beam is out, at loopPitch
  float radius = 0.5f;
  engine::Handle<Enemy> target;
  // The target's life: a target released to its pool and reused is another enemy, and the beam
  // ends as for a lost target (no explosion, no final blow).
  uint32_t targetId = 0;
  float laserStopTime = 0, laserStartedAtTime = 0, laserReadyTime = 0;
  bool isShooting = false;
  engine::Vector3 prevStart, prevEnd;
  engine::Vector3 center;
  engine::Quaternion rotation = engine::Quaternion::identity;
  engine::Vector3 halfExtents;
  float loopPitch = 1;  // the loop's pitch now: 1 + p^6 over the beam's time, rising to its final blow
  std::unordered_map<const engine::Collider*, float> enemyHitCooldowns;
  float hitCooldown = 0.5f;
  int whipSegments = 20;
  float whipAmplitude = 1, whipFrequency = 2, animateWhipTime = 1, whipAnimationTime = 0;
  std::vector<engine::Vector3> whipPoints;
  float laserRadius = 0.5f;
  int finalBlows = 0;  // beams that ended on their target

  static std::vector<engine::Collider*>& SphereHits();
  static std::vector<engine::Collider*>& BoxHits();

  void Init() override { UpdateSize(); }
  void OnWeaponStatUpdate(EStat stat, EWeapon weapon) override;
  void OnStatUpdate(EStat stat) override;
  float GetAuraRotationSpeed() override { return 0; }

  void UpdateSize();
  void StartLaser();
  void StopLaser();
  void RenderLaser();
  void FindTarget();
  float GetDuration() const;
  float GetCooldown() const;
  engine::Vector3 GetBeamStart() const;
  engine::Vector3 GetBeamEnd() const;
  float GetRadius() const { return laserRadius; }
  void ProcessHits(const std::vector<engine::Collider*>& colliders, int count);
  void HitEnemy(engine::Collider& collider);
  void OnWeaponToggled(WeaponBase* weapon);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  // The target when it is still the enemy the beam locked on (same life); else none.
  Enemy* LockedTarget() const;
  engine::Event<WeaponBase*>* toggledEvent_ = nullptr;
  std::vector<engine::Vector3> straight_;
};
