/*
 * Turns trigger entries and exits into a progress that fills or drains, with its ring, colour and
 * sound. The trigger callbacks flip `charging` and ZoneStep moves the progress from it, so leaving
 * never resets a half-filled zone at once. The owner decides through the virtual hooks which
 * entries count, how long a fill takes and what completion does.
 */
#include "enemies/bosses/boss_charge_zone.h"

#include "core/time/my_time.h"
#include "engine/ui/ui.h"

void BossChargeZone::Awake() {
  MyTime::A_Pause.Add(this, &BossChargeZone::OnPause);
}

void BossChargeZone::OnDestroy() {
  MyTime::A_Pause.Remove(this, &BossChargeZone::OnPause);
}

void BossChargeZone::Play(const engine::Handle<engine::AudioSource>& s) {
  if (engine::AudioSource* a = s.get()) a->Play();
}

void BossChargeZone::Stop(const engine::Handle<engine::AudioSource>& s) {
  if (engine::AudioSource* a = s.get()) a->Stop();
}

void BossChargeZone::ShowRing(bool show) {
  if (engine::CanvasGroup* g = circleParent.get()) g->alpha = show ? 1.0f : 0.0f;
}

void BossChargeZone::WriteZoneColor(engine::Color c) {
  zonePropertyBlock.SetColor(colorProperty, c);
  if (engine::Renderer* r = zoneRenderer.get()) r->SetPropertyBlock(zonePropertyBlock);
}

void BossChargeZone::OnTriggerEnter(engine::Collider&) {
  // An entry while already charging is dropped, so the sounds do not restart.
  if (IgnoresEntry() || charging) return;
  ShowRing(true);
  if (engine::Renderer* r = zoneRenderer.get()) r->SetEnabled(true);
  charging = true;
  if (engine::AudioSource* loop = audioLoop.get()) {
    loop->pitch = 1;
    loop->volume = 1;
  }
  Play(audioStart);
  Play(audioLoop);
  OnEntered();
}

void BossChargeZone::OnTriggerExit(engine::Collider&) {
  // The owner is asked first: a true answer leaves the ring, the flag and the sounds untouched.
  if (HandleExitWhileDone()) return;
  ShowRing(false);
  charging = false;
  Play(audioAbort);
  Stop(audioLoop);
}

void BossChargeZone::ZoneStep(float dt) {
  // A full zone stays frozen here, so Complete runs once per fill until the progress is lowered
  // again.
  if (chargeProgress >= 1) return;
  if (chargeProgress <= 0 && !charging) {
    if (ClearsWhenIdle()) {
      chargeProgress = 0;
      if (engine::Renderer* r = zoneRenderer.get()) r->SetEnabled(false);
    }
    return;
  }
  const float t = ChargeTime();
  // At a 5 s charge time a 0.02 s step adds 0.02 / 5 = 0.004; outside the zone it adds 0.02 /
  // -1.25 = -0.016.
  chargeProgress += dt / (charging ? t : drainFactor * t);
  bool completed = false;
  if (chargeProgress >= 1) {
    chargeProgress = 1;
    completed = true;
  } else if (chargeProgress <= 0) {
    chargeProgress = 0;
  }
  const float shown = engine::Mathf::Clamp01(chargeProgress);
  if (engine::AudioSource* loop = audioLoop.get()) loop->pitch = pitchStart + shown * (pitchEnd - pitchStart);
  if (engine::Image* ring = circleProgress.get()) ring->fillAmount = chargeProgress;
  WriteZoneColor(engine::Color::Lerp(startColor, zoneColor, shown));
  if (chargeProgress <= 0)
    if (engine::Renderer* r = zoneRenderer.get()) r->SetEnabled(false);
  // Completing last: it turns the zone's renderer and ring off for good.
  if (completed) Complete();
}

void BossChargeZone::OnPause(bool paused) {
  engine::AudioSource* loop = audioLoop.get();
  if (!loop) return;
  if (paused) {
    // Noted at the pause, because afterwards a paused loop cannot be told from a stopped one.
    wasLoopAudioPlayingWhenPaused = loop->isPlaying();
    loop->Pause();
  } else if (wasLoopAudioPlayingWhenPaused) {
    loop->UnPause();
  }
}
