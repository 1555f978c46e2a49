#pragma once
// Muffles the whole game mix through the mixer's three low-pass parameters: strongly while time is
// frozen or slowed, while the pause window is open and while the camera is under water or in lava,
// and more and more with the player's danger level. The music source's own filter is apart.
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "core/enums/status_effect.h"

class Water;

class LowpassController : public engine::Component {
 public:
  engine::Handle<engine::AudioLowPassFilter> filter;  // required: without it nothing happens
  engine::AudioMixer* audioMixer = nullptr;            // receives the cutoff
  float defaultCutoff = 22000;                         // Hz, open
  float lowCutoff = 1400;                              // Hz, muffled
  bool isTimeFreeze = false;                           // time frozen or slowed
  bool isUnderwater = false;                           // camera under water or in lava
  float lowpassFrequency = 22000;                      // Hz, the eased cutoff

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void RefreshTimeFreeze();
  float GetDesiredCutoff() const;

  void OnStatusEffectAdded(EStatusEffect effect, bool isNew);
  void OnStatusEffectRemoved(EStatusEffect effect);
  void OnWaterFilterEnter(Water* water);
  void OnWaterFilterExit(Water* water);
  void OnLavaEnter();
  void OnLavaExit();
};
