// Index: [PlayerEffects] [PlayerFx] [PlayerSfxs] [PlayerShieldEffects] [Assembly]
#include "player/player_effects.h"

#include <algorithm>
#include <cmath>

#include "core/data/character_data.h"
#include "core/pools/pool_components.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "items/item_mirror.h"
#include "items/passives/passive_ability_flex.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_assets.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"

using engine::Vector3;

namespace {

// The clamp keeps a long frame from overshooting: a fraction above 1 lands exactly on the target.
float Approach(float from, float to, float fraction) { return from + (to - from) * std::clamp(fraction, 0.0f, 1.0f); }

// Null means there is no player or no inventory yet; both callers then skip their work for the
// frame.
PlayerHealth* Health() {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player || !player->inventory) return nullptr;
  return RunState::InventoryHealth(*player->inventory);
}

void PlayEffect(engine::ParticleSystem* fx) {
  if (fx) fx->Play();
}

void PlaySource(engine::AudioSource* s) {
  if (s) s->Play();
}

}  // namespace

// ---- [PlayerEffects] ------------------------------------------------------------------------------

bool PlayerEffects::LowHpEffectsOn() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfVisualsSettings.low_hp_effects != 0;
}

// Stays 0 up to a danger of 0.6 and reaches 1 at full danger, so 0.8 gives 0.5.
float PlayerEffects::GetDangerRatioMusic() const { return std::clamp((dangerValue - 0.6f) / 0.4f, 0.0f, 1.0f); }

// The scale is inverted: low health gives 1. With min 0.2 and max 0.6, a ratio of 0.3 gives 1 -
// 0.1 / 0.4 = 0.75. The two early returns also cover min equal to max, which would otherwise
// divide by zero.
float PlayerEffects::RemapHpRatio(float hpRatio, float min, float max) {
  if (hpRatio >= max) return 0;
  if (hpRatio <= min) return 1;
  return 1 - (hpRatio - min) / (max - min);
}

// These events are static and outlive the component, so each Add here needs its matching Remove in
// OnDestroy.
void PlayerEffects::Awake() {
  Instance = this;
  PlayerRenderer::A_CharacterSet.Add(this, &PlayerEffects::OnCharacterSet);
  ItemMirror::A_MirrorReady.Add(this, &PlayerEffects::OnMirrorReady);
  PassiveAbilityFlex::A_FlexReady.Add(this, &PlayerEffects::OnFlexReady);
}

void PlayerEffects::OnDestroy() {
  PlayerRenderer::A_CharacterSet.Remove(this, &PlayerEffects::OnCharacterSet);
  ItemMirror::A_MirrorReady.Remove(this, &PlayerEffects::OnMirrorReady);
  PassiveAbilityFlex::A_FlexReady.Remove(this, &PlayerEffects::OnFlexReady);
  // Cleared only while it still points here, so a newer component that has already taken the slot
  // keeps it.
  if (Instance.get() == this) Instance.Reset();
}

void PlayerEffects::OnMirrorReady(bool ready) {
  if (engine::GameObject* fx = mirrorFx.get()) fx->SetActive(ready);
}

void PlayerEffects::OnFlexReady(bool ready) {
  if (engine::GameObject* fx = flexFx.get()) fx->SetActive(ready);
}

// Only the height changes: x and z stay where the flex marker was, and y becomes three quarters of
// the collider's height above the model. A model at y 2 with a collider 2 high puts both markers
// at 3.5.
void PlayerEffects::OnCharacterSet(const CharacterData* data) {
  engine::GameObject* flex = flexFx.get();
  PlayerRenderer* model = playerRenderer.get();
  if (!flex || !model || !data) return;
  Vector3 p = flex->transform().position();
  p.y = model->transform().position().y + data->colliderHeight * 0.75f;
  flex->transform().SetPosition(p);
  if (engine::GameObject* mirror = mirrorFx.get()) mirror->transform().SetPosition(p);
}

void PlayerEffects::Update() { UpdateDanger(MyTime::deltaTime); }

// The dash system's own isPlaying serves as the memory of the previous frame. The cloud is
// therefore fired just when the trail starts, not on each frame of the dash.
void PlayerEffects::UpdateDash() {
  MyPlayer* player = MyPlayer::Instance.get();
  PlayerMovement* pm = player ? player->Movement() : nullptr;
  engine::ParticleSystem* dash = dashPs.get();
  if (!pm || !dash) return;
  if (pm->isDashing && !dash->isPlaying()) {
    PlayEffect(dashCloudPs.get());
    dash->Play();
  } else if (!pm->isDashing && dash->isPlaying()) {
    dash->Stop();
  }
}

// Two values work together: dangerTarget jumps with each loss of health below a quarter, and
// dangerValue, the one that is read outside, glides after it. The dash is updated before the
// settings test, so switching the low-health effects off leaves the dash particles alone.
void PlayerEffects::UpdateDanger(float dt) {
  PlayerHealth* health = Health();
  if (!health) return;
  UpdateDash();
  if (!LowHpEffectsOn()) {
    // Switching the setting off drops the danger at once instead of letting it fade.
    dangerValue = dangerTarget = 0;
    return;
  }
  // Stays 0 when the player is dead or at a quarter of health or more, so dangerValue then fades
  // out through the last line.
  float target = 0;
  if (health->IsDead()) {
    dangerTarget = 0;
  } else {
    const int hp = health->GetCombinedHp();
    const int max = health->GetCombinedMaxHp();
    // Guards the division; the danger values stay as they are for this frame.
    if (max < 1) return;
    const float ratio = static_cast<float>(hp) / static_cast<float>(max);
    if (ratio < 0.25f) {
      timeLowHp += dt;
      // The target grows by four times the share of maximum health lost: from 20 to 15 of 100 adds
      // 0.2. The lastHp > 0 test keeps the first frame, which has no earlier reading, from
      // counting as a change.
      if (lastHp > 0 && hp < lastHp) dangerTarget += (lastHp - static_cast<float>(hp)) / static_cast<float>(max) * dangerIncreaseSpeed;
      // After 15 seconds spent low the target sinks by 0.02 a second, so full danger takes 50
      // seconds to wear off. New hits still raise it, but they do not restart the 15 seconds; only
      // climbing back to a quarter does.
      if (timeLowHp > sustainedLowThreshold) dangerTarget -= dt * dangerDecaySpeed;
      dangerTarget = std::clamp(dangerTarget, 0.0f, 1.0f);
      target = dangerTarget;
    } else {
      dangerTarget = 0;
      timeLowHp = 0;
    }
    // Stored above the threshold too, so a hit that crosses it counts in full: 30 to 20 of 100
    // adds 0.4.
    lastHp = static_cast<float>(hp);
  }
  // Closes a part of the gap that depends on the frame's length: 0.1 seconds closes 15 percent of
  // it.
  dangerValue += (target - dangerValue) * std::clamp(dt * lerpSpeed, 0.0f, 1.0f);
}

// ---- [PlayerFx] -----------------------------------------------------------------------------------

void PlayerFx::Awake() {
  PlayerMovement::A_Jumped.Add(this, &PlayerFx::OnJumped);
  PlayerMovement::A_Landed.Add(this, &PlayerFx::OnLanded);
}

void PlayerFx::OnDestroy() {
  PlayerMovement::A_Jumped.Remove(this, &PlayerFx::OnJumped);
  PlayerMovement::A_Landed.Remove(this, &PlayerFx::OnLanded);
}

// Each particle system in the copy gets a share of the player's horizontal velocity in world
// space, so the dust drifts along with the run. The vertical part is dropped, or a jump would
// carry the dust upwards. Without a movement component the dust stays in place.
engine::GameObject* PlayerFx::Spawn(engine::GameObject& templ, Vector3 at, engine::Quaternion rotation, float velocityScale) {
  PlayerMovement* pm = playerMovement.get();
  engine::GameObject* copy = engine::Instantiate(templ, at, rotation);
  copy->SetActive(true);
  const Vector3 v = pm ? pm->GetVelocity() : Vector3::zero;
  lastSpawned = copy;
  lastSpawnVelocity = {v.x * velocityScale, 0, v.z * velocityScale};
  for (engine::ParticleSystem* ps : copy->GetComponentsInChildren<engine::ParticleSystem>()) {
    ps->velocityOverLifetime.enabled = true;
    ps->velocityOverLifetime.space = engine::ParticleSystemSimulationSpace::World;
    ps->velocityOverLifetime.velocity = lastSpawnVelocity;
    ps->Play(false);
  }
  return copy;
}

void PlayerFx::OnJumped(PlayerMovement* movement) {
  // The stored handle wins; the event's sender is used, and then remembered, only when none was
  // set. Dust takes half the player's speed here, so it falls behind the jump.
  PlayerMovement* pm = playerMovement ? playerMovement.get() : movement;
  engine::GameObject* fx = jumpFx.get();
  if (!pm || !pm->feet || !pm->HasRigidbody() || !fx) return;
  if (!playerMovement) playerMovement = pm;
  Spawn(*fx, pm->feet->position(), fx->transform().rotation(), 0.5f);
}

// The event carries no sender, so an unset handle falls back to PlayerMovement::Instance. Dust and
// shake are independent: a missing template or feet transform still lets the camera shake.
void PlayerFx::OnLanded(float fallSpeed) {
  if (fallSpeed < minLandingSpeed) return;
  PlayerMovement* pm = playerMovement ? playerMovement.get() : PlayerMovement::Instance.get();
  if (!playerMovement && pm) playerMovement = pm;
  // Turning the effect's forward axis straight up spreads it from the ground. At a factor of 1.4
  // the dust outruns the player: 10 units a second gives it 14.
  if (engine::GameObject* fx = landFx.get(); fx && pm && pm->feet)
    Spawn(*fx, pm->feet->position(), engine::Quaternion::LookRotation(Vector3::up, Vector3::forward), 1.4f);
  if (landingShake.empty()) return;
  PlayerCamera* camera = PlayerCamera::Instance.get();
  engine::GameObject* shakerObject = camera ? camera->shaker.get() : nullptr;
  engine::CameraShaker* shaker = shakerObject ? shakerObject->GetComponent<engine::CameraShaker>() : nullptr;
  const engine::CameraShakePreset* preset = engine::CameraShakePreset::Find(landingShake);
  if (!shaker || !preset) return;
  // Counts only the landings that found both a shaker and a preset.
  ++shakes;
  lastShake = shaker->Shake(*preset);
}

// ---- [PlayerSfxs] ---------------------------------------------------------------------------------

engine::Status PlayerSfxs::CheckGrindSetup() const {
  // The chain stops at the first gap, and its order matters: the loop source is tested before its
  // clip is read through it.
  const char* missing = !sourceGrindAction                    ? "sourceGrindAction"
                        : !sourceGrindLoop                    ? "sourceGrindLoop"
                        : !sourceGrindLoop->clip              ? "sourceGrindLoop's clip"
                        : !grindStart                         ? "grindStart"
                        : !grindStop                          ? "grindStop"
                        : !grindFx                            ? "grindFx"
                                                              : nullptr;
  if (!missing) return {};
  return engine::Error{1, engine::Format("The player's grind setup has no {0}", missing)};
}

// One source serves both sounds, so the clip is swapped before playing. If the chosen clip is
// missing nothing plays; the other one is not used instead.
void PlayerSfxs::Evade(bool phantom) {
  engine::AudioSource* s = sourceEvade.get();
  engine::AudioClip* clip = phantom ? evadePhantom.get() : evade.get();
  if (!s || !clip) return;
  s->clip = clip;
  s->Play();
}

void PlayerSfxs::Flex() { PlaySource(sourceFlex.get()); }

// The start sound and the loop have separate sources so that they can overlap. Each piece is
// optional, so the sparks appear even where no clips are loaded.
void PlayerSfxs::StartGrind() {
  if (engine::AudioSource* s = sourceGrindAction.get(); s && grindStart) s->PlayOneShot(grindStart.get());
  PlaySource(sourceGrindLoop.get());
  if (engine::GameObject* fx = grindFx.get()) fx->SetActive(true);
}

void PlayerSfxs::StopGrind() {
  if (engine::AudioSource* s = sourceGrindAction.get(); s && grindStop) s->PlayOneShot(grindStop.get());
  if (engine::AudioSource* s = sourceGrindLoop.get()) s->Stop();
  if (engine::GameObject* fx = grindFx.get()) fx->SetActive(false);
}

void PlayerSfxs::OnPause(bool pause) {
  // Handles are resolved as the list is built, so an unset or destroyed source comes out null and
  // is skipped.
  for (engine::AudioSource* s : {sourceGrindLoop.get(), windAudio.get()}) {
    if (!s) continue;
    if (pause) s->Pause();
    else s->UnPause();
  }
}

// The flag ties the removal in OnDestroy to an actual subscription, and keeps a repeated Start
// from adding a second one.
void PlayerSfxs::Start() {
  if (!subscribed_) MyTime::A_Pause.Add(this, &PlayerSfxs::OnPause);
  subscribed_ = true;
}

void PlayerSfxs::OnDestroy() {
  if (subscribed_) MyTime::A_Pause.Remove(this, &PlayerSfxs::OnPause);
  subscribed_ = false;
}

void PlayerSfxs::Update() {
  MyPlayer* player = MyPlayer::Instance.get();
  PlayerMovement* pm = player ? player->Movement() : nullptr;
  if (MyTime::paused || !pm || !pm->HasRigidbody()) return;
  PlayerHealth* health = Health();
  if (!health) return;
  const float dt = engine::Time::deltaTime();
  if (engine::AudioSource* loop = slideLoop.get(); loop && player->character != ECharacter::DodaVeVove) {
    // Death cuts the slide loop at once, without the fade used when a slide ends.
    if (health->IsDead()) {
      if (loop->isPlaying()) loop->Stop();
    } else {
      const EMovementState state = pm->GetMovementState();
      // The state is a set of flags, so Sliding can be set while Airborne is; sliding is heard
      // only on the ground.
      const bool sliding = HasFlag(state, EMovementState::Sliding) && !HasFlag(state, EMovementState::Airborne);
      // At 60 frames a second this closes a fifth of the gap each frame.
      loop->volume = Approach(loop->volume, sliding ? slideVolume : 0.0f, dt * 12);
      // Tests the loop, not the state: a slide resumed while the loop is still fading picks it up
      // again without a second start sound.
      if (sliding && !loop->isPlaying()) {
        PlaySource(slideStart.get());
        loop->Play();
      }
      // The easing approaches 0 without reaching it, so the loop is cut below an inaudible level.
      // From 0.35 at 60 frames a second that takes nine frames.
      if (!sliding && loop->volume <= 0.05f) {
        loop->volume = 0;
        if (loop->isPlaying()) loop->Stop();
      }
    }
  }
  if (engine::AudioSource* wind = windAudio.get(); wind && maxSpeed > 0) {
    // Speed counts from minSpeed upwards, so with the defaults the wind is at its fullest at 7 +
    // 55 = 62, not at 55.
    const float s = std::clamp(pm->GetVelocity().magnitude() - minSpeed, 0.0f, maxSpeed);
    avgSpeed = Approach(avgSpeed, s, dt * 4);
    // Halfway, at 27.5, the volume is 0.16 and the pitch 1.9.
    wind->volume = avgSpeed / maxSpeed * maxVolume;
    wind->pitch = 1 + avgSpeed / maxSpeed * maxPitch;
  }
}

// ---- [PlayerShieldEffects] ------------------------------------------------------------------------

void PlayerShieldEffects::Awake() {
  PlayerHealth::A_TakeDamage.Add(this, &PlayerShieldEffects::OnDamage);
  PlayerHealth::A_Heal.Add(this, &PlayerShieldEffects::OnHeal);
}

void PlayerShieldEffects::OnDestroy() {
  PlayerHealth::A_TakeDamage.Remove(this, &PlayerShieldEffects::OnDamage);
  PlayerHealth::A_Heal.Remove(this, &PlayerShieldEffects::OnHeal);
}

// PlayerHealth raises the event after spending the shield, so shield damage with the shield at 0
// means that this very hit broke it.
void PlayerShieldEffects::OnDamage(PlayerHealth* ph, const DamageContainer& dc, bool shieldDamage) {
  (void)dc;
  if (!ph || !shieldDamage || ph->shield > 0) return;
  PlayEffect(shieldBreakFx.get());
  PlaySource(shieldBreakSfx.get());
  shieldBroken = true;
  ++breaks;
}

// Answers the first heal event that finds the shield above 0 after a break. The flag keeps the
// later recharge ticks quiet, and also the first charge of a shield that was never broken.
void PlayerShieldEffects::OnHeal(PlayerHealth* ph, float amount, bool isShield) {
  (void)amount;
  (void)isShield;
  if (!ph || !shieldBroken || ph->shield <= 0) return;
  PlayEffect(shieldChargeFx.get());
  PlaySource(shieldChargeSfx.get());
  shieldBroken = false;
  ++charges;
}

// ---- [Assembly] -----------------------------------------------------------------------------------

void AddPlayerFeedback(engine::GameObject& root) {
  MyPlayer* player = root.GetComponent<MyPlayer>();
  PlayerMovement* pm = root.GetComponent<PlayerMovement>();
  auto particles = [&](const char* name, const char* effect, Vector3 at = Vector3::zero) -> engine::ParticleSystem* {
    engine::GameObject* go = engine::GameObject::Create(name, &root.transform());
    go->SetLayer(root.layer());
    go->transform().SetLocalPosition(at);
    return PlayerAssets::AddParticles(*go, effect);
  };
  // A marker shown while something holds: its looping particles run while it is shown.
  auto marker = [&](const char* name, const char* effect, Vector3 at) {
    engine::GameObject* go = engine::GameObject::Create(name, &root.transform());
    go->SetLayer(root.layer());
    go->transform().SetLocalPosition(at);
    if (engine::ParticleSystem* ps = PlayerAssets::AddParticles(*go, effect)) ps->main.playOnAwake = true;
    go->SetActive(false);
    return go;
  };
  // Templates are not children of the player, so a copy stays where it was spawned apart from its
  // drift. The copy carries DestroyObject and is gone after 1.5 seconds.
  auto dustTemplate = [&](const char* name, const char* effect) {
    engine::GameObject* t = engine::GameObject::CreateTemplate(name);
    PlayerAssets::AddParticles(*t, effect);
    t->AddComponent<DestroyObject>()->time = 1.5f;
    return t;
  };
  auto source = [&](const char* name, const char* clip, bool loop) {
    engine::GameObject* go = engine::GameObject::Create(name, &root.transform());
    auto* s = go->AddComponent<engine::AudioSource>();
    s->clip = engine::AudioClip::Find(clip);
    s->loop = loop;
    if (engine::AudioMixer* mixer = engine::AudioSystem::mixer()) s->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
    return s;
  };

  auto* effects = root.AddComponent<PlayerEffects>();
  effects->dashPs = particles("DashParticles", "dash", {0, 1, 0});
  effects->dashCloudPs = particles("DashCloud", "dashCloud", {0, 1, 0});
  // Both markers begin at the same offset; OnCharacterSet later fits their height to the
  // character.
  effects->flexFx = marker("FlexReady", "flexReady", {0.6f, 1.5f, 0});
  effects->mirrorFx = marker("MirrorReady", "mirrorReady", {0.6f, 1.5f, 0});
  if (player) effects->playerRenderer = player->playerRenderer;

  auto* fx = root.AddComponent<PlayerFx>();
  fx->playerMovement = pm;
  fx->jumpFx = dustTemplate("JumpDust", "jump");
  fx->landFx = dustTemplate("LandDust", "land");

  auto* sfx = root.AddComponent<PlayerSfxs>();
  sfx->sourceEvade = source("EvadeSfx", "", false);
  sfx->evade = engine::AudioClip::Find("evade");
  sfx->evadePhantom = engine::AudioClip::Find("evade_phantom");
  sfx->sourceFlex = source("FlexSfx", "flex", false);
  sfx->slideStart = source("SlideStart", "slide_start", false);
  sfx->slideLoop = source("SlideLoop", "slide_loop", true);
  sfx->slideLoop->volume = 0;
  // Update changes this source's volume and pitch but does not play it, so it must start by
  // itself. It runs silently until the player is fast enough.
  sfx->windAudio = source("Wind", "wind", true);
  sfx->windAudio->volume = 0;
  sfx->windAudio->playOnAwake = true;
  sfx->sourceGrindAction = source("GrindAction", "", false);
  sfx->sourceGrindLoop = source("GrindLoop", "grind_loop", true);
  sfx->grindStart = engine::AudioClip::Find("grind_start");
  sfx->grindStop = engine::AudioClip::Find("grind_stop");
  sfx->grindFx = marker("GrindSparks", "grindSparks", Vector3::zero);

  auto* shield = root.AddComponent<PlayerShieldEffects>();
  shield->shieldBreakFx = particles("ShieldBreak", "shieldBreak", {0, 1, 0});
  shield->shieldChargeFx = particles("ShieldCharge", "shieldCharge", Vector3::zero);
  shield->shieldBreakSfx = source("ShieldBreakSfx", "shield_break", false);
  shield->shieldChargeSfx = source("ShieldChargeSfx", "shield_charge", false);

  // PlayerHealth::Evade reaches the evade sound through this link.
  if (player) {
    player->playerEffects = effects;
    player->playerSfxs = sfx;
  }
}
