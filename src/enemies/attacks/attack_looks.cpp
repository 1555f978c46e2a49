/*
 * Builds the visible and audible parts of attack templates in code: flat-coloured materials,
 * primitive shapes, particle systems and sound sources, each returned so that the caller can
 * adjust it further. Shapes and sounds become new children of the given parent, while particles
 * are added to the object passed in. The last function keeps no state of its own: it finds or
 * claims a collision layer by name in the engine's layer table and restores its collision rules
 * when they are missing.
 */
#include "enemies/attacks/attack_looks.h"

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"

namespace AttackLooks {

engine::Material* Material(const std::string& name, engine::Color color, const char* shader) {
  engine::Material* m = engine::Material::Create(shader);
  m->SetName(name);
  m->SetColor(color);
  return m;
}

engine::GameObject* Shape(const char* name, engine::Transform& parent, engine::PrimitiveType shape,
                          engine::Vector3 at, engine::Vector3 size, engine::Material* material) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalScale(size);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(shape);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return go;
}

engine::ParticleSystem* Particles(engine::GameObject& go, engine::Color color, int count, float speed,
                                  float size, float lifetime, float rate) {
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  // The rate alone decides looping: a rate of 0 gives one cycle of 1 s holding just the burst, and
  // a positive rate repeats a 5 s cycle.
  ps->main.loop = rate > 0;
  ps->main.duration = rate > 0 ? 5 : 1;
  ps->main.playOnAwake = true;
  ps->main.startColor = color;
  // The given speed is the upper bound: 4 yields particles between 2 and 4. Size and lifetime
  // likewise start at 60% of their value.
  ps->main.startSpeed = engine::ParticleRange(speed * 0.5f, speed);
  ps->main.startSize = engine::ParticleRange(size * 0.6f, size);
  ps->main.startLifetime = engine::ParticleRange(lifetime * 0.6f, lifetime);
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  ps->main.scalingMode = engine::ParticleSystemScalingMode::Hierarchy;
  ps->shape.shapeType = engine::ParticleSystemShapeType::Sphere;
  ps->shape.radius = 0.4f;
  ps->emission.rateOverTime = rate;
  if (count > 0) ps->emission.SetBursts({{0.0f, count}});
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.to = engine::Color(1, 1, 1, 0);
  return ps;
}

engine::AudioSource* Sound(engine::Transform& parent, const char* name, const char* clip, bool loop,
                           float volume) {
  auto* source = engine::GameObject::Create(name, &parent)->AddComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::Find(clip);
  source->loop = loop;
  source->volume = volume;
  // Nothing sounds until the caller plays the source.
  source->playOnAwake = false;
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
    source->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
  return source;
}

int PlayerZoneLayer() {
  constexpr const char* kName = "PlayerZone";
  int layer = engine::LayerMask::NameToLayer(kName);
  if (layer < 0) {
    // Searches from layer 30 down to 8 for one without a name; a layer that refuses the name is
    // passed over and the search goes on.
    for (int candidate = 30; candidate >= 8 && layer < 0; --candidate)
      if (engine::LayerMask::LayerToName(candidate).empty() &&
          engine::LayerMask::SetLayerName(candidate, kName))
        layer = candidate;
    if (layer < 0) return 0;
  }
  const int player = engine::LayerMask::NameToLayer("Player");
  // Layer 0 stands for all the others here: if it is ignored and the player is not, the rules are
  // taken as set and the loop over 32 layers is skipped.
  const bool touchesOnlyPlayer = player >= 0 && !engine::Physics::GetIgnoreLayerCollision(layer, player) &&
                                 engine::Physics::GetIgnoreLayerCollision(layer, 0);
  if (!touchesOnlyPlayer)
    for (int other = 0; other < 32; ++other)
      engine::Physics::IgnoreLayerCollision(layer, other, other != player);
  return layer;
}

}  // namespace AttackLooks
