#pragma once
// The player character's feedback, which only listens and shows:
//  - PlayerEffects: dash particles, the mirror and flex readiness markers, and the danger value
//    behind the low-health vignette, the music pitch and the audio low-pass;
//  - PlayerFx: dust at jumps and landings, the landing shake;
//  - PlayerSfxs: the slide loop, the wind that rises with speed, evade, flex and grind sounds;
//  - PlayerShieldEffects: the moment the shield breaks and the moment it comes back.
// The shield power-up's bubble is Shield (shield_bubble.h).
//
// Particle effects are the engine's particle systems (their looks are player_models.json's
// "effects"); a spawned effect is a new copy of its template that removes itself after a while.
//
// Index: [PlayerEffects] [PlayerFx] [PlayerSfxs] [PlayerShieldEffects]
#include <functional>
#include <string>

#include "core/data/damage_container.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class CharacterData;
class PlayerHealth;
class PlayerMovement;
class PlayerRenderer;

// ---- [PlayerEffects] ------------------------------------------------------------------------------
class PlayerEffects : public engine::Component {
 public:
  engine::Handle<engine::GameObject> mirrorFx, flexFx;
  engine::Handle<PlayerRenderer> playerRenderer;
  engine::Handle<engine::ParticleSystem> dashPs, dashCloudPs;

  float dangerValue = 0, dangerTarget = 0, lastHp = 0, timeLowHp = 0;
  static constexpr float dangerIncreaseSpeed = 4.0f;
  static constexpr float dangerDecaySpeed = 0.02f;
  static constexpr float sustainedLowThreshold = 15.0f;
  static constexpr float lerpSpeed = 1.5f;

  static inline engine::Handle<PlayerEffects> Instance;
  // The settings' visuals section has low_hp_effects on (no settings: off).
  static bool LowHpEffectsOn();

  float GetDangerRatio() const { return dangerValue; }
  float GetDangerRatioMusic() const;
  static float RemapHpRatio(float hpRatio, float min, float max);

  void OnMirrorReady(bool ready);
  void OnFlexReady(bool ready);
  void OnCharacterSet(const CharacterData* data);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  // The danger step on a frame of `dt` game seconds (the frame's own work calls it).
  void UpdateDanger(float dt);
  void UpdateDash();
};

// ---- [PlayerFx] -----------------------------------------------------------------------------------
class PlayerFx : public engine::Component {
 public:
  engine::Handle<engine::GameObject> jumpFx, landFx;  // templates
  engine::Handle<PlayerMovement> playerMovement;
  std::string landingShake = "landing";  // a camera-shake preset of the content; empty: none
  static constexpr float minLandingSpeed = 8;

  // The spawned copy and the velocity over lifetime it was given (x, z).
  engine::Handle<engine::GameObject> lastSpawned;
  engine::Vector3 lastSpawnVelocity;
  // The last landing shake, played on the player camera's shake component.
  engine::CameraShakeHandle lastShake;
  int shakes = 0;

  void Awake() override;
  void OnDestroy() override;
  void OnJumped(PlayerMovement* movement);
  void OnLanded(float fallSpeed);

 private:
  engine::GameObject* Spawn(engine::GameObject& templ, engine::Vector3 at, engine::Quaternion rotation, float velocityScale);
};

// ---- [PlayerSfxs] ---------------------------------------------------------------------------------
class PlayerSfxs : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> sourceEvade, sourceFlex, slideStart, sourceGrindAction, sourceGrindLoop;
  engine::Handle<engine::AudioSource> slideLoop, windAudio;
  engine::Handle<engine::AudioClip> evade, evadePhantom, grindStart, grindStop;
  engine::Handle<engine::GameObject> grindFx;
  static constexpr float maxVolume = 0.32f;
  static constexpr float maxPitch = 1.8f;
  static constexpr float minSpeed = 7;
  float maxSpeed = 55;
  float avgSpeed = 0;
  static constexpr float slideVolume = 0.35f;

  // The grind's setup: both grind sources (the loop with its clip), both clips and grindFx; an
  // error names the first one missing. A stage without the game's sounds loaded (a headless test)
  // lacks the clips, so the assembly does not insist; the boot's test checks the game's setup.
  engine::Status CheckGrindSetup() const;

  void Evade(bool phantom);
  void Flex();
  void StartGrind();
  void StopGrind();
  void OnPause(bool pause);

  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  bool subscribed_ = false;
};

// ---- [PlayerShieldEffects] ------------------------------------------------------------------------
class PlayerShieldEffects : public engine::Component {
 public:
  engine::Handle<engine::ParticleSystem> shieldBreakFx, shieldChargeFx;
  engine::Handle<engine::AudioSource> shieldBreakSfx, shieldChargeSfx;
  bool shieldBroken = false;
  int breaks = 0, charges = 0;

  void Awake() override;
  void OnDestroy() override;
  void OnDamage(PlayerHealth* ph, const DamageContainer& dc, bool shieldDamage);
  void OnHeal(PlayerHealth* ph, float amount, bool isShield);
};

// The player's feedback components on a player root, with their effect objects and sources.
void AddPlayerFeedback(engine::GameObject& playerRoot);
