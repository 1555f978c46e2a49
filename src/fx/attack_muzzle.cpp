#include "fx/attack_muzzle.h"

#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "fx/audio/audio_spam_filter.h"
#include "fx/audio/random_sfx.h"

float AttackMuzzle::VolumeForInterval(float burstInterval, float fixedStep) {
  return AudioSpamFilter::FindVolumeMultiplier(fixedStep, 0.4f, burstInterval, 0.5f, false);
}

void AttackMuzzle::Awake() {
  if (!randomSfx) randomSfx = GetComponent<RandomSfx>();
}

void AttackMuzzle::Set(int quantity, float burstInterval) {
  (void)quantity;
  if (RandomSfx* sfx = randomSfx.get(); sfx && !sfx->sounds.empty())
    if (engine::AudioClip* clip = sfx->sounds.front().get()) cliplength = clip->length();
  // A burst interval below the physics step (0 for a weapon without bursts) plays as the
  // quietest: the curve takes a progress below 0 as 0, never the root of a negative number.
  volumeMultiplier = AudioSpamFilter::FindVolumeMultiplier(engine::Time::fixedDeltaTime(), maxInterval, burstInterval,
                                                           minVolumeMultiplier, false);
}

bool AttackMuzzle::Play() {
  const float now = engine::Time::time();
  if (now < lastPlayedTime + minAudioCooldown) return false;
  lastPlayedTime = now;
  if (RandomSfx* sfx = randomSfx.get(); sfx && sfx->enabled()) sfx->Play(0, volumeMultiplier);
  if (engine::ParticleSystem* flash = ps.get()) flash->Play();
  return true;
}
