#include "fx/effect_player.h"

#include "core/time/my_time.h"

void EffectPlayer::Awake() {
  if (!ps) ps = GetComponent<engine::ParticleSystem>();
}

void EffectPlayer::OnEnable() {
  if (playOnEnable) Play();
}

bool EffectPlayer::Play() {
  if (nextPlayTime > MyTime::time) return false;
  nextPlayTime = MyTime::time + psMinInterval;
  if (engine::ParticleSystem* system = ps.get()) system->Play();
  A_Played.Raise();
  return true;
}
