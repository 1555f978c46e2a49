#include "fx/particle_spawner.h"

engine::GameObject* ParticleSpawner::SpawnParticles(const engine::GameObject* particleTemplate,
                                                    engine::Vector3 position, engine::Quaternion rotation) {
  if (!particleTemplate) return nullptr;
  engine::GameObject* copy = engine::Instantiate(particleTemplate);
  copy->transform().SetPositionAndRotation(position, rotation);
  return copy;
}
