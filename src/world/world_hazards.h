#pragma once
// The stage's hazards: tornadoes that roam the map and lift the player, boulders that roll and
// rumble, and contact hazards (cacti) that hurt the player who touches them.
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class Rigidbody;
struct Collision;
}  // namespace engine

// A tornado: made by the desert's events, it grows somewhere on the map, roams in a straight line
// (turning when something stops it), lifts a player inside its column and fades away to come
// back elsewhere 30 to 45 s later.
class Tornado : public engine::Component {
 public:
  float force = 0.85f;  // the lift, in the player's mass per second squared
  engine::Handle<engine::Rigidbody> rb;
  engine::Vector3 desiredVelocity;
  float speed = 5;        // redrawn at each spawn
  float actualSpeed = 5;  // smoothed from what it really travelled
  engine::Vector3 lastPos;
  engine::Handle<engine::AudioSource> audio;
  float defaultVolume = 1;
  float startTime = 0;
  float stopTime = 0;
  engine::Vector3 defaultScale{1, 1, 1};
  float scaleMultiplier = 1;
  float fadeTime = 2;
  static constexpr float kHeight = 10;   // the lifting column above its base
  static constexpr float kRadius = 4;    // times the size factor
  static constexpr float kRetry = 1;     // seconds until another spawn try after a failed one

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void Spawn();
  void FindNewDir();
  // Whether it stands somewhere (a spawn found ground).
  bool IsPlaced() const { return placed_; }

 private:
  float spawnAt_ = -1;  // game time of the next spawn try; -1 none
  bool placed_ = false;
};

// A rolling boulder: heavier as it is larger, slowed by a drag of its own, rumbling by its speed.
class Boulder : public engine::Component {
 public:
  engine::Handle<engine::Rigidbody> rb;
  float defaultSize = 2;
  float frictionStrength = 0.5f;
  engine::Handle<engine::AudioSource> audio;
  float minSpeedVolume = 2;
  float maxVolumeSpeed = 20;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  // The rumble's volume at a speed: 0 up to minSpeedVolume, 0.85 from maxVolumeSpeed.
  float VolumeAt(float speed) const;
};

// A contact hazard: hurts the player on the "Player" layer who touches it, at most once per
// refreshTime, pushing it away.
class DamagePlayerCollider : public engine::Component {
 public:
  float knockbackForce = 10;
  float damage = 2;
  float refreshTime = 0.5f;
  float readyAtTime = 0;
  std::string damageSource = "Cactus";

  void OnCollisionEnter(const engine::Collision& collision) override { Touch(collision); }
  void OnCollisionStay(const engine::Collision& collision) override { Touch(collision); }
  void Touch(const engine::Collision& collision);
};
