#pragma once
// A weapon's muzzle: its sound gets quieter the faster a burst fires, and it plays at most once
// per 0.06 s of engine time.
#include "engine/core/core.h"

class AttackMuzzle : public engine::Component {
 public:
  static constexpr float minPlayInterval = 0.06f;  // engine seconds
  static constexpr float fullVolumeInterval = 0.4f;

  float volumeMultiplier = 1;
  float clipLength = 0;       // the first clip's length, read by Set
  float lastPlayTime = -1;    // engine time of the last play; -1 = never
  int timesPlayed = 0;

  // Prepares the volume for a burst of `quantity` shots `burstInterval` apart: 1 at 0.4 s or more,
  // falling to 0.5 at the engine's fixed step along an out-circular curve.
  void Set(int quantity, float burstInterval);
  // False when it played less than minPlayInterval ago.
  bool Play();

  static float VolumeForInterval(float burstInterval, float fixedStep);
};
