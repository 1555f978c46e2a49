#pragma once
// A reusable effect: its particle system and an optional sound, played at most once per
// psMinInterval of game time, so a burst of requests (hits, procs) shows once.
#include "engine/core/core.h"
#include "engine/render/render.h"

class EffectPlayer : public engine::Component {
 public:
  engine::Handle<engine::ParticleSystem> ps;  // the effect; the one on this object when unset
  float psMinInterval = 0.1f;                 // seconds of game time between plays
  float nextPlayTime = 0;                     // game time of the earliest next play
  bool playOnEnable = false;                  // every enable plays

  engine::Event<> A_Played;  // raised after each play

  EffectPlayer() = default;
  // A copy takes the configuration (its own particle system is found again); its listeners
  // subscribe to it anew.
  EffectPlayer(const EffectPlayer& other)
      : engine::Component(other), ps(other.ps), psMinInterval(other.psMinInterval), playOnEnable(other.playOnEnable) {}

  // False when the last play was less than psMinInterval of game time ago.
  bool Play();

  void Awake() override;
  void OnEnable() override;
};
