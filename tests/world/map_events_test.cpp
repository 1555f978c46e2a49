// The desert's events: the storm plan, storms on the stage timer, tumbleweeds on the game clock,
// which maps have them, and the storm's fog and dust.
#include "world/map_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/data/external_data.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "run/boot/run_hooks.h"
#include "world/desert_storm.h"

namespace {

// The spawners are replaced by counters and both clocks are set by hand. No engine frames run in
// these tests; each one calls Tick or Update itself, so a step happens only where it is written.
class MapEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    RunState::Reset();
    // A fixed seed makes the storm count, the start times and the lengths the same on every run.
    engine::Random::InitState(3);
    MyTime::stageTimer = 0;
    MyTime::time = 100;
    MapEventsDesert::spawnTornadoes = [this](int n) { tornadoes += n; };
    MapEventsDesert::spawnTumbleWeeds = [this](int n) { tumbleweeds += n; };
    MapEventsDesert::desertStorm = nullptr;
  }
  void TearDown() override {
    // The hooks are static and capture this fixture, so they must be dropped before it is
    // destroyed.
    MapEventsDesert::spawnTornadoes = nullptr;
    MapEventsDesert::spawnTumbleWeeds = nullptr;
    MapEventsDesert::desertStorm = nullptr;
    MapEventsDesert::isActiveStorm = false;
    RunState::Reset();
    InstallRunHooks();  // the test program's own, for the tests that follow
    engine::Engine::Reset();
  }
  int tornadoes = 0, tumbleweeds = 0;
};

// The latest start is 113 s before the end of the stage: 180 - 113 = 67 and 600 - 113 = 487. Three
// storms from 30 s on with gaps of 23 s would put the last at 76 s, past 67, so that plan comes
// back empty. A plan takes one draw more than it has storms.
TEST_F(MapEventsTest, TheStormPlanFitsTheStageTime) {
  // Too short for three storms; one storm starts between 30 and 67 s.
  EXPECT_TRUE(MapEventsDesert::PlanStorms(180, 3, {0.5f, 0.5f, 0.5f, 0.5f}).empty());
  for (int i = 0; i < 200; ++i) {
    const float u0 = engine::Random::value(), u1 = engine::Random::value();
    auto one = MapEventsDesert::PlanStorms(180, 1, {u0, u1});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_GE(one[0], 30.0f);
    EXPECT_LE(one[0], 67.0f + 1e-3f);
    std::vector<float> u;
    for (int k = 0; k < 3; ++k) u.push_back(engine::Random::value());
    auto two = MapEventsDesert::PlanStorms(600, 2, u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_GE(two[0], 30.0f);
    EXPECT_LE(two[1], 487.0f + 1e-3f);
    // Starts keep at least 23 s between them; the small allowance is for float rounding.
    EXPECT_GE(two[1] - two[0], 23.0f - 1e-3f);
  }
  // The same draws give the same plan; draws of 0 or all 1 still give real times.
  EXPECT_EQ(MapEventsDesert::PlanStorms(600, 2, {0.2f, 0.7f, 0.4f}), MapEventsDesert::PlanStorms(600, 2, {0.2f, 0.7f, 0.4f}));
  for (const std::vector<float>& u : {std::vector<float>{0, 0.5f, 0.5f}, std::vector<float>{1, 1, 1}}) {
    auto plan = MapEventsDesert::PlanStorms(600, 2, u);
    ASSERT_EQ(plan.size(), 2u);
    for (float t : plan) EXPECT_TRUE(std::isfinite(t)) << u[0];
    EXPECT_GE(plan[0], 30.0f);
    EXPECT_LE(plan[1], 487.0f + 1e-3f);
  }
}

// The two clocks move separately: while the game clock brings tumbleweeds, the stage timer stays
// at 0 and no storm can start.
TEST_F(MapEventsTest, StormsRunOnTheStageTimerAndTumbleweedsOnTheGameClock) {
  MapEventsDesert desert;
  desert.Init();
  EXPECT_EQ(tornadoes, 25);
  EXPECT_GE(desert.numStorms, 1);
  EXPECT_LE(desert.numStorms, 3);
  ASSERT_FALSE(desert.stormTimes.empty());  // a 600 s stage has room for three
  // The clock stands at 100, so a last spawn at 0 is long past and the first step is due at once.
  desert.lastSpawnedTumbleweedTime = 0;
  desert.Tick();
  EXPECT_EQ(tumbleweeds, 1) << "the first comes on the first step";
  // 2.1 s is still too soon and 2.2 s is enough, so the pause between tumbleweeds lies between the
  // two.
  MyTime::time += 2.1f;
  desert.Tick();
  EXPECT_EQ(tumbleweeds, 1);
  MyTime::time += 0.1f;
  desert.Tick();
  EXPECT_EQ(tumbleweeds, 2);

  const float first = desert.stormTimes[0];
  MyTime::stageTimer = first - 0.01f;
  desert.Tick();
  EXPECT_FALSE(MapEventsDesert::IsActiveStorm());
  MyTime::stageTimer = first + 0.01f;
  desert.Tick();
  ASSERT_TRUE(MapEventsDesert::IsActiveStorm());
  // The start is the timer's value at the step that noticed it, not the planned time, and the
  // length of 8 to 18 s is counted from there.
  EXPECT_FLOAT_EQ(MapEventsDesert::currentStormStartedAtTime, first + 0.01f);
  const float length = desert.stormOverAtTime - MapEventsDesert::currentStormStartedAtTime;
  EXPECT_GE(length, 8.0f);
  EXPECT_LE(length, 18.0f);
  MyTime::stageTimer = desert.stormOverAtTime + 0.01f;
  desert.Tick();
  EXPECT_FALSE(MapEventsDesert::IsActiveStorm());
  EXPECT_EQ(desert.stormIndex, 1);
  // After the last storm the next time is FLT_MAX, which the timer does not reach, so no further
  // storm can start.
  EXPECT_EQ(desert.nextStormTime, desert.stormTimes.size() > 1 ? desert.stormTimes[1] : FLT_MAX);
  // The flag is static and would carry over into the next stage if Cleanup left it set.
  MapEventsDesert::isActiveStorm = true;
  desert.Cleanup();
  EXPECT_FALSE(MapEventsDesert::isActiveStorm);
}

TEST_F(MapEventsTest, TheFinalBossStageHasNoEvents) {
  RunState::isFinalBossStage = [] { return true; };
  // A flag left from an earlier stage must be cleared by Init even where no events are planned,
  // and Tick must then cope with an empty plan.
  MapEventsDesert::isActiveStorm = true;
  MapEventsDesert desert;
  desert.Init();
  EXPECT_FALSE(MapEventsDesert::isActiveStorm);
  desert.Tick();
  EXPECT_EQ(tornadoes, 0);
  EXPECT_EQ(tumbleweeds, 0);
  EXPECT_TRUE(desert.stormTimes.empty());
}

// The content map's own eMap is left at its default in both cases, so the answer differs only
// through enemyPoolMap. A null map counts as having no events.
TEST_F(MapEventsTest, OnlyTheDesertAndContentMapsOnItsEnemyPoolHaveDesertEvents) {
  MapData desert, forest;
  desert.eMap = EMap::Desert;
  forest.eMap = EMap::Forest;
  VantreloExternalMapData onDesert, onForest;
  onDesert.enemyPoolMap = EMap::Desert;
  EXPECT_TRUE(MapEventsManager::HasDesertEvents(&desert));
  EXPECT_FALSE(MapEventsManager::HasDesertEvents(&forest));
  EXPECT_TRUE(MapEventsManager::HasDesertEvents(&onDesert));
  EXPECT_FALSE(MapEventsManager::HasDesertEvents(&onForest)) << "the default pool is the forest's";
  EXPECT_FALSE(MapEventsManager::HasDesertEvents(nullptr));
}

TEST_F(MapEventsTest, TheStormThickensTheFogAndAnEarlyEndFadesBackFromTheStormsDensity) {
  engine::RenderSettings::fogDensity = 0.005f;
  engine::RenderSettings::fogColor = engine::Color(0.8f, 0.7f, 0.5f, 1);
  engine::GameObject* go = engine::GameObject::Create("Storm");
  auto* storm = go->AddComponent<DesertStorm>();
  go->SetActive(false);
  storm->FadeIn();
  EXPECT_TRUE(go->activeSelf());
  // Half of the 3 s fade: the density reaches 0.005 + 0.025 * 0.5 = 0.0175, and the red goes
  // half-way from 0.8 to 0.28, which is 0.54.
  MyTime::deltaTime = 1.5f;
  storm->Update();
  EXPECT_NEAR(engine::RenderSettings::fogDensity, 0.005f + (0.03f - 0.005f) * 0.5f, 1e-5f);
  EXPECT_NEAR(engine::RenderSettings::fogColor.r, 0.8f + (0.8f * 0.35f - 0.8f) * 0.5f, 1e-4f);
  storm->FadeOut();  // half-way in
  MyTime::deltaTime = 0.01f;
  storm->Update();
  // The way back starts from the full 0.03 and not from the 0.0175 reached so far, so after 0.01 s
  // the density is about 0.0299.
  EXPECT_NEAR(engine::RenderSettings::fogDensity, 0.03f + (0.005f - 0.03f) * (0.01f / 3), 1e-5f);
  MyTime::deltaTime = 3;
  storm->Update();
  EXPECT_NEAR(engine::RenderSettings::fogDensity, 0.005f, 1e-6f);
  // The step that completes the fade leaves the object active; the one after it switches the
  // object off.
  storm->Update();
  EXPECT_FALSE(go->activeSelf());
  // TearDown does not reset this static step, so the test puts it back to 0 itself.
  MyTime::deltaTime = 0;
}

}  // namespace

#include "world/object_stage_material.h"

namespace {

// Entries are found by their stage number and not by their place in the list: stage 2 takes the
// second entry, and stage 1, which has none, keeps the renderer's own material.
TEST(ObjectStageMaterialTest, TheEntryForTheStageIndexGivesTheMaterialElseTheOwnStays) {
  engine::Engine::Reset();
  engine::Material* own = engine::Material::Create("Quillrun/Standard");
  engine::Material* first = engine::Material::Create("Quillrun/Standard");
  engine::Material* third = engine::Material::Create("Quillrun/Standard");
  struct Case {
    int stage;
    engine::Material* expected;
  };
  for (const Case c : {Case{2, third}, Case{1, own}, Case{0, first}}) {
    // The hook stays installed after the loop pass ends, so it holds its own copy of the case.
    RunState::stageIndex = [c] { return c.stage; };
    engine::GameObject* go = engine::GameObject::Create("Statue");
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(own);
    auto* look = go->AddComponent<ObjectStageMaterial>();
    look->stageMaterials = {{0, first}, {2, third}};
    // The list is filled before this, so the component already has its entries when it wakes.
    go->SetActive(true);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(renderer->sharedMaterial(), c.expected) << c.stage;
  }
  // There is no fixture to clean up here, so the test removes its hook and puts the program's own
  // ones back for the tests that follow.
  RunState::Reset();
  InstallRunHooks();
  engine::Engine::Reset();
}

}  // namespace
