#include "fx/attack_muzzle.h"

#include "fx/audio/audio_spam_filter.h"

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/math/math.h"

float AttackMuzzle::VolumeForInterval(float burstInterval, float fixedStep) {
  // The sound filter's curve: from the physics step (half volume) up to full volume at 0.4 s.
  return AudioSpamFilter::FindVolumeMultiplier(fixedStep, fullVolumeInterval, burstInterval, 0.5f, false);
}

void AttackMuzzle::Set(int quantity, float burstInterval) {
  (void)quantity;
  volumeMultiplier = VolumeForInterval(burstInterval, engine::Time::fixedDeltaTime());
}

bool AttackMuzzle::Play() {
  float now = engine::Time::time();
  if (lastPlayTime >= 0 && now - lastPlayTime < minPlayInterval) return false;
  lastPlayTime = now;
  ++timesPlayed;
  return true;
}
