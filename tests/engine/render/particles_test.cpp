// CPU particle systems on the null backend: play state, emission, motion, scaling, their own
// generators, and what the frame record shows of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"

namespace engine {
namespace {

// Drives CPU particle systems through engine frames, or straight through Simulate, and compares
// counts, ages, positions and frame records with values worked out by hand. The fixture starts a
// headless renderer on a reset engine and tears both down afterwards. A system from MakeBurst is
// already playing when it is configured but holds no particles until its first update; Started
// supplies that update without moving time. Where settings change later, a Simulate of 0 s with
// restart begins again from time 0, and Play then ends the pause that Simulate leaves.
class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    RenderSettings::Reset();
    RenderOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 240;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    ASSERT_EQ(RenderSystem::Initialize(o), RenderBackend::Null);
  }
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }

  // A one-shot burst of `count` particles flying straight along the object's forward; it plays on
  // awake, so its first update fires the burst.
  static ParticleSystem* MakeBurst(const char* name, int count, Transform* parent = nullptr) {
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ConfigureBurst(*ps, count);
    return ps;
  }
  static void Started() { Engine::RunFrame(0.0); }
  static void ConfigureBurst(ParticleSystem& ps, int count) {
    ps.main.loop = false;
    ps.main.duration = 1;
    // Twice the duration, so a one-shot stops emitting at 1 s while its burst lives on to 2 s.
    ps.main.startLifetime = 2;
    ps.main.startSpeed = 4;
    ps.main.startColor = Color(1, 0, 0, 1);
    ps.shape.shapeType = ParticleSystemShapeType::Point;
    ps.emission.rateOverTime = 0;
    ps.emission.SetBursts({{0.0f, count}});
  }
};

TEST_F(ParticlesTest, PlayFiresTheBurstWithItsStartColourAndSpeed) {
  GameObject* go = GameObject::CreateTemplate("T");  // configured before it is ever enabled
  ParticleSystem* tpl = go->AddComponent<ParticleSystem>();
  ConfigureBurst(*tpl, 12);
  tpl->main.playOnAwake = false;
  GameObject* copy = Instantiate(*go);
  copy->transform().SetPosition({1, 2, 3});
  copy->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +X
  ParticleSystem* ps = copy->GetComponent<ParticleSystem>();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);

  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  ASSERT_EQ(ps->particleCount(), 12) << "the burst at time 0 fires on Play";
  for (const Particle& p : ps->particles()) EXPECT_EQ(p.startColor, Color(1, 0, 0, 1));

  // 0.25 s at speed 4 carries a particle 1 unit along +X, from x = 1 to x = 2.
  Engine::RunFrame(0.25);
  for (const Particle& p : ps->particles()) {
    Vector3 w = ps->WorldPosition(p);
    EXPECT_NEAR(w.x, 1 + 4 * 0.25f, 1e-4f);
    EXPECT_NEAR(w.y, 2, 1e-4f);
    EXPECT_NEAR(w.z, 3, 1e-4f);
  }
  EXPECT_EQ(ps->particleCount(), 12) << "a burst fires once per cycle";

  // Changing the start settings changes the next particles only.
  ps->main.startColor = Color(0, 0, 1, 1);
  ps->main.startSpeed = 0;
  ps->Emit(1);
  EXPECT_EQ(ps->particles().back().startColor, Color(0, 0, 1, 1));
  EXPECT_EQ(ps->particles().back().velocity, Vector3::zero);
}

TEST_F(ParticlesTest, StopKeepsOrClearsAndLifetimeEndsAOneShot) {
  struct Case {
    ParticleSystemStopBehavior behavior;
    int countAfterStop;
  };
  for (Case c : {Case{ParticleSystemStopBehavior::StopEmitting, 5}, Case{ParticleSystemStopBehavior::StopEmittingAndClear, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.behavior));
    ParticleSystem* ps = MakeBurst("Puff", 5);
    // At 100 per second, a system that kept emitting would add 10 particles in the 0.1 s frame
    // after Stop, so an unchanged count shows that emission has ended. The zero-length first
    // update adds none from the rate.
    ps->emission.rateOverTime = 100;
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0) << "nothing before its first update";
    Started();
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Stop(true, c.behavior);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), c.countAfterStop);
    Engine::RunFrame(0.1);
    EXPECT_EQ(ps->particleCount(), c.countAfterStop) << "stopped systems emit nothing, their particles live on";
    Engine::RunFrames(20, 0.1);
    EXPECT_EQ(ps->particleCount(), 0) << "lifetime 2 s";
    EXPECT_TRUE(ps->isStopped());
    Destroy(&ps->gameObject());
    Engine::RunFrame(0.0);
  }

  // Unstopped, a one-shot plays through its cycle and stops once its last particle has died.
  ParticleSystem* ps = MakeBurst("Once", 3);
  // 1.2 s lies between the duration of 1 s and the lifetime of 2 s; the next 10 frames reach 2.2
  // s, when the last particle is dead.
  Engine::RunFrames(12, 0.1);
  EXPECT_TRUE(ps->isPlaying()) << "particles still alive at 1.2 s";
  EXPECT_FALSE(ps->isEmitting()) << "past its duration";
  Engine::RunFrames(10, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, ReactivationRestartsSystemsThatPlayOnAwake) {
  ParticleSystem* ps = MakeBurst("Spawn", 8);
  ParticleSystem* quiet = MakeBurst("Quiet", 8, &ps->transform());
  quiet->main.playOnAwake = false;
  // Turning playOnAwake off comes too late for a component that is already enabled and playing, so
  // it has to be stopped by hand. The flag counts when the object is activated again.
  quiet->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
  Started();
  EXPECT_EQ(ps->particleCount(), 8);
  Engine::RunFrame(0.5);

  ps->gameObject().SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0) << "a disabled system holds nothing";
  EXPECT_FALSE(ps->isPlaying());
  ps->gameObject().SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  Started();
  EXPECT_EQ(ps->particleCount(), 8) << "the burst again, from time 0";
  EXPECT_FLOAT_EQ(ps->time(), 0);
  for (const Particle& p : ps->particles()) EXPECT_FLOAT_EQ(p.age(), 0);
  EXPECT_FALSE(quiet->isPlaying()) << "playOnAwake off: enabling does not play it";

  // Play and Stop reach the systems below unless asked not to.
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  // Play on a child leaves its parent stopped. The Stop that follows still reaches the child
  // although the parent is not playing itself.
  quiet->Play(false);
  EXPECT_TRUE(quiet->isPlaying());
  EXPECT_FALSE(ps->isPlaying());
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(quiet->isPlaying());
  ps->Play(true);
  EXPECT_TRUE(quiet->isPlaying());
  EXPECT_EQ(quiet->particleCount(), 8);
}

TEST_F(ParticlesTest, EachSystemDrawsFromItsOwnGenerator) {
  // The settings go onto a template so the seed is in place before the copy is enabled. A seed of
  // 0 asks for an automatic one, and the ranges and the sphere make the particles depend on random
  // numbers.
  auto make = [](const char* name, uint32_t seed) {
    GameObject* go = GameObject::CreateTemplate(name);
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->useAutoRandomSeed = seed == 0;
    ps->randomSeed = seed;
    ps->main.startSpeed = ParticleRange(1, 5);
    ps->main.startSize = ParticleRange(0.5f, 2);
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->emission.rateOverTime = 0;
    ps->emission.SetBursts({{0.0f, 20}});
    return Instantiate(*go)->GetComponent<ParticleSystem>();
  };
  // The global state is fixed and copied before any system exists, so a draw from it while
  // seeding, emitting or simulating would break the comparison.
  Random::InitState(77);
  RandomStream::State before = Random::state();
  ParticleSystem* a = make("A", 1234);
  ParticleSystem* b = make("B", 1234);
  ParticleSystem* c = make("C", 0);
  ParticleSystem* d = make("D", 0);
  for (ParticleSystem* ps : {a, b, c, d}) ps->Play();
  Engine::RunFrames(5);
  EXPECT_EQ(Random::state(), before) << "effects never draw from the global generator";

  auto same = [](const ParticleSystem* x, const ParticleSystem* y) {
    if (x->particleCount() != y->particleCount()) return false;
    for (int i = 0; i < x->particleCount(); ++i)
      if (x->particles()[static_cast<std::size_t>(i)].position != y->particles()[static_cast<std::size_t>(i)].position ||
          x->particles()[static_cast<std::size_t>(i)].startSize != y->particles()[static_cast<std::size_t>(i)].startSize)
        return false;
    return true;
  };
  EXPECT_TRUE(same(a, b)) << "one seed, one sequence";
  EXPECT_FALSE(same(a, c));
  EXPECT_FALSE(same(c, d)) << "auto seeds differ between systems";
  EXPECT_NE(c->randomSeed, d->randomSeed);
  // The systems a and b have fixed seeds, so this was the first automatic one. The new C is
  // compared without being played, so its seed must already be set when Instantiate returns.
  uint32_t firstAuto = c->randomSeed;

  // The auto seeds start over with the engine, so a seeded run draws the same effects again.
  Engine::Reset();
  ParticleSystem* again = make("C", 0);
  EXPECT_EQ(again->randomSeed, firstAuto);
}

TEST_F(ParticlesTest, SimulateAdvancesWithChildrenAndRestarts) {
  ParticleSystem* parent = MakeBurst("Parent", 4);
  ParticleSystem* child = MakeBurst("Child", 6, &parent->transform());
  for (ParticleSystem* ps : {parent, child}) {
    ps->main.startLifetime = ParticleRange(1.0f, 3.0f);
    ps->emission.rateOverTime = 10.5f;  // 10 particles in 1 s, whatever the rounding of the steps
    ps->main.loop = true;
    ps->main.duration = 5;
  }
  // Simulating 1 s at once matches 30 frames of a 30th of a second.
  GameObject* twinGo = GameObject::Create("Twin");
  ParticleSystem* twin = twinGo->AddComponent<ParticleSystem>();
  ConfigureBurst(*twin, 4);
  twin->main.startLifetime = ParticleRange(1.0f, 3.0f);
  twin->emission.rateOverTime = 10.5f;
  twin->main.loop = true;
  twin->main.duration = 5;
  twin->useAutoRandomSeed = false;
  parent->useAutoRandomSeed = false;
  // One seed for both makes the random lifetimes and positions agree; the restart in each Simulate
  // begins the sequence anew.
  twin->randomSeed = parent->randomSeed = 99;

  parent->Simulate(1.0f, true, true);
  EXPECT_TRUE(parent->isPaused());
  EXPECT_TRUE(child->isPaused()) << "children simulate with their parent";
  // The child has no fixed seed, but its count does not depend on one: 6 from the burst and 10
  // whole particles out of 10.5 from the rate, with no lifetime shorter than the simulated second.
  EXPECT_EQ(child->particleCount(), 6 + 10);
  EXPECT_NEAR(parent->time(), 1.0f, 1e-4f);

  // Restarting at 0 s fires the burst and leaves the twin paused; Play resumes it without firing
  // again, or the counts below would differ.
  twin->Simulate(0, false, true);
  twin->Play();
  Engine::RunFrames(30, 1.0 / 30.0);
  ASSERT_EQ(twin->particleCount(), parent->particleCount());
  for (int i = 0; i < twin->particleCount(); ++i)
    EXPECT_NEAR((twin->particles()[static_cast<std::size_t>(i)].position -
                 parent->particles()[static_cast<std::size_t>(i)].position).magnitude(), 0, 1e-3f);

  Engine::RunFrame(0.5);
  EXPECT_NEAR(parent->time(), 1.0f, 1e-4f) << "paused after Simulate";

  // Without restart it goes on from where it was; with it, it starts over.
  parent->Simulate(0.5f, false, false);
  EXPECT_NEAR(parent->time(), 1.5f, 1e-4f);
  parent->Simulate(0.0f, false, true);
  EXPECT_EQ(parent->particleCount(), 4) << "restart: only the time-0 burst";
  EXPECT_FLOAT_EQ(parent->time(), 0);
}

TEST_F(ParticlesTest, EmissionRateBurstCyclesAndCap) {
  struct Case {
    const char* what;
    float rate;
    // Its values read as time, count, number of firings, interval and chance of firing.
    ParticleBurst burst;
    int maxParticles;
    int expected;  // after 0.95 s of a 1 s cycle
  };
  // 20 per second over 0.95 s gives 19. The repeated burst fires at 0.1, 0.3 and 0.5 s, 5 each
  // time, for 15. A chance of 0 silences the third case. In the last, the cap of 30 cuts the burst
  // of 50 and leaves no room for the rate.
  const Case cases[] = {
      {"rate only", 20, {0, 0}, 1000, 19},
      {"burst repeated 3 times", 0, {0.1f, 5, 3, 0.2f, 1}, 1000, 15},
      {"burst never fires", 0, {0.0f, 5, 1, 0.01f, 0}, 1000, 0},
      {"capped", 100, {0.0f, 50}, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    ParticleSystem* ps = MakeBurst("E", 0);
    ps->main.startLifetime = 10;
    ps->main.maxParticles = c.maxParticles;
    ps->emission.rateOverTime = c.rate;
    ps->emission.SetBursts({c.burst});
    ps->Simulate(0, false, true);
    ps->Play();
    Engine::RunFrames(19, 0.05);
    EXPECT_EQ(ps->particleCount(), c.expected);
  }

  // A looping system fires its burst again every cycle.
  Engine::Reset();
  ParticleSystem* loop = MakeBurst("Loop", 3);
  loop->main.loop = true;
  loop->main.duration = 0.5f;
  // Longer than the run, so the 3 particles from each of the three cycles add up to 9.
  loop->main.startLifetime = 10;
  Engine::RunFrames(11, 0.1);  // 1.1 s: cycles start at 0, 0.5 and 1.0
  EXPECT_EQ(loop->particleCount(), 9);
}

TEST_F(ParticlesTest, MotionFadesAndScaling) {
  // Gravity and velocity over lifetime.
  ParticleSystem* ps = MakeBurst("Fall", 1);
  ps->main.startSpeed = 0;
  ps->main.gravityModifier = 1;
  ps->velocityOverLifetime.enabled = true;
  ps->velocityOverLifetime.velocity = Vector3(2, 0, 0);
  ps->velocityOverLifetime.space = ParticleSystemSimulationSpace::World;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.to = Color(1, 1, 1, 0);
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.to = 3;
  ps->Simulate(0, false, true);
  ps->Play();
  // At half its life the particle is halfway through both fades: alpha from 1 to 0 stands at 0.5,
  // size from 1 to 3 at 2. The velocity of 2 adds 2 units in x.
  Engine::RunFrames(10, 0.1);  // 1 s of a 2 s life
  const Particle& p = ps->particles()[0];
  Vector3 w = ps->WorldPosition(p);
  EXPECT_NEAR(w.x, 2.0f, 1e-3f);
  // Velocity grows before the position moves, so step k falls 9.81 * 0.1 * 0.1 * k, and k from 1
  // to 10 sums to 55, about 5.40 units. The continuous formula would give 4.91, outside the
  // tolerance.
  EXPECT_NEAR(w.y, -9.81f * (0.1f * 0.1f) * 55, 1e-2f) << "explicit steps of 0.1 s under gravity";
  EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
  EXPECT_NEAR(p.size, 2.0f, 1e-3f);

  // Scaling by the transform: positions and sizes follow the parent in Hierarchy mode only.
  struct Case {
    ParticleSystemScalingMode mode;
    float expectedX, expectedSize;
  };
  // The parent scales by 2, the child by 1. Hierarchy turns x = 2 into 4 and size 1.5 into 3;
  // Local and Shape leave both as they are.
  for (Case c : {Case{ParticleSystemScalingMode::Hierarchy, 2 * 2, 1.5f * 2},
                 Case{ParticleSystemScalingMode::Local, 2, 1.5f},
                 Case{ParticleSystemScalingMode::Shape, 2, 1.5f}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* parent = GameObject::Create("Scaled");
    parent->transform().SetLocalScale({2, 2, 2});
    ParticleSystem* s = MakeBurst("Child", 1, &parent->transform());
    s->main.scalingMode = c.mode;
    s->main.startSpeed = 0;
    s->main.startSize = 1.5f;
    s->Simulate(0, false, true);
    // Restarting fired the one-particle burst; clearing it makes the emitted particle the one at
    // index 0.
    s->Clear(false);
    s->shape.shapeType = ParticleSystemShapeType::Box;
    s->shape.scale = Vector3(0, 0, 0);
    s->Emit(1);
    // WorldPosition and WorldSize work from the particle passed in, so a copy can be given a
    // chosen position without touching the system's own.
    Particle moved = s->particles()[0];
    moved.position = Vector3(2, 0, 0);
    EXPECT_NEAR(s->WorldPosition(moved).x, c.expectedX, 1e-4f);
    EXPECT_NEAR(s->WorldSize(moved), c.expectedSize, 1e-4f);
  }
}

// The radius thickness keeps the start points in the outer share of a circle or a sphere: 0 puts
// every one on the edge (a ring), 0.5 in the outer half; 1 fills the shape.
TEST_F(ParticlesTest, TheRadiusThicknessKeepsStartPointsInTheShapesOuterShare) {
  // Shares are distances from the centre divided by the radius: with thickness t they run from 1 -
  // t to 1. A sphere of radius 3 and thickness 0.25 thus starts particles between 2.25 and 3.
  struct Case {
    ParticleSystemShapeType shape;
    float thickness, minShare, maxShare;
  };
  for (Case c : {Case{ParticleSystemShapeType::Circle, 0, 1, 1}, Case{ParticleSystemShapeType::Circle, 0.5f, 0.5f, 1},
                 Case{ParticleSystemShapeType::Sphere, 0, 1, 1}, Case{ParticleSystemShapeType::Sphere, 0.25f, 0.75f, 1},
                 Case{ParticleSystemShapeType::Circle, 1, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << EnumName(c.shape) << " thickness " << c.thickness);
    ParticleSystem* ps = MakeBurst("Ring", 0);
    // Without speed the particles stay on their start points, which local space gives relative to
    // the object.
    ps->main.startSpeed = 0;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    ps->shape.shapeType = c.shape;
    ps->shape.radius = 3;
    ps->shape.radiusThickness = c.thickness;
    ps->Emit(400);
    ASSERT_EQ(ps->particleCount(), 400);
    float least = 1e9f, most = 0;
    for (const Particle& p : ps->particles()) {
      least = std::min(least, p.position.magnitude() / 3);
      most = std::max(most, p.position.magnitude() / 3);
      if (c.shape == ParticleSystemShapeType::Circle) EXPECT_EQ(p.position.z, 0);
    }
    EXPECT_GE(least, c.minShare - 1e-4f);
    EXPECT_LE(most, c.maxShare + 1e-4f);
    // The limits alone would also pass with all points on the edge, so the innermost of the 400
    // must come within a tenth of the radius of the inner limit.
    if (c.thickness > 0) EXPECT_LT(least, c.minShare + 0.1f) << "the whole share is used";
  }
}

TEST_F(ParticlesTest, TheNullBackendRecordsDrawnSystems) {
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform().SetPosition({0, 0, -10});
  camGo->AddComponent<Camera>();
  ParticleSystem* sparks = MakeBurst("Sparks", 7);
  ParticleSystem* hidden = MakeBurst("Hidden", 3);
  // Disabled before its first update, while Empty is enabled but never emits: two ways for a
  // system to stay out of the record.
  hidden->gameObject().SetActive(false);
  MakeBurst("Empty", 0);
  Started();
  ASSERT_EQ(sparks->particleCount(), 7);

  RenderSystem::RenderFrame();
  const FrameRecord& f = RenderSystem::lastFrame();
  ASSERT_EQ(f.particles.size(), 1u) << "only enabled systems with particles";
  const ParticleRecord* rec = f.FindParticles("Sparks");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->count, 7);
  EXPECT_TRUE(rec->playing);
  ASSERT_EQ(rec->colors.size(), 7u);
  EXPECT_EQ(rec->colors[0], Color(1, 0, 0, 1));
  EXPECT_EQ(rec->positions[0], Vector3::zero);
  EXPECT_FLOAT_EQ(rec->sizes[0], 1);
  EXPECT_EQ(rec->material.shader, "Quillrun/Particle");
  EXPECT_EQ(f.FindParticles("Hidden"), nullptr);

  // One instanced call: quads facing the camera, scaled to the particle size.
  const CameraRecord& cam = f.cameras[0];
  ASSERT_EQ(cam.batches.size(), 1u);
  EXPECT_EQ(cam.batches[0].object, "Sparks");
  EXPECT_EQ(cam.batches[0].instanceCount, 7);
  const Matrix4x4& m = cam.batches[0].matrices[0];
  // Normalizing removes the particle's size from the matrix and leaves the direction the quad
  // faces, which must match the camera's forward.
  EXPECT_NEAR((m.MultiplyVector(Vector3::forward).normalized() - camGo->transform().forward()).magnitude(), 0, 1e-5f);

  // Turned away from the camera, the system is culled.
  camGo->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  RenderSystem::RenderFrame();
  EXPECT_TRUE(RenderSystem::lastFrame().cameras[0].batches.empty());
  EXPECT_NE(RenderSystem::lastFrame().FindParticles("Sparks"), nullptr) << "still recorded as alive";
}

}  // namespace
}  // namespace engine
