#pragma once
// A reusable effect: its particle system and an optional sound, played at most once per
// psMinInterval of game time, so a burst of requests (hits, procs) shows once.
#include "engine/core/core.h"
#include "engine/render/render.h"

class AudioSpamFilter;
class RandomSfx;

class EffectPlayer : public engine::Component {
 public:
  engine::Handle<engine::ParticleSystem> ps;          // the effect; the one on this object when unset
  engine::Handle<AudioSpamFilter> audioSpamFilter;    // its sound through the spam filter; found when unset
  engine::Handle<RandomSfx> randomSfx;                // else a plain sound; found when unset
  float psMinInterval = 0.1f;                         // seconds of game time between plays
  float nextPlayTime = 0;                             // game time of the earliest next play
  bool playOnEnable = false;                          // every enable plays

  engine::Event<> A_Played;  // raised after each play

  EffectPlayer() = default;
  // A copy takes the configuration (its own particle system and sound are found again); its
  // listeners subscribe to it anew.
  EffectPlayer(const EffectPlayer& other)
      : engine::Component(other),
        ps(other.ps),
        audioSpamFilter(other.audioSpamFilter),
        randomSfx(other.randomSfx),
        psMinInterval(other.psMinInterval),
        playOnEnable(other.playOnEnable) {}

  // False when the last play was less than psMinInterval of game time ago.
  bool Play();

  void Awake() override;
  void OnEnable() override;
};
