/*
 * Shows a lightning line for a moment and then gives its object up, and lends pooled visuals
 * another colour and sound until they are switched off. A chain's Set draws the line and starts a
 * timer that ends in DisableSelf. The restyling component records the found look once, overwrites
 * it in Set and writes it back in OnDisable.
 */
#include "combat/chain_lightning.h"

#include "core/pools/pool_components.h"

// Set and OnDisable name the timed method by this string, so all the spellings must match.
void ChainLightning::Declare(engine::TypeBuilder& t) {
  t.Method("DisableSelf", &ChainLightning::DisableSelf);
}

void ChainLightning::Set(const std::vector<engine::Vector3>& positions) {
  gameObject().SetActive(true);
  if (engine::LineRenderer* line = lineRenderer.get()) line->SetPositions(positions);
  // A chain reused 0.1 s after its last Set must last until 0.28 s; the old timer would cut it off
  // at 0.18 s.
  CancelInvoke("DisableSelf");
  Invoke("DisableSelf", lifetime);
}

void ChainLightning::DisableSelf() {
  if (ReturnToPool* back = gameObject().GetComponent<ReturnToPool>())
    if (auto pool = back->pool.lock()) {
      pool->Release(engine::Handle<engine::GameObject>(&gameObject()));
      return;
    }
  gameObject().SetActive(false);
}

void ChainLightning::OnDisable() {
  // Whoever switches the object off, no timer is left to end its next use early.
  CancelInvoke("DisableSelf");
}

void VantreloLightningAppearance::Declare(engine::TypeBuilder& t) {
  (void)t;
}

void VantreloLightningAppearance::Apply(engine::GameObject& visual, std::optional<engine::Color> tint,
                                        std::string_view sound) {
  auto* look = visual.GetComponent<VantreloLightningAppearance>();
  if (!look) look = visual.AddComponent<VantreloLightningAppearance>();
  look->Set(tint, sound);
}

void VantreloLightningAppearance::Initialize() {
  // A second capture would record an applied tint as the original look.
  if (initialized_) return;
  initialized_ = true;
  for (engine::ParticleSystem* p : gameObject().GetComponentsInChildren<engine::ParticleSystem>(true)) {
    particles.emplace_back(p);
    colors.push_back(p->main.startColor);
  }
  for (engine::LineRenderer* l : gameObject().GetComponentsInChildren<engine::LineRenderer>(true)) {
    lines.emplace_back(l);
    lineGradients.emplace_back(l->startColor, l->endColor);
  }
  if (engine::AudioSource* s = gameObject().GetComponent<engine::AudioSource>()) {
    source = s;
    originalClip = s->clip;
    originalPitch = s->pitch;
  }
}

void VantreloLightningAppearance::Set(std::optional<engine::Color> tint, std::string_view sound) {
  Initialize();
  configured = true;
  if (tint) {
    for (auto& handle : particles) {
      engine::ParticleSystem* p = handle.get();
      if (!p) continue;
      p->main.startColor = *tint;
      // A new start colour reaches only particles emitted later, so the live ones are cleared.
      p->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
      p->Play(false);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      engine::LineRenderer* l = lines[i].get();
      if (!l) continue;
      // Alpha comes from the found colour: a red tint on a line with alpha 0.5 gives red at 0.5.
      l->startColor = engine::Color(tint->r, tint->g, tint->b, lineGradients[i].first.a);
      l->endColor = engine::Color(tint->r, tint->g, tint->b, lineGradients[i].second.a);
    }
  }
  engine::AudioSource* s = source.get();
  engine::AudioClip* clip = sound.empty() ? nullptr : engine::AudioClip::Find(sound);
  if (clip && s) {
    s->Stop();
    s->clip = clip;
    s->pitch = 1;
    if (s->enabled()) s->Play();
  }
}

void VantreloLightningAppearance::OnDisable() {
  if (!configured) return;
  for (std::size_t i = 0; i < particles.size(); ++i)
    if (engine::ParticleSystem* p = particles[i].get()) p->main.startColor = colors[i];
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (engine::LineRenderer* l = lines[i].get()) {
      l->startColor = lineGradients[i].first;
      l->endColor = lineGradients[i].second;
    }
  if (engine::AudioSource* s = source.get()) {
    s->Stop();
    s->clip = originalClip;
    s->pitch = originalPitch;
  }
  configured = false;
}
