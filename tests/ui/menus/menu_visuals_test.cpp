// Dressing the menu's landscape as the chosen map.
#include "ui/menus/menu_visuals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/menus/run_config.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_objects.h"

namespace {

// Sets up four maps and a MenuVisuals with all its scene pieces, and replaces the lookups for
// materials, templates and clips with hooks that hand out the fixture's own objects. Tests
// activate the object or pass it a run configuration, then read back the visible backgrounds, the
// render settings and the names that were asked for.
class MenuVisualsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Fog settings are global to the engine, so values from an earlier test are cleared before
    // anything is dressed.
    engine::RenderSettings::Reset();
    forest = registry.AddMap(EMap::Forest, 2);
    desert = registry.AddMap(EMap::Desert, 1);
    graveyard = registry.AddMap(EMap::Graveyard, 1);
    hell = registry.AddMap(EMap::Hell, 1);
    forest->ambience = "forest_ambience";
    desert->ambience = "desert_wind";
    hell->ambience = "hell_rumble";
    graveyard->ambience = "graveyard_night";
    // All stages share one fog intensity, so a difference in the resulting density comes from the
    // map and not from its stage data.
    for (auto& m : {forest, desert, graveyard, hell})
      for (auto& s : *m->stages) {
        s->fogIntensity = 0.02f;
        s->triplanarMaterial = s->name + "_ground";
        s->particles = "Motes";
      }
    (*forest->stages)[0]->grassMaterial = "grass";
    (*forest->stages)[0]->grassPerChunk = 300;
    // The hook reads the fixture's members when it is called, so it may be set before the
    // materials exist; they are created below, ahead of the first dressing. Any name other than
    // grass gets the ground material.
    DataServices::findMaterial = [this](std::string_view name) {
      materialsAsked.emplace_back(name);
      return name == "grass" ? grass : ground;
    };
    DataServices::findTemplate = [this](std::string_view) { return motes; };
    // Each dressing asks for one ambience clip, so the length of clipsAsked counts the dressings.
    // Returning null is enough, as loop and volume are set without a clip.
    MenuVisuals::findClip = [this](std::string_view name) {
      clipsAsked.emplace_back(name);
      return static_cast<engine::AudioClip*>(nullptr);
    };
    ground = engine::Material::Create("Quillrun/Standard");
    grass = engine::Material::Create("Quillrun/Standard");
    motes = engine::GameObject::Create("MotesTemplate");
    motes->SetActive(false);

    engine::GameObject* root = engine::GameObject::Create("MenuScenery");
    // Kept inactive while the fields are filled in. Each test activates it once the scene is
    // complete.
    root->SetActive(false);
    visuals = root->AddComponent<MenuVisuals>();
    auto piece = [&](const char* n) { return engine::GameObject::Create(n, &root->transform()); };
    engine::GameObject* terrain = piece("Terrain");
    terrain->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Plane);
    visuals->terrain = terrain->AddComponent<engine::MeshRenderer>();
    engine::GameObject* grassGo = piece("Grass");
    // The grass starts switched off, so finding it active later shows that the dressing turned it
    // on.
    grassGo->SetActive(false);
    visuals->grassRenderer = grassGo->AddComponent<GrassChunkManager>();
    visuals->general = piece("general");
    visuals->dungeon = piece("dungeon");
    visuals->forestBg = piece("forestBg");
    visuals->desertBg = piece("desertBg");
    visuals->camera = &piece("Camera")->transform();
    visuals->sunLight = piece("Sun")->AddComponent<engine::Light>();
    visuals->ambience = piece("Ambience")->AddComponent<engine::AudioSource>();
    // The map and stage used at the start, before any run configuration has been chosen.
    visuals->defaultMapVisuals = forest;
    visuals->defaultStageVisuals = (*forest->stages)[0];
  }
  void TearDown() override {
    DataServices::findMaterial = nullptr;
    DataServices::findTemplate = nullptr;
    // The clip hook gets the engine's own lookup back, where the two service hooks are simply
    // emptied.
    MenuVisuals::findClip = [](std::string_view n) { return engine::AudioClip::Find(n); };
    EngineTest::TearDown();
  }
  // Names come out in the fixed order general, dungeon, forestBg, desertBg, so a test can compare
  // the whole list and also catch a background that was left on.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (auto* h : {&visuals->general, &visuals->dungeon, &visuals->forestBg, &visuals->desertBg})
      if ((*h)->activeSelf()) out.push_back((*h)->name());
    return out;
  }
  // The stage index must lie within the map's list: the forest has two stages, the others one.
  RunConfig Config(const std::shared_ptr<MapData>& map, int stage = 0) {
    RunConfig c;
    c.mapData = map;
    c.stageData = (*map->stages)[static_cast<std::size_t>(stage)];
    return c;
  }

  testsupport::TestRegistry registry;
  std::shared_ptr<MapData> forest, desert, graveyard, hell;
  engine::Material *ground = nullptr, *grass = nullptr;
  engine::GameObject* motes = nullptr;
  MenuVisuals* visuals = nullptr;
  std::vector<std::string> materialsAsked, clipsAsked;
};

TEST_F(MenuVisualsTest, StartDressesAsForestAndAgainAQuarterSecondLater) {
  visuals->gameObject().SetActive(true);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"forestBg"});
  // The stage's 0.02 scaled by 0.35.
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, 0.007f);
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_EQ(visuals->terrain->sharedMaterial(), ground);
  EXPECT_TRUE(visuals->grassRenderer->gameObject().activeSelf());
  EXPECT_EQ(visuals->grassRenderer->grassPerChunk, 300);
  EXPECT_EQ(visuals->grassRenderer->grassMaterial.get(), grass);
  ASSERT_NE(visuals->particles.get(), nullptr);
  EXPECT_EQ(visuals->particles->transform().parent(), visuals->camera.get()) << "the particles ride with the camera";
  EXPECT_TRUE(visuals->ambience->loop);
  EXPECT_FLOAT_EQ(visuals->ambience->volume, 0.3f);
  EXPECT_EQ(clipsAsked, std::vector<std::string>{"forest_ambience"});
  engine::Engine::RunFrames(10);  // 0.17 s
  EXPECT_EQ(clipsAsked.size(), 1u);
  // Together with the first frame and the ten above this makes 17 frames, or 0.28 s. The 11 before
  // it came to 0.18 s, short of the quarter second.
  engine::Engine::RunFrames(6);  // past 0.25 s
  EXPECT_EQ(clipsAsked.size(), 2u) << "dressed once more";
}

TEST_F(MenuVisualsTest, EachMapGetsItsBackgroundFogAndAmbience) {
  visuals->gameObject().SetActive(true);
  // 20 frames are 0.33 s, so the delayed second dressing is over and cannot overwrite a case
  // below.
  engine::Engine::RunFrames(20);
  struct Case {
    std::shared_ptr<MapData> map;
    std::vector<std::string> shown;
    float fog, volume;
    std::string clip;
  };
  // The order matters: the forest is already up from the start and would be skipped if it came
  // first. The desert has thinner fog, 0.24 of the stage's 0.02 against 0.35 elsewhere. The
  // graveyard plays ambience_crypt at 0.45 in place of the clip named in its map data.
  const Case cases[] = {
      {desert, {"desertBg"}, 0.0048f, 0.3f, "desert_wind"},
      {graveyard, {"dungeon"}, 0.007f, 0.45f, "ambience_crypt"},
      {hell, {"general"}, 0.007f, 0.3f, "hell_rumble"},
      {forest, {"forestBg"}, 0.007f, 0.3f, "forest_ambience"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    RunConfig config = Config(c.map);
    visuals->OnRunConfigChanged(&config);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, c.fog);
    EXPECT_FLOAT_EQ(visuals->ambience->volume, c.volume);
    EXPECT_EQ(clipsAsked.back(), c.clip);
    EXPECT_EQ(visuals->currentStageData, config.stageData);
  }
  // The same stage again does not dress the scene; the previous particles went with each dressing.
  const std::size_t asked = clipsAsked.size();
  // A new configuration object with the stage already on show: what counts is the stage, not which
  // configuration carries it.
  RunConfig again = Config(forest);
  visuals->OnRunConfigChanged(&again);
  EXPECT_EQ(clipsAsked.size(), asked);
  // The frame gives objects destroyed during the dressings time to leave the camera's children
  // before they are counted.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(visuals->camera->childCount(), 1) << "one set of particles at a time";
  // A map without data, or no stage, changes nothing.
  RunConfig empty;
  visuals->OnRunConfigChanged(&empty);
  // A valid stage and the desert's map value do not help without map data; the forest from the
  // last case stays up.
  visuals->Set(nullptr, (*desert->stages)[0], EMap::Desert);
  EXPECT_EQ(Shown(), std::vector<std::string>{"forestBg"});
}

}  // namespace
