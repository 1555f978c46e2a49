#include "fx/particle_opacity.h"

#include <cmath>

#include "combat/aura_attacks.h"
#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "fx/effect_player.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"

namespace {

const CFVisualsSettings* Visuals() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? &saves->config->cfVisualsSettings : nullptr;
}

float Authored(const std::vector<float>& authored, std::size_t i, float current) {
  return i < authored.size() ? authored[i] : current;
}

// A trail's or line's start and end alphas: `a` times the authored ones.
template <class R>
void SetStripAlphas(const std::vector<engine::Handle<R>>& strips, const std::vector<float>& starts,
                    const std::vector<float>& ends, float a) {
  for (std::size_t i = 0; i < strips.size(); ++i) {
    R* r = strips[i].get();
    if (!r) continue;
    r->startColor.a = a * Authored(starts, i, r->startColor.a);
    r->endColor.a = a * Authored(ends, i, r->endColor.a);
  }
}

template <class R>
void SetRenderersEnabled(const std::vector<engine::Handle<R>>& renderers, bool on) {
  for (const auto& handle : renderers)
    if (R* r = handle.get()) r->SetEnabled(on);
}

}  // namespace

ParticleOpacity::ParticleOpacity(const ParticleOpacity& other)
    : engine::Component(other),
      particleSystems(other.particleSystems),
      defaultOpacitiesParticles(other.defaultOpacitiesParticles),
      trails(other.trails),
      defaultOpacitiesTrailsStart(other.defaultOpacitiesTrailsStart),
      defaultOpacitiesTrailsEnd(other.defaultOpacitiesTrailsEnd),
      lines(other.lines),
      defaultOpacitiesLinesStart(other.defaultOpacitiesLinesStart),
      defaultOpacitiesLinesEnd(other.defaultOpacitiesLinesEnd),
      meshRenderer(other.meshRenderer),
      effectPlayer(other.effectPlayer),
      subscribeToOpacityChange(other.subscribeToOpacityChange),
      cooldown(other.cooldown),
      lastSetOpacity(other.lastSetOpacity),
      opacityCurve(other.opacityCurve),
      customCurve(other.customCurve),
      useProjectileAutoOpacity(other.useProjectileAutoOpacity),
      projectileBase(other.projectileBase),
      constantAttack(other.constantAttack),
      useScaleWithoutProjectileData(other.useScaleWithoutProjectileData),
      autoMinSize(other.autoMinSize),
      autoMaxSize(other.autoMaxSize),
      minOpacity(other.minOpacity),
      particleOpacitySettingName(other.particleOpacitySettingName) {}

float ParticleOpacity::OutCirc(float a) {
  const float u = 1 - a;
  return 1 - u * u * u;
}

void ParticleOpacity::Awake() {
  if (subscribeToOpacityChange) {
    CurrentSettings::A_SettingUpdated.Add(this, &ParticleOpacity::OnSettingUpdated);
    subscribedSettings_ = true;
  }
  if (EffectPlayer* player = effectPlayer.get()) {
    player->A_Played.Add(this, &ParticleOpacity::OnPlayed);
    subscribedPlayer_ = player;
  }
}

void ParticleOpacity::OnDestroy() {
  if (subscribedSettings_) CurrentSettings::A_SettingUpdated.Remove(this, &ParticleOpacity::OnSettingUpdated);
  subscribedSettings_ = false;
  if (EffectPlayer* player = subscribedPlayer_.get()) player->A_Played.Remove(this, &ParticleOpacity::OnPlayed);
  subscribedPlayer_ = nullptr;
}

void ParticleOpacity::OnEnable() { queueRefresh = true; }

void ParticleOpacity::Update() {
  if (MyTime::paused) return;
  if (queueRefreshForce) {
    queueRefreshForce = false;
    Refresh(true);
    // Particles already out keep their colour; a restart shows the new one.
    for (const auto& handle : particleSystems)
      if (engine::ParticleSystem* ps = handle.get()) {
        ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
        ps->Play();
      }
  }
  if (queueRefresh) {
    queueRefresh = false;
    Refresh(false);
  }
}

void ParticleOpacity::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  if (key == particleOpacitySettingName) queueRefreshForce = true;
}

void ParticleOpacity::OnPlayed() { Refresh(false); }

float ParticleOpacity::GetAutoOpacity() const {
  if (!useProjectileAutoOpacity) return 1;
  const CFVisualsSettings* visuals = Visuals();
  if (!visuals || visuals->particle_auto_opacity == 0) return 1;
  const WeaponBase* weapon = nullptr;
  if (useScaleWithoutProjectileData) {
    const ConstantAttack* aura = constantAttack.get();
    if (!aura) return 1;
    weapon = aura->weaponBase;
  } else {
    const ProjectileBase* projectile = projectileBase.get();
    if (!projectile) return 1;
    weapon = projectile->weaponBase;
  }
  if (!weapon) return 1;
  const float m = WeaponUtility::GetAttackSizeMultiplier(*weapon);
  if (m < autoMinSize) return 1;
  const float span = autoMaxSize - autoMinSize;
  const float t = span > 0 ? engine::Mathf::Clamp01((m - autoMinSize) / span) : 1.0f;
  return 1 + (minOpacity - 1) * t;
}

void ParticleOpacity::Refresh(bool force) {
  const float now = engine::Time::time();
  if (!force && now < readyAtTime) return;
  readyAtTime = now + cooldown;
  const CFVisualsSettings* visuals = Visuals();
  if (!visuals) return;
  float a = visuals->particle_opacity * GetAutoOpacity();
  if (std::isnan(a)) a = 1;
  switch (opacityCurve) {
    case EOpacityCurve::Custom:
      if (customCurve) a = customCurve(a);
      break;
    case EOpacityCurve::OutCirc:
      a = OutCirc(a);
      break;
    case EOpacityCurve::Linear:
      break;
  }
  // A fresh component applies its first value whatever lastSetOpacity starts at, so an effect
  // whose opacity happens to lie near that start still gets its colours set.
  if (applied_ && a > 0 && lastSetOpacity > 0 && std::fabs(a - lastSetOpacity) < 0.01f) return;
  applied_ = true;
  lastSetOpacity = a;

  if (a <= 0) {
    isHidden = true;
    for (const auto& handle : particleSystems)
      if (engine::ParticleSystem* ps = handle.get()) {
        ps->emission.enabled = false;
        ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
      }
    SetRenderersEnabled(trails, false);
    SetRenderersEnabled(lines, false);
    SetRenderersEnabled(meshRenderer, false);
    return;
  }
  if (isHidden) {
    isHidden = false;
    for (const auto& handle : particleSystems)
      if (engine::ParticleSystem* ps = handle.get()) ps->emission.enabled = true;
    SetRenderersEnabled(trails, true);
    SetRenderersEnabled(lines, true);
    SetRenderersEnabled(meshRenderer, true);
  }
  for (std::size_t i = 0; i < particleSystems.size(); ++i) {
    engine::ParticleSystem* ps = particleSystems[i].get();
    if (!ps) continue;
    ps->main.startColor.a = a * Authored(defaultOpacitiesParticles, i, ps->main.startColor.a);
  }
  SetStripAlphas(trails, defaultOpacitiesTrailsStart, defaultOpacitiesTrailsEnd, a);
  SetStripAlphas(lines, defaultOpacitiesLinesStart, defaultOpacitiesLinesEnd, a);
  // The shared material: every user of it changes, and no copy is made.
  for (const auto& handle : meshRenderer)
    if (engine::MeshRenderer* r = handle.get())
      if (engine::Material* m = r->sharedMaterial()) {
        engine::Color c = m->color();
        c.a = a;
        m->SetColor(c);
      }
}

void ParticleOpacity::TryValidate() {
  particleSystems.clear();
  defaultOpacitiesParticles.clear();
  trails.clear();
  defaultOpacitiesTrailsStart.clear();
  defaultOpacitiesTrailsEnd.clear();
  lines.clear();
  defaultOpacitiesLinesStart.clear();
  defaultOpacitiesLinesEnd.clear();
  meshRenderer.clear();
  for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) {
    particleSystems.emplace_back(ps);
    defaultOpacitiesParticles.push_back(ps->main.startColor.a);
  }
  for (engine::TrailRenderer* r : GetComponentsInChildren<engine::TrailRenderer>(true)) {
    trails.emplace_back(r);
    defaultOpacitiesTrailsStart.push_back(r->startColor.a);
    defaultOpacitiesTrailsEnd.push_back(r->endColor.a);
  }
  for (engine::LineRenderer* r : GetComponentsInChildren<engine::LineRenderer>(true)) {
    lines.emplace_back(r);
    defaultOpacitiesLinesStart.push_back(r->startColor.a);
    defaultOpacitiesLinesEnd.push_back(r->endColor.a);
  }
  for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>(true)) meshRenderer.emplace_back(r);
  if (EffectPlayer* player = GetComponentInChildren<EffectPlayer>(true)) effectPlayer = player;
  if (useProjectileAutoOpacity)
    if (ProjectileBase* projectile = GetComponent<ProjectileBase>()) projectileBase = projectile;
}
