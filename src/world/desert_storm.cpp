/*
 * Blends the stage between its normal fog and a storm. FadeIn and FadeOut set the direction and
 * restart the timer; Update then moves dust, sound and fog along together. FadeIn also stores the
 * scene's fog, which a later fade-out returns to.
 */
#include "world/desert_storm.h"

#include <algorithm>

#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "world/stage_services.h"

void DesertStorm::TryInit() {
  if (initialized_) return;
  initialized_ = true;
  if (engine::MeshRenderer* r = fogOfWarRenderer.get())
    if (engine::Material* shared = r->sharedMaterial()) {
      // A private copy keeps the fade's colour changes out of the shared material.
      engine::Material* own = engine::Material::Clone(*shared);
      r->SetSharedMaterial(own);
      fogOfWarMaterial = own;
    }
  // Has to be read before FadeIn sets the volume to 0; the fades scale up to this value.
  if (engine::AudioSource* a = audio.get()) audioVolume = a->volume;
  if (stormParticles.empty())
    for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) stormParticles.emplace_back(ps);
}

void DesertStorm::FadeIn() {
  TryInit();
  // Comes before the sound and particles start, as the last fade-out may have left the object off.
  gameObject().SetActive(true);
  isStorm = true;
  if (engine::MeshRenderer* r = fogOfWarRenderer.get()) r->SetEnabled(true);
  oldFogValue = engine::RenderSettings::fogDensity;
  oldFogColor = engine::RenderSettings::fogColor;
  const engine::Color black(0, 0, 0, 1);
  stormColor = engine::Color::Lerp(oldFogColor, black, 0.65f);
  fadeTime = 0;
  if (engine::AudioSource* a = audio.get()) {
    a->volume = 0;
    a->Play();
  }
  for (auto& ps : stormParticles)
    if (ps) ps->Play(true);
}

void DesertStorm::FadeOut() {
  fadeTime = 0;
  isStorm = false;
  for (auto& ps : stormParticles)
    if (ps) ps->Stop(true);
}

void DesertStorm::Update() {
  if (auto feet = StageServices::PlayerFeet()) transform().SetPosition(*feet);
  if (fadeTime < fadeOverTime) {
    fadeTime = std::clamp(fadeTime + MyTime::deltaTime, 0.0f, fadeOverTime);
    const float a = fadeOverTime > 0 ? fadeTime / fadeOverTime : 1.0f;
    // After 0.75 s of a 3 s fade the share is 0.25 on the way in and 0.75 on the way out.
    const float share = isStorm ? a : 1 - a;
    if (engine::Material* m = fogOfWarMaterial.get()) m->SetColor("_Color", engine::Color(1, 1, 1, share));
    if (engine::AudioSource* s = audio.get()) s->volume = share * audioVolume;
    if (isStorm) {
      engine::RenderSettings::fogDensity = oldFogValue + (stormFogIntensity - oldFogValue) * a;
      engine::RenderSettings::fogColor = engine::Color::Lerp(oldFogColor, stormColor, a);
    } else {
      engine::RenderSettings::fogDensity = stormFogIntensity + (oldFogValue - stormFogIntensity) * a;
      engine::RenderSettings::fogColor = engine::Color::Lerp(stormColor, oldFogColor, a);
    }
    return;
  }
  // Reached in the update after the fade's last step; a running storm just keeps following the
  // player.
  if (!isStorm) {
    if (engine::AudioSource* s = audio.get()) s->Stop();
    gameObject().SetActive(false);
  }
}
