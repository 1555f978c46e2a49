#pragma once
// The floor and walls of the shell around a stage: whatever falls through the ground lands on it.
// A fallen player is put back on the ground near where it last stood; a fallen enemy comes back
// near the player. Only a landing from above counts (a contact whose normal points straight down
// at the shell, within 0.075).
#include "engine/core/core.h"

namespace engine {
struct Collision;
}

class WorldColliderTrigger : public engine::Component {
 public:
  static constexpr float kFloorTolerance = 0.075f;
  static constexpr float kSearchRadius = 20;
  static constexpr int kSearchAttempts = 50;

  void OnCollisionEnter(const engine::Collision& collision) override { Handle(collision); }
  void OnCollisionStay(const engine::Collision& collision) override { Handle(collision); }
  void Handle(const engine::Collision& collision);
};
