// The freed monkey: its run, its climb, a pause in mid-jump and its end.
#include "world/quest_monke.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "world/map_info.h"
#include "world/stage_services.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The length of a frame in seconds: 50 frames are one second, which is how the frame counts below
// are to be read.
constexpr double kFrame = 0.02;

// Advances the game's own clock from inside the engine's loop, once per frame and once per fixed
// step.
class Clock : public engine::Component {
 public:
  void Update() override { MyTime::Update(); }
  void FixedUpdate() override { MyTime::FixedUpdate(); }
};

// Starts from an emptied engine and clears it again afterwards, as the clock, the services and the
// masks are global. The hooks capture the fixture, so TearDown has to take them out before it
// ends.
class QuestMonkeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    StageServices::Reset();
    MyTime::paused = false;
    keptMasks = RunState::stageMasks;
    MyTime::timeScale = 1;
    ground = engine::LayerMask::NameToLayer("Ground");
    // The layer may have been named already; its number is then reused, and the masks and boxes
    // follow whichever number applies.
    if (ground < 0) {
      engine::LayerMask::SetLayerName(8, "Ground");
      ground = 8;
    }
    GameObject::Create("Clock")->AddComponent<Clock>();
    RunState::stageMasks = [this] {
      StageMasks m;
      m.whatIsGround = 1 << ground;
      m.whatIsGroundAndObjects = 1 << ground;
      return m;
    };
    StageServices::refreshMusicFilter = [this] { ++filterRefreshes; };
    // The lower bound of -1 lies just under the floor's top at 0. A monkey at y = -50 is therefore
    // below the stage.
    MapInfo::SetBounds({-200, -1, -200}, {200, 50, 200});
    Box({0, -0.5f, 0}, {400, 1, 400});
  }
  void TearDown() override {
    RunState::stageMasks = keptMasks;  // the other hooks of the run facade stay as they were
    StageServices::Reset();
    MyTime::paused = false;
    engine::Engine::Reset();
  }
  GameObject* Box(Vector3 center, Vector3 size) {
    GameObject* f = GameObject::Create("Box");
    // Boxes share the ground layer, so one helper makes both the floor and the cliff, and both are
    // seen through the same masks.
    f->SetLayer(ground);
    f->transform().SetPosition(center);
    f->AddComponent<engine::BoxCollider>()->SetSize(size);
    return f;
  }
  // A monkey at `at` facing +z, with a walking animator and its disappear effect.
  QuestMonke* Monke(Vector3 at) {
    GameObject* go = GameObject::Create("Monke");
    go->transform().SetPosition(at);
    auto* body = go->AddComponent<engine::Rigidbody>();
    // Keeps collisions from tipping the body over; the lean on a wall is then not the work of
    // physics.
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1);
    // Height 1 around a centre at 0.5 puts the capsule's lower end at the object's position, so a
    // start at y = 0.05 is 5 cm above the floor.
    capsule->SetCenter({0, 0.5f, 0});
    auto c = std::make_shared<engine::AnimatorController>();
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    layer.states = {{"Walking", nullptr, 1}};
    c->layers.push_back(layer);
    auto* animator = go->AddComponent<engine::Animator>();
    animator->SetController(c);
    auto* monke = go->AddComponent<QuestMonke>();
    monke->rb = body;
    monke->animator = animator;
    // A child that starts switched off, so that the last test can see it being switched on and cut
    // loose.
    GameObject* fx = GameObject::Create("Fx", &go->transform());
    fx->SetActive(false);
    monke->dissapearFx = fx;
    return monke;
  }
  static void Frames(int n) { engine::Engine::RunFrames(n, kFrame); }

  int ground = 0;
  int filterRefreshes = 0;
  decltype(RunState::stageMasks) keptMasks;
};

TEST_F(QuestMonkeTest, ItRunsAtTwelveAlongItsStartForward) {
  QuestMonke* monke = Monke({0, 0.05f, 0});
  engine::Handle<engine::Rigidbody> body = monke->rb;
  Frames(30);
  EXPECT_TRUE(monke->isWalking);
  EXPECT_FALSE(body->isKinematic());
  const Vector3 v = body->velocity();
  // Set to 12 every step; the floor's friction takes a little of it within the step.
  EXPECT_NEAR(v.z, 12, 0.3f);
  EXPECT_NEAR(v.x, 0, 1e-3f);
  // One frame goes to the start, which leaves 29 x 0.02 s at 12, or about 7 m.
  EXPECT_NEAR(monke->transform().position().z, 12 * 29 * kFrame, 1.0f);
  EXPECT_EQ(filterRefreshes, 1) << "at its start";
}

TEST_F(QuestMonkeTest, ItClimbsAWallAheadAtEightAndLeansBack) {
  Box({0, 10, 5}, {20, 20, 1});  // a cliff 4.5 m ahead of its face
  QuestMonke* monke = Monke({0, 0.05f, 0});
  engine::Handle<engine::Rigidbody> body = monke->rb;
  bool climbed = false;
  // At 12 it covers 0.24 m a frame and is within 2.5 m of the wall after about nine frames, so 50
  // frames are ample and still end the loop if it never climbs.
  for (int i = 0; i < 50 && !climbed; ++i) {
    Frames(1);
    climbed = body->velocity().y > 7.5f;  // 8, less a step of gravity
  }
  ASSERT_TRUE(climbed) << "within 2.5 m of the wall";
  EXPECT_NEAR(body->velocity().y, 8, 0.4f);
  EXPECT_LT(monke->transform().position().z, 5) << "still in front of the wall";
  // Ten frames at 8 are about 1.6 m on top of what it has climbed already.
  Frames(10);
  EXPECT_GT(monke->transform().position().y, 1.5f) << "up the wall";
  // Leaning back: its up turns toward (up - runDir).
  EXPECT_LT(monke->transform().up().z, -0.1f);
  EXPECT_FALSE(monke->isClimbingWall) << "only set within a step";
}

TEST_F(QuestMonkeTest, APauseFreezesItMidJumpAndItResumesWithTheSameVelocity) {
  QuestMonke* monke = Monke({0, 0.05f, 0});
  engine::Handle<engine::Rigidbody> body = monke->rb;
  Frames(5);
  // Sends it upward by hand. The two frames after it let the pause begin while it is in the air
  // and still rising.
  body->SetVelocity({0, 6, 12});
  Frames(2);
  const Vector3 before = body->velocity();
  const Vector3 at = monke->transform().position();
  MyTime::paused = true;
  // 0.4 s, in which an unpaused monkey would run almost 5 m.
  Frames(20);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_LT(Vector3::Distance(monke->transform().position(), at), 1e-4f) << "frozen in the air";
  MyTime::paused = false;
  Frames(1);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_GT(monke->transform().position().y, at.y) << "the jump goes on";
  EXPECT_NEAR(monke->savedVelocity.y, before.y, 1e-3f);
}

TEST_F(QuestMonkeTest, ItVanishesAfterItsTimeOrBelowTheStage) {
  for (bool fall : {false, true}) {
    SCOPED_TRACE(fall ? "fallen" : "timed out");
    QuestMonke* monke = Monke(fall ? Vector3(0, -50, 0) : Vector3(0, 0.05f, 0));
    // Standing still, it can end by its time or by its height alone.
    monke->speed = 0;
    if (!fall) monke->aliveTime = 1;
    // The handles turn false once their object is destroyed, whereas the plain pointer must not be
    // used after that.
    engine::Handle<GameObject> object(&monke->gameObject());
    engine::Handle<GameObject> fx = monke->dissapearFx;
    if (!fall) {
      Frames(40);
      EXPECT_TRUE(object) << "0.8 s of its 1 s";
      // 55 frames in all are 1.1 s, just past its time.
      Frames(15);
    } else {
      Frames(3);
    }
    EXPECT_FALSE(object);
    // The effect outlives the monkey because it has no parent any more; as a child it would have
    // been destroyed with it.
    ASSERT_TRUE(fx);
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(fx->transform().parent(), nullptr);
  }
}

}  // namespace
