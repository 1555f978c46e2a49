/*
 * Tints the screen while the camera is under water: the two Water events set the colour and the
 * usingFilter flag, and Update moves the group's alpha towards the value the flag asks for.
 */
#include "ui/hud/water_filter_ui.h"

#include <algorithm>

#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "world/world_volumes.h"

void WaterFilterUI::Awake() {
  if (subscribed_) return;
  Water::A_CameraEnterWater.Add(this, &WaterFilterUI::OnFilterEnter);
  Water::A_CameraExitWater.Add(this, &WaterFilterUI::OnFilterExit);
  subscribed_ = true;
}

void WaterFilterUI::OnDestroy() {
  if (!subscribed_) return;
  Water::A_CameraEnterWater.Remove(this, &WaterFilterUI::OnFilterEnter);
  Water::A_CameraExitWater.Remove(this, &WaterFilterUI::OnFilterExit);
  subscribed_ = false;
}

void WaterFilterUI::OnFilterEnter(Water* water) {
  const engine::Color c = water ? water->color : engine::Color::white;
  // A null water gives a grey of 0.4. The colour stays on exit, so the fade-out keeps the tint.
  if (engine::Image* image = i_color.get()) image->color = engine::Color(c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, 0.6f);
  usingFilter = true;
}

void WaterFilterUI::OnFilterExit(Water*) { usingFilter = false; }

void WaterFilterUI::Update() {
  engine::CanvasGroup* g = group.get();
  if (!g) return;
  // At 0.06 s, a frame of 1/60 s adds about 0.28, so a fade takes four frames; 0 or less takes
  // one.
  const float step = fadeSeconds > 0 ? engine::Time::unscaledDeltaTime() / fadeSeconds : 1.0f;
  const float target = usingFilter ? 1.0f : 0.0f;
  float a = g->alpha;
  a = a < target ? std::min(a + step, target) : std::max(a - step, target);
  g->alpha = engine::Mathf::Clamp01(a);
}
