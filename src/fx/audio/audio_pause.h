#pragma once
// Sources that stop with the game clock's pause, sounds that play whenever their object is enabled,
// and the marker of objects whose sources were checked for a mixer group.
#include "engine/audio/audio.h"
#include "engine/core/core.h"

class RandomSfx;

// Pauses its source on the game's pause and resumes it on the unpause, whatever it was doing.
class AudioPauser : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> audioSource;
  void Awake() override;
  void OnDestroy() override;
  void OnPause(bool paused);
};

// Pauses its source only when it was playing, and resumes only what it paused.
class PauseAudio : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> source;
  bool isPaused = false;
  void Awake() override;
  void OnDestroy() override;
  void OnPause(bool paused);
};

class PlaySfxOnEnable : public engine::Component {
 public:
  engine::Handle<RandomSfx> randomSfx;
  engine::Handle<engine::AudioSource> audioSource;
  void OnEnable() override;
};

// A marker with no fields and no behaviour.
class AudioGroupChecker : public engine::Component {};
