/*
 * Runs a countdown in game time and drives a canvas group's alpha, an image's shimmer and two
 * turning transforms while it lasts. OnPickup fills timeLeft from the stonksTime hook and Update
 * spends it; once it is zero, only a leftover alpha is cleared.
 */
#include "ui/hud/gold_filter_ui.h"

#include <algorithm>
#include <cmath>

#include "core/effects/effect_triggers.h"
#include "core/time/my_time.h"
#include "engine/ui/ui.h"

namespace {
// Eases 0..1 slowly at both ends: 0.25 gives 0.125 and 0.75 gives 0.875.
float InOutQuad(float u) { return u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u); }
float Frac(float x) { return x - std::floor(x); }
}  // namespace

// A filter that is switched off does not listen: the HUD hides it with the rest of the HUD proper.
void GoldFilterUI::OnEnable() {
  if (!subscribed_) EffectTriggers::A_PickupTriggered.Add(this, &GoldFilterUI::OnPickup);
  subscribed_ = true;
}

void GoldFilterUI::OnDisable() {
  if (subscribed_) EffectTriggers::A_PickupTriggered.Remove(this, &GoldFilterUI::OnPickup);
  subscribed_ = false;
}

void GoldFilterUI::OnPickup(Pickup* pickup) {
  if (!pickup || !EffectTriggers::pickupKind || EffectTriggers::pickupKind(*pickup) != EPickup::Stonks) return;
  const float time = stonksTime ? stonksTime() : 0.0f;
  if (!(time > 0) || !std::isfinite(time)) return;  // nothing to show for no time
  timeLeft = time;
}

void GoldFilterUI::Update() {
  if (!(timeLeft > 0)) {
    if (engine::CanvasGroup* group = canvas.get(); group && group->alpha != 0) group->alpha = 0;
    return;
  }
  const float t = MyTime::time;
  const float dt = MyTime::deltaTime;
  timeLeft = std::max(timeLeft - dt, 0.0f);
  // Above one second the alpha closes 5 * dt of its gap to 1, a tenth in a 0.02 s frame; after
  // that it equals the seconds left.
  if (engine::CanvasGroup* group = canvas.get())
    group->alpha = timeLeft > 1 ? group->alpha + (1 - group->alpha) * engine::Mathf::Clamp01(5 * dt) : timeLeft;
  // A triangle wave between 0.15 and 0.25 that repeats every 0.8 s.
  if (engine::Image* golden = goldenUi.get()) golden->color.a = 0.25f - std::fabs(std::fmod(0.25f * t, 0.2f) - 0.1f);
  if (engine::Transform* l1 = lines1.get()) {
    l1->SetLocalRotation(l1->localRotation() * engine::Quaternion::Euler(0, 0, 20 * dt));
    const float target = 2.5f - std::fabs(Frac(t) - 0.5f);
    const float current = l1->localScale().x;
    // The target swings between 2 and 2.5 each second, while the share of the gap closed per frame
    // climbs from 0 to 1 over ten seconds and then starts again.
    const float s = current + (target - current) * engine::Mathf::Clamp01(InOutQuad(Frac(0.1f * t)));
    l1->SetLocalScale(engine::Vector3(s, s, s));
  }
  if (engine::Transform* l2 = lines2.get()) l2->SetLocalRotation(l2->localRotation() * engine::Quaternion::Euler(0, 0, -20 * dt));
}
