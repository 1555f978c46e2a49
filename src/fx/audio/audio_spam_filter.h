#pragma once
// Keeps a sound that many objects trigger at once (hits, explosions, pooled effects) from stacking:
// every copy of one object name shares a container, so at most one plays per spamDelay and rapid
// repeats play quieter.
#include <string>
#include <unordered_map>

#include "engine/audio/audio.h"
#include "engine/core/core.h"

class RandomSfx;

struct SpamFilterContainer {
  float unmuteTime = 0;      // game clock: muted while later than now
  float lastPlayedTime = 0;  // game clock
};

class AudioSpamFilter : public engine::Component {
 public:
  // One entry per filter id for the whole process; entries are never removed.
  static inline std::unordered_map<std::string, SpamFilterContainer> spamFilter;

  float spamDelay = 0.06f;           // seconds a sound stays muted after it played
  float minVolumeMultiplier = 0.5f;  // volume of an immediate repeat
  float maxInterval = 0.4f;          // repeats this far apart play at full volume
  float overrideMinInterval = 0;     // above 0: the curve's lower end instead of spamDelay
  std::string id;                    // the object's name, taken on the first play
  engine::Handle<engine::AudioSource> audioSource;
  engine::Handle<RandomSfx> randomSfx;

  void Awake() override;
  void OnEnable() override;
  // The play step: muted copies are stopped and switched off, the rest play at the curve's volume.
  void PlayFiltered();

  // The loudness curve: 1 from maxInterval on; else minVol + (1 - minVol) x OutCirc(progress) with
  // progress = (interval - minInterval) / (maxInterval - minInterval). A progress below 0 (an
  // override above spamDelay lets a repeat land between the two) counts as 0, so the result always
  // lies between minVol and 1. `log` writes the progress as an error-level line.
  static float FindVolumeMultiplier(float minInterval, float maxInterval, float interval, float minVolumeMultiplierValue,
                                    bool log);
};
