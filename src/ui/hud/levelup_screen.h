#pragma once
// The level-up screen of the reward-window queue.
#include "core/effects/effect_triggers.h"
#include "engine/core/core.h"

class LevelupScreen : public engine::Component {
 public:
  // The screen closed after a level-up choice, after the game clock was unpaused; not raised when
  // the same screen closes after another reward window.
  static inline engine::Event<>& A_LevelUpClose = EffectTriggers::A_LevelUpClose;  // the same event
  static inline engine::Event<> A_LevelupEnabled;
};
