// The world and camera animation components, a row each: what runs on the game clock stops in a
// pause, what runs on engine time goes on, and each stays within its bounds.
#include "fx/world_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "player/camera/player_camera.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"

namespace {

using engine::Vector3;

// Fixture that drives the engine frame by frame with a scripted player. The static hook
// RunState::playerPosition is swapped for a lambda that returns the member player, so a test moves
// the player by assigning it and removes it with reset(). The run statics are cleared on both
// sides of each test, so a pause or a subscriber from one case does not reach the next.
class WorldAnimationTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetRunCoreStatics();
    // The hook outlives this fixture while the lambda captures this, so the old one is kept and
    // put back in TearDown. Left installed, it would read a destroyed fixture.
    savedPlayerPosition = RunState::playerPosition;
    RunState::playerPosition = [this]() -> std::optional<Vector3> { return player; };
  }
  void TearDown() override {
    RunState::playerPosition = savedPlayerPosition;
    testsupport::ResetRunCoreStatics();
    EngineTest::TearDown();
  }
  // One frame, the game clock first, as the root object runs it.
  void Frame(float dt = 1.0f / 60) {
    // Tests that call Engine::RunFrame directly skip this update, so they drive engine time alone.
    MyTime::Update(dt);
    engine::Engine::RunFrame(dt);
  }
  // At the default step, 30 frames are half a second and 240 are four seconds.
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  static float Yaw(const engine::Transform& t) { return t.eulerAngles().y; }

  std::optional<Vector3> player;
  std::function<std::optional<Vector3>()> savedPlayerPosition;
};

TEST_F(WorldAnimationTest, RotateObjectOnTheGameClockStopsInAPauseAndOnEngineTimeKeepsTurning) {
  struct Row {
    bool useMeTime;
    bool turnsInPause;
  };
  for (const Row row : {Row{true, false}, Row{false, true}}) {
    engine::GameObject* go = engine::GameObject::Create("Ring");
    RotateObject* r = go->AddComponent<RotateObject>();
    r->useMeTime = row.useMeTime;
    r->speed = 90;
    Frames(30);  // half a second: 45 degrees
    EXPECT_NEAR(Yaw(go->transform()), 45, 1.0f) << "useMeTime " << row.useMeTime;
    MyTime::Pause();
    // The yaw is about 45 here and reaches at most about 90, far from the wrap at 360, so a plain
    // subtraction gives the angle turned.
    const float before = Yaw(go->transform());
    Frames(30);
    const float turned = std::fabs(Yaw(go->transform()) - before);
    if (row.turnsInPause)
      EXPECT_NEAR(turned, 45, 1.0f) << "engine time runs in the pause";
    else
      EXPECT_EQ(turned, 0.0f) << "the game clock stands";
    // The clock must run again before the next row builds its object and measures its own first
    // half second.
    MyTime::Unpause();
    engine::Destroy(go);
  }
}

TEST_F(WorldAnimationTest, ObjectAnimationBreathesWithinHalfItsScaleEitherSide) {
  engine::GameObject* go = engine::GameObject::Create("Crown");
  // A start scale other than 1 shows that the swing multiplies the object's own scale. Dividing by
  // 2 below gives the factor: with scale 0.4 it may go 0.2 either side of 1, so from 0.8 to 1.2.
  go->transform().SetLocalScale({2, 2, 2});
  ObjectAnimation* a = go->AddComponent<ObjectAnimation>();
  a->scale = 0.4f;
  // Both start outside the possible range, so the first frame replaces them.
  float lo = 10, hi = 0;
  for (int i = 0; i < 300; ++i) {
    Frame();
    const float f = go->transform().localScale().x / 2;
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    ASSERT_GE(f, 0.8f - 1e-4f) << "frame " << i;
    ASSERT_LE(f, 1.2f + 1e-4f) << "frame " << i;
  }
  // The whole band is 0.4 wide. Asking for 0.15 over five seconds rules out an object that stands
  // still inside its bounds.
  EXPECT_GT(hi - lo, 0.15f) << "it does swing (the easing trims the ends)";
}

TEST_F(WorldAnimationTest, SpinAroundCharacterSwingsWithinSixtyDegreesOnEngineTime) {
  // GoalAngle is a static function of time and speed, so its range is checked without a scene
  // first: at speed 1 it goes from -60 at time 0 to 60 at time 120.
  for (float t : {0.0f, 60.0f, 120.0f, 240.0f, 300.0f, 479.0f}) {
    const float g = SpinAroundCharacter::GoalAngle(t, 1);
    EXPECT_GE(g, -60.0f);
    EXPECT_LE(g, 60.0f);
  }
  EXPECT_EQ(SpinAroundCharacter::GoalAngle(0, 1), -60.0f);
  EXPECT_EQ(SpinAroundCharacter::GoalAngle(120, 1), 60.0f);

  engine::GameObject* character = engine::GameObject::Create("Character");
  character->transform().SetPosition({3, 0, 4});
  engine::GameObject* rig = engine::GameObject::Create("Rig");
  engine::GameObject* cam = engine::GameObject::Create("MenuCamera", &rig->transform());
  SpinAroundCharacter* spin = rig->AddComponent<SpinAroundCharacter>();
  spin->target = &character->transform();
  spin->camera = &cam->transform();
  spin->rotationSpeed = 40;  // a full swing in 12 s
  MyTime::Pause();           // engine time: the pause does not hold it
  float lo = 0, hi = 0;
  for (int i = 0; i < 60 * 30; ++i) {
    // Thirty seconds of engine frames with the game clock paused. A component on game time would
    // leave lo and hi equal and fail the swing check.
    engine::Engine::RunFrame(1.0 / 60);
    lo = std::min(lo, spin->currentAngle);
    hi = std::max(hi, spin->currentAngle);
    ASSERT_LE(std::fabs(spin->currentAngle), 60.0f);
  }
  EXPECT_GT(hi - lo, 40.0f) << "it swings";
  // The rig itself is moved onto the target, and the camera is its child.
  EXPECT_EQ(rig->transform().position(), Vector3(3, 0, 4));
  const Vector3 toTarget = (Vector3(3, 0, 4) - cam->transform().position()).normalized();
  // Both vectors have length 1, so a dot product above 0.99 means the view is within about 8
  // degrees of the character.
  EXPECT_GT(Vector3::Dot(cam->transform().forward(), toTarget), 0.99f) << "the camera looks at the character";
  MyTime::Unpause();
}

TEST_F(WorldAnimationTest, DisableOutOfCameraRangeStartsHiddenAndShowsAtItsFirstCheckWithinRange) {
  engine::GameObject* deco = engine::GameObject::Create("Mushroom");
  engine::GameObject* body = engine::GameObject::Create("MushroomBody", &deco->transform());
  // The component sits on the parent and switches the child, so the parent stays active to make
  // the next check.
  DisableOutOfCameraRange* d = deco->AddComponent<DisableOutOfCameraRange>();
  d->objectsToUse.emplace_back(body);
  player = Vector3(10, 0, 0);
  engine::Engine::RunFrame(1.0 / 60);  // starts: hidden whatever the distance
  EXPECT_FALSE(body->activeSelf());
  EXPECT_FALSE(d->isVisible);
  // The range is kept squared: 50 * 50 = 2500. At x = 10 the squared distance is 100, within it;
  // at x = 60 it is 3600, beyond it.
  EXPECT_EQ(d->sqrRange, 2500.0f);
  // 31 frames are about 0.52 s, just over the longest wait between checks, so at least one check
  // falls in each such block.
  engine::Engine::RunFrames(31);  // past the first check (at most 0.5 s)
  EXPECT_TRUE(body->activeSelf()) << "within 50: shown at the first check";
  player = Vector3(60, 0, 0);
  engine::Engine::RunFrames(31);
  EXPECT_FALSE(body->activeSelf()) << "beyond 50: hidden again";
  // Horizontal only: high above still counts as near.
  d->useXZVector = true;
  // In full 3D the squared distance would be 4900 and the body hidden; on the ground plane it is
  // 0.
  player = Vector3(0, 70, 0);
  engine::Engine::RunFrames(31);
  EXPECT_TRUE(body->activeSelf());
  // Without a player it keeps what it has.
  player.reset();
  engine::Engine::RunFrames(31);
  EXPECT_TRUE(body->activeSelf());
}

TEST_F(WorldAnimationTest, CameraFadeObjectStaysFadedUnderTheEventAndReturnsAfterTheHoldOfGameTime) {
  engine::GameObject* tree = engine::GameObject::Create("Tree");
  engine::MeshRenderer* r = tree->AddComponent<engine::MeshRenderer>();
  // Materials without a shader are enough, because the test compares which pointer the renderer
  // holds and draws nothing.
  engine::Material* own = engine::Material::Create(static_cast<engine::Shader*>(nullptr));
  engine::Material* seeThrough = engine::Material::Create(static_cast<engine::Shader*>(nullptr));
  r->SetSharedMaterial(own);
  CameraFadeObject* fade = tree->AddComponent<CameraFadeObject>();
  fade->fadeMaterial = seeThrough;
  engine::GameObject* rock = engine::GameObject::Create("Rock");
  Frame();  // starts
  // 20 frames last 0.33 s, well past the 0.08 s hold, so the material stays faded only if each
  // event renews the hold.
  for (int i = 0; i < 20; ++i) {
    PlayerCamera::A_CameraFadeObjectEnter.Raise(tree);
    Frame();
    ASSERT_EQ(r->sharedMaterial(), seeThrough) << "frame " << i;
  }
  PlayerCamera::A_CameraFadeObjectEnter.Raise(rock);  // another object's event
  MyTime::Pause();
  Frames(20);
  EXPECT_EQ(r->sharedMaterial(), seeThrough) << "the hold counts game time";
  MyTime::Unpause();
  // One frame of game time already passed after the last event for the tree. These three make
  // 0.067 s, still under 0.08; the next three make 0.117 s, past it.
  Frames(3);  // 0.05 s
  EXPECT_EQ(r->sharedMaterial(), seeThrough);
  Frames(3);  // 0.1 s
  EXPECT_EQ(r->sharedMaterial(), own) << "back 0.08 s after the last event";
  EXPECT_FALSE(fade->fading);
  // Destroyed at once and not at the end of a frame, so the Raise below comes after the component
  // has let go of the static event.
  engine::DestroyImmediate(tree);
  PlayerCamera::A_CameraFadeObjectEnter.Raise(rock);  // unsubscribed
  EXPECT_EQ(PlayerCamera::A_CameraFadeObjectEnter.Count(), 0);
}

TEST_F(WorldAnimationTest, ResetTrailClearsTheTrailWhenDisabled) {
  engine::GameObject* shot = engine::GameObject::Create("Arrow");
  engine::TrailRenderer* trail = shot->AddComponent<engine::TrailRenderer>();
  shot->AddComponent<ResetTrail>();
  for (int i = 0; i < 10; ++i) {
    // The trail needs movement to lay points, so the arrow goes one unit a frame, from x = 0 to 9.
    shot->transform().SetPosition({static_cast<float>(i), 0, 0});
    engine::Engine::RunFrame(1.0 / 60);
  }
  EXPECT_GT(trail->positionCount(), 3);
  shot->SetActive(false);  // back to its pool
  EXPECT_EQ(trail->positionCount(), 0);
  shot->transform().SetPosition({100, 0, 0});
  shot->SetActive(true);
  engine::Engine::RunFrame(1.0 / 60);
  // Old points lie at x = 9 or less and new ones near 100, so 50 separates them clearly.
  for (int i = 0; i < trail->positionCount(); ++i)
    EXPECT_GT(trail->GetPosition(i).x, 50.0f) << "no streak from the old place";
}

TEST_F(WorldAnimationTest, FollowersAndFacersTrackThePlayer) {
  engine::GameObject* motes = engine::GameObject::Create("Motes");
  motes->AddComponent<CameraParticles>();
  engine::GameObject* fog = engine::GameObject::Create("Fog");
  fog->AddComponent<FogOfWar>();
  engine::GameObject* merchant = engine::GameObject::Create("Merchant");
  // The merchant stands two units below the player, so without onlyXZ its forward would tilt
  // upwards.
  merchant->transform().SetPosition({0, 1, 0});
  LookTowardsPlayer* look = merchant->AddComponent<LookTowardsPlayer>();
  look->onlyXZ = true;
  player = Vector3(5, 3, 0);
  Frame();
  EXPECT_EQ(motes->transform().position(), *player);
  EXPECT_EQ(fog->transform().position(), *player);
  EXPECT_NEAR(Vector3::Dot(merchant->transform().forward(), Vector3(1, 0, 0)), 1, 1e-4f) << "level, toward x";
  // The player moves from the x axis to the z axis, a quarter turn. The dot product with z starts
  // near 0, and one frame of the lerp must leave it under 0.9.
  look->lerp = true;
  player = Vector3(0, 3, 5);
  Frame();
  const float partway = Vector3::Dot(merchant->transform().forward(), Vector3(0, 0, 1));
  EXPECT_LT(partway, 0.9f) << "a lerp turns a little a frame";
  Frames(240);
  // A lerp approaches its goal without quite landing on it, hence the wider tolerance than for the
  // direct turn above.
  EXPECT_NEAR(Vector3::Dot(merchant->transform().forward(), Vector3(0, 0, 1)), 1, 1e-3f);
  EXPECT_NEAR(merchant->transform().forward().y, 0, 1e-4f);
}

}  // namespace
