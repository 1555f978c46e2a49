#pragma once
// One of several clips, at a random pitch and volume, on one audio source: the way effects, weapons,
// enemies and menus play their sounds.
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"

class RandomSfx : public engine::Component {
 public:
  std::vector<engine::Handle<engine::AudioClip>> sounds;  // one is picked per play
  float minPitch = 0.95f, maxPitch = 1.05f;               // uniform pitch range
  float randomVolume = 0.05f;   // volume x (1 + uniform(-randomVolume, +randomVolume))
  engine::Handle<engine::AudioSource> s;  // found on the same object when not set
  bool playOnAwake = false;
  float defaultVolume = -1;     // the source's volume, read once on first use; -1 until then

  void Awake() override;
  // Finds the source and reads its volume, once.
  void Init();
  // Sets clip, pitch and volume from the draws, then starts after `delay` only while the source
  // component is enabled (a disabled source keeps what was set for later).
  void Play(float delay = 0, float volumeMultiplier = 1);
  void Stop();
};
