#pragma once
// The camera-shake policy of the stage camera: a shake when the player is hurt (not more often than
// its cooldown), a sustained shake while grinding on a rail, one when the final boss raises its
// pylons and one per prop impact; the "camera_shake" setting switches the shake component on and off.
#include <any>
#include <optional>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

class PlayerHealth;
struct DamageContainer;

class CameraShakerController : public engine::Component {
 public:
  engine::Handle<engine::CameraShaker> shaker;  // the shake component this policy drives and switches
  std::optional<engine::CameraShakePreset> damageShake;
  std::optional<engine::CameraShakePreset> objectImpactShake;  // its strength is set per impact
  std::optional<engine::CameraShakePreset> grindShake;
  std::optional<engine::CameraShakePreset> pylonSpawnShake;
  float damageShakeCooldown = 0.25f;    // seconds
  float damageNextShakeReadyTime = 0;   // game clock
  engine::CameraShakeHandle grindShakeInstance;

  // The presets of the content's table by their names (missing ones stay unset).
  void UseContentPresets();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnDamage(PlayerHealth* ph, const DamageContainer& dc, bool shieldDamage);
  void OnGrindToggle(bool isGrinding);
  void OnPylonsStarted();
  void OnObjectImpact(float value);
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);
};

// Gives a stage camera its shake component and this policy (with the content's presets), and tells
// the camera which object shakes.
CameraShakerController* AttachCameraShake(class PlayerCamera& camera);

// A physics prop that puffs smoke when it hits something hard enough.
class SmokeAndShakeObject : public engine::Component {
 public:
  float shakeStrength = 1;
  float readyAtTime = 0;            // game clock: earliest next puff
  float maxDistanceToPlayer = 6400;
  float minSpeed = 10;
  float maxSpeed = 40;
  // A prop's impact; the camera policy shakes at twice its value. Raised by no code yet.
  static inline engine::Event<float> A_Impact;

  void OnCollisionEnter(const engine::Collision& collision) override;
};
