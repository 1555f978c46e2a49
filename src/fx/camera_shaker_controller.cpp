/*
 * Turns game events into camera shakes and prop collisions into smoke. Awake subscribes the policy
 * to static events and OnDestroy removes the same five, so no event calls a destroyed component.
 * AttachCameraShake puts the shaker and the policy on the camera's object and loads the presets;
 * each handler then copes with a missing shaker or preset by playing nothing. SmokeAndShakeObject
 * works apart from this and needs only the effect hub.
 */
#include "fx/camera_shaker_controller.h"

#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/bosses/final_fight_controller.h"
#include "engine/physics/physics.h"
#include "fx/effect_manager.h"
#include "player/camera/player_camera.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"

// ---- CameraShakerController -------------------------------------------------------------------------
void CameraShakerController::UseContentPresets() {
  // Returns a copy, so the per-impact change of strength stays in this component and doesn't reach
  // the preset that Find returned.
  auto take = [](const char* name) -> std::optional<engine::CameraShakePreset> {
    const engine::CameraShakePreset* p = engine::CameraShakePreset::Find(name);
    return p ? std::optional<engine::CameraShakePreset>(*p) : std::nullopt;
  };
  damageShake = take("damage");
  objectImpactShake = take("object_impact");
  grindShake = take("grind");
  pylonSpawnShake = take("pylon_spawn");
}

void CameraShakerController::Awake() {
  PlayerHealth::A_TakeDamage.Add(this, &CameraShakerController::OnDamage);
  PlayerMovement::A_ToggleGrind.Add(this, &CameraShakerController::OnGrindToggle);
  FinalFightController::A_PylonsStarted.Add(this, &CameraShakerController::OnPylonsStarted);
  SmokeAndShakeObject::A_Impact.Add(this, &CameraShakerController::OnObjectImpact);
  CurrentSettings::A_SettingUpdated.Add(this, &CameraShakerController::OnSettingUpdated);
}

void CameraShakerController::OnDestroy() {
  PlayerHealth::A_TakeDamage.Remove(this, &CameraShakerController::OnDamage);
  PlayerMovement::A_ToggleGrind.Remove(this, &CameraShakerController::OnGrindToggle);
  FinalFightController::A_PylonsStarted.Remove(this, &CameraShakerController::OnPylonsStarted);
  SmokeAndShakeObject::A_Impact.Remove(this, &CameraShakerController::OnObjectImpact);
  CurrentSettings::A_SettingUpdated.Remove(this, &CameraShakerController::OnSettingUpdated);
}

void CameraShakerController::Start() {
  engine::CameraShaker* s = shaker.get();
  SaveManager* saves = SaveManager::Instance;
  if (!s || !saves || !saves->config) return;
  // Applies the saved value once at start; later changes arrive through OnSettingUpdated.
  s->SetEnabled(saves->config->cfGameSettings.camera_shake == 1);
}

void CameraShakerController::OnSettingUpdated(const std::string& key, const std::any&, const std::any& newValue) {
  if (key != "camera_shake") return;
  const int32_t* on = std::any_cast<int32_t>(&newValue);
  if (!on) return;  // a value of another type changes nothing
  if (engine::CameraShaker* s = shaker.get()) s->SetEnabled(*on == 1);
}

void CameraShakerController::OnDamage(PlayerHealth*, const DamageContainer& dc, bool) {
  // Hits filtered out here return before the cooldown is touched, so a tick of 1 damage can't use
  // up the shake of a real hit right after it.
  if (dc.damage <= 1 || dc.damageSource == "Kevin" || dc.damageSource == "HealthRegen") return;
  // With a cooldown of 0.25, a hit at 10.0 blocks one at 10.2, while one at exactly 10.25 shakes
  // again.
  if (MyTime::time < damageNextShakeReadyTime) return;
  // The cooldown runs even when no shake can be played.
  damageNextShakeReadyTime = MyTime::time + damageShakeCooldown;
  if (engine::CameraShaker* s = shaker.get(); s && damageShake) s->Shake(*damageShake);
}

void CameraShakerController::OnGrindToggle(bool isGrinding) {
  engine::CameraShaker* s = shaker.get();
  if (isGrinding) {
    // The handle is kept because this shake has to be stopped by hand when the grind ends.
    if (s && grindShake) grindShakeInstance = s->Shake(*grindShake);
    return;
  }
  // Without a running grind shake there is nothing to stop, for example when the preset was unset
  // as the grind began.
  if (!grindShakeInstance) return;
  if (s) s->Stop(grindShakeInstance, 0.1f);
  grindShakeInstance = {};
}

void CameraShakerController::OnPylonsStarted() {
  if (engine::CameraShaker* s = shaker.get(); s && pylonSpawnShake) s->Shake(*pylonSpawnShake);
}

void CameraShakerController::OnObjectImpact(float value) {
  engine::CameraShaker* s = shaker.get();
  if (!s || !objectImpactShake) return;
  // Overwritten, not multiplied, so impacts don't add up: a value of 0.5 gives strength 1 whatever
  // came before.
  objectImpactShake->strength = 2 * value;
  s->Shake(*objectImpactShake);
}

CameraShakerController* AttachCameraShake(PlayerCamera& camera) {
  engine::GameObject& go = camera.gameObject();
  // Components already present are reused, so attaching twice to one camera adds no second shaker
  // or policy.
  engine::CameraShaker* shaker = go.GetComponent<engine::CameraShaker>();
  if (!shaker) shaker = go.AddComponent<engine::CameraShaker>();
  CameraShakerController* c = go.GetComponent<CameraShakerController>();
  if (!c) c = go.AddComponent<CameraShakerController>();
  c->shaker = shaker;
  c->UseContentPresets();
  camera.shaker = &go;
  return c;
}

// ---- SmokeAndShakeObject ------------------------------------------------------------------------------
void SmokeAndShakeObject::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  const int playerLayer = engine::LayerMask::NameToLayer("Player");  // named by the stage
  // A negative index means the layer name is unknown; the filter is then skipped and no collision
  // is taken for the player's.
  if (other && playerLayer >= 0 && other->layer() == playerLayer) return;
  if (MyTime::time < readyAtTime) return;
  // The contact count is checked because the first contact is read below to place and turn the
  // smoke.
  if (collision.relativeVelocity.magnitude() < minSpeed || collision.contactCount() == 0) return;
  EffectManager* hub = EffectManager::Instance.get();
  if (!hub || !hub->smokeHit) return;
  const engine::ContactPoint& c = collision.GetContact(0);
  engine::Instantiate(*hub->smokeHit.get(), c.point, engine::Quaternion::LookRotation(c.normal));
  // The wait starts only after a puff was made, so weak hits don't delay the next one. A puff at
  // 12.0 allows another from 12.5.
  readyAtTime = MyTime::time + 0.5f;
}
