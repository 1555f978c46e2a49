#pragma once
// The attacks that hit along lines: a volley of aimed shots announced by warning tubes, a ring of
// lasers spinning around the enemy, and one laser that slowly turns toward the player. Shots test
// only the player's layers (walls do not stop them); the lasers hurt whatever stays in their
// triggers, which meet only the player, at most every 0.1 s.
//
// Index: [Volley] [Spinning lasers] [Turning laser]
#include <vector>

#include "enemies/enemy_special_attack.h"

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

// ---- [Volley] -----------------------------------------------------------------------------------

class EnemySpecialAttackHitscanMultiple : public EnemySpecialAttackPrefab {
 public:
  int numToSpawn = 3;                 // shots per use
  float delayBetweenAttacks = 0.3f;   // s between shots
  float maxRange = 40;                // m, the tube's and the shot's length
  engine::Vector3 attackOffset;       // added to the enemy's head position: the muzzle
  float randomPositionRadius = 1.5f;  // m, spread of the scattered shots
  int numSpawned = 0;                 // shots struck in this use
  int generation = 0;                 // uses of this pooled object

  static constexpr float knockback = 5;
  static constexpr float predictedShare = 0.4f;  // u up to this: a predicted shot
  static constexpr float scatteredShare = 0.8f;  // then up to this: a scattered one

  // How a shot aims, by the shared generator's draw u in [0, 1).
  enum class Aim { Predicted, Scattered, Straight };
  static Aim AimFor(double u);

  EnemySpecialAttackHitscanMultiple() = default;
  EnemySpecialAttackHitscanMultiple(const EnemySpecialAttackHitscanMultiple& other)
      : EnemySpecialAttackPrefab(other),
        numToSpawn(other.numToSpawn),
        delayBetweenAttacks(other.delayBetweenAttacks),
        maxRange(other.maxRange),
        attackOffset(other.attackOffset),
        randomPositionRadius(other.randomPositionRadius) {}

  void Init() override;
  // The shot along `dir` from `pos`; its tube calls it when full.
  void SpawnHitEffect(engine::Vector3 pos, engine::Vector3 dir);
  void OnDestroy() override;

 private:
  struct Shot {
    engine::Vector3 pos, dir;
    engine::Handle<TubeWarning> tube;
    int generation = 0;
    bool live = false;
  };
  engine::Routine Volley(int use);
  void Fire(int index);
  std::vector<Shot> shots_;
  std::vector<int> free_;
};

// ---- [Spinning lasers] --------------------------------------------------------------------------

class EnemySpecialAttackSpinningLasers : public EnemySpecialAttackPrefab {
 public:
  engine::Handle<engine::Rigidbody> rb;  // moved with the enemy
  engine::Handle<engine::Transform> disk, laserParent;
  std::vector<engine::Handle<engine::Transform>> lasers;  // laserParent's children, read on first use
  float laserLength = 250, maxLaserLength = 250;          // m
  engine::Handle<engine::AudioSource> audio;
  float defaultVolume = 1;  // read on first use
  float audioFadeTime = 1;  // s of fade in and out of sound and length
  float damageCooldown = 0.1f, nextDamageReadyTime = 0;
  float defaultSpinSpeed = 40, spinSpeed = 40;  // degrees per second
  float spinAngle = 0, spinPhaseOffset = 0;     // degrees
  float diskRotationSpeed = 2;                  // per second, toward the player
  float startedAtTime = 0, overAtTime = 0;
  engine::Vector3 defaultScale;  // zero until the first use

  static constexpr float firstDamageDelay = 0.75f;  // s after the start
  static constexpr float spinPerStage = 0.4f;       // of the base speed, per stage index

  EnemySpecialAttackSpinningLasers() = default;
  EnemySpecialAttackSpinningLasers(const EnemySpecialAttackSpinningLasers& other)
      : EnemySpecialAttackPrefab(other),
        rb(other.rb),
        disk(other.disk),
        laserParent(other.laserParent),
        maxLaserLength(other.maxLaserLength),
        audio(other.audio),
        audioFadeTime(other.audioFadeTime),
        damageCooldown(other.damageCooldown),
        defaultSpinSpeed(other.defaultSpinSpeed),
        spinPhaseOffset(other.spinPhaseOffset),
        diskRotationSpeed(other.diskRotationSpeed) {}

  void Init() override;
  void FixedUpdate() override;
  void OnTriggerStay(engine::Collider& other) override;
  // The beams' length and the hum's share of its volume `elapsed` s into a use ending at `over`.
  void Fade(float now, float& length, float& volume) const;
};

// ---- [Turning laser] ----------------------------------------------------------------------------

class EnemySpecialAttackTargetLaser : public EnemySpecialAttackPrefab {
 public:
  engine::Handle<engine::Transform> laser, laserEnd, blackhole;
  float speed = 0, maxSpeed = 35, defaultMaxSpeed = 35;  // degrees per second
  float timeToMaxSpeed = 5;                              // s
  float speedTimer = 0;                                  // 0 to 1
  float laserLength = 999, maxLaserLength = 999;         // m
  float damageCooldown = 0.1f, nextDamageReadyTime = 0;
  float overAtTime = 0;

  static constexpr float blackholeSize = 10;

  EnemySpecialAttackTargetLaser() = default;
  EnemySpecialAttackTargetLaser(const EnemySpecialAttackTargetLaser& other)
      : EnemySpecialAttackPrefab(other),
        laser(other.laser),
        laserEnd(other.laserEnd),
        blackhole(other.blackhole),
        defaultMaxSpeed(other.defaultMaxSpeed),
        timeToMaxSpeed(other.timeToMaxSpeed),
        maxLaserLength(other.maxLaserLength),
        damageCooldown(other.damageCooldown) {}

  void Init() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerStay(engine::Collider& other) override;
  // The beam's start: the enemy's head, raised by a tenth of its height.
  engine::Vector3 LaserPosition() const;
  // The top turn speed on stage `index` (from 0): x 1.5 on the second, x 2 from the third on.
  float MaxSpeedOnStage(int index) const;
};
