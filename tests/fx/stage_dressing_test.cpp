// The quest objects the effect hub places once a stage is generated, and the grave chain's rise.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "fx/effect_manager.h"
#include "fx/shrine_spawn_animation.h"
#include "interactables/interactable_desert_grave.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/run_fixture.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/run_config.h"
#include "world/ground_search.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The floor's layer, the layer's name and the manager's ground masks all use this index. If they
// disagreed, the ground search would miss the floor. As a mask it is 1 << 6, or 64.
constexpr int kGround = 6;

// Tests do not call the hub to place things. They set the map, stage, saves and character, raise
// A_GenerationComplete, and then look for copies of the templates in the scene.
class StageDressingTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    engine::LayerMask::SetLayerName(kGround, "Ground");
    gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = 1 << kGround;
    gm->whatIsGroundAndObjects = 1 << kGround;
    hub = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    // The bounds span 40 by 40 and the floor 60 by 60, both around the origin, so a point picked
    // inside the bounds has ground under it with 10 to spare at each edge.
    MapInfo::SetBounds({-20, -1, -20}, {20, 5, 20});
    for (const char* name : {"Key", "Cage", "Bush", "Bandit", "Boombox", "Present", "Frog1", "Frog2", "Frog3"})
      templates[name] = GameObject::CreateTemplate(name);
    hub->monkeCageKey = templates["Key"];
    hub->monkeCage = templates["Cage"];
    hub->bushQuest = templates["Bush"];
    hub->banditQuest = templates["Bandit"];
    hub->boomboxQuest = templates["Boombox"];
    hub->presentQuest = templates["Present"];
    hub->frogQuest1 = templates["Frog1"];
    hub->frogQuest2 = templates["Frog2"];
    hub->frogQuest3 = templates["Frog3"];
    // Each grave needs both components, because one grave's nextShrine points at the spawn
    // animation of the next. The offset of 2 is how far below its place a grave starts to rise.
    for (int i = 0; i < 3; ++i) {
      GameObject* grave = GameObject::CreateTemplate("Grave" + std::to_string(i));
      grave->AddComponent<InteractableDesertGrave>();
      grave->AddComponent<ShrineSpawnAnimation>()->offset = 2;
      hub->desertGraves.push_back(grave);
    }
    registry = std::make_unique<testsupport::TestRegistry>();
    auto boombox = std::make_shared<MyAchievement>();
    boombox->internalName = "a_boombox";
    // The target of 3 goes with the three boomboxes expected in the table below.
    boombox->targetValue = 3;
    registry->data.achievementsData.emplace("a_boombox", boombox);
    saves = std::make_unique<testsupport::TestSaves>();
    CharacterMenu::selectedCharacter = ECharacter::Fox;
  }
  // The map, run config and selected character are statics and would leak into the next test.
  // Saves and registry go in the reverse of the order they were made, before the base fixture.
  void TearDown() override {
    MapController::currentMap.reset();
    MapController::runConfig.reset();
    CharacterMenu::selectedCharacter = ECharacter::Fox;
    saves.reset();
    registry.reset();
    RunTest::TearDown();
  }

  void Floor(bool present = true) {
    if (!present) return;
    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(kGround);
    floor->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
    // A box 1 high centred at -0.5 has its top at y = 0, the height that the placement checks
    // count from.
    floor->transform().SetPosition({0, -0.5f, 0});
    // No frame runs between building the floor and the search, so the new pose is handed to
    // physics here.
    engine::Physics::SyncTransforms();
  }
  void OnMap(EMap kind, int stage = 0) {
    auto map = std::make_shared<MapData>();
    map->eMap = kind;
    MapController::currentMap = map;
    MapController::index = stage;
  }
  // Needs save data: once `saves` is reset this would dereference null, which is why the case
  // without save data lists no achievements.
  void Done(const char* achievement) { saves->saves.progression->achievements.Add(achievement); }
  // Copies of each template in the scene.
  std::map<std::string, std::vector<GameObject*>> Placed() {
    // Names are matched by prefix, so a copy may carry a suffix. Inactive objects are included,
    // since the later graves start switched off. Templates are left out by address, and the
    // graves, which are not in `templates`, by isTemplate().
    std::map<std::string, std::vector<GameObject*>> out;
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>(true))
      for (const auto& [name, tpl] : templates)
        if (t->name().rfind(name, 0) == 0 && &t->gameObject() != tpl) out[name].push_back(&t->gameObject());
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>(true))
      if (t->name().rfind("Grave", 0) == 0 && !t->gameObject().isTemplate()) out["Grave"].push_back(&t->gameObject());
    return out;
  }
  // The map is sorted and has no entry for a name without copies, so the text is alphabetical and
  // lists only what was placed. Three boomboxes read "Boomboxx3 ", and an empty string means
  // nothing was placed.
  std::string Summary() {
    std::string s;
    for (const auto& [name, list] : Placed()) s += name + "x" + std::to_string(list.size()) + " ";
    return s;
  }

  GameManager* gm = nullptr;
  EffectManager* hub = nullptr;
  std::map<std::string, GameObject*> templates;
  std::unique_ptr<testsupport::TestRegistry> registry;
  std::unique_ptr<testsupport::TestSaves> saves;
};

TEST_F(StageDressingTest, WhichObjectsAMapGetsByStageSaveDataAndAchievements) {
  struct Case {
    const char* what;
    EMap map;
    int stage;
    bool saveData;
    std::vector<const char*> done;
    const char* expected;
  };
  // The stage picks the frog: 0, 1 and 2 give Frog1, Frog2 and Frog3, and 3 gives none. A finished
  // achievement removes its own objects, a_monke both key and cage. Without save data those
  // objects are missing too, while bush and frog remain.
  const Case cases[] = {
      {"forest, nothing done", EMap::Forest, 0, true, {}, "Boomboxx3 Bushx1 Cagex1 Frog1x1 Keyx1 Presentx1 "},
      {"forest, monke done", EMap::Forest, 1, true, {"a_monke"}, "Boomboxx3 Bushx1 Frog2x1 Presentx1 "},
      {"forest, all done, stage 3", EMap::Forest, 3, true, {"a_monke", "a_boombox", "a_santaHat"}, "Bushx1 "},
      {"forest without save data", EMap::Forest, 2, false, {}, "Bushx1 Frog3x1 "},
      {"desert", EMap::Desert, 0, true, {}, "Banditx1 "},
      {"another map", EMap::Graveyard, 0, true, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Floor();
    OnMap(c.map, c.stage);
    if (!c.saveData) saves.reset();
    for (const char* a : c.done) Done(a);
    MapGenerationController::A_GenerationComplete.Raise();
    EXPECT_EQ(Summary(), c.expected);
    // Each case gets a fresh scene. Ending on SetUp keeps the calls paired, as the test framework
    // runs one more TearDown after the body.
    TearDown();
    SetUp();
  }
}

TEST_F(StageDressingTest, PlacementsKeyCageBanditPresentAndTheFailedSearch) {
  Floor();
  OnMap(EMap::Forest);
  // The turn makes the template's rotation differ from the identity, so a copy placed without it
  // would be noticed.
  templates["Key"]->transform().SetRotation(engine::Quaternion::Euler(0, 45, 0));
  MapGenerationController::A_GenerationComplete.Raise();
  auto placed = Placed();
  ASSERT_EQ(placed["Key"].size(), 1u);
  ASSERT_EQ(placed["Cage"].size(), 1u);
  GameObject* key = placed["Key"][0];
  EXPECT_NEAR(key->transform().position().y, 2, 1e-3f) << "2 above its point on the floor";
  EXPECT_EQ(key->transform().rotation(), engine::Quaternion::Euler(0, 45, 0)) << "the template's rotation";
  GameObject* cage = placed["Cage"][0];
  Vector3 toCentre = MapInfo::mapCenter - cage->transform().position();
  // Only the horizontal direction counts; a height difference would tilt the cage.
  toCentre.y = 0;
  // The right-hand factor acts first: the model is tipped by -90 degrees about x, then turned
  // towards the centre.
  const engine::Quaternion expected =
      engine::Quaternion::LookRotation(toCentre.normalized(), Vector3::up) * engine::Quaternion::Euler(-90, 0, 0);
  // Comparing the angle avoids a false mismatch, since a quaternion and its negative are the same
  // rotation.
  EXPECT_LT(engine::Quaternion::Angle(cage->transform().rotation(), expected), 0.01f);
  ASSERT_EQ(placed["Present"].size(), 1u);
  EXPECT_NEAR((placed["Present"][0]->transform().forward() - Vector3::up).magnitude(), 0, 1e-4f)
      << "along the floor's normal";

  // No ground at all: everything lands on the no-position marker.
  TearDown();
  SetUp();
  OnMap(EMap::Desert);
  MapGenerationController::A_GenerationComplete.Raise();
  placed = Placed();
  ASSERT_EQ(placed["Bandit"].size(), 1u);
  EXPECT_EQ(placed["Bandit"][0]->transform().position(), GroundSearch::INVALID_POS);
}

TEST_F(StageDressingTest, TheGraveChainRisesOneGraveAfterAnother) {
  Floor();
  OnMap(EMap::Desert);
  auto config = std::make_shared<RunConfig>();
  // The test keeps its own pointer to the shared config, so changing the tier in the loop changes
  // what the hub reads.
  MapController::runConfig = config;
  struct Case {
    ECharacter character;
    int tier;
    bool graves;
  };
  // Both conditions are needed: the character alone at tier 0 and the tier alone with Fox give no
  // graves. The scene is not cleared between rows, so the row that places graves has to come last.
  for (Case c : {Case{ECharacter::Zoraziv, 0, false}, Case{ECharacter::Fox, 2, false}, Case{ECharacter::Zoraziv, 1, true}}) {
    SCOPED_TRACE(c.tier);
    CharacterMenu::selectedCharacter = c.character;
    config->mapTierIndex = c.tier;
    MapGenerationController::A_GenerationComplete.Raise();
    EXPECT_EQ(Placed()["Grave"].size(), c.graves ? 3u : 0u);
  }
  std::vector<GameObject*> graves = Placed()["Grave"];
  // The search promises no order, so the graves are sorted by the digit at the end of their names.
  std::sort(graves.begin(), graves.end(), [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
  ASSERT_EQ(graves.size(), 3u);
  EXPECT_TRUE(graves[0]->activeSelf());
  EXPECT_FALSE(graves[1]->activeSelf());
  EXPECT_FALSE(graves[2]->activeSelf());
  auto* first = graves[0]->GetComponent<InteractableDesertGrave>();
  auto* second = graves[1]->GetComponent<InteractableDesertGrave>();
  // The links lead to the placed copies, not to the templates they were made from.
  EXPECT_EQ(first->nextShrine.get(), graves[1]->GetComponent<ShrineSpawnAnimation>());
  EXPECT_EQ(second->nextShrine.get(), graves[2]->GetComponent<ShrineSpawnAnimation>());
  EXPECT_EQ(graves[2]->GetComponent<InteractableDesertGrave>()->nextShrine.get(), nullptr) << "the last has none";

  // The first's boss falling raises the second from 2 below its place over 3 s of game time.
  const Vector3 place = graves[1]->transform().position();
  EXPECT_TRUE(first->Interact());
  EXPECT_FALSE(first->Interact()) << "once";
  EXPECT_FALSE(graves[1]->activeSelf()) << "not before the first's boss is gone";
  first->OnBossDied();
  ASSERT_TRUE(graves[1]->activeSelf());
  EXPECT_NEAR((graves[1]->transform().position() - (place - Vector3(0, 2, 0))).magnitude(), 0, 1e-4f);
  // 75 frames of 0.02 s are half of the 3 s, leaving the grave about 0.27 below its place. One
  // frame moves it by about 0.008 there, so the tolerance of 0.02 allows for a frame more or less.
  engine::Engine::RunFrames(75, 1.0 / 50);  // 1.5 s: OutCirc(0.5) = 0.866
  EXPECT_NEAR(graves[1]->transform().position().y, place.y - 2 + 2 * 0.8660254f, 2e-2f);
  MyTime::Pause();
  const float held = graves[1]->transform().position().y;
  engine::Engine::RunFrames(50, 1.0 / 50);
  EXPECT_FLOAT_EQ(graves[1]->transform().position().y, held) << "frozen while paused";
  MyTime::Unpause();
  // 2 s is more than the 1.5 s left, so the grave must also stop at its place and not go past it.
  engine::Engine::RunFrames(100, 1.0 / 50);
  EXPECT_NEAR((graves[1]->transform().position() - place).magnitude(), 0, 1e-4f) << "ends at its place";
}

TEST_F(StageDressingTest, TheSameSeedDressesTheSameWay) {
  auto dress = [&] {
    Floor();
    OnMap(EMap::Forest);
    // Seeding comes right before the event, so random numbers drawn while building the scene
    // cannot shift the placements.
    engine::Random::InitState(1234);
    MapGenerationController::A_GenerationComplete.Raise();
    std::vector<std::string> record;
    for (const auto& [name, list] : Placed())
      for (GameObject* go : list) {
        const Vector3 p = go->transform().position();
        const engine::Quaternion q = go->transform().rotation();
        record.push_back(engine::Format("{0} {1} {2} {3} {4} {5} {6} {7}", name, p.x, p.y, p.z, q.x, q.y, q.z, q.w));
      }
    TearDown();
    SetUp();
    return record;
  };
  const std::vector<std::string> first = dress();
  // Three boomboxes and one each of bush, cage, Frog1, key and present make 8.
  EXPECT_EQ(first.size(), 8u);
  // dress() rebuilds the fixture before it returns, so this run starts from an equally empty
  // scene. The records hold position and rotation as well as names.
  EXPECT_EQ(dress(), first);
}

}  // namespace
