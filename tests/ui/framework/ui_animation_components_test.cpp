// The small interface animations: the stepped wobble, the pop-up on enable, the flying world
// label and the square background sized to the reference resolution.
#include "ui/framework/ui_animation_components.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

// Tests run on a headless 1280x720 screen and advance by explicit frames of a sixtieth of a
// second, so durations turn into exact frame counts: half a second is 30 frames.
class UiAnimationComponentsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions options;
    options.headless = true;
    options.width = 1280;
    options.height = 720;
    engine::RenderSystem::Initialize(options);
    engine::RenderSystem::InstallLoopHooks();
    canvas = engine::ui::CreateCanvas("Canvas");
  }
  engine::Canvas* canvas = nullptr;
};

TEST_F(UiAnimationComponentsTest, AnimateUiChangesItsPoseSevenTimesASecondAroundItsAuthoredTurn) {
  engine::Image* claim = engine::ui::CreateChild<engine::Image>(canvas->transform(), "ClaimAlert");
  // The turn has to be set before the component is added, because AnimateUi takes its resting
  // angle at that moment, as the check on defaultZRot shows before any frame has run.
  claim->transform().SetLocalEulerAngles({0, 0, 10});
  AnimateUi* wobble = claim->gameObject().AddComponent<AnimateUi>();
  EXPECT_NEAR(wobble->defaultZRot, 10, 1e-4f);
  int changes = 0;
  engine::Quaternion last = claim->transform().localRotation();
  engine::Vector3 lastScale = claim->transform().localScale();
  for (int frame = 0; frame < 120; ++frame) {  // 2 s at 60 Hz
    engine::Engine::RunFrame(1.0 / 60);
    const engine::Quaternion now = claim->transform().localRotation();
    // A new pose may show in the turn, the scale or both, so either counts, but as one change per
    // frame.
    if (engine::Quaternion::Angle(now, last) > 1e-4f ||
        (claim->transform().localScale() - lastScale).magnitude() > 1e-6f)
      ++changes;
    last = now;
    lastScale = claim->transform().localScale();
    float z = claim->transform().localEulerAngles().z;
    // Angles may be reported in the range 0 to 360, so 359 is read as -1 before it is compared
    // with the authored 10.
    if (z > 180) z -= 360;
    // Four degrees either side of 10 allows 6 to 14, and the scale may leave 1 by 0.05; the extra
    // digits absorb rounding.
    EXPECT_LE(std::fabs(z - 10), 4.001f) << "within its rotation amount, frame " << frame;
    EXPECT_LE(std::fabs(claim->transform().localScale().x - 1), 0.0501f);
  }
  // Seven poses a second for two seconds is 14; one either way allows for a step that falls on the
  // boundary of the measured span.
  EXPECT_GE(changes, 13);
  EXPECT_LE(changes, 15) << "seven poses a second, not one a frame";
}

TEST_F(UiAnimationComponentsTest, ScaleOnAwakePopsUpToItsScaleExactlyAndAZeroScaleStaysZero) {
  engine::Image* coin = engine::ui::CreateChild<engine::Image>(canvas->transform(), "RewardCoin");
  // Set before ScaleOnAwake is added, since the component stores the current scale as its target
  // and then sets the object to zero at once.
  coin->transform().SetLocalScale({1.5f, 1.5f, 1});
  ScaleOnAwake* pop = coin->gameObject().AddComponent<ScaleOnAwake>();
  EXPECT_EQ(pop->defaultScale, engine::Vector3(1.5f, 1.5f, 1));
  EXPECT_EQ(coin->transform().localScale(), engine::Vector3::zero) << "it starts from nothing";
  engine::Engine::RunFrames(15);  // a quarter second of half a second
  const float mid = coin->transform().localScale().x;
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1.5f);
  // That makes 45 frames, 0.75 s, well past the half second. The exact comparison needs the last
  // step to set the target itself, not a value close to it.
  engine::Engine::RunFrames(30);
  EXPECT_EQ(coin->transform().localScale(), engine::Vector3(1.5f, 1.5f, 1)) << "lands exactly";
  // Every enable pops again, to the size first taken.
  coin->gameObject().SetActive(false);
  coin->gameObject().SetActive(true);
  // The drop to zero happens in the enable itself, with no frame between, so the full-size object
  // is not drawn first.
  EXPECT_EQ(coin->transform().localScale(), engine::Vector3::zero);
  engine::Engine::RunFrames(40);
  EXPECT_EQ(coin->transform().localScale(), engine::Vector3(1.5f, 1.5f, 1));

  engine::Image* flat = engine::ui::CreateChild<engine::Image>(canvas->transform(), "Flat");
  flat->transform().SetLocalScale(engine::Vector3::zero);
  flat->gameObject().AddComponent<ScaleOnAwake>();
  engine::Engine::RunFrames(40);
  EXPECT_EQ(flat->transform().localScale(), engine::Vector3::zero) << "zero is its size: nothing grows";
}

TEST_F(UiAnimationComponentsTest, FadeWorldUiFliesGrowsFadesAndIsGoneOnePointOneSecondsAfterItStarts) {
  engine::GameObject* label = engine::GameObject::Create("LevelUpLabel");
  label->transform().SetPosition({0, 2, 0});
  label->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  engine::Label* text = engine::ui::CreateChild<engine::Label>(label->transform(), "Text");
  // Begins part transparent so that the reset to full opacity at the start can be seen.
  text->crossFadeAlpha = 0.3f;
  FadeWorldUi* fade = label->AddComponent<FadeWorldUi>();
  // Assigned after the component is added but before the first frame, which is when the animation
  // starts and needs it.
  fade->damageText = text;
  // The handle turns false once the object is destroyed. After that the raw pointers label, text
  // and fade dangle, so the end of the test asks the handle alone.
  engine::Handle<engine::GameObject> handle(label);
  engine::Engine::RunFrame(1.0 / 60);  // starts
  EXPECT_TRUE(fade->started);
  EXPECT_EQ(text->crossFadeAlpha, 1.0f) << "made opaque at the start";
  const float first = label->transform().localScale().x;
  EXPECT_LT(first, 0.01f) << "it starts at a tenth and grows";
  // 21 frames so far, 0.35 s: long enough to have grown and risen, and still short of the 0.5 s at
  // which the fade begins.
  engine::Engine::RunFrames(20);
  EXPECT_GT(label->transform().localScale().x, 0.03f) << "toward three to four times its size";
  EXPECT_GT(label->transform().position().y, 2.0f) << "it flies off upward";
  EXPECT_EQ(text->crossFadeAlpha, 1.0f) << "no fade before 0.5 s";
  engine::Engine::RunFrames(30);  // 0.85 s
  EXPECT_LT(text->crossFadeAlpha, 1.0f);
  EXPECT_GT(text->crossFadeAlpha, 0.0f);
  // 1.1 s after the start the object is destroyed (a frame or so of slack either side).
  engine::Engine::RunFrames(13);  // 1.067 s
  EXPECT_TRUE(handle) << "still there just before 1.1 s";
  engine::Engine::RunFrames(4);  // 1.133 s
  EXPECT_FALSE(handle) << "destroyed by 1.1 s after start";
}

TEST_F(UiAnimationComponentsTest, ScaleSquareToMaxScreenSizeTakesTheReferenceWidthOnlyOnALandscapeScreen) {
  const engine::Vector2 reference{1920, 1080};
  struct Case {
    float width, height, expected;
  };
  // Width has to be strictly greater to count as landscape: 720x720 gives the reference height
  // 1080, while 1000x999 already gives the width 1920. The result is a side of the reference, not
  // of the screen.
  const Case cases[] = {{1280, 720, 1920}, {720, 720, 1080}, {720, 1280, 1080}, {1000, 999, 1920}};
  for (const Case& c : cases)
    EXPECT_EQ(ScaleSquareToMaxScreenSize::SelectSize(c.width, c.height, reference), c.expected)
        << c.width << "x" << c.height;

  // On the 1280x720 screen, enabled with both references, the rect becomes a 1920 square.
  engine::CanvasScaler* scaler = canvas->GetComponent<engine::CanvasScaler>();
  if (!scaler) scaler = canvas->gameObject().AddComponent<engine::CanvasScaler>();
  engine::Image* dim = engine::ui::CreateChild<engine::Image>(canvas->transform(), "Dim");
  // Sizing happens on enable, so the object stays inactive until the scaler is assigned. On an
  // active object the component would run first without one and leave the size alone, as the last
  // case below shows.
  dim->gameObject().SetActive(false);
  ScaleSquareToMaxScreenSize* square = dim->gameObject().AddComponent<ScaleSquareToMaxScreenSize>();
  square->canvasScaler = scaler;
  dim->gameObject().SetActive(true);
  EXPECT_EQ(dim->rectTransform()->sizeDelta, engine::Vector2(1920, 1920));
  // Without a scaler nothing changes.
  engine::Image* other = engine::ui::CreateChild<engine::Image>(canvas->transform(), "Other");
  other->gameObject().AddComponent<ScaleSquareToMaxScreenSize>();
  EXPECT_EQ(other->rectTransform()->sizeDelta, engine::Vector2(100, 100));
}

}  // namespace
