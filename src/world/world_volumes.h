#pragma once
// Stage volumes and pads the player's movement reacts to: crypt start, water and lava volumes,
// jump pads.
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
}

// Volumes recognise the player by its tag.
inline constexpr const char* kPlayerTag = "Player";

// The crypt's start trigger: the countdown starts when the player walks in.
class CryptDetectStart : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

class Water : public engine::Component {
 public:
  static inline engine::Event<Water*> A_PlayerEnterWater;
  static inline engine::Event<Water*> A_PlayerExitWater;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

class Lava : public engine::Component {
 public:
  static inline engine::Event<> A_PlayerEnterWater;
  static inline engine::Event<> A_PlayerExitWater;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

class JumpPad : public engine::Component {
 public:
  engine::Handle<engine::Transform> direction;  // its forward is the launch axis; none: straight up
  float force = 35;

  engine::Vector3 GetForce() const;
};
