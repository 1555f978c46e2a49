// The final-boss arena's builder: it dresses the arena for the map and stage as it is created
// (ground material, grass only when the stage has it, the collider box, the stage box, fog 0.005),
// draws no random number, and later creates the started spawn portal facing back along the spawn.
#include "world/map_generation_final_boss.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data/map_data.h"
#include "engine/random/random.h"
#include "support/run_fixture.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"
#include "world/spawn_player_portal.h"
#include "world/stage_assets.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_objects.h"
#include "world/stage_services.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The fixture supplies the map, the stage and the services the builder asks for, and records what
// the builder does with them. Tests change the stage's fields first and then call Build, because
// the builder reads them during that call.
class FinalBossBuilderTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // The material names used by the map and the stage below must exist in this document, and it
    // must load, or the builder would have nothing to look them up in.
    const std::string doc =
        R"({"tiles": {"flatTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]},
        {"direction": [0, 1]}, {"direction": [0, -1]}]}, "slopeTile": {"edges": [{"direction": [1, 0]},
        {"direction": [-1, 0]}, {"direction": [0, 1], "offsetHeight": 1}, {"direction": [0, -1]}]},
        "ceilingTile": {"edges": [{"direction": [1, 0]}, {"direction": [-1, 0]}, {"direction": [0, 1]},
        {"direction": [0, -1]}]}, "wallLeftCross": {"cross": true}},
        "materials": {"Arena": {"color": "#FF0000"}, "Blades": {"color": "#00FF00"}}})";
    ASSERT_TRUE(StageAssets::LoadText(doc, {}));
    map.finalStageMaterial = "Arena";
    // This differs from the 0.005 the arena must end up with, so a builder that copied the stage's
    // value would be noticed.
    stage.fogIntensity = 0.02f;
    stage.grassMaterial = "Blades";
    stage.grassPerChunk = 300;
    StageServices::currentMap = [this] { return &map; };
    StageServices::currentStage = [this] { return &stage; };
    StageServices::createInstances = [this] { ++instances; };
    StageServices::setMinimapMesh = [this](engine::Mesh* mesh, engine::Color) {
      minimapMesh = mesh;
      // The bounds are read at the moment of the call. The recorded pair is therefore right only
      // if the builder sets the bounds before it hands over the minimap mesh.
      minimapRange = {MapInfo::mapBoundsLower.y, MapInfo::mapBoundsUpper.y};
    };
    generationEvents = 0;
    t1 = MapGenerationController::A_PreGeneration.AddLambda([this] { ++generationEvents; });
    t2 = MapGenerationController::A_GenerationComplete.AddLambda([this] { ++generationEvents; });
  }
  void TearDown() override {
    // The events are static and their listeners capture this fixture, so both must be removed
    // before it goes. The services hold such captures too, which is why they are reset next.
    MapGenerationController::A_PreGeneration.RemoveToken(t1);
    MapGenerationController::A_GenerationComplete.RemoveToken(t2);
    StageServices::Reset();
    StageAssets::Clear();
    RunTest::TearDown();
  }

  // The arena's parts, then the builder activated: it builds inside that call.
  MapGenerationFinalBoss* Build() {
    // The builder works as soon as it wakes, so it is kept inactive until all of its parts are
    // assigned.
    GameObject* go = GameObject::Create("MapGenerationFinalBoss");
    go->SetActive(false);
    auto* b = go->AddComponent<MapGenerationFinalBoss>();
    GameObject* spawn = GameObject::Create("Spawn");
    spawn->transform().SetPositionAndRotation({3, 0, -70}, engine::Quaternion::Euler(0, 90, 0));
    b->spawnTransform = &spawn->transform();
    GameObject* grassObject = GameObject::Create("Grass");
    // The grass starts switched off, so finding it active later shows that the builder turned it
    // on.
    grassObject->SetActive(false);
    b->grassRenderer = grassObject->AddComponent<GrassChunkManager>();
    box = GameObject::Create("WorldCollider");
    b->colliderBox = box;
    GameObject* ground = GameObject::Create("Arena");
    b->worldMeshFilter = ground->AddComponent<engine::MeshFilter>();
    b->worldMeshFilter->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
    b->worldMeshRenderer = ground->AddComponent<engine::MeshRenderer>();
    b->renderersForMaterial.emplace_back(GameObject::Create("Rim")->AddComponent<engine::MeshRenderer>());
    // A template is not a live object of the scene, so a search finds no portal until Spawn makes
    // one from it.
    GameObject* portal = GameObject::CreateTemplate("SpawnPortal");
    portal->AddComponent<SpawnPlayerPortal>();
    b->spawnPortal = portal;
    go->SetActive(true);
    return b;
  }

  MapData map;
  StageData stage;
  GameObject* box = nullptr;
  int instances = 0, generationEvents = 0;
  engine::Mesh* minimapMesh = nullptr;
  std::pair<float, float> minimapRange{0, 0};
  engine::Event<>::Token t1{}, t2{};
};

TEST_F(FinalBossBuilderTest, TheBuildDressesTheArenaWithinItsCreationWithoutEventsOrRandomDraws) {
  // These stand for values left by an earlier stage; the checks below expect them unchanged.
  MapInfo::mapCenter = {5, 6, 7};
  MapInfo::mapSize = {100, 20, 100};
  engine::Random::InitState(11);
  // The first number after the seed is noted and the seed is set again. If the build drew even one
  // number, the draw after it would be the second of the sequence and would differ from this one.
  const uint32_t before = engine::Random::Range(0, 1 << 30);
  engine::Random::InitState(11);
  MapGenerationFinalBoss* b = Build();
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), before) << "no random number drawn";
  EXPECT_EQ(instances, 1);
  EXPECT_EQ(generationEvents, 0) << "none of the generator's events";
  EXPECT_EQ(b->worldMeshRenderer->sharedMaterial()->name(), "Arena");
  EXPECT_EQ(b->renderersForMaterial[0]->sharedMaterial()->name(), "Arena");
  EXPECT_TRUE(b->grassRenderer->gameObject().activeSelf());
  EXPECT_EQ(b->grassRenderer->grassPerChunk, 300);
  EXPECT_LT((box->transform().position() - Vector3(0, -155, 0)).magnitude(), 1e-4f);
  EXPECT_LT((box->transform().localScale() - Vector3(300, 500, 300)).magnitude(), 1e-4f);
  // The box reaches 150 each way from the origin, and enemies are given up 10 below its floor, at
  // -160.
  EXPECT_EQ(MapInfo::mapBoundsLower, Vector3(-150, -150, -150));
  EXPECT_EQ(MapInfo::mapBoundsUpper, Vector3(150, 150, 150));
  EXPECT_EQ(MapInfo::mapCenter, Vector3(5, 6, 7)) << "centre and size stay the last stage's";
  EXPECT_EQ(MapInfo::mapSize, Vector3(100, 20, 100));
  EXPECT_EQ(MapInfo::DespawnEnemyHeight(), -160);
  EXPECT_EQ(minimapMesh, b->worldMeshFilter->sharedMesh.get());
  EXPECT_EQ(minimapRange, (std::pair<float, float>{-150, 150}));
  EXPECT_TRUE(engine::RenderSettings::fog);
  // The fog setting is static, so it is read from the engine and not from the builder. The stage's
  // 0.02 only decides that there is fog at all.
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, 0.005f) << "whatever the stage's own fog";
}

// Each of the first two rows lacks one of the two conditions, and the last has both with the
// smallest count that works. The fog is 0 in all three rows, so it must stay off with grass as
// well as without.
TEST_F(FinalBossBuilderTest, GrassNeedsAMaterialAndAtLeastOneBladeAndFogStaysOffWithoutTheStagesFog) {
  struct Row {
    const char* sentence;
    std::string material;
    int perChunk;
    bool grass;
  } rows[] = {
      {"no blades", "Blades", 0, false}, {"no material", "", 500, false}, {"one blade", "Blades", 1, true}};
  for (const Row& row : rows) {
    stage.grassMaterial = row.material;
    stage.grassPerChunk = row.perChunk;
    stage.fogIntensity = 0;
    // Each row gets an arena of its own, because the builder reads the stage only while it is
    // being activated.
    MapGenerationFinalBoss* b = Build();
    EXPECT_EQ(b->grassRenderer->gameObject().activeSelf(), row.grass) << row.sentence;
    EXPECT_FALSE(engine::RenderSettings::fog) << row.sentence;
  }
}

TEST_F(FinalBossBuilderTest, SpawnMakesOneStartedPortalAtTheSpawnFacingBack) {
  MapGenerationFinalBoss* b = Build();
  // Creating the arena and bringing the player are separate steps: the portal must wait for the
  // call to Spawn.
  EXPECT_TRUE(engine::FindObjectsOfType<SpawnPlayerPortal>().empty()) << "the build makes no portal";
  GameObject* portal = b->Spawn();
  ASSERT_NE(portal, nullptr);
  EXPECT_TRUE(portal->activeSelf());
  EXPECT_LT((portal->transform().position() - Vector3(3, 0, -70)).magnitude(), 1e-4f);
  // The spawn is turned 90 degrees about the vertical, so its forward is (1, 0, 0), and a portal
  // that faces back looks along (-1, 0, 0).
  EXPECT_LT((portal->transform().forward() - Vector3(-1, 0, 0)).magnitude(), 1e-4f)
      << "looking along -spawnDirection";
  auto* p = portal->GetComponent<SpawnPlayerPortal>();
  ASSERT_NE(p, nullptr);
  // No frame has run since Spawn, so the portal must have been started inside that call.
  EXPECT_TRUE(p->open) << "started: it opens and brings the player";
}

}  // namespace
