/*
 * Runs the HUD's alert banner as one restartable animation and, separately, wobbles an icon. The
 * swarm and boss events lead through ShowAlert, which sets text, colour and clip, to AnimateAlert,
 * which resets the state that Update then advances. Update grows and pulses the label, starts the
 * fade after enough game time and hides the label at a real-time deadline.
 */
#include "ui/hud/alert_ui.h"

#include <cmath>

#include "core/time/my_time.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/loop/loop.h"
#include "ui/framework/localization_utility.h"

namespace {
float RealNow() {
  return engine::Time::realtimeSinceStartup();
}
}  // namespace

void AlertUi::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  SummonerController::A_SwarmStarted.Add(this, &AlertUi::OnSwarm);
  SummonerController::A_FinalSwarmStarted.Add(this, &AlertUi::OnFinalSwarm);
  // The pointer is copied so that OnDestroy removes the handler from the same event, even if
  // bossSpawned has been redirected since. It must be set before this Awake, or boss alerts are
  // not heard.
  subscribedBoss_ = bossSpawned;
  if (subscribedBoss_) subscribedBoss_->Add(this, &AlertUi::SetAlertBoss);
}

void AlertUi::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  SummonerController::A_SwarmStarted.Remove(this, &AlertUi::OnSwarm);
  SummonerController::A_FinalSwarmStarted.Remove(this, &AlertUi::OnFinalSwarm);
  if (subscribedBoss_) subscribedBoss_->Remove(this, &AlertUi::SetAlertBoss);
  subscribedBoss_ = nullptr;
}

void AlertUi::SetAlert(EWaveType waveType) {
  switch (waveType) {
    case EWaveType::FinalSwarm:
      ShowAlert("ALERT_FINAL_SWARM", swarmFinalColor, c_finalSwarm.get());
      break;
    case EWaveType::Swarm:
      ShowAlert("ALERT_SWARM", swarmColor, c_swarm.get());
      break;
    default:
      // Another wave type replays the banner with the text, colour and clip it last had; OnNewWave
      // filters such types out.
      if (t_alert) AnimateAlert();
      break;
  }
}

void AlertUi::OnNewWave(EWaveType waveType) {
  if (waveType == EWaveType::Swarm || waveType == EWaveType::FinalSwarm) SetAlert(waveType);
}

void AlertUi::SetAlertBoss() {
  ShowAlert("ALERT_BOSS", bossColor, c_boss.get());
}

void AlertUi::SetAlertTimesUp() {
  ShowAlert("ALERT_TIME_UP", bossColor, c_finalSwarm.get());
}

void AlertUi::ShowAlert(const std::string& key, engine::Color color, engine::AudioClip* clip) {
  engine::Label* label = t_alert.get();
  if (!label) return;
  label->fontSize = 62;
  color_ = color;
  label->color = color;
  // Must be in place before AnimateAlert, which plays whatever clip the source holds; a null clip
  // gives a silent banner.
  if (engine::AudioSource* source = audio.get()) source->clip = clip;
  label->SetText(LocalizationUtility::GetLocalizedString("Game_HUD", key));
  AnimateAlert();
}

void AlertUi::AnimateAlert() {
  engine::Label* label = t_alert.get();
  if (!label) return;
  // Drops the deadline of a fade in progress, which would otherwise hide the new banner early.
  hideAtTime_ = -1;
  if (engine::AudioSource* source = audio.get(); source && source->clip) source->Play();
  label->gameObject().SetActive(true);
  label->transform().SetLocalScale(engine::Vector3::zero);
  fadeAlpha_ = 1;
  engine::Color c = color_;
  c.a = 1;
  label->color = c;
  startedFade = false;
  timer = 0;
}

void AlertUi::StartFade() {
  startedFade = true;
  hideAtTime_ = RealNow() + fadeDuration;
}

bool AlertUi::IsShowing() const {
  const engine::Label* label = t_alert.get();
  return label && label->gameObject().activeSelf();
}

void AlertUi::Update() {
  engine::Label* label = t_alert.get();
  if (!label || !label->gameObject().activeSelf()) return;
  const float realDelta = engine::Time::unscaledDeltaTime();
  // The fade runs on real time, paused or not.
  if (hideAtTime_ >= 0) {
    fadeAlpha_ = fadeDuration > 0 ? std::max(0.0f, fadeAlpha_ - realDelta / fadeDuration) : 0.0f;
    if (RealNow() >= hideAtTime_) {
      hideAtTime_ = -1;
      fadeAlpha_ = 0;
      label->gameObject().SetActive(false);
      return;
    }
  }
  float pulse = 1;
  if (!MyTime::paused) {
    const float t = RealNow();
    // A triangle wave between 0.25 and 1.25 with a period of 0.5 s: t = 0.125 gives 0.75. The
    // alpha below is capped at 1, so the banner holds full strength for a quarter of each period.
    pulse = 1.25f - std::fabs(std::fmod(4 * t, 2.0f) - 1);
    // Closes this share of the remaining gap to full size, 0.16 for a frame of 0.02 s; the clamp
    // keeps a long frame from overshooting.
    const float k = engine::Mathf::Clamp01(8 * realDelta);
    const engine::Vector3 s = label->transform().localScale();
    label->transform().SetLocalScale(s + (engine::Vector3::one - s) * k);
    timer += MyTime::deltaTime;
    // Without the startedFade test each frame would push the hide deadline further out and the
    // banner would not go away.
    if (timer >= showTime && !startedFade) StartFade();
  } else {
    pulse = lastPulse_;
  }
  lastPulse_ = pulse;
  engine::Color c = color_;
  c.a = std::min(1.0f, pulse) * fadeAlpha_;
  label->color = c;
}

// ---- AlertIcon ----------------------------------------------------------------------------------

void AlertIcon::Awake() {
  defaultZRot = transform().localEulerAngles().z;
}

void AlertIcon::Update() {
  const float t = RealNow();
  if (t < nextUpdateTime) return;
  // Counted from now, so steps missed in a long frame are not made up; 7 fps gives a step about
  // every 0.14 s.
  nextUpdateTime = t + 1 / fps;
  const float s = 1 + scaleAmount * std::sin(t * scaleSpeed);
  transform().SetLocalScale({s, s, s});
  transform().SetLocalEulerAngles({0, 0, defaultZRot + rotationAmount * std::sin(t * rotationSpeed)});
}
