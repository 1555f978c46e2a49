// The floating damage numbers: the text they show, the pool's limits, facing the camera, the
// release 0.9 s after showing on engine time whether the game is paused or not, and the jump,
// swell and settle of a shown number.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "run/pools/pool_manager.h"
#include "support/combat_stage.h"
#include "ui/hud/hud_markers.h"

namespace {

// Follows floating numbers through their life on a combat stage. A test takes one from the stage's
// pool, and SetDamage gives it text, place and a jump direction and restarts its timer, speed and
// scale. Engine frames of 1/60 s then move, turn and scale it until it is released 0.9 s later, or
// DestroySelf releases it sooner. The tests count frames against that time, so changing the frame
// length changes what they check. The pause flag is global and is cleared in TearDown, so a failed
// test cannot leave it set.
constexpr double kFrame = 1.0 / 60.0;

class DamageNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The prefab is set through the constructor's callback, so it is in place while the stage is
    // being built.
    stage = std::make_unique<combattest::CombatStage>(
        [](combattest::CombatStage& s) { s.pools->damageNumbersPrefab = DamageNumbers::SharedTemplate(); });
    engine::GameObject* cam = engine::GameObject::Create("PlayerCamera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 2, -10});
  }
  void TearDown() override {
    MyTime::paused = false;
    stage.reset();
  }
  // Gives null once a hundred numbers are out, so the result needs a check before use.
  DamageNumbers* Take() { return stage->pools->GetDamageNumber(); }

  std::unique_ptr<combattest::CombatStage> stage;
  engine::Camera* camera = nullptr;
};

TEST_F(DamageNumbersTest, ADamageShowsTheShortNumberInItsColourAndSize) {
  DamageNumbers* number = Take();
  ASSERT_NE(number, nullptr);
  ASSERT_TRUE(number->damageText);
  number->SetDamage(12345.0f, engine::Color(1, 0.5f, 0, 1), {0, 1, 0}, 24);
  // Thousands are shortened to one decimal, so 12345 reads 12.3K, while 140 below is shown in
  // full.
  EXPECT_EQ(number->damageText->text(), "12.3K");
  EXPECT_EQ(number->damageText->color, engine::Color(1, 0.5f, 0, 1));
  EXPECT_EQ(number->damageText->fontSize, 24);
  EXPECT_TRUE(number->gameObject().activeSelf());

  // Shown again without a release in between: SetDamage replaces text, colour and size on a number
  // that is still on screen.
  number->SetDamage(140.0f, engine::Color::white, {0, 1, 0}, 16);
  EXPECT_EQ(number->damageText->text(), "140");
  number->SetDamage("CRIT", engine::Color(1, 0.92f, 0.02f, 1), {0, 2, 0}, 16);
  EXPECT_EQ(number->damageText->text(), "CRIT");
  EXPECT_EQ(number->damageText->fontSize, 16);
}

TEST_F(DamageNumbersTest, ThePoolHoldsAHundredOnScreenAndDropsTheNext) {
  std::vector<DamageNumbers*> shown;
  for (int i = 0; i < 100; ++i) {
    DamageNumbers* number = Take();
    ASSERT_NE(number, nullptr) << "number " << i + 1;
    number->SetDamage(static_cast<float>(i), engine::Color::white, {0, 1, 0}, 24);
    shown.push_back(number);
  }
  // At the limit the pool refuses and does not recycle the oldest number, so those already showing
  // keep their full time.
  EXPECT_EQ(Take(), nullptr) << "the 101st is dropped while 100 are on screen";
  shown.front()->DestroySelf();
  EXPECT_FALSE(shown.front()->gameObject().activeSelf());
  DamageNumbers* again = Take();
  // The other 99 are still out, so the released one must come back; a different pointer would mean
  // the pool had grown past its limit.
  EXPECT_EQ(again, shown.front()) << "a released number is the next one handed out";
}

TEST_F(DamageNumbersTest, ItIsReleasedNineTenthsOfASecondAfterShowingPausedOrNot) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    DamageNumbers* number = Take();
    ASSERT_NE(number, nullptr);
    MyTime::paused = paused;
    number->SetDamage(50.0f, engine::Color::white, {0, 1, 0}, 24);
    // 52 / 60 = 0.867 s is just short of the release, and three more frames make 55 / 60 = 0.917
    // s, just past it.
    engine::Engine::RunFrames(52, kFrame);  // 0.867 s
    EXPECT_TRUE(number->gameObject().activeSelf());
    engine::Engine::RunFrames(3, kFrame);  // 0.917 s
    EXPECT_FALSE(number->gameObject().activeSelf());
    EXPECT_EQ(Take(), number) << "it went back to the pool";
    // Hands back the number taken on the line above, so the paused round also starts with all of
    // them free.
    number->DestroySelf();
    MyTime::paused = false;
  }
}

TEST_F(DamageNumbersTest, AReusedNumberRestartsItsTimeSpeedAndScale) {
  DamageNumbers* number = Take();
  number->SetDamage(5.0f, engine::Color::white, {0, 1, 0}, 24);
  engine::Engine::RunFrames(30, kFrame);
  number->SetDamage(6.0f, engine::Color::white, {3, 1, 0}, 24);
  // After 30 frames both values have eased away from their starting points, so finding 8 and 5
  // shows that SetDamage set them again.
  EXPECT_EQ(number->speed, 8);
  EXPECT_EQ(number->desiredScale, 5);
  EXPECT_EQ(number->transform().position(), engine::Vector3(3, 1, 0));
  // The first show's release would come 0.4 s after the second show, at about frame 24 of these
  // 40, and would hide the number early if it were still pending.
  engine::Engine::RunFrames(40, kFrame);  // 1.17 s after the first show, 0.67 s after the second
  EXPECT_TRUE(number->gameObject().activeSelf()) << "the first show's release no longer applies";
}

TEST_F(DamageNumbersTest, ItFacesTheCameraAndJumpsUpwardTowardIt) {
  DamageNumbers* number = Take();
  const engine::Vector3 start{0, 1, 0};
  number->SetDamage(5.0f, engine::Color::white, start, 24);
  const engine::Vector3 toCamera = (camera->transform().position() - start).normalized();
  // A dot product above 0.999 keeps the number within about 2.6 degrees of the camera's direction.
  EXPECT_GT(engine::Vector3::Dot(number->transform().forward(), toCamera), 0.999f);
  EXPECT_LE(number->randomDir.magnitude(), 1.0f);
  // The jump is the plain sum of up, a random vector no longer than 1 and the direction to the
  // camera. It is not normalised, so its length also affects how far the number travels.
  const engine::Vector3 expected = engine::Vector3::up + number->randomDir + number->transform().forward();
  EXPECT_LE((number->moveDir - expected).magnitude(), 1e-5f);
  const engine::Vector3 before = number->transform().position();
  engine::Engine::RunFrame(kFrame);
  const engine::Vector3 step = number->transform().position() - before;
  // The frame moves by moveDir * 8 / 60, so the position uses the speed as it was before this
  // frame's slowing.
  EXPECT_LE((step - number->moveDir * (8 * static_cast<float>(kFrame))).magnitude(), 1e-4f)
      << "the first frame moves along the jump at speed 8";
}

// The camera swings round behind a number in flight: the number turns with it every frame, so
// its text never reads mirrored.
TEST_F(DamageNumbersTest, ItKeepsFacingTheCameraAsTheCameraGoesRoundIt) {
  DamageNumbers* number = Take();
  number->SetDamage(5.0f, engine::Color::white, {0, 1, 0}, 24);
  const engine::Vector3 spots[] = {{0, 4, -10}, {10, 4, 0}, {-7, 2, 7}};
  for (const engine::Vector3& spot : spots) {
    camera->transform().SetPosition(spot);
    engine::Engine::RunFrame(kFrame);
    // Worked out anew after each frame, since the number is drifting while the camera jumps from
    // spot to spot.
    const engine::Vector3 toCamera = (camera->transform().position() - number->transform().position()).normalized();
    EXPECT_GT(engine::Vector3::Dot(number->transform().forward(), toCamera), 0.999f) << spot.x << "," << spot.z;
  }
}

TEST_F(DamageNumbersTest, TheJumpSlowsTheScaleSwellsThenSettlesOnEngineTime) {
  DamageNumbers* number = Take();
  const engine::Vector3 own = DamageNumbers::SharedTemplate()->transform().localScale();
  MyTime::paused = true;  // engine time drives all of it
  camera->transform().SetPosition({0, 2, -200});  // far enough that the on-screen cap stays out of it
  number->SetDamage(5.0f, engine::Color::white, {0, 1, 0}, 24);
  EXPECT_EQ(number->defaultScale, own);
  // A number starts at a tenth of its own scale and grows from there towards five times that
  // scale.
  EXPECT_NEAR(number->transform().localScale().x, own.x * 0.1f, 1e-7f);

  // Each frame: speed toward 0.02 at rate 6, scale toward own x desired at rate 10, desired toward
  // 1 at rate 4, each by clamp01(rate x dt) of the gap.
  float speed = 8, desired = 5, scale = own.x * 0.1f;
  const float dt = static_cast<float>(kFrame);
  float peak = 0;
  for (int frame = 1; frame <= 50; ++frame) {
    engine::Engine::RunFrame(kFrame);
    // The order matters: scale chases the desired value from before this frame's easing. In the
    // first frame speed goes from 8 to 7.202 and scale from 0.1 to 0.1 + 4.9 / 6 = 0.917 of its
    // own size, and only then does desired drop from 5 to 4.733. Easing desired first would give
    // 0.872.
    speed += (0.02f - speed) * 6 * dt;
    scale += (own.x * desired - scale) * 10 * dt;
    desired += (1 - desired) * 4 * dt;
    ASSERT_NEAR(number->speed, speed, 1e-4f) << "frame " << frame;
    ASSERT_NEAR(number->desiredScale, desired, 1e-4f) << "frame " << frame;
    ASSERT_NEAR(number->transform().localScale().x, scale, 1e-5f) << "frame " << frame;
    peak = std::max(peak, number->transform().localScale().x);
  }
  // The scale does not reach 5, because desired is already falling back to 1 while the scale is
  // still climbing.
  EXPECT_GT(peak, own.x * 2.5f) << "it swells well past its own scale";
  EXPECT_LT(number->transform().localScale().x, peak) << "then settles back";
  EXPECT_LT(number->speed, 0.5f) << "the jump has almost stopped after 0.8 s";
}

TEST_F(DamageNumbersTest, WithoutAPoolANumberStillHidesItself) {
  engine::GameObject* loose = engine::Instantiate(DamageNumbers::SharedTemplate());
  auto* number = loose->GetComponent<DamageNumbers>();
  // With the pool gone before the number is shown, its timed release has nowhere to return it and
  // must still deactivate the object. The 60 frames make 1 s, past the 0.9 s.
  stage->pools->damageNumbersPool.reset();
  number->SetDamage(5.0f, engine::Color::white, {0, 1, 0}, 24);
  engine::Engine::RunFrames(60, kFrame);
  EXPECT_FALSE(loose->activeSelf());
}

}  // namespace
