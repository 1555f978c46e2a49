#pragma once
// An enemy's rigid-body movement: knockback from hits and the pull of black holes and magnets.
// Chasing the player grows here.
#include "combat/damage_container.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Rigidbody;
}

class EnemyMovementRb : public engine::Component {
 public:
  static constexpr float totalSuckTimeMax = 15;  // seconds an enemy can be pulled in its life
  float suckSpeed = 12;                          // units per second towards the pull's target

  engine::Handle<engine::Rigidbody> rb;
  engine::Vector3 knockbackVelocity{0, 0, 0};    // added to the chase velocity, fading out
  bool isBeingSucked = false;
  float totalSuckTime = 0;
  engine::Handle<engine::Transform> suckTarget;

  // Nothing while the body is kinematic or when the hit carries no knockback.
  void Knockback(const DamageContainer& dc);
  void Knockback(engine::Vector3 dir, float knockback);
  // Starts pulling towards `target` unless already pulled or the pull time is used up.
  void Suck(engine::Transform* target);
  void StopSuck();

  void FixedUpdate() override;
};
