#include "fx/attack_muzzle.h"

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/math/math.h"

float AttackMuzzle::VolumeForInterval(float burstInterval, float fixedStep) {
  if (burstInterval >= fullVolumeInterval) return 1.0f;
  float span = fullVolumeInterval - fixedStep;
  float t = span > 0 ? engine::Mathf::Clamp01((burstInterval - fixedStep) / span) : 1.0f;
  // Out-circular: quick to recover from the shortest intervals, flat near full volume.
  float eased = std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
  return 0.5f + 0.5f * eased;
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
