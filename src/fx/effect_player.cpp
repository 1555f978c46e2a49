#include "fx/effect_player.h"

#include "core/time/my_time.h"
#include "fx/audio/audio_spam_filter.h"
#include "fx/audio/random_sfx.h"

void EffectPlayer::Awake() {
  if (!ps) ps = GetComponent<engine::ParticleSystem>();
  if (!audioSpamFilter) audioSpamFilter = GetComponent<AudioSpamFilter>();
  if (!randomSfx) randomSfx = GetComponent<RandomSfx>();
}

void EffectPlayer::OnEnable() {
  if (playOnEnable) Play();
}

bool EffectPlayer::Play() {
  if (nextPlayTime > MyTime::time) return false;
  nextPlayTime = MyTime::time + psMinInterval;
  if (engine::ParticleSystem* system = ps.get()) system->Play();
  if (AudioSpamFilter* filter = audioSpamFilter.get()) filter->PlayFiltered();
  else if (RandomSfx* sfx = randomSfx.get()) sfx->Play(0, 1);
  A_Played.Raise();
  return true;
}
