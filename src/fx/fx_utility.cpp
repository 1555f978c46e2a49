#include "fx/fx_utility.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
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

void FxUtility::OnNewRunStarted() {
  // A new run starts with every weapon effect free to show.
  muzzleCooldowns.clear();
  weaponCooldowns = {};
}

bool FxUtility::TryUseWeaponCooldown(EWeapon weapon, float cooldown) {
  auto it = weaponCooldowns.find(weapon);
  if (it != weaponCooldowns.end() && MyTime::time < it->second) return false;
  weaponCooldowns[weapon] = MyTime::time + cooldown;
  return true;
}
