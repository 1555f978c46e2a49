#pragma once
// The final boss's orbs: each circles the boss on its ring, then goes for the player. The following
// orb hops toward the player a set number of times and freezes it on contact; the shooty orb is
// fired once (a third of the time at where the player will be) and poisons; the bleed orb homes in
// with a force and makes the player bleed. Every orb's hit deals one damage, scaled with the run.
// The orbs move per physics step on the game clock; their timeouts are checked every frame.
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"

class Enemy;

class BossOrbBase : public engine::Component {
 public:
  engine::Handle<engine::Rigidbody> rb;
  engine::Handle<engine::SphereCollider> collider;
  engine::Handle<engine::GameObject> explosion;  // child, left behind when it goes off
  engine::Handle<engine::GameObject> trail;      // child, detached at creation and kept on the orb
  engine::Handle<engine::AudioSource> randomSfx;
  engine::Handle<Enemy> boss;
  engine::Vector3 offset;  // its place on the ring (the template's for a single orb)
  bool isFired = false;
  float moveTimer = 0;  // 0 to 1
  float moveOverSeconds = 1.5f;
  float spinSpeed = 90;    // degrees per second
  float currentAngle = 0;  // degrees

  static constexpr float baseDamage = 18;
  static constexpr float knockback = 20;
  static constexpr float ringRadius = 15;  // m

  void Start() override;
  void Update() override;

  // One step of the ring's movement (while not fired).
  void FloatMovement();
  // 18 x (1 + the run's damage additions).
  static float GetDamage();
  // The ring offset of orb `index` of `count` at height `y` (the template's below two orbs).
  engine::Vector3 RingOffset(int count, int index, float y) const;
  // The time the first wave orb leaves its ring, with `t` the set-up time.
  float FireTime(float t, int index) const { return t + moveOverSeconds + 1.5f + 0.5f * index; }

 protected:
  // The orb's hit on the player (knockback from the orb).
  void DamagePlayer() const;
  void DestroyWithTrail();
  void ShowExplosion();
  static bool IsPlayer(const engine::Collider* c);

 public:
  bool IsGone() const { return gone_; }

 protected:
  void PlaySound() const;
  virtual void Timeout() {}
  float destroyAt_ = 0;  // game time of the timeout; 0 = none
  bool gone_ = false;    // exploded or timed out; destroyed at the next destroy point
};

class BossOrb : public BossOrbBase {
 public:
  int iterationsBeforeExplode = 6;
  float overshootDistance = 1.5f;
  float moveInterval = 1.5f;
  float nextMoveTime = 0;
  float maxMoveDistance = 30;
  engine::Vector3 fromPosition, toPosition;
  float moveDist = 0;
  int numMoves = 0;

  static constexpr float freezeSeconds = 1;

  BossOrb() {
    moveOverSeconds = 0.5f;
    moveTimer = 1;
  }
  // `startDelay` is not read: the index gives the same delay.
  void Set(float startDelay, int currentPhase, Enemy* ignoreCollisionEnemy, int numOrbs, int orbIndex);
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Explode();

 private:
  void StartHop();
  void HopStep();
};

class BossOrbShooty : public BossOrbBase {
 public:
  float speed = 75;  // m per s
  float moveAtTime = 0, destroyAtTime = 0;

  static constexpr double predictedShare = 0.33;
  static constexpr float aimScatter = 2;  // m
  static constexpr float poisonSeconds = 8;

  void Set(Enemy* boss, int currentPhase, int numOrbs, int orbIndex);
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Fire();

 protected:
  void Timeout() override { DestroyWithTrail(); }
};

class BossOrbBleed : public BossOrbBase {
 public:
  float acceleration = 3000;
  float moveAtTime = 0, destroyAtTime = 0;

  static constexpr float firedDrag = 0.7f;
  static constexpr float bleedSeconds = 5;

  void Set(Enemy* boss, int currentPhase, int numOrbs, int orbIndex);
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Explode();

 protected:
  void Timeout() override { Explode(); }
};
