#pragma once
// Catches a grind rail near the player's feet: every physics step, when the player rides no rail,
// the first rail (by the overlap order) within reach that is not cooling down starts a ride. Any
// damage throws the player off the rail.
#include <array>
#include <string>

#include "core/data/damage_container.h"
#include "engine/core/core.h"

class PlayerHealth;
class PlayerMovement;
namespace engine {
class Collider;
}

class DetectRails : public engine::Component {
 public:
  int whatIsRails = 0;  // configured
  engine::Handle<PlayerMovement> playerMovement;
  std::string railTag = "Rail";

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void OnDamage(PlayerHealth* health, const DamageContainer& damage, bool shieldHit);

 private:
  // Reused every step; colliders past the tenth are not looked at.
  std::array<engine::Collider*, 10> buffer_{};
};
