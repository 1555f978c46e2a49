/*
 * Runs the placement of objects, chests, shrines, the quest object and rails against a small
 * physics scene. The fixture replaces the game's services with hooks that read its own template
 * table and map, and its helpers build the floor, the entries and the spawning components. A test
 * registers templates, sets the hooks it needs, calls one generating method and then looks at the
 * placed objects. The hooks, layer names and random generators are global, so they are set before
 * each test, and hooks and masks are put back after it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/util/my_random.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "support/engine_fixture.h"
#include "world/object_placement.h"
#include "world/rail.h"
#include "world/stage_services.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A shared generator whose draws come from a script (then 0.5 for ever).
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::vector<double> draws) : engine::SystemRandom(0), draws_(std::move(draws)) {}
  // Hands out the script one draw per call. Once it is used up each further draw is 0.5, so code
  // that draws more often than expected still gets a valid number.
  double Sample() override {
    if (next_ < draws_.size()) return draws_[next_++];
    return 0.5;
  }

 private:
  std::vector<double> draws_;
  std::size_t next_ = 0;
};

class PlacementTest : public testsupport::EngineTest {
 protected:
  // Both random generators get a fixed seed, so the positions and rolls are the same in each run.
  // The mask and challenge hooks are kept aside and emptied, which leaves a test with just the
  // ones it installs itself.
  void SetUp() override {
    EngineTest::SetUp();
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::LayerMask::SetLayerName(9, "Object");
    engine::LayerMask::SetLayerName(12, "Rail");
    engine::Random::InitState(3);
    MyRandom::random = std::make_unique<engine::SystemRandom>(3);
    // Looks names up in the fixture's own table. An unregistered name gives null, which is how the
    // tests stand in for a missing template.
    StageServices::findTemplate = [this](std::string_view name) -> GameObject* {
      auto it = templates.find(std::string(name));
      return it == templates.end() ? nullptr : it->second;
    };
    StageServices::currentMap = [this] { return &map; };
    map.name = "TestMap";
    savedMasks = RunState::stageMasks;
    savedModifier = RunState::hasChallengeModifier;
    RunState::stageMasks = nullptr;
    RunState::hasChallengeModifier = nullptr;
  }
  void TearDown() override {
    // The service hooks capture this fixture, so they must go before it is destroyed.
    StageServices::Reset();
    RunState::stageMasks = savedMasks;
    RunState::hasChallengeModifier = savedModifier;
    MyRandom::random.reset();
    EngineTest::TearDown();
  }

  // A flat ground box `half` metres from the origin each way, its top at y = 0.
  void Floor(float half = 60) {
    // The box is 1 high with its centre at -0.5, which puts its top at 0; heights in the tests can
    // therefore be read as distances above the ground. The sync makes the collider known to
    // physics queries without waiting for a simulation step.
    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(8);
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({2 * half, 1, 2 * half});
    engine::Physics::SyncTransforms();
  }

  GameObject* Template(const std::string& name, bool isStatic = false) {
    GameObject* t = GameObject::CreateTemplate(name);
    t->SetStatic(isStatic);
    templates[name] = t;
    return t;
  }

  // An entry with a single template, so the name alone decides what is placed. A maxAmount of 0
  // leaves the amount fixed, while a larger one makes it a range, as with 2 and 4 in the amounts
  // test.
  RandomMapObject Entry(const std::string& name, int amount, int maxAmount = 0) {
    RandomMapObject e;
    e.amount = amount;
    e.maxAmount = maxAmount;
    e.checkRadius = 0.2f;
    e.maxSlopeAngle = 30;
    e.templates = {name};
    return e;
  }

  // The area lies 50 above the floor and is 100 a side by default. That is inside the floor's 120,
  // so a search straight down from it finds ground.
  RandomObjectPlacer* Placer(float half = 50) {
    auto* p = GameObject::Create("Placer")->AddComponent<RandomObjectPlacer>();
    p->center = Vector3(0, 50, 0);
    p->size = Vector3(2 * half, 1, 2 * half);
    return p;
  }

  SpawnInteractables* Spawner(float half = 50) {
    auto* s = GameObject::Create("Spawner")->AddComponent<SpawnInteractables>();
    // The last argument is the ground area that belongs to the size: with half = 50 it is 100 x
    // 100 = 10000.
    s->SetArea(Vector3(2 * half, 1, 2 * half), Vector3(0, 50, 0), 4 * half * half);
    return s;
  }

  // Matches the start of the name, so a suffix on an instance does no harm. A name that begins
  // with another, such as PotSmallSilver with PotSmall, would be counted for both.
  int Count(const RandomObjectPlacer& p, const std::string& name) const {
    int n = 0;
    for (auto& go : p.placed)
      if (go && go->name().rfind(name, 0) == 0) ++n;
    return n;
  }

  std::map<std::string, GameObject*> templates;
  MapData map;
  decltype(RunState::stageMasks) savedMasks;
  decltype(RunState::hasChallengeModifier) savedModifier;
};

TEST(ChestCount, FollowsTheStatTheMapAndTheChallengeRules) {
  struct Case {
    float stat, mapMultiplier;
    bool turbo, noItems;
    int chests;
  } cases[] = {
      {1, 1, false, false, 46},     {1.25f, 1, false, false, 58},  // 57.5 rounds to the even 58
      {1.25f, 0.5f, false, false, 29},                              // then truncated
      {1.1f, 0.9f, false, false, 45},                               // 50.6 -> 51, x 0.9 = 45.9 -> 45
      {3, 1, true, false, 92},      {0.2f, 0.5f, true, false, 46},  // "turbo": 92 whatever the stat
      {1, 1, false, true, 0},       {1, 1, true, true, 0},          // "no_items" wins over "turbo"
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpawnInteractables::ChestCount(c.stat, c.mapMultiplier, c.turbo, c.noItems), c.chests)
        << c.stat << " x " << c.mapMultiplier;
  // Shrines are cut down, not rounded: 14 x 1.1 = 15.4 gives 15, and 14 x 0.9 = 12.6 gives 12,
  // where rounding would give 13.
  EXPECT_EQ(SpawnInteractables::ShrineCount(1), 14);
  EXPECT_EQ(SpawnInteractables::ShrineCount(1.1f), 15);
  EXPECT_EQ(SpawnInteractables::ShrineCount(0.9f), 12);
}

TEST_F(PlacementTest, AmountsMultipliersAndTheSilverAndPumpkinRules) {
  Floor();
  for (const char* n : {"Tree", "PotSmall", "PotBig", "PotSmallSilver", "PotBigSilver"}) Template(n);
  // amount..maxAmount from the shared generator, inclusive.
  std::set<int> seen;
  const RandomMapObject ranged = Entry("Tree", 2, 4);
  // With the fixed seed, 200 draws are plenty to meet all three amounts, and the exact set also
  // shows that nothing outside 2 to 4 comes up.
  for (int i = 0; i < 200; ++i) seen.insert(ranged.GetAmount());
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));

  struct Case {
    const char* name;
    int amount;
    float multiplier;
    int silverSetting, extraSmall, extraBig;
    int placed;
  } cases[] = {
      {"Tree", 3, 1.5f, 1, 0, 0, 4},            // 4.5 rounds to the even 4
      {"Tree", 5, 1.5f, 1, 0, 0, 8},            // 7.5 rounds to 8
      {"Tree", 3, 1, 1, 2, 2, 3},               // the Pumpkin adds pots only
      {"PotSmall", 3, 1, 1, 2, 5, 5},           // GetExtraPotsSmall to "PotSmall"
      {"PotBig", 3, 1, 1, 2, 5, 8},             // GetExtraPotsBig to "PotBig"
      {"PotSmallSilver", 2, 1, 1, 4, 4, 2},     // silver pots allowed
      {"PotSmallSilver", 2, 1, 0, 4, 4, 0},     // never while enable_silver_pots is 0
      {"PotBigSilver", 2, 1, 0, 4, 4, 0},
  };
  for (const Case& c : cases) {
    // The hooks refer to c, which is valid for this pass alone; the next pass replaces them before
    // it generates.
    StageServices::enableSilverPots = [&] { return c.silverSetting; };
    StageServices::extraPotsSmall = [&] { return c.extraSmall; };
    StageServices::extraPotsBig = [&] { return c.extraBig; };
    // A new placer for each case, so its placed list holds this case's objects alone.
    RandomObjectPlacer* p = Placer();
    p->Generate({Entry(c.name, c.amount)}, c.multiplier);
    EXPECT_EQ(static_cast<int>(p->placed.size()), c.placed) << c.name << " " << c.amount << " x " << c.multiplier;
  }
}

TEST_F(PlacementTest, ObjectsStandOnTheGroundScaledAndStaticOnesAreGatheredUnderOneParent) {
  Floor();
  GameObject* rock = Template("Rock", true);
  rock->transform().SetLocalScale({2, 2, 2});
  Template("Pot");
  // The template's own scale of 2 is multiplied by a random factor between 1.5 and 2. Dividing an
  // instance's scale by 2 therefore gives the factor back, and with upOffset 1 that factor is also
  // its height: a factor of 1.8 stands at y = 1.8.
  RandomMapObject rocks = Entry("Rock", 6);
  rocks.scaleMin = 1.5f;
  rocks.scaleMax = 2;
  rocks.upOffset = 1;
  rocks.randomRotationVector = {0, 1, 0};
  RandomObjectPlacer* p = Placer();
  p->Generate({rocks, Entry("Pot", 3)}, 1);
  // The list follows the order of the entries, so indexes 0 to 5 are rocks and 6 to 8 are pots;
  // the loop over the pots below relies on this.
  ASSERT_EQ(p->placed.size(), 9u);
  GameObject* parent = GameObject::Find("RandomObjectsParent0");
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->isStatic());
  EXPECT_EQ(parent->transform().childCount(), 6);
  for (int i = 0; i < 6; ++i) {
    engine::Transform* t = parent->transform().GetChild(i);
    const float s = t->localScale().x / 2;
    EXPECT_GE(s, 1.5f);
    EXPECT_LE(s, 2.0f);
    EXPECT_NEAR(t->position().y, s * 1, 1e-3f);  // the ground point + s x upOffset
    EXPECT_NEAR(t->up().y, 1, 1e-4f);            // turned about y only
  }
  // The pots are not static: they stay where they are.
  for (int i = 6; i < 9; ++i) EXPECT_EQ(p->placed[static_cast<std::size_t>(i)]->transform().parent(), nullptr);
  // The next call's parent takes the next number; no statics, no parent.
  p->Generate({Entry("Rock", 1)}, 1);
  EXPECT_NE(GameObject::Find("RandomObjectsParent1"), nullptr);
  p->Generate({Entry("Pot", 1)}, 1);
  EXPECT_EQ(GameObject::Find("RandomObjectsParent2"), nullptr);
}

TEST_F(PlacementTest, AFailedSearchUsesItsAttemptAndMissingTemplatesOnlySkipTheirObjects) {
  Template("Rock");
  RandomObjectPlacer* p = Placer();
  p->Generate({Entry("Rock", 5)}, 1);  // no ground anywhere
  EXPECT_TRUE(p->placed.empty());
  Floor();
  // The same placer is used again: five tries without ground left nothing behind to be made up
  // later, and the entry without a template does not stop the one after it. Hence exactly 2.
  p->Generate({Entry("Nothing", 5), Entry("Rock", 2)}, 1);
  EXPECT_EQ(p->placed.size(), 2u);
}

TEST_F(PlacementTest, TheBeaconAddsChargeShrinesToThisStageOnly) {
  Floor();
  Template("ShrineCharge");
  Template("ShrineGreed");
  // The two extra shrines go to the charge entry alone: 3 + 2 = 5, while the greed entry stays at
  // 1.
  StageServices::extraShrines = [] { return 2; };
  map.numShrinesPotsAndOtherMultiplier = 1;
  RandomObjectPlacer* first = Placer();
  first->chargeShrineSpawns = Entry("ShrineCharge", 3);
  first->greedShrineSpawns = Entry("ShrineGreed", 1);
  first->GenerateInteractables(map);
  EXPECT_EQ(Count(*first, "ShrineCharge"), 5);
  EXPECT_EQ(Count(*first, "ShrineGreed"), 1);
  // The next stage's scene starts from its own entry again.
  StageServices::extraShrines = nullptr;
  RandomObjectPlacer* next = Placer();
  next->chargeShrineSpawns = Entry("ShrineCharge", 3);
  next->GenerateInteractables(map);
  EXPECT_EQ(Count(*next, "ShrineCharge"), 3);
  // The map multiplier scales the shrines and the map's objects (override or the placer's own).
  map.numShrinesPotsAndOtherMultiplier = 2;
  Template("Tree");
  RandomObjectPlacer* scaled = Placer();
  scaled->chargeShrineSpawns = Entry("ShrineCharge", 1);
  scaled->randomObjects = {Entry("Tree", 3)};
  scaled->GenerateInteractables(map);
  EXPECT_EQ(Count(*scaled, "ShrineCharge"), 2);
  EXPECT_EQ(Count(*scaled, "Tree"), 6);
}

TEST_F(PlacementTest, ChestsFreeChestsAndTheirTurnAlongTheGround) {
  Floor();
  SpawnInteractables* s = Spawner();
  s->chest = Template("Chest");
  // A turn in the template other than the identity, so that the check on forward below shows the
  // placed rotation comes out right for such a template too.
  s->chest->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  s->chestFree = Template("FreeChest");
  map.numChestsMultiplier = 0.1f;  // 46 x 0.1 = 4.6 -> 4
  // Only the found points roll: below 0.05 makes a free chest.
  MyRandom::random = std::make_unique<ScriptedRandom>(std::vector<double>{0.04, 0.06, 0.9, 0.049});
  s->SpawnChests();
  ASSERT_EQ(s->placedChests.size(), 4u);
  EXPECT_EQ(s->placedChests[0]->name().rfind("FreeChest", 0), 0u);
  EXPECT_EQ(s->placedChests[1]->name().rfind("Chest", 0), 0u);
  EXPECT_EQ(s->placedChests[2]->name().rfind("Chest", 0), 0u);
  EXPECT_EQ(s->placedChests[3]->name().rfind("FreeChest", 0), 0u);
  for (auto& c : s->placedChests) EXPECT_NEAR(c->transform().forward().y, 1, 1e-4f);  // looks along the normal
  // "no_items": none.
  RunState::hasChallengeModifier = [](const std::string& m) { return m == "no_items" || m == "turbo"; };
  // Both challenges are reported as on, and the result is still no chests, in line with the rule
  // for ChestCount.
  SpawnInteractables* none = Spawner();
  none->chest = s->chest;
  none->SpawnChests();
  EXPECT_TRUE(none->placedChests.empty());
}

TEST_F(PlacementTest, ShrinesAreCountedLoggedAndCursedOnesWaitForTheThirdRun) {
  testsupport::LogCapture log;
  Floor();
  GameObject* cursed = Template("ShrineCursed");
  Template("ShrineMoai");
  StageServices::containsCursedShrine = [cursed](const GameObject& t) { return &t == cursed; };
  // Of the three names, Unknown has no template and is never a choice. That leaves two, and one
  // when the cursed shrine is held back.
  map.shrines = {"ShrineCursed", "ShrineMoai", "Unknown"};
  map.numShrinesMultiplier = 1;
  struct Case {
    float runs;
    int choices;
  } cases[] = {{0, 1}, {2, 1}, {3, 2}};
  for (const Case& c : cases) {
    // The hook refers to c, so it is good for this pass alone; another is installed after the loop
    // before anything spawns again.
    StageServices::lifetimeRuns = [&] { return c.runs; };
    SpawnInteractables* s = Spawner();
    s->SpawnShrines();
    EXPECT_EQ(s->placedShrines.size(), 14u);
    int cursedPlaced = 0;
    for (auto& go : s->placedShrines) {
      cursedPlaced += go->name().rfind("ShrineCursed", 0) == 0;
      EXPECT_NEAR(go->transform().forward().y, 1, 1e-4f);
    }
    // After the third run a cursed shrine is merely possible, since each shrine is picked at
    // random. The number of choices in the log is what shows that it was let in.
    if (c.runs <= 2) EXPECT_EQ(cursedPlaced, 0) << c.runs;
    EXPECT_TRUE(log.Contains("Shrines spawned: map=TestMap, count=14, requested=14, choices=" +
                             std::to_string(c.choices)));
  }
  // No ground: every attempt fails and the line says so.
  StageServices::lifetimeRuns = [] { return 0.0f; };
  // The floor must be gone at once, and the sync takes its collider out of the queries before the
  // next spawner searches for ground.
  engine::DestroyImmediate(GameObject::Find("Floor"));
  engine::Physics::SyncTransforms();
  SpawnInteractables* s = Spawner();
  s->SpawnShrines();
  EXPECT_TRUE(s->placedShrines.empty());
  EXPECT_TRUE(log.Contains("Shrines spawned: map=TestMap, count=0, requested=14, choices=1"));
  // An empty list: nothing and no line.
  map.shrines.clear();
  log.lines.clear();
  Spawner()->SpawnShrines();
  EXPECT_FALSE(log.Contains("Shrines spawned"));
}

TEST_F(PlacementTest, TheQuestObjectStandsTwoAboveItsPointUntilTheBananarangIsDone) {
  Floor();
  GameObject* quest = Template("BananaQuest");
  StageServices::bananaQuestTemplate = [quest] { return quest; };
  SpawnInteractables* s = Spawner();
  s->SpawnOther();
  ASSERT_TRUE(s->placedQuest);
  // The floor's top is at 0, so the height of the object is its distance above the point found.
  EXPECT_NEAR(s->placedQuest->transform().position().y, 2, 1e-3f);
  StageServices::isAchievementDone = [](const std::string& n) { return n == "a_bananarang"; };
  SpawnInteractables* done = Spawner();
  done->SpawnOther();
  EXPECT_FALSE(done->placedQuest);
}

// A rail template: a straight spline along local z at `height`, its render collider a thin wall
// across its middle (so the raised rays pass through it).
GameObject* RailTemplate(const char* name, std::vector<Vector3> points) {
  // The render child is on layer 12, so a test decides through its mask whether rails can block
  // each other. The rail keeps a reference to the wall as its own collider, which lets the
  // position check tell that hit from a foreign one.
  GameObject* t = GameObject::CreateTemplate(name);
  t->SetStatic(true);
  GameObject* render = GameObject::Create("Render", &t->transform());
  render->SetLayer(12);
  auto* rail = render->AddComponent<Rail>();
  rail->splineContainer = engine::Spline::ThroughPoints(points);
  auto* wall = render->AddComponent<engine::BoxCollider>();
  wall->SetSize({3, 3, 0.1f});
  rail->renderCollider = wall;
  return t;
}

TEST_F(PlacementTest, ARailCrossingSomethingIsInvalidItsOwnColliderIsNot) {
  RunState::stageMasks = [] {
    StageMasks m;
    // Bit 12 puts the rail's own wall into the mask on purpose; without it the first check would
    // pass even if own hits were not left out.
    m.whatIsBlockingRails = (1 << 8) | (1 << 9) | (1 << 12);
    return m;
  };
  GameObject* t = RailTemplate("Rail", {{0, 0.2f, -4}, {0, 0.2f, 4}});
  GameObject* rail = engine::Instantiate(*t, Vector3(0, 0, 0), engine::Quaternion::identity);
  rail->SetActive(true);
  Rail* r = rail->GetComponentInChildren<Rail>(true);
  EXPECT_TRUE(r->IsValidPosition());  // the only hit is its own wall
  GameObject* rock = GameObject::Create("Rock");
  rock->SetLayer(9);
  // The rock spans z 2.25 to 2.75 and x -1 to 1, across the rail at x = 0. Moved to x = 5 it spans
  // 4 to 6 and is clear of it.
  rock->transform().SetPosition({0, 0.7f, 2.5f});
  rock->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 0.5f});
  EXPECT_FALSE(r->IsValidPosition());
  rock->transform().SetPosition({5, 0.7f, 2.5f});  // beside the rail
  EXPECT_TRUE(r->IsValidPosition());
}

TEST_F(PlacementTest, ARailPassPlacesUpToFiveAndDestroysTheBlockedOnes) {
  RunState::stageMasks = [] {
    StageMasks m;
    // Rails are left out of this mask, so the five placed close together in the small area do not
    // block one another.
    m.whatIsBlockingRails = (1 << 8) | (1 << 9);
    return m;
  };
  Floor();
  SpawnInteractables* s = Spawner(20);
  s->numRails = 1;
  s->rails = {RailTemplate("RailGood", {{0, 0.3f, -3}, {0, 0.3f, 3}})};
  s->SpawnRails();
  // One pass gives 5 rails. Further down, two passes whose rails all cross the ground destroy 2 x
  // 5 = 10.
  EXPECT_EQ(s->placedRails.size(), 5u);
  EXPECT_EQ(s->railsDestroyed, 0);
  GameObject* parent = GameObject::Find("Rails 0");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->transform().childCount(), 5);
  for (auto& rail : s->placedRails) EXPECT_NEAR(rail->transform().up().y, 1, 1e-4f);  // the ground normal is up
  // A rail that dips into the ground crosses it: every one is destroyed.
  SpawnInteractables* dipping = Spawner(20);
  dipping->numRails = 2;
  // The middle point is 2 below the ground, so the spline goes through the floor's top wherever
  // the rail is put.
  dipping->rails = {RailTemplate("RailDip", {{0, 0.3f, -3}, {0, -2, 0}, {0, 0.3f, 3}})};
  dipping->SpawnRails();
  EXPECT_TRUE(dipping->placedRails.empty());
  EXPECT_EQ(dipping->railsDestroyed, 10);
  // Without ground no attempt places anything.
  engine::DestroyImmediate(GameObject::Find("Floor"));
  engine::Physics::SyncTransforms();
  SpawnInteractables* nothing = Spawner(20);
  nothing->numRails = 3;
  nothing->rails = s->rails;
  nothing->SpawnRails();
  EXPECT_TRUE(nothing->placedRails.empty());
  // With no ground no rail is created at all, so the count of destroyed ones stays at 0; it counts
  // created rails that failed their check, not failed searches.
  EXPECT_EQ(nothing->railsDestroyed, 0);
}

}  // namespace
