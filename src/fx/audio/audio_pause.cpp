/*
 * Ties audio sources to the game clock's pause event, with both pausing components subscribing in
 * Awake and unsubscribing in OnDestroy, and starts a sound when its object is enabled.
 */
#include "fx/audio/audio_pause.h"

#include "core/time/my_time.h"
#include "fx/audio/random_sfx.h"

void AudioPauser::Awake() {
  if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
  MyTime::A_Pause.Add(this, &AudioPauser::OnPause);
}

void AudioPauser::OnDestroy() { MyTime::A_Pause.Remove(this, &AudioPauser::OnPause); }

void AudioPauser::OnPause(bool paused) {
  engine::AudioSource* s = audioSource.get();
  if (!s) return;
  if (paused) s->Pause();
  else s->UnPause();
}

void PauseAudio::Awake() { MyTime::A_Pause.Add(this, &PauseAudio::OnPause); }

void PauseAudio::OnDestroy() { MyTime::A_Pause.Remove(this, &PauseAudio::OnPause); }

void PauseAudio::OnPause(bool paused) {
  engine::AudioSource* s = source.get();
  if (!s) return;
  if (paused && s->isPlaying()) {
    s->Pause();
    isPaused = true;
  } else if (isPaused) {
    s->UnPause();
    isPaused = false;
  }
}

void PlaySfxOnEnable::OnEnable() {
  // RandomSfx wins when both handles are set; the plain source is the fallback and plays its own
  // clip.
  if (RandomSfx* r = randomSfx.get()) r->Play(0, 1);
  else if (engine::AudioSource* s = audioSource.get()) s->Play();
}
