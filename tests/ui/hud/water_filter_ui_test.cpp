// The under-water tint: the liquid's colour darkened to 40 % at 60 % alpha, fading in and out over
// 0.06 s of engine frame time.
#include "ui/hud/water_filter_ui.h"

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "world/world_volumes.h"

namespace {

// Raises the static camera-in-water events against a hand-built filter and follows its colour and
// group alpha through frames of chosen length. Entering sets the tint and starts the fade in,
// leaving starts the fade out, and both take 0.06 s. The last part destroys the filter's object
// and raises the event again, which must not touch it.
TEST(WaterFilterUITest, TheTintTakesTheWatersColourAndFadesOnFrameTime) {
  engine::Engine::Reset();
  engine::GameObject* go = engine::GameObject::Create("WaterFilterUI");
  auto* filter = go->AddComponent<WaterFilterUI>();
  filter->group = go->AddComponent<engine::CanvasGroup>();
  filter->group->alpha = 0;
  engine::GameObject* tint = engine::GameObject::Create("Tint", &go->transform());
  filter->i_color = tint->AddComponent<engine::Image>();
  Water* water = engine::GameObject::Create("Water")->AddComponent<Water>();
  water->color = engine::Color(0.5f, 1, 0.25f, 1);

  Water::A_CameraEnterWater.Raise(water);
  EXPECT_TRUE(filter->usingFilter);
  const engine::Color c = filter->i_color->color;
  EXPECT_NEAR(c.r, 0.2f, 1e-5f);
  EXPECT_NEAR(c.g, 0.4f, 1e-5f);
  EXPECT_NEAR(c.b, 0.1f, 1e-5f);
  EXPECT_NEAR(c.a, 0.6f, 1e-5f);
  engine::Engine::RunFrame(0.03);
  EXPECT_NEAR(filter->group->alpha, 0.5f, 1e-3f);
  engine::Engine::RunFrame(0.03);
  EXPECT_NEAR(filter->group->alpha, 1.0f, 1e-3f);
  // A frame beyond the full 0.06 s: the alpha has to stop at exactly 1.
  engine::Engine::RunFrame(0.03);
  EXPECT_EQ(filter->group->alpha, 1.0f);

  Water::A_CameraExitWater.Raise(water);
  EXPECT_FALSE(filter->usingFilter);
  // 0.045 s of 0.06 s is three quarters of the fade, which leaves 0.25; the 0.1 s frame after it
  // overshoots and must stop at 0.
  engine::Engine::RunFrame(0.045);
  EXPECT_NEAR(filter->group->alpha, 0.25f, 1e-3f);
  engine::Engine::RunFrame(0.1);
  EXPECT_EQ(filter->group->alpha, 0.0f);

  // Gone with its object: the events no longer reach it.
  engine::Destroy(*go);
  engine::Engine::RunFrame(0.01);
  Water::A_CameraEnterWater.Raise(water);
  engine::Engine::Reset();
}

}  // namespace
