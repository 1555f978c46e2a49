#pragma once
// The desert's sandstorm: a dust layer, particles and a wind loop that follow the player, and the
// scene's fog thickened toward a darkened fog colour. Fading in or out takes 3 s of game time;
// once faded out the object switches itself off.
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

class DesertStorm : public engine::Component {
 public:
  engine::Handle<engine::MeshRenderer> fogOfWarRenderer;  // the dust layer
  engine::Handle<engine::Material> fogOfWarMaterial;      // its own copy, made on first use
  std::vector<engine::Handle<engine::ParticleSystem>> stormParticles;
  engine::Handle<engine::AudioSource> audio;
  float audioVolume = 1;  // the sound's volume at first use
  float fadeOverTime = 3;
  float fadeTime = 0;
  bool isStorm = false;
  float oldFogValue = 0;
  engine::Color oldFogColor;
  engine::Color stormColor;
  float stormFogIntensity = 0.03f;

  void FadeIn();
  void FadeOut();
  // The dust material and the sound's volume, taken once.
  void TryInit();
  void Update() override;

 private:
  bool initialized_ = false;
};
