// Water and lava: when the camera and the player's feet count as under, the growing damage ticks,
// the splashes, the stage look, and the lava box that follows its object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "core/effects/status_effect_target.h"
#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

namespace {

using engine::Vector3;

// Marks the splash template's copies.
class SplashMark : public engine::Component {};

// Stands in for the player's health and records each damage call. It never lowers any health, so a
// long series of ticks can't end in a death.
class FakeHealth : public IStatusEffectTarget {
 public:
  // Filled by position in field order, which differs from the argument order of
  // DamagePlayerExternal; a new field needs its value at the same place in that push.
  struct Hit {
    float damage;
    std::string source;
    DcFlags flags;
    float knockback;
    bool ignoreShield;
  };
  // The volumes derive their base damage from this, so tests set it before the first tick of a
  // series.
  int maxHp = 100;
  std::vector<Hit> hits;
  int GetMaxHp() const override { return maxHp; }
  bool WillDamageKill(float, bool) const override { return false; }
  void DamagePlayerExternal(float damage, float knockback, const Vector3&, bool ignoreShield,
                            const std::string& source, DcFlags flags, EDamageEffect, engine::Handle<Enemy>) override {
    hits.push_back({damage, source, flags, knockback, ignoreShield});
  }
};

// Drives the volumes by hand: a test sets feet, velocity, camera and game time, then calls Tick,
// so the timing is exact and needs no running game loop.
class WaterLavaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    StageServices::Reset();
    // Late enough that a first dive computes its base from the maximum health; before four seconds
    // water keeps its default base.
    MyTime::time = 10;
    // The callbacks capture the fixture and read its fields at each call, so a test can move the
    // player between two ticks by assigning feet.
    StageServices::playerFeet = [this]() -> std::optional<Vector3> {
      if (!hasPlayer) return std::nullopt;
      return feet;
    };
    StageServices::playerVelocity = [this] { return velocity; };
    StageServices::playerHealth = [this]() -> IStatusEffectTarget* { return &health; };
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // Points into the scene, so it's valid until the engine is reset in TearDown.
    camera = &cam->transform();
    // Well above the water at height 0, so a test starts with the camera on the dry side.
    camera->SetPosition(Vector3(0, 20, 0));
    map.isWaterDamaging = true;
  }
  void TearDown() override {
    // The callbacks point into this fixture and must be gone before it is destroyed.
    StageServices::Reset();
    StageAssets::Clear();
    engine::Engine::Reset();
  }

  // A damaging water at height 0 whose look came from a stage material.
  Water* MakeWater(bool set = true) {
    Water* w = engine::GameObject::Create("Water")->AddComponent<Water>();
    w->transform().SetPosition(Vector3::zero);
    // Fills in by hand the two fields that damage depends on. With set = false the water stays as
    // it was created, for tests that call Set themselves or want water without a map.
    if (set) {
      w->isDamageZone = true;  // as Set does on a map with drowning water
      w->mapData = &map;
    }
    return w;
  }

  // One frame and one physics step at the current game time, then `seconds` later.
  template <class V>
  void Tick(V* v, float seconds = 0) {
    v->Update();
    v->FixedUpdate();
    // Time moves on after the calls, so the seconds given separate this tick from the next one; a
    // hit belongs to the time before the step.
    MyTime::time += seconds;
  }

  std::vector<float> Damages() const {
    std::vector<float> out;
    for (const auto& h : health.hits) out.push_back(h.damage);
    return out;
  }

  // When false, the feet callback returns no value, which is how the volumes see a stage without a
  // player.
  bool hasPlayer = true;
  Vector3 feet{0, 5, 0};
  Vector3 velocity;
  FakeHealth health;
  MapData map;
  engine::Transform* camera = nullptr;
};

// With 1000 health the base is 5, so the hits are 5.5, 6.05 and 6.655. With 10 or 100 the clamp
// holds the base at 1, so both start at 1.1.
TEST_F(WaterLavaTest, DrowningTicksGrowFromABaseOfTheMaxHealth) {
  struct Case {
    int maxHp;
    float first, second;
  };
  // floor(clamp(maxHp x 0.005 - 1) + 1) x 1.1, then x 1.1 again.
  const Case cases[] = {{100, 1.1f, 1.21f}, {1000, 5.5f, 6.05f}, {100000, 550, 605}, {10, 1.1f, 1.21f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxHp);
    health.hits.clear();
    health.maxHp = c.maxHp;
    // Each case starts at the same time with new water, so no series carries over from the case
    // before.
    MyTime::time = 100;
    Water* w = MakeWater();
    feet = Vector3(0, -1, 0);
    Tick(w, 1);
    Tick(w, 1);
    Tick(w, 1);
    // The calls fall at 100, 101 and 102 s, and each one is due for a hit.
    ASSERT_EQ(health.hits.size(), 3u);
    EXPECT_FLOAT_EQ(health.hits[0].damage, c.first);
    EXPECT_FLOAT_EQ(health.hits[1].damage, c.second);
    EXPECT_FLOAT_EQ(health.hits[2].damage, c.second * 1.1f);
    EXPECT_EQ(health.hits[0].source, "Drowning");
    EXPECT_EQ(static_cast<int>(health.hits[0].flags), 7);
    EXPECT_EQ(health.hits[0].knockback, 0);
    EXPECT_FALSE(health.hits[0].ignoreShield);
    engine::Destroy(w->gameObject());
    // Destruction is deferred; a frame has to run before the old water is gone.
    engine::Engine::RunFrame(1.0 / 60);
  }
}

TEST_F(WaterLavaTest, TicksComeOnceASecondAndOnlyUnderTheThreshold) {
  Water* w = MakeWater();
  // The surface is at 0, so the limit for the feet is -0.15; this and the next position lie 0.01
  // to either side of it.
  feet = Vector3(0, -0.14f, 0);  // above h - 0.15: not under
  Tick(w, 0.5f);
  EXPECT_FALSE(w->isPlayerUnder);
  feet = Vector3(0, -0.16f, 0);
  // The calls fall at 0, 0.25 and so on up to 2.25 s after the dive, so the third hit comes at the
  // ninth call.
  for (int i = 0; i < 10; ++i) Tick(w, 0.25f);  // 2.5 s under
  EXPECT_TRUE(w->isPlayerUnder);
  EXPECT_EQ(health.hits.size(), 3u);  // at 0, 1 and 2 s
}

TEST_F(WaterLavaTest, AComebackWithinFourSecondsOfTheLastTickContinuesTheSeries) {
  struct Case {
    float awaySeconds;
    float firstTickAfter;
  };
  // The last hit before surfacing is 1.21. Back after 2 s the series goes on with 1.21 x 1.1 =
  // 1.331; after 6 s the base is computed anew and the hit is 1 x 1.1.
  const Case cases[] = {{2, 1.331f}, {6, 1.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.awaySeconds);
    health.hits.clear();
    Water* w = MakeWater();
    feet = Vector3(0, -1, 0);
    Tick(w, 1);
    Tick(w, 0);  // ticks 1.1 and 1.21; the next was due a second later
    feet = Vector3(0, 1, 0);
    Tick(w, c.awaySeconds);
    EXPECT_FALSE(w->isPlayerUnder);
    feet = Vector3(0, -1, 0);
    // The next hit fell due during the absence, so it lands on the very first call under water, in
    // either case.
    Tick(w, 0);
    ASSERT_EQ(health.hits.size(), 3u);
    EXPECT_FLOAT_EQ(health.hits[2].damage, c.firstTickAfter);
    engine::Destroy(w->gameObject());
    engine::Engine::RunFrame(1.0 / 60);
  }
}

TEST_F(WaterLavaTest, ADiveInTheFirstFourSecondsKeepsTheDefaultBase) {
  health.maxHp = 1000;  // would give a base of 5
  // Less than four seconds into the game, this first dive is treated like a comeback and the base
  // isn't computed: 1 x 1.1 instead of 5 x 1.1 = 5.5.
  MyTime::time = 3;
  Water* w = MakeWater();
  feet = Vector3(0, -1, 0);
  Tick(w);
  ASSERT_EQ(health.hits.size(), 1u);
  EXPECT_FLOAT_EQ(health.hits[0].damage, 1.1f);
}

TEST_F(WaterLavaTest, WaterThatWasNeverSetNeverHurtsAndAStageWithoutWaterMaterialStaysHarmless) {
  Water* unset = MakeWater(false);
  feet = Vector3(0, -1, 0);
  for (int i = 0; i < 5; ++i) Tick(unset, 1);
  EXPECT_TRUE(unset->isPlayerUnder);  // it still tells the movement to swim
  EXPECT_TRUE(health.hits.empty());

  StageData dry;
  Water* w = MakeWater(false);
  // The map's damage rule is on from SetUp, so it's the missing water material alone that keeps
  // this water harmless.
  w->Set(map, dry);
  EXPECT_FALSE(w->isDamageZone);
  EXPECT_FALSE(w->splashFx);
}

TEST_F(WaterLavaTest, SetGivesTheStageLookAndTheMapsRuleAndTheFloorIsLavaHurts) {
  const std::string doc =
      R"({"tiles": {"flatTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]},
          {"direction": [0, -1]}]}, "slopeTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]},
          {"direction": [0, 1], "offsetHeight": 1}, {"direction": [0, -1]}]}, "ceilingTile": {"edges": [
          {"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]}, {"direction": [0, -1]}]},
          "wallLeftCross": {"cross": true}},
        "materials": {"Pond": {"color": "#3A8AB0A0", "midColor": "#204060", "shader": "Quillrun/UnlitTransparent"},
          "Magma": {"color": "#FF5010"}}})";
  const engine::Status loaded = StageAssets::LoadText(doc, {});
  // The checks below look materials up by name, so there's no point in going on if the document
  // fails to load.
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  Water* w = MakeWater(false);
  auto* upper = engine::GameObject::Create("Upper", &w->transform())->AddComponent<engine::MeshRenderer>();
  auto* under = engine::GameObject::Create("Under", &w->transform())->AddComponent<engine::MeshRenderer>();
  w->waterUpper = upper;
  w->waterUnder = under;
  StageData stage;
  stage.waterMaterial = "Pond";
  // Switches the map's rule off, so the damage further down can come only from SetFloorIsLava.
  map.isWaterDamaging = false;
  w->Set(map, stage);
  EXPECT_EQ(upper->sharedMaterial(), StageAssets::FindMaterial("Pond"));
  EXPECT_EQ(under->sharedMaterial(), StageAssets::FindMaterial("Pond"));
  // The tint comes from midColor #204060, not from the main color, whose red is 0x3A.
  EXPECT_NEAR(w->color.r, 0x20 / 255.0f, 1e-3f);
  EXPECT_NEAR(w->color.b, 0x60 / 255.0f, 1e-3f);
  EXPECT_FALSE(w->isDamageZone);
  feet = Vector3(0, -1, 0);
  Tick(w, 1);
  EXPECT_TRUE(health.hits.empty());

  // The lava material must be in place before the switch, which puts it on the renderers.
  w->lavaMaterial = StageAssets::FindMaterial("Magma");
  w->SetFloorIsLava();
  // The map still says that water is harmless; the floor-is-lava switch overrides it.
  EXPECT_TRUE(w->isDamageZone);
  EXPECT_EQ(upper->sharedMaterial(), StageAssets::FindMaterial("Magma"));
  EXPECT_NEAR(w->color.g, 0x50 / 255.0f, 1e-3f);  // a material without a tint gives its colour
  Tick(w, 1);
  // The feet are still at -1 from before, so the same position that did nothing now hurts.
  EXPECT_EQ(health.hits.size(), 1u);
}

// Going under needs a height below the surface and coming up one above it. At exactly 0 the camera
// keeps the side it was on, so resting there can't fire the events over and over.
TEST_F(WaterLavaTest, TheCameraChangesSidesOnlyStrictlyAcrossTheSurface) {
  Water* w = MakeWater();
  int enters = 0, exits = 0;
  // The events belong to the class, not to this water, so the handlers outlive it unless their
  // tokens are removed.
  auto t1 = Water::A_CameraEnterWater.AddLambda([&](Water*) { ++enters; });
  auto t2 = Water::A_CameraExitWater.AddLambda([&](Water*) { ++exits; });
  camera->SetPosition(Vector3(0, 0, 0));  // exactly at the surface
  Tick(w);
  EXPECT_FALSE(w->isCameraUnder);
  camera->SetPosition(Vector3(0, -0.01f, 0));
  Tick(w);
  EXPECT_TRUE(w->isCameraUnder);
  camera->SetPosition(Vector3(0, 0, 0));
  Tick(w);
  EXPECT_TRUE(w->isCameraUnder);
  camera->SetPosition(Vector3(0, 0.01f, 0));
  Tick(w);
  EXPECT_FALSE(w->isCameraUnder);
  // Five positions were tried, and only the two real crossings fired.
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  // Without the stage's player nothing is tested.
  hasPlayer = false;
  // Deep below the surface, yet nothing changes, since the camera test is skipped as well when
  // there's no player.
  camera->SetPosition(Vector3(0, -5, 0));
  Tick(w);
  EXPECT_FALSE(w->isCameraUnder);
  // The handlers refer to local counters, so they have to be removed before the test returns.
  Water::A_CameraEnterWater.RemoveToken(t1);
  Water::A_CameraExitWater.RemoveToken(t2);
}

TEST_F(WaterLavaTest, SplashesComeOnFastFallsAndRisesAtMostOnceASecond) {
  Water* w = MakeWater();
  engine::GameObject* fx = engine::GameObject::CreateTemplate("Splash");
  // The mark is copied with the template, so counting marks counts splashes. The template itself
  // isn't found, as the first step expects zero.
  fx->AddComponent<SplashMark>();
  w->splashFx = fx;
  auto splashes = [] { return static_cast<int>(engine::FindObjectsOfType<SplashMark>().size()); };
  // The steps run in order on one water, and splashesSoFar is the running total, not the number
  // for that step.
  struct Step {
    float feetY, vy, after;
    int splashesSoFar;
  };
  const Step steps[] = {
      {-1, -0.5f, 0.2f, 0},  // a slow entry: none
      {1, 2, 0.2f, 1},       // a fast rise out
      {-1, -3, 0.2f, 1},     // a fast fall in, within a second of the last: none
      {1, 0.5f, 1.0f, 1},    // a slow rise
      {-1, -3, 0.2f, 2},     // a fast fall, more than a second later
  };
  // From a start at 10 s, the rise splashes at 10.2. The fall at 10.4 is too soon after it, and
  // the one at 11.6 comes 1.4 s later and splashes again.
  for (const Step& s : steps) {
    feet = Vector3(0, s.feetY, 0);
    velocity = Vector3(0, s.vy, 0);
    Tick(w, s.after);
    EXPECT_EQ(splashes(), s.splashesSoFar) << "feet " << s.feetY << " vy " << s.vy;
  }
}

TEST_F(WaterLavaTest, LavaBurnsFasterFromAHigherBaseThatItAlwaysComputesFirst) {
  health.maxHp = 1000;
  MyTime::time = 1;  // early in the game: lava still computes its base (its first tick is at -99)
  engine::GameObject* go = engine::GameObject::Create("Lava");
  go->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
  // The box reaches from -1 to 1 in height, so feet at -0.4 give a test point at 0.1, inside it.
  go->transform().SetLocalScale(Vector3(10, 2, 10));
  auto* lava = go->AddComponent<Lava>();
  engine::Physics::SyncTransforms();
  // No frame runs in this test, so Start is called by hand; the quarter second during which the
  // bounds stay empty is counted from here.
  lava->Start();
  feet = Vector3(0, -0.4f, 0);  // the test point is half a metre up: inside
  Tick(lava, 0.3f);  // the box is still empty
  EXPECT_FALSE(lava->isPlayerUnder);
  // Now 0.3 s after Start the bounds are filled, and this call brings the first hit; the call a
  // second later brings the second.
  Tick(lava, 1);
  EXPECT_TRUE(lava->isPlayerUnder);
  Tick(lava, 1);
  ASSERT_EQ(health.hits.size(), 2u);
  EXPECT_FLOAT_EQ(health.hits[0].damage, 58.65f);  // floor(50 + 1) x 1.15
  // Lava grows by 1.15 per hit where water grows by 1.1.
  EXPECT_FLOAT_EQ(health.hits[1].damage, 58.65f * 1.15f);
  EXPECT_EQ(health.hits[0].source, "Lava");
  EXPECT_EQ(static_cast<int>(health.hits[0].flags), 5);
}

TEST_F(WaterLavaTest, LavaBoundsAreEmptyForAQuarterSecondThenFollowAMovingSlabStepByStep) {
  engine::GameObject* go = engine::GameObject::Create("Lava");
  go->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
  go->transform().SetPosition(Vector3(0, -20, 0));
  go->transform().SetLocalScale(Vector3(10, 1, 10));
  auto* lava = go->AddComponent<Lava>();
  engine::Physics::SyncTransforms();
  lava->Start();
  lava->FixedUpdate();
  EXPECT_EQ(lava->bounds.size(), Vector3::zero);
  EXPECT_EQ(lava->bounds.center, Vector3::zero);
  // 0.24 s is just short of the quarter second and the next step brings it to 0.26, so float
  // rounding at exactly 0.25 can't decide the result.
  MyTime::time += 0.24f;
  lava->FixedUpdate();
  EXPECT_EQ(lava->bounds.size(), Vector3::zero);
  MyTime::time += 0.02f;
  lava->FixedUpdate();
  EXPECT_NEAR(lava->bounds.center.y, -20, 1e-4f);
  for (int step = 1; step <= 5; ++step) {
    go->transform().SetPosition(Vector3(0, -20 + step * 0.5f, 0));
    // FixedUpdate reads the collider's box, which follows the moved object only once the
    // transforms are synced. Without this the bounds would lag behind.
    engine::Physics::SyncTransforms();
    lava->FixedUpdate();
    EXPECT_NEAR(lava->bounds.center.y, -20 + step * 0.5f, 1e-4f) << step;
  }
  // The camera inside the box counts as under.
  int enters = 0;
  auto t = Lava::A_CameraEnterWater.AddLambda([&] { ++enters; });
  // After five steps of 0.5 the slab's centre is at -20 + 2.5 = -17.5, so the camera sits in its
  // middle.
  camera->SetPosition(Vector3(0, -17.5f, 0));
  // Only Update runs here, so the camera is tested against the bounds that the last FixedUpdate
  // left.
  lava->Update();
  EXPECT_TRUE(lava->isCameraUnder);
  EXPECT_EQ(enters, 1);
  // The event outlives this lava and its handler refers to a local counter, so it's removed before
  // the test ends.
  Lava::A_CameraEnterWater.RemoveToken(t);
}

}  // namespace
