#pragma once
// A weapon's muzzle flash and shot sound: the sound gets quieter the faster a burst fires, and the
// muzzle plays at most once per minAudioCooldown of engine time.
#include "engine/core/core.h"
#include "engine/render/render.h"

class RandomSfx;

class AttackMuzzle : public engine::Component {
 public:
  engine::Handle<RandomSfx> randomSfx;       // the shot sound; the one on this object when unset
  engine::Handle<engine::ParticleSystem> ps;  // the flash
  float cliplength = 0;                       // seconds: the first clip's length, read by Set
  float volumeMultiplier = 1;
  float minVolumeMultiplier = 0.5f;
  float maxInterval = 0.4f;       // bursts this far apart play at full volume
  float minAudioCooldown = 0.06f; // engine seconds between plays
  float lastPlayedTime = -1;      // engine time of the last play; -1: never

  AttackMuzzle() = default;
  AttackMuzzle(const AttackMuzzle& other)
      : engine::Component(other),
        randomSfx(other.randomSfx),
        ps(other.ps),
        cliplength(other.cliplength),
        volumeMultiplier(other.volumeMultiplier),
        minVolumeMultiplier(other.minVolumeMultiplier),
        maxInterval(other.maxInterval),
        minAudioCooldown(other.minAudioCooldown) {}

  void Awake() override;
  // Prepares the volume for a burst of shots `burstInterval` apart: 1 from maxInterval on, falling
  // to minVolumeMultiplier at the engine's fixed step (and below it) along an out-circular curve.
  // `quantity` is not used.
  void Set(int quantity, float burstInterval);
  // False when it played less than minAudioCooldown ago; else the sound at volumeMultiplier and
  // the flash.
  bool Play();

  // The curve of Set with the default bounds (maximum 0.4 s, minimum volume 0.5).
  static float VolumeForInterval(float burstInterval, float fixedStep);
};
