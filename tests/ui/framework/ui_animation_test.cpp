// Interface animation: scaling along the easing curves on engine frame time, cross-fades on the
// unscaled frame time, and the end screens' extra curves.
#include "ui/framework/ui_animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

// A panel with a caption below it, animated by a UiAnimation on the panel itself. Scaling is read
// from the panel, and fades from both graphics, to show that a fade reaches children.
class UiAnimationTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions options;
    options.headless = true;
    options.width = 1280;
    options.height = 720;
    engine::RenderSystem::Initialize(options);
    engine::RenderSystem::InstallLoopHooks();
    engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
    panel = engine::ui::CreateChild<engine::Image>(canvas->transform(), "Panel");
    child = engine::ui::CreateChild<engine::Label>(panel->transform(), "Caption");
    anim = panel->gameObject().AddComponent<UiAnimation>();
    // This is the graphic that gets scaled; with it empty, Scale does nothing, even though the
    // component sits on the panel.
    anim->element = panel;
  }
  float ScaleX() const { return panel->transform().localScale().x; }

  engine::Image* panel = nullptr;
  engine::Label* child = nullptr;
  UiAnimation* anim = nullptr;
};

TEST(UiEasingTest, CurvesHaveTheirEndsAndShapes) {
  struct Case {
    EEasing easing;
    float t, expected;
  };
  // For InOutCirc at 0.25 the first half gives (1 - sqrt(0.75)) / 2, about 0.067; at 0.75 the
  // mirrored half gives about 0.933, and the two add up to 1. OutCirc at 0.5 is sqrt(0.75), about
  // 0.866.
  const Case cases[] = {
      {EEasing::Linear, 0.3f, 0.3f},     {EEasing::InOutCirc, 0, 0},   {EEasing::InOutCirc, 0.5f, 0.5f},
      {EEasing::InOutCirc, 1, 1},        {EEasing::InOutCirc, 0.25f, (1 - std::sqrt(0.75f)) / 2},
      {EEasing::InOutCirc, 0.75f, (std::sqrt(0.75f) + 1) / 2},
      {EEasing::OutCirc, 0, 0},          {EEasing::OutCirc, 1, 1},     {EEasing::OutCirc, 0.5f, std::sqrt(0.75f)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(UiAnimation::GetEaseValue(c.t, c.easing), c.expected, 1e-5f)
        << static_cast<int>(c.easing) << " at " << c.t;
  // The ends are compared exactly, because an animation that finishes on the curve's end value has
  // to land on its target without a remainder.
  EXPECT_EQ(UiEasing::OutElastic(0), 0.0f);
  EXPECT_EQ(UiEasing::OutElastic(1), 1.0f);
  EXPECT_GT(UiEasing::OutElastic(0.15f), 1.0f) << "it overshoots";
  EXPECT_NEAR(UiEasing::OutPower(0.5f, 20), 1 - std::pow(0.5f, 20.0f), 1e-6f);
  // The curve is 1 - (1 - t)^p, so at 0.5 with power 3 it is 1 - 0.125 = 0.875.
  EXPECT_NEAR(UiEasing::OutPower(0.5f, 3), 1 - std::pow(0.5f, 3.0f), 1e-6f);
  EXPECT_EQ(UiEasing::OutPower(0, 20), 0.0f);
  EXPECT_EQ(UiEasing::OutPower(1, 20), 1.0f);
}

TEST_F(UiAnimationTest, AnInstantScaleSetsAtOnceAndNothingMovesAfter) {
  // A zero duration writes the scale at once and leaves the timer at 1, its resting value, so
  // later frames do not overwrite a scale set from elsewhere.
  anim->Scale(0.4f, 0, EEasing::OutCirc);
  EXPECT_EQ(ScaleX(), 0.4f);
  EXPECT_EQ(anim->scaleTimer, 1.0f);
  panel->transform().SetLocalScale({2, 2, 2});  // moved by someone else
  engine::Engine::RunFrames(10);
  EXPECT_EQ(ScaleX(), 2.0f) << "the step does nothing once at rest";
}

TEST_F(UiAnimationTest, ScalingFollowsTheCurveOnEngineTimeAndASecondScaleRestartsFromTheCurrentSize) {
  anim->ScaleIn(1.0f, EEasing::Linear);
  EXPECT_EQ(ScaleX(), 0.0f);
  engine::Engine::RunFrames(30);  // half a second
  EXPECT_NEAR(ScaleX(), 0.5f, 0.02f);
  EXPECT_NEAR(panel->transform().localScale().z, ScaleX(), 1e-6f) << "uniform";
  const float mid = ScaleX();
  // The running scale is replaced and fromScale becomes the size reached, about 0.5. After 15 of
  // the 30 frames the linear curve is halfway to 0, so the size is about 0.25.
  anim->Scale(0.0f, 0.5f, EEasing::Linear);
  EXPECT_EQ(anim->fromScale, mid);
  engine::Engine::RunFrames(15);
  EXPECT_NEAR(ScaleX(), mid / 2, 0.02f) << "halfway from where it was";
  // Only a quarter second was left, so these 30 frames overrun the end, and the scale must stop at
  // exactly 0.
  engine::Engine::RunFrames(30);
  EXPECT_EQ(ScaleX(), 0.0f);

  // A slowed engine slows the scale; the cross-fade runs on unscaled time.
  engine::Time::SetTimeScale(0.5f);
  // The instant fade to 0 gives the next one its full distance; without it the alpha could already
  // be 1 and the check would prove nothing.
  anim->CrossFade(0, 0);
  anim->CrossFade(1, 0.5f);
  anim->Scale(1, 0.5f, EEasing::Linear);
  // 30 frames are half a second unscaled, which completes the fade, but 0.25 s at half speed,
  // which brings the scale halfway.
  engine::Engine::RunFrames(30);
  EXPECT_NEAR(ScaleX(), 0.5f, 0.02f) << "engine frame time, scaled: 0.25 s of 0.5";
  EXPECT_NEAR(child->crossFadeAlpha, 1.0f, 1e-6f) << "the fade ignores the time scale";
  // The time scale is engine-wide, so it is put back before the test ends.
  engine::Time::SetTimeScale(1);
}

TEST_F(UiAnimationTest, CrossFadeAndScaleInFadesEveryGraphicBelowAndLeavesAuthoredColoursAlone) {
  // An authored alpha other than 1 separates the two factors: halfway through, the drawn alpha is
  // about 0.8 * 0.5 = 0.4 while color.a stays 0.8.
  panel->color = engine::Color(0.2f, 0.3f, 0.4f, 0.8f);
  anim->CrossFadeAndScaleIn(0.5f, EEasing::InOutCirc);
  EXPECT_EQ(panel->crossFadeAlpha, 0.0f);
  EXPECT_EQ(child->crossFadeAlpha, 0.0f);
  EXPECT_EQ(ScaleX(), 0.0f);
  engine::Engine::RunFrames(15);
  EXPECT_NEAR(child->crossFadeAlpha, 0.5f, 0.03f);
  EXPECT_NEAR(ScaleX(), 0.5f, 0.03f) << "InOutCirc is 0.5 halfway";
  // Looks up what was last drawn by object name, so the fade is checked in the render output as
  // well as in the component.
  const engine::UiElementRecord* drawn = engine::RenderSystem::lastFrame().ui.Find("Panel");
  ASSERT_NE(drawn, nullptr);
  EXPECT_NEAR(drawn->color.a, 0.8f * panel->crossFadeAlpha, 0.02f) << "the fade multiplies the drawn alpha";
  engine::Engine::RunFrames(20);
  EXPECT_EQ(child->crossFadeAlpha, 1.0f);
  EXPECT_FALSE(anim->IsFading());
  EXPECT_EQ(ScaleX(), 1.0f);
  EXPECT_EQ(panel->color.a, 0.8f);

  // Without an element nothing scales, and graphics added later are not faded.
  anim->element = {};
  // Starts at 1 because an instant scale to 0 would show at once if the missing element were not
  // respected.
  panel->transform().SetLocalScale({1, 1, 1});
  anim->Scale(0, 0, EEasing::Linear);
  EXPECT_EQ(ScaleX(), 1.0f);
  // The earlier fade has already gathered the graphics under the panel, so this one is not in the
  // list, and the instant fade to 0 leaves it at 1.
  engine::Label* late = engine::ui::CreateChild<engine::Label>(panel->transform(), "Late");
  anim->CrossFade(0, 0);
  EXPECT_EQ(late->crossFadeAlpha, 1.0f) << "sub-elements are collected once";
}

}  // namespace
