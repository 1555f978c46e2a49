#pragma once
// Small parts of the crypt's pieces: pressure plates that sink under the player and lift a blocker
// out of the way, and the spawner that shows either the snake or a chest in its room. (The start
// trigger that lets the crypt clock run is CryptDetectStart, with the stage volumes.)
#include <functional>
#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
}

class DungeonPressurePlate : public engine::Component {
 public:
  static constexpr float sinkDepth = 0.25f;   // m the plate travels down
  static constexpr float blockerLift = 5.5f;  // m the blocker jumps along its up

  bool opened = false;
  engine::Handle<engine::GameObject> blocker;
  engine::Handle<engine::AudioSource> sfxPlate, sfxBlocker;  // optional
  std::string shakePreset;                                   // empty: no shake
  engine::Vector3 startPos, endPos;
  float progressTimer = 0;         // 0 to 1 along the travel
  float progressDuration = 0.55f;  // s of engine frame time

  // The player camera's shake by preset name; the run layer installs it (process scope).
  static inline std::function<void(const std::string&)> shakeCamera;

  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override;

  static float InOutQuad(float t);
};

class DungeonSnekSpawner : public engine::Component {
 public:
  engine::Handle<engine::GameObject> snek, chest;  // optional
  // Whether an achievement is done; none without save data. Installed by the run layer (process
  // scope).
  static inline std::function<std::optional<bool>(const std::string&)> achievementDone;

  void Start() override;
};
