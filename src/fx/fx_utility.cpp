#include "fx/fx_utility.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "combat/weapon_attack.h"
#include "fx/audio/random_sfx.h"
#include "fx/controller_shaker.h"
#include "player/player_health.h"

void FxUtility::Init() {
  RunState::A_RunStarted.Add(&FxUtility::OnNewRunStarted);
  // The player's health sits below the effects and shakes the controller through this hook.
  PlayerHealth::shakeController = [](float intensity, float duration) {
    ControllerShaker::Shake(EShakeMotor::Low, intensity, duration);
  };
}

void FxUtility::Cleanup() {
  RunState::A_RunStarted.Remove(&FxUtility::OnNewRunStarted);
  PlayerHealth::shakeController = nullptr;
}

void FxUtility::PlayHitSfx(AttackHit& hit, engine::AudioClip* clip) {
  RandomSfx* sfx = hit.GetComponent<RandomSfx>();
  if (!sfx) return;
  sfx->Init();
  engine::AudioSource* source = sfx->s.get();
  if (!source || !source->enabled()) return;
  // An unset clip keeps the sound's own, so a hit without its two clips still sounds.
  if (!sfx->sounds.empty() && clip) sfx->sounds.front() = clip;
  sfx->Play(0, 1);
}

void FxUtility::OnNewRunStarted() {
  // A new run starts with every weapon effect free to show.
  muzzleCooldowns.clear();
  weaponCooldowns = {};
}

bool FxUtility::TryUseWeaponCooldown(EWeapon weapon, float cooldown) {
  float& entry = weaponCooldowns.try_emplace(weapon, 0.0f).first->second;
  // Strictly later than the entry (a muzzle may play at it).
  if (!(MyTime::time > entry)) return false;
  entry = MyTime::time + cooldown;
  return true;
}

bool FxUtility::TryUseMuzzleCooldown(EWeapon weapon, float cooldown) {
  float& entry = muzzleCooldowns.try_emplace(weapon, 0.0f).first->second;
  if (MyTime::time < entry) return false;
  entry = MyTime::time + cooldown;
  return true;
}
