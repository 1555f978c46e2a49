#pragma once
// The campfire scene object the campfire item lights where the player stands: StartFire places and
// shows it (with its creation effect and a crackle), EndFire lets it shrink away. It grows to 1.5 x
// its unit scale over 0.2 s of engine time with in-out circular easing and shrinks the same way;
// fully shrunk, it and its effect switch off. It stays in its stage.
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class Campfire : public engine::Component {
 public:
  engine::Handle<engine::GameObject> createFx;      // shown 0.1 above the fire at each start; may be none
  engine::Handle<engine::AudioSource> audioSource;  // the lighting sound; may be none
  float animationTimer = 0;                         // seconds of engine time, within [0, animateTime]
  bool isActive = false;
  float animateTime = 0.2f;
  engine::Vector3 fromScale;

  void StartFire(engine::Vector3 position);
  void EndFire() { isActive = false; }
  void Update() override;
};
