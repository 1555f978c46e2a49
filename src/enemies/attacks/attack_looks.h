#pragma once
// The looks of the attack and arena templates: primitive shapes in a flat colour, particle bursts
// and streams, sounds through the game's effects group, and the layer of the triggers that only
// the player meets (the lasers' beams, the pylons' and lamps' zones).
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

namespace engine {
class AudioSource;
}

namespace AttackLooks {

engine::Material* Material(const std::string& name, engine::Color color,
                           const char* shader = "Quillrun/Standard");
// A primitive child of `parent` at `at`, scaled `size`.
engine::GameObject* Shape(const char* name, engine::Transform& parent, engine::PrimitiveType shape,
                          engine::Vector3 at, engine::Vector3 size, engine::Material* material);
// A particle system on `go`: a burst of `count` (0: none) and `rate` per second (0: a single cycle),
// fading out over its life, in world space.
engine::ParticleSystem* Particles(engine::GameObject& go, engine::Color color, int count, float speed,
                                  float size, float lifetime, float rate = 0);
// A sound on its own child; no clip of that name: silent.
engine::AudioSource* Sound(engine::Transform& parent, const char* name, const char* clip, bool loop,
                           float volume = 1);

// "PlayerZone": named on a free layer the first time, touching only the "Player" layer (checked at
// every call, since a physics reset clears the rules). 0 when no layer is free.
int PlayerZoneLayer();

}  // namespace AttackLooks
