#pragma once
// Loose particle effects: a new copy of the template at a place, not pooled.
#include "engine/core/core.h"
#include "engine/math/math.h"

class ParticleSpawner {
 public:
  static engine::GameObject* SpawnParticles(const engine::GameObject* particleTemplate, engine::Vector3 position,
                                            engine::Quaternion rotation);
};
