#pragma once
// The stage HUD's central alert banner (a swarm, the final swarm, a boss, the crypt's time up) and
// the wobbling alert icon.
//
// A banner pulses and grows in real time, stays 2.5 s of game time, then fades out over 1 s of real
// time and hides. A second alert replaces the first and starts again; while the game is paused the
// banner stands still, but a fade already begun still finishes.
#include <string>

#include "core/enums/enemy.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/ui/ui.h"

class AlertUi : public engine::Component {
 public:
  engine::Handle<engine::Label> t_alert;
  engine::Handle<engine::AudioSource> audio;
  engine::Handle<engine::AudioClip> c_swarm, c_finalSwarm,
      c_boss;  // the final swarm's also plays for time up
  engine::Color swarmColor = engine::Color(1, 0.82f, 0.25f, 1);
  engine::Color swarmFinalColor = engine::Color(1, 0.45f, 0.1f, 1);
  engine::Color bossColor = engine::Color(1, 0.15f, 0.12f, 1);  // also time up
  float timer = 0;           // game seconds since the banner last (re)started
  bool startedFade = false;  // the fade-out has begun
  float showTime = 2.5f;     // game seconds before the fade
  float fadeDuration = 1;    // real seconds of the fade

  // An event the boss altars raise (they live above the HUD; the run layer points this at it).
  static inline engine::Event<>* bossSpawned = nullptr;

  void SetAlert(EWaveType waveType);
  void OnNewWave(EWaveType waveType);
  void SetAlertBoss();
  // The crypt's time has run out.
  void SetAlertTimesUp();
  void ShowAlert(const std::string& key, engine::Color color, engine::AudioClip* clip);
  void AnimateAlert();
  void StartFade();
  bool IsShowing() const;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void OnSwarm() { SetAlert(EWaveType::Swarm); }
  void OnFinalSwarm() { SetAlert(EWaveType::FinalSwarm); }
  engine::Event<>* subscribedBoss_ = nullptr;
  bool subscribed_ = false;
  engine::Color color_ = engine::Color::white;
  float fadeAlpha_ = 1;    // the fade's factor on the pulse
  float hideAtTime_ = -1;  // real seconds at which the banner hides; -1 none pending
  float lastPulse_ = 1;    // the pulse when the game paused
};

// Makes an icon breathe and swing, in a few steps per second of real time.
class AlertIcon : public engine::Component {
 public:
  float fps = 7;
  float nextUpdateTime = 0;  // real seconds
  float rotationAmount = 4;  // degrees
  float rotationSpeed = 3;   // radians per second of the sine's argument
  float scaleAmount = 0.05f;
  float scaleSpeed = 6;
  float defaultZRot = 0;  // the icon's own roll, captured at creation

  void Awake() override;
  void Update() override;
};
