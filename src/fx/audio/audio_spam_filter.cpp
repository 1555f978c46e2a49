/*
 * Gates a sound on the time of the last accepted play under the same object name. Enabling the
 * object triggers the attempt, which is either cut off by disabling the source or played with a
 * volume taken from the time since that last play.
 */
#include "fx/audio/audio_spam_filter.h"

#include <cmath>

#include "core/time/my_time.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "fx/audio/random_sfx.h"

void AudioSpamFilter::Awake() {
  if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
  if (!randomSfx) randomSfx = GetComponent<RandomSfx>();
}

void AudioSpamFilter::OnEnable() { PlayFiltered(); }

void AudioSpamFilter::PlayFiltered() {
  if (id.empty()) id = gameObject().name();
  SpamFilterContainer& c = spamFilter.try_emplace(id).first->second;
  const float now = MyTime::time;
  engine::AudioSource* source = audioSource.get();
  // A muted attempt returns before the times are written, so constant triggering can't prolong the
  // mute.
  if (c.unmuteTime > now) {
    if (source) {
      source->Stop();
      source->SetEnabled(false);
    }
    return;
  }
  // Must be taken before lastPlayedTime is overwritten.
  const float interval = now - c.lastPlayedTime;
  c.lastPlayedTime = now;
  c.unmuteTime = now + spamDelay;
  if (source) source->SetEnabled(true);
  const float minInterval = overrideMinInterval > 0 ? overrideMinInterval : spamDelay;
  if (RandomSfx* sfx = randomSfx.get())
    sfx->Play(0, FindVolumeMultiplier(minInterval, maxInterval, interval, minVolumeMultiplier, false));
}

float AudioSpamFilter::FindVolumeMultiplier(float minInterval, float maxInterval, float interval,
                                            float minVolumeMultiplierValue, bool log) {
  if (interval >= maxInterval) return 1;
  const float span = maxInterval - minInterval;
  float p = span > 0 ? (interval - minInterval) / span : 0;
  if (log) engine::Log::Error("Audio interval progress: {0}", p);
  // Below the lower end the circle has no value; such a repeat plays as an immediate one.
  p = engine::Mathf::Clamp01(std::isnan(p) ? 0.0f : p);
  // With the default 0.06 to 0.4 range, an interval of 0.23 gives p = 0.5, outCirc = 0.866 and a
  // volume of 0.933.
  const float outCirc = std::sqrt(1 - (p - 1) * (p - 1));
  return minVolumeMultiplierValue + (1 - minVolumeMultiplierValue) * engine::Mathf::Clamp01(outCirc);
}
