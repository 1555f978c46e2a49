#pragma once
// An object that waits hidden until it is activated, then rises out of the ground to where it was
// placed: `offset` metres over `moveOverTime` seconds, eased out, one physics step at a time (so
// it stands still while the game is paused). The rise shakes the player camera.
#include <optional>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class ShrineSpawnAnimation : public engine::Component {
 public:
  float offset = 3;          // metres below its place it starts
  float moveOverTime = 3;    // seconds of the rise
  std::optional<engine::CameraShakePreset> shakePreset;  // played when the rise starts
  engine::Vector3 fromPos, toPos;
  bool started = false;
  float timer = 0;

  static void Declare(engine::TypeBuilder& t) { t.Method("Activate", &ShrineSpawnAnimation::Activate); }
  // Shows the object, sinks it by `offset` and starts the rise back to its place.
  void Activate();
  void FixedUpdate() override;
};
