#pragma once
// Stage volumes and pads the player's movement reacts to: crypt start, water and lava volumes,
// jump pads and ladders. They announce the player's contact; the movement listens.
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

class MapData;
struct StageData;

class Water : public engine::Component {
 public:
  // The stage it was set up for (its look and damage come with the water and lava work).
  const MapData* map = nullptr;
  const StageData* stage = nullptr;
  void Set(const MapData& mapData, const StageData& stageData) {
    map = &mapData;
    stage = &stageData;
  }

  bool isCameraUnder = false;  // the main camera is below the water's height

  static inline engine::Event<Water*> A_PlayerEnterWater;
  static inline engine::Event<Water*> A_PlayerExitWater;
  static inline engine::Event<Water*> A_CameraEnterWater;
  static inline engine::Event<Water*> A_CameraExitWater;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  // The camera's side of the surface, every frame while a stage player and the camera exist.
  void Update() override;
};

class Lava : public engine::Component {
 public:
  bool isCameraUnder = false;  // the main camera is inside the lava's collider box

  static inline engine::Event<> A_PlayerEnterWater;
  static inline engine::Event<> A_PlayerExitWater;
  static inline engine::Event<> A_CameraEnterWater;
  static inline engine::Event<> A_CameraExitWater;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;
};

// Launches the player who enters its trigger along its axis.
class JumpPad : public engine::Component {
 public:
  static inline engine::Event<JumpPad*> A_PlayerEntered;

  engine::Handle<engine::Transform> direction;  // its forward is the launch axis; none: straight up
  float force = 35;

  engine::Vector3 GetForce() const;
  void OnTriggerEnter(engine::Collider& other) override;
};

// A climbable volume. Its forward axis points out of the ladder, toward the side it is climbed
// from, and its origin is its foot. While the player stays inside it is announced every physics
// step, which keeps the player in ladder mode.
class Ladder : public engine::Component {
 public:
  static inline engine::Event<Ladder*> A_PlayerStay;

  void OnTriggerStay(engine::Collider& other) override;
};
