// The content model's clip sampler on the hero fixture's bundle: each clip lifts the hips to its own
// height at half a second, so the hips' height after a known time tells which clip plays.
#include "mods/content/vantrelo_external_animator.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/data/external_data.h"
#include "core/time/my_time.h"
#include "engine/assets/assets.h"
#include "engine/render/render.h"
#include "support/bundle_writer.h"
#include "support/engine_fixture.h"

namespace {

// At this step five frames reach a clip's peak at 0.5 s and ten frames make its full 1 s loop.
// Tests that read a height stay before the peak, where it rises in a straight line.
constexpr float kDt = 0.1f;
// The fixture's clips: height at 0.5 s.
constexpr float kWalk = 0.1f, kRun = 0.2f, kIdle = 0.02f, kJump = 0.4f, kSurf = 0.05f;

// Each test builds its model with Make, sets a movement state, runs whole engine frames and then
// reads the hips. Comparing heights works because the five peaks differ, so a wrong clip gives a
// wrong number.
class VantreloExternalAnimatorTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Pause and time scale are static, so a value left by another test would change how far each
    // frame advances.
    MyTime::paused = false;
    MyTime::timeScale = 1;
    ASSERT_TRUE(engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders").ok());
    ASSERT_NE(engine::AssetBundle::LoadFromMemory(testsupport::HeroBundle(), "hero", "hero"), nullptr);
  }
  void TearDown() override {
    MyTime::paused = false;
    MyTime::timeScale = 1;
    // Clips and templates come from the bundle, so it is unloaded here and each SetUp can load it
    // again under the same name.
    engine::AssetBundle::UnloadAllAssetBundles();
    EngineTest::TearDown();
  }

  // The hero's record, or the walker's: the walk clip alone.
  VantreloExternalAnimator* Make(bool walkOnly) {
    VantreloExternalCharacterData data;
    data.walkAnimation = "hero/walk";
    if (!walkOnly) {
      data.idleAnimation = "hero/idle";
      data.runAnimation = "hero/run";
      data.jumpAnimation = "hero/jump";
      data.surfAnimation = "hero/surf";
      data.surfboard = "Surfboard";
    }
    const engine::BundleAsset* t =
        engine::AssetBundle::FindAsset(engine::AssetKind::Template, "hero/HeroModel");
    model = engine::Instantiate(*t->objectTemplate);
    // The hips are moved well off their rest height of 0.6 so that sampling is visible: Hips()
    // reads 4.4 until a clip writes the pose.
    model->transform().FindChild("Hips", true)->SetLocalPosition(engine::Vector3(0, 5, 0));
    animator = model->AddComponent<engine::Animator>();
    auto* sampler = model->AddComponent<VantreloExternalAnimator>();
    sampler->Initialize(animator, data);
    return sampler;
  }
  // The hips' lift above their rest height.
  float Hips() const { return model->transform().FindChild("Hips", true)->localPosition().y - 0.6f; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(kDt);
  }
  // The height a clip of `peak` gives `t` seconds in (before its peak).
  static float At(float peak, float t) { return peak * t / 0.5f; }

  engine::GameObject* model = nullptr;
  engine::Animator* animator = nullptr;
};

TEST_F(VantreloExternalAnimatorTest, AWalkerStandsInItsFirstFrameWalksAndKeepsWalkingInTheAir) {
  VantreloExternalAnimator* s = Make(true);
  EXPECT_NEAR(Hips(), 0, 1e-6f) << "Initialize samples the walk clip at 0";
  Frames(3);
  EXPECT_NEAR(Hips(), 0, 1e-6f) << "standing holds the first frame";
  s->SetMoving(true);
  Frames(2);
  EXPECT_NEAR(Hips(), At(kWalk, 2 * kDt), 1e-5f);
  // The arguments are grounded, jumping, surfing, speed and input. With only a walk clip loaded,
  // each of these states falls back to it.
  s->SetMovementState(false, true, true, 20, 1);  // airborne, jumping, "surfing": no clips for them
  Frames(1);
  // The height is that of 0.3 s, 0.06, so the fallback continues the walk clip and does not
  // restart it at 0.
  EXPECT_NEAR(Hips(), At(kWalk, 3 * kDt), 1e-5f);
  EXPECT_EQ(s->current.get(), s->walk.get());
}

TEST_F(VantreloExternalAnimatorTest, TheHeroPicksItsClipByTheMovementState) {
  VantreloExternalAnimator* s = Make(false);
  engine::Transform* boardT = model->transform().FindChild("Surfboard", true);
  ASSERT_NE(boardT, nullptr);
  engine::GameObject* board = &boardT->gameObject();
  EXPECT_FALSE(board->activeSelf());
  struct Row {
    const char* what;
    bool moving, grounded, jumping, surfing;
    float speed, input;
    float peak;
  };
  // Surfing is chosen first, then jumping or being off the ground, then moving or standing.
  // Running needs a speed strictly above 8 together with an input of at least 0.5.
  const Row rows[] = {
      {"standing: idle", false, true, false, false, 0, 1, kIdle},
      {"moving slowly: walk", true, true, false, false, 5, 1, kWalk},
      {"exactly 8: walk", true, true, false, false, 8, 1, kWalk},
      {"above 8, full input: run", true, true, false, false, 8.01f, 1, kRun},
      {"above 8, half input: run", true, true, false, false, 12, 0.5f, kRun},
      {"above 8, little input: walk", true, true, false, false, 12, 0.49f, kWalk},
      {"in the air: jump", true, false, false, false, 12, 1, kJump},
      {"jumping on the ground: jump", false, true, true, false, 0, 1, kJump},
      {"surfing beats jumping", true, false, true, true, 12, 1, kSurf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Through another clip first, so each row starts its own clip at 0.
    s->SetMoving(false);
    // The lead-in is idle for every row but the idle one, which comes from surfing instead.
    // Entering a row from its own clip would let the time run on, and the height below would be
    // off by a frame.
    s->SetMovementState(true, false, row.peak == kIdle, 0, 1);
    Frames(1);
    s->SetMoving(row.moving);
    s->SetMovementState(row.grounded, row.jumping, row.surfing, row.speed, row.input);
    Frames(2);
    // Two frames put the new clip at 0.2 s, which is 0.4 of its peak: 0.04 for walk, 0.08 for run
    // and 0.16 for jump.
    EXPECT_NEAR(Hips(), At(row.peak, 2 * kDt), 1e-5f);
    EXPECT_EQ(board->activeSelf(), row.surfing) << "the board shows exactly while surfing";
  }
}

TEST_F(VantreloExternalAnimatorTest, TimeFollowsTheScaleAndTheAnimatorSpeedLoopsAndFreezes) {
  VantreloExternalAnimator* s = Make(false);
  s->SetMoving(true);
  s->SetMovementState(true, false, false, 3, 1);
  Frames(1);
  EXPECT_NEAR(s->time, kDt, 1e-5f);
  MyTime::timeScale = 0.5f;
  // The halved time scale and the doubled animator speed cancel out, 0.1 x 0.5 x 2 = 0.1, so the
  // frame adds the usual step. Leaving out either factor would miss the 0.2 expected below.
  animator->speed = 2;
  Frames(1);
  EXPECT_NEAR(s->time, 2 * kDt, 1e-5f) << "frame time x time scale x animator speed";
  MyTime::timeScale = 1;
  animator->speed = 1;
  // Nine more steps take the time from 0.2 to 1.1, which wraps to 0.1.
  Frames(9);
  EXPECT_NEAR(s->time, 0.1f, 1e-4f) << "looped past the clip's 1 s";
  EXPECT_NEAR(Hips(), At(kWalk, 0.1f), 1e-4f);
  // Paused or at animator speed 0 the pose holds, whatever the state says.
  const float held = Hips();
  MyTime::paused = true;
  // This state would select the jump clip if a frame acted on it. The clip is chosen only in
  // frames that advance, so walk is still the current one at the end of the test.
  s->SetMovementState(false, true, false, 3, 1);
  Frames(3);
  EXPECT_FLOAT_EQ(Hips(), held);
  MyTime::paused = false;
  animator->speed = 0;
  Frames(3);
  EXPECT_FLOAT_EQ(Hips(), held);
  EXPECT_EQ(s->current.get(), s->walk.get());
}

TEST_F(VantreloExternalAnimatorTest, MissingClipsAndAMissingAnimatorPlayNothing) {
  VantreloExternalCharacterData data;
  data.walkAnimation = "hero/nothing";
  data.surfboard = "NoSuchBoard";
  const engine::BundleAsset* t =
      engine::AssetBundle::FindAsset(engine::AssetKind::Template, "hero/HeroModel");
  model = engine::Instantiate(*t->objectTemplate);
  model->transform().FindChild("Hips", true)->SetLocalPosition(engine::Vector3(0, 5, 0));
  auto* s = model->AddComponent<VantreloExternalAnimator>();
  // A null animator and names that find nothing are accepted: the handles stay empty and later
  // frames leave the pose alone.
  s->Initialize(nullptr, data);
  EXPECT_FALSE(s->walk);
  EXPECT_FALSE(s->surfboard);
  s->SetMoving(true);
  Frames(2);
  EXPECT_FALSE(s->current);
  // With an animator but no clip at all, nothing is chosen either.
  s->Initialize(model->AddComponent<engine::Animator>(), data);
  Frames(2);
  EXPECT_FALSE(s->current);
  // The hips still have the height set by hand, which shows that neither Initialize nor any frame
  // sampled a pose.
  EXPECT_FLOAT_EQ(Hips(), 5 - 0.6f);
}

}  // namespace
