#include "fx/explosions.h"

#include <algorithm>
#include <cmath>

#include "core/time/my_time.h"
#include "fx/player_camera_shake.h"
#include "pickups/powerups.h"

namespace {
constexpr const char* kMainColor = "_MainColor";
}

float ExplosionSphere::InOutCirc(float t) {
  // Clamped first: past its ends the circle has no value (a last step that overshoots lifeTime).
  t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  if (t < 0.5f) return (1 - std::sqrt(1 - (2 * t) * (2 * t))) / 2;
  const float u = -2 * t + 2;
  return (std::sqrt(1 - u * u) + 1) / 2;
}

void ExplosionSphere::Awake() {
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
    if (renderer->sharedMaterial()) {
      material = renderer->material();
      startColor = material->GetColor(kMainColor);
      startAlpha = startColor.a;
    }
  }
  PlayerCameraShake::Play(shakePreset);
  if (engine::GameObject* fx = explosionFx.get()) fx->transform().SetParent(nullptr, true);
}

void Explosion::Start() {
  startSize = transform().localScale();
  desiredSize = engine::Vector3::one * (PowerupConstants::GetExplosionRadius() * sizeMultiplier);
}

void ExplosionSphere::OnEnable() {
  transform().SetLocalScale(startSize);
  myTime = 0;
  if (engine::Material* m = material.get()) m->SetColor(kMainColor, startColor);
  if (engine::GameObject* fx = explosionFx.get()) {
    fx->SetActive(true);
    fx->transform().SetPosition(transform().position());
  }
}

void ExplosionSphere::FixedUpdate() {
  myTime += MyTime::fixedDeltaTime;
  const float e = InOutCirc(lifeTime > 0 ? myTime / lifeTime : 1.0f);
  transform().SetLocalScale(engine::Vector3::Lerp(startSize, desiredSize, engine::Mathf::Clamp01(e)));
  if (e >= 0.8f)
    if (engine::Material* m = material.get()) {
      engine::Color c = m->GetColor(kMainColor);
      c.a = engine::Mathf::Lerp(startAlpha, 0, engine::Mathf::Clamp01((e - 0.8f) / 0.2f));
      m->SetColor(kMainColor, c);
    }
  if (myTime < lifeTime) return;
  if (!disableOnFinish) {
    engine::Destroy(gameObject());
    return;
  }
  if (engine::GameObject* fx = explosionFx.get()) fx->SetActive(false);
  gameObject().SetActive(false);
}

void ExplosionSphere::OnDestroy() {
  if (engine::Material* m = material.get()) engine::DestroyAsset(m);
}
