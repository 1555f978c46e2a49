/*
 * Plays one randomly picked clip per call on a single audio source, with fresh volume and pitch
 * draws. Play runs Init itself, so it also works before Awake, and each volume is worked out from
 * the stored base, so the variations don't build up.
 */
#include "fx/audio/random_sfx.h"

#include "fx/audio/audio_random.h"

void RandomSfx::Awake() {
  Init();
  if (playOnAwake) Play(0, 1);
}

void RandomSfx::Init() {
  if (defaultVolume != -1) return;
  if (!s) s = GetComponent<engine::AudioSource>();
  if (engine::AudioSource* source = s.get()) defaultVolume = source->volume;
}

void RandomSfx::Play(float delay, float volumeMultiplier) {
  Init();
  engine::AudioSource* source = s.get();
  if (sounds.empty() || !source) return;
  // Draw order: volume, clip, pitch (a seeded run repeats its picks).
  const float spread = AudioRandom::Stream().Range(-randomVolume, randomVolume);
  // A base of 0.5, multiplier 1 and spread 0.05 give 0.525.
  source->volume = defaultVolume * volumeMultiplier * (1 + spread);
  const int pick = AudioRandom::Stream().Range(0, static_cast<int32_t>(sounds.size()));
  source->clip = sounds[static_cast<std::size_t>(pick)];
  source->pitch = AudioRandom::Stream().Range(minPitch, maxPitch);
  if (!source->enabled()) return;
  if (delay > 0) source->PlayDelayed(delay);
  else source->Play();
}

void RandomSfx::Stop() {
  if (engine::AudioSource* source = s.get()) source->Stop();
}
