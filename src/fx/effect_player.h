#pragma once
// A reusable effect (particles and a sound) that plays at most once per minimum interval of game
// time.
#include "engine/core/core.h"

class EffectPlayer : public engine::Component {
 public:
  float minInterval = 0.1f;  // seconds of game time
  float lastPlayedAt = -1;   // game time; -1 = never

  engine::Event<> A_Played;  // this effect played

  EffectPlayer() = default;
  // A copy takes the configuration; its own listeners subscribe to it anew.
  EffectPlayer(const EffectPlayer& other) : engine::Component(other), minInterval(other.minInterval) {}

  // False when it played less than minInterval ago.
  bool Play();
};
