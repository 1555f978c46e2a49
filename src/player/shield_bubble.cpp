/*
 * Runs a timed shield bubble that grows in, blinks near its end, then shrinks and destroys itself.
 * The spawner and the live bubble both listen for shield pickups: the spawner creates a bubble
 * only when it holds none, while an existing bubble resets its own timer. One countdown drives the
 * scale, sound and blinking.
 */
#include "player/shield_bubble.h"

#include <algorithm>
#include <cmath>

#include "core/time/my_time.h"
#include "engine/math/math.h"
#include "pickups/pickup.h"
#include "pickups/powerups.h"

namespace {

// Eases 0 to 1, slow at both ends: 0.25 gives about 0.07, 0.5 gives 0.5. The max calls keep
// rounding from handing sqrt a negative.
float InOutCircular(float t) {
  const float u = 2 * t;
  if (u < 1) return (1 - std::sqrt(std::max(0.0f, 1 - u * u))) / 2;
  return (1 + std::sqrt(std::max(0.0f, 1 - (u - 2) * (u - 2)))) / 2;
}

}  // namespace

void Shield::Awake() {
  if (!renderer) renderer = GetComponentInChildren<engine::Renderer>(true);
  if (engine::Renderer* r = renderer.get()) shieldMaterial = r->sharedMaterial();
  destroyTimer = PowerupConstants::GetShieldTime();
  defaultScale = transform().localScale();
  transform().SetLocalScale(engine::Vector3::zero);
  if (engine::AudioSource* s = sfx.get()) defaultVolume = s->volume;
  if (!subscribed_) Pickup::A_PickupTriggered.Add(this, &Shield::OnPickup);
  subscribed_ = true;
  UpdateAlpha(1);
}

void Shield::OnDestroy() {
  if (subscribed_) Pickup::A_PickupTriggered.Remove(this, &Shield::OnPickup);
  subscribed_ = false;
}

void Shield::OnPickup(Pickup* pickup) {
  if (!pickup || pickup->ePickup != EPickup::Shield) return;
  destroyTimer = PowerupConstants::GetShieldTime();
}

void Shield::UpdateAlpha(float alpha) {
  engine::Material* m = shieldMaterial.get();
  if (!m) return;
  engine::Color c = m->GetColor("_MainColor");
  c.a = alpha;
  m->SetColor("_MainColor", c);
}

void Shield::Update() {
  const float dt = MyTime::deltaTime;
  engine::Transform& t = transform();
  if (destroyTimer > scaleTime) {
    // Each frame closes a share of the remaining gap, so growth starts fast from the zero scale
    // set in Awake and slows near full size.
    t.SetLocalScale(engine::Vector3::LerpUnclamped(t.localScale(), defaultScale, std::clamp(dt / scaleTime, 0.0f, 1.0f)));
  } else {
    // Halfway through the shrink c is 0.5, so scale and volume are both at half.
    const float c = std::clamp(InOutCircular(1 - destroyTimer / scaleTime), 0.0f, 1.0f);
    t.SetLocalScale(defaultScale * (1 - c));
    if (engine::AudioSource* s = sfx.get()) s->volume = std::max(0.0f, destroyTimer / scaleTime * defaultVolume);
  }
  destroyTimer -= dt;
  if (destroyTimer <= 0) {
    engine::Destroy(&gameObject());
    return;
  }
  if (destroyTimer <= blinkTime) {
    // Three pulses per unit of game time, with alpha between 0.1 and 1 so the bubble never
    // vanishes entirely.
    const float wave = std::clamp((std::sin(MyTime::time * 3 * 2 * engine::Mathf::PI) + 1) * 0.5f, 0.0f, 1.0f);
    UpdateAlpha(0.1f + 0.9f * wave);
  }
}

void ShieldBubbleSpawner::OnEnable() {
  if (!subscribed_) Pickup::A_PickupTriggered.Add(this, &ShieldBubbleSpawner::OnPickup);
  subscribed_ = true;
}

void ShieldBubbleSpawner::OnDisable() {
  if (subscribed_) Pickup::A_PickupTriggered.Remove(this, &ShieldBubbleSpawner::OnPickup);
  subscribed_ = false;
}

void ShieldBubbleSpawner::OnPickup(Pickup* pickup) {
  if (!pickup || pickup->ePickup != EPickup::Shield) return;
  if (bubble) return;  // the live bubble restarts itself
  engine::GameObject* templ = bubbleTemplate.get();
  if (!templ) return;
  engine::GameObject* copy = engine::Instantiate(*templ, &transform(), false);
  // Activated explicitly, so the copy runs even when the template is kept inactive.
  copy->SetActive(true);
  bubble = copy->GetComponent<Shield>();
}
