// The stage's hazards and movers: tornadoes, boulders, cacti, jump pads, and the random ground
// points the world's objects are placed on.
#include "world/world_hazards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/effects/status_effect_target.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "run/boot/run_hooks.h"
#include "world/ground_search.h"
#include "world/map_info.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The game clock follows the engine's, as the persistent root ticks it.
class Clock : public engine::Component {
 public:
  void Update() override { MyTime::Update(); }
  void FixedUpdate() override { MyTime::FixedUpdate(); }
};

// Stands in for the player's health: it records the hits it is dealt instead of losing life, so a
// test can check how many came and what each carried.
class Hurt : public IStatusEffectTarget {
 public:
  struct Hit {
    float damage, knockback;
    Vector3 direction;
    std::string source;
  };
  std::vector<Hit> hits;
  int GetMaxHp() const override { return 100; }
  bool WillDamageKill(float, bool) const override { return false; }
  void DamagePlayerExternal(float damage, float knockback, const Vector3& direction, bool, const std::string& source,
                            DcFlags, EDamageEffect, engine::Handle<Enemy>) override {
    hits.push_back({damage, knockback, direction, source});
  }
};

class WorldHazardsTest : public ::testing::Test {
 protected:
  // The resets come first, so that the hooks set further down are not cleared by them. The fixed
  // seed gives the random draws the same start in each test.
  void SetUp() override {
    engine::Engine::Reset();
    RunState::Reset();
    StageServices::Reset();
    MyTime::paused = false;
    MyTime::timeScale = 1;
    engine::Random::InitState(7);
    ground = engine::LayerMask::NameToLayer("Ground");
    // A negative index means that no layer has this name yet, so one is named here. An existing
    // layer keeps its index, which is why the tests use the field and not 8.
    if (ground < 0) {
      engine::LayerMask::SetLayerName(8, "Ground");
      ground = 8;
    }
    player = engine::LayerMask::NameToLayer("Player");
    if (player < 0) {
      engine::LayerMask::SetLayerName(11, "Player");
      player = 11;
    }
    for (const char* tag : {"Ignore", "NoSpawnArea"})
      if (!engine::Tags::Exists(tag)) engine::Tags::Add(tag);
    GameObject::Create("Clock")->AddComponent<Clock>();
    RunState::hasStage = [] { return true; };
    // Masks hold one bit per layer: with ground on 8, whatIsGround is 256 and
    // whatIsGroundAndObjects is 257, the extra bit being layer 0, where the crates stand.
    RunState::stageMasks = [this] {
      StageMasks m;
      m.whatIsGround = 1 << ground;
      m.whatIsGroundAndObjects = (1 << ground) | 1;
      m.whatIsPlayer = 1 << player;
      return m;
    };
    // The body is looked up at each call, so a player made later by Player() is found, and a
    // second one replaces the first.
    RunState::stagePlayerBody = [this] { return playerBody; };
    StageServices::playerHealth = [this]() -> IStatusEffectTarget* { return &hurt; };
    StageServices::touchingTornado = [this] { ++tornadoTouches; };
  }
  // The hooks set in SetUp capture this fixture, so they must be dropped before it is destroyed.
  // InstallRunHooks has to follow RunState::Reset, or the reset would undo it.
  void TearDown() override {
    RunState::Reset();
    InstallRunHooks();  // the test program's own, for the tests that follow
    StageServices::Reset();
    engine::Engine::Reset();
  }

  // The size goes on the collider and the transform keeps its scale, so the top lies at center.y +
  // size.y / 2: a centre at -0.5 with height 1 puts the surface at y = 0.
  GameObject* Floor(Vector3 center, Vector3 size, int layer) {
    GameObject* f = GameObject::Create("Floor");
    f->SetLayer(layer);
    f->transform().SetPosition(center);
    f->AddComponent<engine::BoxCollider>()->SetSize(size);
    return f;
  }
  // Keeps the four map fields in agreement: centre 0 and size (40, 2, 40) give bounds from (-20,
  // -1, -20) to (20, 1, 20).
  void MapBox(Vector3 center, Vector3 size) {
    MapInfo::mapCenter = center;
    MapInfo::mapSize = size;
    MapInfo::mapBoundsLower = center - size * 0.5f;
    MapInfo::mapBoundsUpper = center + size * 0.5f;
  }
  engine::Rigidbody* Player(Vector3 at) {
    GameObject* p = GameObject::Create("Player");
    p->SetLayer(player);
    p->transform().SetPosition(at);
    auto* body = p->AddComponent<engine::Rigidbody>();
    // Without gravity, a rise in vertical speed can be put down to the tornado.
    body->SetUseGravity(false);
    p->AddComponent<engine::CapsuleCollider>();
    playerBody = body;
    return body;
  }
  // The body and the collider are added before the Tornado, so they are already there when it
  // joins the object.
  Tornado* MakeTornado() {
    GameObject* t = GameObject::Create("Tornado");
    auto* body = t->AddComponent<engine::Rigidbody>();
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    t->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* tornado = t->AddComponent<Tornado>();
    return tornado;
  }

  int ground = 0, player = 0;
  int tornadoTouches = 0;
  engine::Handle<engine::Rigidbody> playerBody;
  Hurt hurt;
};

TEST_F(WorldHazardsTest, RandomMapPointsAreDryFlatGroundOutsideIgnoredAndBlockedAreas) {
  MapBox(Vector3(0, 0, 0), Vector3(40, 2, 40));
  GameObject* floor = Floor(Vector3(0, -0.5f, 0), Vector3(40, 1, 40), ground);
  (void)floor;
  // Half the map under water, a blocked square, an ignored square, a steep roof and a crate off
  // the ground layer: every point found must be on the open flat ground.
  GameObject* water = Floor(Vector3(10, 1, 0), Vector3(20, 0.1f, 40), engine::LayerMask::NameToLayer("Water"));
  water->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  // Covers x from -20 to -10 and z from 10 to 20. It is a trigger off the ground layer, so only
  // its tag can rule the square out.
  GameObject* blocked = Floor(Vector3(-15, 1, 15), Vector3(10, 2, 10), 0);
  blocked->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  blocked->SetTag("NoSpawnArea");
  // This one is on the ground layer with its top at y = 1.25, so a point wrongly placed on it
  // fails the height check below.
  GameObject* ignored = Floor(Vector3(-15, 1, -15), Vector3(10, 0.5f, 10), ground);
  ignored->SetTag("Ignore");
  // A 50-degree slope whose top edge stands outside the map and whose foot is under the floor, so
  // that no column meets one of its edges.
  GameObject* roof = Floor(Vector3(-21, 2, 0), Vector3(6, 0.5f, 44), ground);
  roof->transform().SetRotation(engine::Quaternion::Euler(0, 0, -50));
  // Its top is at y = 2, so a point taken there would fail the height check too.
  GameObject* crate = Floor(Vector3(-15, 1, 0), Vector3(4, 2, 4), 0);
  (void)crate;
  // The colliders were just placed and no frame has run, so their positions are pushed to the
  // physics world before it is queried.
  engine::Physics::SyncTransforms();
  for (int i = 0; i < 200; ++i) {
    const Vector3 p = GroundSearch::GetRandomSpawnPositionOnMap(0);
    ASSERT_FALSE(GroundSearch::IsInvalid(p));
    EXPECT_LT(p.x, 0.0f) << "in the water";
    EXPECT_NEAR(p.y, 0, 1e-3f) << "not on the open ground: " << p.x << ", " << p.z;
    EXPECT_FALSE(p.x < -10 && p.z > 10) << "in the blocked square";
  }
  // No ground at all: the not-found point.
  engine::Destroy(*floor);
  engine::Destroy(*ignored);
  engine::Destroy(*roof);
  // Destroyed objects go away only when a frame runs. The water, the blocked square and the crate
  // stay, and none of them may count as ground.
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(GroundSearch::IsInvalid(GroundSearch::GetRandomSpawnPositionOnMap(0)));
}

TEST_F(WorldHazardsTest, ATornadoLiftsAPlayerInsideItsColumnOnly) {
  MapBox(Vector3(0, 0, 0), Vector3(4, 2, 4));
  Floor(Vector3(0, -0.5f, 0), Vector3(200, 1, 200), ground);
  Tornado* tornado = MakeTornado();
  tornado->scaleMultiplier = 2;  // radius 8
  engine::Physics::SyncTransforms();
  tornado->Spawn();
  // Set again so that the cases run with 2 whatever Spawn left in the field.
  tornado->scaleMultiplier = 2;
  // With no wish to move, the tornado should stay near the base that the offsets are measured
  // from.
  tornado->desiredVelocity = Vector3::zero;
  const Vector3 base = tornado->rb->position();
  struct Case {
    Vector3 offset;
    bool lifted;
  };
  // In order: near the edge at 7 of 8, high up but only 5 out, beyond the radius at 9.5, and on
  // the axis but above the column's top.
  const Case cases[] = {{{7, 1, 0}, true}, {{0, 9, 5}, true}, {{9.5f, 1, 0}, false}, {{0, 20, 0}, false}};
  MyTime::fixedDeltaTime = 0.02f;
  for (const Case& c : cases) {
    engine::Rigidbody* body = Player(base + c.offset);
    engine::Physics::SyncTransforms();
    tornadoTouches = 0;
    const float before = body->velocity().y;
    MyTime::fixedDeltaTime = 0.02f;
    // The step is called by hand, so it surely happens once; the frame after it lets physics act
    // before the speed is read.
    tornado->FixedUpdate();
    engine::Engine::RunFrame(0.02);
    EXPECT_EQ(tornadoTouches > 0, c.lifted) << c.offset.x << ", " << c.offset.y;
    if (c.lifted) {
      EXPECT_GT(body->velocity().y, before);
    }
    // The old player must be gone before the next case, or two bodies would stand around the
    // tornado.
    engine::Destroy(body->gameObject());
    engine::Engine::RunFrame(1.0 / 60);
  }
}

TEST_F(WorldHazardsTest, ATornadoTurnsAtAWallGrowsFadesRespawnsAndIdlesWhenPaused) {
  MapBox(Vector3(0, 0, 0), Vector3(6, 2, 6));
  Floor(Vector3(0, -0.5f, 0), Vector3(200, 1, 200), ground);
  Tornado* tornado = MakeTornado();
  const Vector3 scale = tornado->defaultScale;
  EXPECT_EQ(tornado->transform().localScale(), Vector3::zero);
  EXPECT_TRUE(tornado->rb->isKinematic());
  engine::Engine::RunFrames(66);  // the spawn comes a second after creation
  ASSERT_TRUE(tornado->IsPlaced());
  EXPECT_FALSE(tornado->rb->isKinematic());
  // Grows over 2 s.
  engine::Engine::RunFrames(60);
  EXPECT_NEAR(tornado->transform().localScale().x, scale.x * 0.5f, scale.x * 0.05f);
  engine::Engine::RunFrames(70);
  EXPECT_NEAR(tornado->transform().localScale().x, scale.x, 1e-4f);

  // A wall right ahead: its smoothed speed falls under 2.5 within a few steps and it turns.
  const Vector3 dir = tornado->desiredVelocity.normalized();
  const float radius = 0.5f * tornado->scaleMultiplier;
  // The wall lies across the path: for a heading along x it is 0.5 thick and 20.5 wide, with its
  // near face 1.25 beyond the tornado's edge.
  Floor(tornado->rb->position() + dir * (radius + 1.5f) + Vector3(0, 1, 0),
        Vector3(0.5f, 4, 0.5f) + Vector3(std::fabs(dir.z), 0, std::fabs(dir.x)) * 20, ground);
  engine::Physics::SyncTransforms();
  const Vector3 first = tornado->desiredVelocity;
  bool turned = false;
  // At most 100 steps of 0.02 s, so the tornado has 2 s to turn and a failure cannot loop for
  // ever.
  for (int step = 0; step < 100 && !turned; ++step) {
    engine::Engine::RunFrame(0.02);
    turned = tornado->desiredVelocity != first;
  }
  EXPECT_TRUE(turned);

  // Paused: nothing moves it.
  MyTime::Pause();
  const Vector3 at = tornado->rb->position();
  const Vector3 wish = tornado->desiredVelocity;
  tornado->rb->SetVelocity(Vector3::zero);
  // The step length is kept above zero, so a body that stays still cannot be explained by an empty
  // step.
  MyTime::fixedDeltaTime = 0.02f;
  tornado->FixedUpdate();
  EXPECT_EQ(tornado->rb->velocity(), Vector3::zero);
  EXPECT_EQ(tornado->desiredVelocity, wish);
  (void)at;
  MyTime::Unpause();

  // It fades over its last 2 s and comes back elsewhere.
  const float stop = tornado->stopTime;
  while (MyTime::time < stop - 1) engine::Engine::RunFrame(1.0 / 60);
  // One second before the stop the two-second fade is half done, so the scale should be near 0.5,
  // with a little slack.
  EXPECT_LT(tornado->transform().localScale().x, scale.x * 0.55f);
  while (MyTime::time < stop + 0.1f) engine::Engine::RunFrame(1.0 / 60);
  // A later stop time shows that a new life began: it must lie 29 to 45.2 s after the old one.
  EXPECT_GT(tornado->stopTime, stop + 29);
  EXPECT_LT(tornado->stopTime, stop + 45.2f);
}

TEST_F(WorldHazardsTest, ATornadoWithNowhereToStandWaitsUnseenAndTriesAgain) {
  MapBox(Vector3(0, 0, 0), Vector3(6, 2, 6));  // no ground at all
  Tornado* tornado = MakeTornado();
  engine::Engine::RunFrames(70);
  EXPECT_FALSE(tornado->IsPlaced());
  EXPECT_TRUE(tornado->rb->isKinematic());
  EXPECT_EQ(tornado->transform().localScale(), Vector3::zero);
  // A failed search must not move the tornado to the not-found point itself.
  EXPECT_NE(tornado->transform().position(), GroundSearch::INVALID_POS);
  Floor(Vector3(0, -0.5f, 0), Vector3(20, 1, 20), ground);
  engine::Physics::SyncTransforms();
  // The floor appears only after the first failure, so being placed now proves a second attempt.
  engine::Engine::RunFrames(70);
  EXPECT_TRUE(tornado->IsPlaced());
}

TEST_F(WorldHazardsTest, ABoulderIsHeavierWhenLargerBrakesItselfAndRumblesBySpeed) {
  GameObject* go = GameObject::Create("Boulder");
  go->transform().SetLocalScale(Vector3(4, 4, 4));
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->SetMass(3);
  // There is no floor here, so gravity would make the boulder fall while its braking is measured.
  body->SetUseGravity(false);
  go->AddComponent<engine::SphereCollider>();
  auto* boulder = go->AddComponent<Boulder>();
  engine::Engine::RunFrames(1);
  EXPECT_FLOAT_EQ(body->mass(), 6);
  body->SetVelocity(Vector3(10, 0, 0));
  engine::Engine::RunFrames(30);
  EXPECT_LT(body->velocity().x, 10);
  EXPECT_GT(body->velocity().x, 0);
  struct Case {
    float speed, volume;
  };
  // Silent up to speed 2, then a straight rise to 0.85 at 20, where it stays. Speed 11 is halfway,
  // (11 - 2) / 18 = 0.5, which gives 0.425.
  for (const Case c : {Case{0, 0}, Case{2, 0}, Case{11, 0.425f}, Case{20, 0.85f}, Case{40, 0.85f}})
    EXPECT_NEAR(boulder->VolumeAt(c.speed), c.volume, 1e-5f) << c.speed;
}

TEST_F(WorldHazardsTest, ACactusHurtsThePlayerOnlyEveryHalfSecond) {
  GameObject* cactus = GameObject::Create("Cactus");
  auto* hazard = cactus->AddComponent<DamagePlayerCollider>();
  GameObject* body = GameObject::Create("PlayerBody");
  body->SetLayer(player);
  body->transform().SetPosition(Vector3(1, 0, 0));
  auto* collider = body->AddComponent<engine::BoxCollider>();
  GameObject* stranger = GameObject::Create("Crate");
  auto* crate = stranger->AddComponent<engine::BoxCollider>();
  engine::Collision touch;
  touch.collider = collider;
  engine::Collision other;
  other.collider = crate;
  // The clock is moved by hand and no frame runs: the touches come at 50, 50.3 and 50.55. The
  // second is too soon after the first hit, the third is 0.55 s after it, so two hits remain.
  MyTime::time = 50;
  hazard->OnCollisionEnter(touch);
  hazard->OnCollisionStay(other);
  MyTime::time += 0.3f;
  hazard->OnCollisionStay(touch);
  MyTime::time += 0.25f;
  hazard->OnCollisionStay(touch);
  ASSERT_EQ(hurt.hits.size(), 2u);
  EXPECT_EQ(hurt.hits[0].damage, 2);
  EXPECT_EQ(hurt.hits[0].knockback, 10);
  EXPECT_EQ(hurt.hits[0].source, "Cactus");
  // The push points from the cactus to the player with some lift: (1, 0.25, 0) has a squared
  // length of 1.0625, so x is about 0.97 once normalized.
  EXPECT_NEAR(hurt.hits[0].direction.x, 1 / std::sqrt(1.0625f), 1e-4f);
  EXPECT_GT(hurt.hits[0].direction.y, 0);
}

TEST_F(WorldHazardsTest, AJumpPadLaunchesStraightUpAndItsSpringPulsesForAFifthOfASecond) {
  GameObject* padObject = GameObject::Create("JumpPad");
  GameObject* spring = GameObject::Create("Spring", &padObject->transform());
  spring->transform().SetLocalScale(Vector3(1, 0.5f, 1));
  // While the object is inactive the pad's start-up code waits, which leaves time to set the
  // spring before it runs.
  padObject->SetActive(false);
  auto* pad = padObject->AddComponent<JumpPad>();
  pad->spring = &spring->transform();
  padObject->SetActive(true);
  EXPECT_EQ(pad->GetForce(), Vector3(0, 35, 0));
  pad->AnimateSpring();
  float tallest = 0;
  int frames = 0;
  // The cap of 100 frames ends the loop if the animation never reaches 1.
  while (pad->animationTime < 1 && frames < 100) {
    engine::Engine::RunFrame(0.01);
    tallest = std::max(tallest, spring->transform().localScale().y);
    ++frames;
  }
  // 20 frames of 0.01 s make 0.2 s. On the way the spring must pass twice its resting height of
  // 0.5, then return to exactly that scale.
  EXPECT_NEAR(frames, 20, 1);
  EXPECT_GT(tallest, 1.0f);
  EXPECT_EQ(spring->transform().localScale(), Vector3(1, 0.5f, 1));
}

}  // namespace
