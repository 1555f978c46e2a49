/*
 * Requests only record a target, and Update moves the graphics toward it each frame. Fades sit in
 * a list with at most one entry per graphic, while the scale is a single set of fields, so a new
 * Scale call replaces the running one. Both start from what is shown now, so interrupting an
 * animation causes no jump.
 */
#include "ui/framework/ui_animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/loop/loop.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

float UiEasing::OutElastic(float t) {
  // The curve itself would end at about 1.0005 for t = 1, so the ends are pinned.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return std::pow(2.0f, -10.0f * t) * std::sin((t - 0.075f) * 2.0f * std::numbers::pi_v<float> / 0.3f) + 1.0f;
}

float UiEasing::OutPower(float t, int n) {
  // For n = 2 and t = 0.5 this gives -(0.25 - 1) = 0.75; for n = 3, -0.125 + 1 = 0.875.
  const float s = n % 2 == 0 ? -1.0f : 1.0f;
  return s * (std::pow(t - 1.0f, static_cast<float>(n)) + s);
}

float UiAnimation::GetEaseValue(float t, EEasing easing) {
  switch (easing) {
    case EEasing::InOutCirc:
      // Both halves meet at 0.5, and max keeps rounding from passing a negative number to sqrt.
      if (t < 0.5f) return (1.0f - std::sqrt(std::max(0.0f, 1.0f - (2 * t) * (2 * t)))) / 2.0f;
      return (std::sqrt(std::max(0.0f, 1.0f - (2 - 2 * t) * (2 - 2 * t))) + 1.0f) / 2.0f;
    case EEasing::OutCirc: return std::sqrt(std::max(0.0f, 1.0f - (t - 1) * (t - 1)));
    case EEasing::Linear: break;
  }
  return t;
}

void UiAnimation::CollectChildren() {
  if (checkedChildren) return;
  checkedChildren = true;
  for (engine::Graphic* g : GetComponentsInChildren<engine::Graphic>(true)) subElements.emplace_back(g);
}

void UiAnimation::CrossFade(float alpha, float time) {
  CollectChildren();
  for (const engine::Handle<engine::Graphic>& h : subElements) {
    engine::Graphic* g = h.get();
    if (!g) continue;
    std::erase_if(fades_, [g](const Fade& f) { return f.graphic.get() == g; });
    // No entry is stored here, so Update never divides by a zero duration.
    if (time <= 0) {
      g->crossFadeAlpha = alpha;
      continue;
    }
    fades_.push_back({h, g->crossFadeAlpha, alpha, time, 0});
  }
}

void UiAnimation::Scale(float scale, float time, EEasing easing) {
  engine::Graphic* e = element.get();
  if (!e) return;
  fromScale = e->transform().localScale().x;
  scaleTarget = scale;
  scaleTimer = 0;
  scaleTimespan = time;
  scaleEasing = easing;
  if (time <= 0) {
    e->transform().SetLocalScale({scale, scale, scale});
    scaleTimer = 1;
  }
}

void UiAnimation::ScaleIn(float time, EEasing easing) {
  // The instant call comes first so that the second one reads 0 as its starting size.
  Scale(0, 0, easing);
  Scale(1, time, easing);
}

void UiAnimation::CrossFadeAndScaleIn(float time, EEasing easing) {
  CrossFade(0, 0);
  CrossFade(1, time);
  Scale(0, 0, easing);
  Scale(1, time, easing);
}

void UiAnimation::Update() {
  const float unscaled = engine::Time::unscaledDeltaTime();
  for (Fade& f : fades_) {
    engine::Graphic* g = f.graphic.get();
    if (!g) continue;
    f.elapsed += unscaled;
    const float u = Clamp01(f.elapsed / f.duration);
    g->crossFadeAlpha = f.from + (f.to - f.from) * u;
  }
  // Finished fades go only after the loop has written their final alpha.
  std::erase_if(fades_, [](const Fade& f) { return !f.graphic || f.elapsed >= f.duration; });

  engine::Graphic* e = element.get();
  if (scaleTimer >= 1 || !e || scaleTimespan <= 0) return;
  scaleTimer = Clamp01(scaleTimer + engine::Time::deltaTime() / scaleTimespan);
  const float s = fromScale + (scaleTarget - fromScale) * Clamp01(GetEaseValue(scaleTimer, scaleEasing));
  e->transform().SetLocalScale({s, s, s});
}
