/*
 * Collects the reasons for muffling from events and polled state, and eases one cutoff frequency
 * towards the value they call for. Status effect, time scale, water and lava events only update
 * two flags; the pause window and the danger level are read afresh in each Update. The eased
 * result goes to three mixer parameters at once, so they stay equal.
 */
#include "fx/audio/lowpass_controller.h"

#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/math/math.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "world/world_volumes.h"

namespace {
// These names have to match the parameters of the mixer.
constexpr const char* kLowpassParams[] = {"AmbienceLowpass", "GameSfxLowpass", "MusicLowpass"};
}

void LowpassController::Awake() {
  PlayerStatusEffects::A_StatusEffectAdded.Add(this, &LowpassController::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Add(this, &LowpassController::OnStatusEffectRemoved);
  MyTime::A_TimeScaleChange.Add(this, &LowpassController::RefreshTimeFreeze);
  Water::A_CameraEnterWater.Add(this, &LowpassController::OnWaterFilterEnter);
  Water::A_CameraExitWater.Add(this, &LowpassController::OnWaterFilterExit);
  Lava::A_CameraEnterWater.Add(this, &LowpassController::OnLavaEnter);
  Lava::A_CameraExitWater.Add(this, &LowpassController::OnLavaExit);
}

void LowpassController::OnDestroy() {
  PlayerStatusEffects::A_StatusEffectAdded.Remove(this, &LowpassController::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Remove(this, &LowpassController::OnStatusEffectRemoved);
  MyTime::A_TimeScaleChange.Remove(this, &LowpassController::RefreshTimeFreeze);
  Water::A_CameraEnterWater.Remove(this, &LowpassController::OnWaterFilterEnter);
  Water::A_CameraExitWater.Remove(this, &LowpassController::OnWaterFilterExit);
  Lava::A_CameraEnterWater.Remove(this, &LowpassController::OnLavaEnter);
  Lava::A_CameraExitWater.Remove(this, &LowpassController::OnLavaExit);
}

void LowpassController::OnStatusEffectAdded(EStatusEffect effect, bool) {
  if (effect == EStatusEffect::TimeFreeze) RefreshTimeFreeze();
}

void LowpassController::OnStatusEffectRemoved(EStatusEffect effect) {
  if (effect == EStatusEffect::TimeFreeze) RefreshTimeFreeze();
}

void LowpassController::OnWaterFilterEnter(Water*) { isUnderwater = true; }
void LowpassController::OnWaterFilterExit(Water*) { isUnderwater = false; }
void LowpassController::OnLavaEnter() { isUnderwater = true; }
void LowpassController::OnLavaExit() { isUnderwater = false; }

// Reads the current state instead of trusting the event that led here, so the end of the effect
// doesn't clear the flag while the time scale is still below 1.
void LowpassController::RefreshTimeFreeze() {
  // Any slow motion muffles too, with or without the effect.
  isTimeFreeze = RunState::IsTimeFreeze() || MyTime::timeScale < 1;
}

float LowpassController::GetDesiredCutoff() const {
  bool pauseOpen = false;
  if (UiManager* ui = UiManager::Instance.get())
    if (PauseUi* pause = ui->pause.get()) pauseOpen = pause->IsPaused();
  // The full muffling wins over the danger level, which is looked at only when none of these three
  // holds.
  if (isTimeFreeze || pauseOpen || isUnderwater) return lowCutoff;
  if (MyPlayer* player = MyPlayer::Instance.get())
    if (const PlayerEffects* effects = player->GetComponent<PlayerEffects>()) {
      const float d = effects->dangerValue;
      // Danger 0.5 gives 22000 - 21100 x 0.5 = 11450 Hz, and full danger gives 900 Hz, lower than
      // lowCutoff.
      if (d > 0.01f) return defaultCutoff + (900 - defaultCutoff) * engine::Mathf::Clamp01(d);
    }
  return defaultCutoff;
}

void LowpassController::Update() {
  if (!filter || !audioMixer) return;
  const float target = GetDesiredCutoff();
  // Covers six times the frame time as a share of the gap: a 0.02 s frame moves 12 %, from 22000
  // towards 1400 that is 19528 Hz. The clamp stops a long frame from overshooting the target.
  lowpassFrequency += (target - lowpassFrequency) * engine::Mathf::Clamp01(engine::Time::deltaTime() * 6);
  for (const char* p : kLowpassParams) audioMixer->SetFloat(p, lowpassFrequency);
}
