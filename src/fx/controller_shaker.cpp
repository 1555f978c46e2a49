/*
 * Sends rumble requests to the Android vibrator once the setting and the device allow it. The
 * static calls serve callers anywhere, while an instance subscribes to the player's damage and
 * landing events and logs the errors that come back.
 */
#include "fx/controller_shaker.h"

#include "engine/log/log.h"
#include "platform/android/input/android_controller_vibration.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"

float ControllerShaker::GetGlobalIntensity() {
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return 0;
  return saves->config->cfControlSettings.controller_vibration;
}

bool ControllerShaker::CanShake() { return GetGlobalIntensity() > 0 && AndroidControllerVibration::Available(); }

engine::Status ControllerShaker::Shake(int, float intensity, float duration) {
  // A closed gate counts as success, so players with rumble off cause no error logs.
  if (!CanShake()) return engine::Status::Ok();
  return AndroidControllerVibration::Shake(intensity, duration);
}

void ControllerShaker::StopShakes() {
  if (CanShake()) AndroidControllerVibration::Stop();
}

void ControllerShaker::Awake() {
  PlayerHealth::A_TakeDamage.Add(this, &ControllerShaker::OnPlayerTakeDamage);
  PlayerMovement::A_Landed.Add(this, &ControllerShaker::OnPlayerLanded);
}

void ControllerShaker::OnDestroy() {
  PlayerHealth::A_TakeDamage.Remove(this, &ControllerShaker::OnPlayerTakeDamage);
  PlayerMovement::A_Landed.Remove(this, &ControllerShaker::OnPlayerLanded);
}

namespace {
void Report(const engine::Status& s) {
  if (!s) engine::Log::Error("Controller rumble failed: {0}", s.message());
}
}  // namespace

void ControllerShaker::OnPlayerTakeDamage(PlayerHealth* ph, const DamageContainer&, bool) {
  // A null player is treated as alive and gets the short, weak rumble; death gets 0.8 for a full
  // second.
  const bool dead = ph && ph->IsDead();
  Report(dead ? Shake(0, 0.8f, 1.0f) : Shake(0, 0.2f, 0.15f));
}

void ControllerShaker::OnPlayerLanded(float speed) {
  // Strictly above 25: landing at exactly 25 stays still.
  if (speed > 25) Report(Shake(0, 0.08f, 0.15f));
}
