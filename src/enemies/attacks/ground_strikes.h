#pragma once
// The attacks that strike areas of the ground: each marks its strike points with warning circles
// that fill over the attack's charge time, and strikes a point when its circle is full. A strike
// shows the attack's pooled effect (or the kind's own child effects) and hurts the player when a
// sphere of the attack's radius there touches it.
//
//   EnemySpecialAttackPrefabSingle      one burst under the player
//   EnemySpecialAttackFollowing         numHits bursts, each under the player as it moves on
//   EnemySpecialAttackPrefabMulti       numLines lines fanned toward the player, numHits bursts each
//   EnemySpecialAttackManyRandom        a burst and `circles` rings of bursts around it
//   EnemyProjectileMud                  a splash that slows the player
//   EnemyGroundSlam                     a slam one radius in front of the enemy
//   EnemySpecialAttackCactusProjectile  a projectile lobbed onto the player
//
// Index: [Strikes] [Single] [Following] [Multi] [Rings] [Mud] [Slam] [Lob]
#include <memory>
#include <vector>

#include "enemies/enemy_special_attack.h"

namespace engine {
class AudioSource;
}  // namespace engine

// ---- [Strikes] ----------------------------------------------------------------------------------

// What the ground kinds share: the strikes their circles are waiting for. A placed circle outlives
// its use of the object (the attacker may be released, the object reused), so each strike keeps
// the record, attacker and point it was placed with, and the use it belongs to; only a strike of the
// current use counts toward the object's own return. The circles' actions hold just this object and
// an index, so placing one allocates nothing once the lists have grown.
class EnemyStrikeAttack : public EnemySpecialAttackPrefab {
 public:
  struct Strike {
    engine::Vector3 point;
    std::shared_ptr<const EnemySpecialAttack> record;
    engine::Handle<Enemy> attacker;
    engine::Handle<CircleWarning> warning;
    int use = 0;
    bool live = false;
  };

  EnemyStrikeAttack() = default;
  EnemyStrikeAttack(const EnemyStrikeAttack& other) : EnemySpecialAttackPrefab(other) {}

  // Uses of this object so far; Init of every kind counts one.
  int use() const { return use_; }
  // Circles placed and not yet struck.
  int PendingStrikes() const;

  void OnDestroy() override;

 protected:
  // A new use begins (call first in Init).
  void BeginUse() { ++use_; }
  // A warning circle at `point` whose completion calls OnStrike; false when none was available (the
  // strike then never comes).
  bool PlaceStrike(engine::Vector3 point);
  // The kind's strike. `current`: the strike belongs to the object's current use (and the object
  // is still out of its pool).
  virtual void OnStrike(const Strike& strike, bool current) = 0;
  // The shared area strike: the pooled effect (when `withEffect`) at the point scaled by the
  // radius, then the player's damage when a sphere of the radius there touches it. The attacker is
  // named in the hit only when `nameAttacker`.
  void AreaStrike(const Strike& strike, float radius, bool withEffect, float knockback,
                  engine::Vector3 direction, DcFlags flags, bool nameAttacker);
  // The attack's record and attacker of the current use.
  Strike Current(engine::Vector3 point) const;

 private:
  void Fire(int index);
  std::vector<Strike> strikes_;
  std::vector<int> free_;
  int use_ = 0;
};

// ---- [Single] -----------------------------------------------------------------------------------

class EnemySpecialAttackPrefabSingle : public EnemyStrikeAttack {
 public:
  bool grounded = true;
  bool predictive = false;

  static constexpr float returnDelay = 2;  // s after the strike

  EnemySpecialAttackPrefabSingle() = default;
  EnemySpecialAttackPrefabSingle(const EnemySpecialAttackPrefabSingle&) = default;

  void Init() override;

 protected:
  void OnStrike(const Strike& strike, bool current) override;
};

// ---- [Following] --------------------------------------------------------------------------------

class EnemySpecialAttackFollowing : public EnemyStrikeAttack {
 public:
  bool grounded = true;
  bool predictive = false;
  float delayBetweenHits = 0.5f;  // s of game time
  int numHits = 3;
  int numSpawned = 0;  // strikes so far in this use

  EnemySpecialAttackFollowing() = default;
  EnemySpecialAttackFollowing(const EnemySpecialAttackFollowing&) = default;

  void Init() override;

 protected:
  void OnStrike(const Strike& strike, bool current) override;

 private:
  engine::Routine Place();
};

// ---- [Multi] ------------------------------------------------------------------------------------

class EnemySpecialAttackPrefabMulti : public EnemyStrikeAttack {
 public:
  bool grounded = true;
  int numLines = 3;
  int degreesBetweenLines = 30;
  int numHits = 5;  // strikes per line
  float hitsSpacingMultiplier = 1;
  float delayBetweenHits = 0.15f;  // s between the steps outward
  int numSpawned = 0;

  EnemySpecialAttackPrefabMulti() = default;
  EnemySpecialAttackPrefabMulti(const EnemySpecialAttackPrefabMulti&) = default;

  void Init() override;
  // The yaw of line i in degrees: the lines spread symmetrically about the aim.
  float LineAngle(int line) const;

 protected:
  void OnStrike(const Strike& strike, bool current) override;

 private:
  engine::Routine Place();
  std::vector<engine::Vector3> points_;  // step by step: numLines points per step
};

// ---- [Rings] ------------------------------------------------------------------------------------

class EnemySpecialAttackManyRandom : public EnemyStrikeAttack {
 public:
  bool grounded = true;
  bool predictive = false;
  int circles = 2;                   // rings around the centre
  float delayBetweenCircles = 0.3f;  // s
  float margin = 0.5f;               // m between neighbouring strikes of two rings
  int numToSpawn = 0;                // strikes placed in this use
  int numSpawned = 0;                // strikes struck in this use

  EnemySpecialAttackManyRandom() = default;
  EnemySpecialAttackManyRandom(const EnemySpecialAttackManyRandom&) = default;

  void Init() override;
  // Points on ring k (from 1): the ceiling of 2 pi k, at least 1.
  static int PointsOnRing(int ring);

 protected:
  void OnStrike(const Strike& strike, bool current) override;

 private:
  engine::Routine Place();
};

// ---- [Mud] --------------------------------------------------------------------------------------

class EnemyProjectileMud : public EnemyStrikeAttack {
 public:
  bool grounded = true;
  bool predictive = false;
  engine::Handle<engine::GameObject> hitEffect;         // the splash, shown at the strike
  engine::Handle<engine::ParticleSystem> mudParticles;  // its shape radius is the attack's radius
  engine::Handle<engine::GameObject> slamParticles, preParticles;

  static constexpr float knockback = 8;
  static constexpr float slowTime = 3;     // s
  static constexpr float returnDelay = 2;  // s after the strike

  EnemyProjectileMud() = default;
  EnemyProjectileMud(const EnemyProjectileMud&) = default;

  void Init() override;

 protected:
  void OnStrike(const Strike& strike, bool current) override;
};

// ---- [Slam] -------------------------------------------------------------------------------------

class EnemyGroundSlam : public EnemyStrikeAttack {
 public:
  engine::Handle<engine::GameObject> hitEffect;
  engine::Handle<engine::AudioSource> hitSfx;
  float finalRadius = 0;  // m, set at each use

  static constexpr float knockback = 20;
  static constexpr float returnDelay = 0.5f;

  EnemyGroundSlam() = default;
  EnemyGroundSlam(const EnemyGroundSlam&) = default;

  void Init() override;

 protected:
  void OnStrike(const Strike& strike, bool current) override;
};

// ---- [Lob] --------------------------------------------------------------------------------------

// A projectile that flies from the enemy's centre in a parabola onto where the player is (or will
// be), arriving as its warning circle fills; with a charge time above 1 s it flies for the whole
// charge time, so it lands with the strike.
class EnemySpecialAttackCactusProjectile : public EnemyStrikeAttack {
 public:
  bool grounded = true;
  bool predictive = false;
  float arcHeight = 20;  // m above the straight line at the flight's middle
  engine::Handle<engine::TrailRenderer> trailRenderer;
  float timer = 0;  // s of game time in flight
  engine::Vector3 startPos, impactPos;

  static constexpr float knockback = 4;

  EnemySpecialAttackCactusProjectile() = default;
  EnemySpecialAttackCactusProjectile(const EnemySpecialAttackCactusProjectile&) = default;

  void Init() override;
  void Update() override;
  // Where the flight stands at `time` s of a flight of `chargeTime` s.
  engine::Vector3 FlightPoint(float time, float chargeTime) const;

 protected:
  void OnStrike(const Strike& strike, bool current) override;
};
