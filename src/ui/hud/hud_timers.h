#pragma once
// The HUD's clocks and timed states: the run and stage clocks (down the stage, up the final swarm,
// down the crypt, all capped by the speedrun challenge's time left), the final-swarm panel (the
// one HUD part that changes the game: it raises the player's silver gain while the swarm lasts),
// and the vignette, swirl and sounds of frozen or slowed time.
#include <string>
#include <vector>

#include "core/enums/status_effect.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class Image;
class Label;
class Material;
}  // namespace engine

class PlayerInventory;

class GameTimer : public engine::Component {
 public:
  engine::Handle<engine::Label> t_timerRun;
  engine::Handle<engine::Label> t_timerStage;
  float fontSizeDefault = 0;
  bool isRed = false;
  int lastRunMinutes = -1, lastRunSeconds = -1, lastStageMinutes = -1, lastStageSeconds = -1;

  void UpdateTimers();
  // Draws `time` as minutes and two-digit seconds, only when either changed since the last draw.
  void UpdateTimer(float time, engine::Label* textMesh, bool useClock, int& lastMinutes, int& lastSeconds,
                   bool useSpeedrunModifier);
  // The speedrun challenge's time left in the run, or -1 without it.
  static float GetForcedTime();

  void Start() override;
  void FixedUpdate() override;

  int redraws() const { return redraws_; }

 private:
  int redraws_ = 0;
};

// A colour along 0..1 by keys (sorted by time), linear between them.
struct HudGradient {
  struct Key {
    float time;
    engine::Color color;
  };
  std::vector<Key> keys;
  engine::Color Evaluate(float t) const;
};

class FinalSwarmSilverUi : public engine::Component {
 public:
  engine::Handle<engine::Transform> coin;
  engine::Handle<engine::Label> t_silverMultiplier;
  engine::Handle<engine::Label> t_difficulty;
  engine::Handle<engine::Image> progressBar;
  engine::Handle<engine::Image> outlineGlow;
  engine::Handle<engine::Material> outlineGlowMat;
  std::string modifierName = "Swarm Silver Multiplier";
  engine::Handle<engine::GameObject> contentParent;
  float maxTime = 240;
  float maxMultiplier = 8;
  float lastMultiplier = 0;
  float nextCheckTime = 0;  // game time
  float checkInterval = 1;
  HudGradient colorGradient;  // white without keys

  void RemoveSilverMultiplier();
  void UpdateMultiplier();
  float GetTimerLerp() const;
  static std::string GetDifficultyText(float lerpValue);
  // (maxMultiplier - 1) x lerp + 1, to two decimals, halves to even.
  float MultiplierAt(float lerpValue) const;
  void OnFinalSwarmStarted();
  void OnFinalSwarmStopped();
  void OnPlayerInventoryInitialized(PlayerInventory* inventory);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

class TimeFreezeUi : public engine::Component {
 public:
  engine::Handle<engine::Image> swirl;
  engine::Handle<engine::Image> vignette;
  bool isTimeFrozen = false;
  engine::Handle<engine::AudioSource> a_start, a_end, a_loop;

  void RefreshTimeFreeze();
  void StartTimeFreeze();
  void EndTimeFreeze();
  void OnStatusEffectAdded(EStatusEffect effect, bool isNew);
  void OnStatusEffectRemoved(EStatusEffect effect);
  void OnTimeScaleChange();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The cross-fades in from alpha 0 over 1 s of unscaled engine time.
  float vignetteFade_ = 1, swirlFade_ = 1;
  bool subscribed_ = false;
};
