// Content map builds over the shipped Forest and Desert: the recipe and template checks, the
// stretched timelines, the material copies made once and taken by name, the decorations added to
// chosen stages, and that neither a build nor its disposal ever changes the template.
#include "mods/content/vantrelo_map_builds.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "core/data/data_manager.h"
#include "engine/render/render.h"
#include "world/stage_assets.h"

namespace {

const std::string kContent = std::string(QUILLRUN_SOURCE_DIR) + "/content";

// Everything of a map and its stages that a build could touch, with the records its names find.
std::string Snapshot(const MapData& map) {
  std::ostringstream s;
  s << map.GetName() << " " << map.stageDuration << " " << map.icon << " " << static_cast<int>(map.eMap)
    << "\n";
  // Stages refer to most of their parts by name, so comparing names alone would miss a record
  // edited in place. The values found through those names are therefore written out as well.
  for (const auto& stage : *map.stages) {
    s << stage->name << " mp=" << stage->mapParameters << " tri=" << stage->triplanarMaterial
      << " ro=" << stage->randomMapObjects << " terrain=" << stage->proceduralTerrainData
      << " noise=" << stage->proceduralNoiseData << " scale=" << stage->proceduralMapScale
      << " challenges=" << stage->challenges.size() << " fill=" << stage->m_fillMiddle << ","
      << stage->m_fillTop << "," << stage->m_fillMiddleEdge << "," << stage->m_fillTopEdge << ","
      << stage->m_stairs << " flat=";
    for (const auto& m : stage->flatMaterials) s << m << ",";
    const StageTimeline& t = *stage->stageTimeline;
    s << " t=" << t.stageTime << "/" << t.checkNewEnemyInterval;
    for (const auto& e : t.events) s << " " << e.timeMinutes << ":" << e.duration;
    // A name that finds nothing adds no text, so a record that vanished also makes two snapshots
    // differ.
    if (const auto* p = StageAssets::FindMapParameters(stage->mapParameters))
      s << " size=" << p->size << " vol=" << p->volatility << " bias=" << p->flatMapBias;
    if (const auto* tr = StageAssets::FindTerrain(stage->proceduralTerrainData))
      s << " height=" << tr->heightMultiplier;
    if (const auto* n = StageAssets::FindNoise(stage->proceduralNoiseData))
      s << " noiseScale=" << n->noiseScale;
    if (const auto* ro = StageAssets::FindRandomObjects(stage->randomMapObjects))
      s << " objects=" << ro->size();
    // Textures are written as pointers, which makes this a test of identity: the same texture
    // object has to be in the slot. It holds because both snapshots are taken within one test.
    if (engine::Material* m = StageAssets::FindMaterial(stage->triplanarMaterial))
      s << " side=" << m->GetTexture("_MainTexSide") << " main=" << m->GetTexture("_MainTex");
    s << "\n";
  }
  return s.str();
}

// The pixels don't matter, since tests only compare the pointer to see which texture a material
// holds. Returns null when creation fails.
engine::Texture2D* MakeTexture() {
  auto t = engine::Texture2D::Create(2, 2);
  return t ? *t : nullptr;
}

// Loads the shipped content anew for each test and keeps text snapshots of both templates, which
// TearDown compares again. A test that stores its build in tileBuild or meshBuild has it disposed
// here; a build kept in a local variable must be disposed by the test itself, or the copy count at
// the end is not zero.
class MapBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded shaders outlast a test, so the directory is read only when the triplanar shader is
    // not there yet.
    if (!engine::Shader::Find("Quillrun/Triplanar"))
      ASSERT_TRUE(engine::Shader::LoadDirectory(kContent + "/shaders"));
    ASSERT_TRUE(data.LoadContent(kContent));
    // The stage assets are loaded for the maps that LoadContent has just filled in, so this call
    // has to follow it.
    ASSERT_TRUE(StageAssets::Load(kContent, data.maps));
    ASSERT_TRUE(data.Load());
    forest = data.GetMap(EMap::Forest);
    desert = data.GetMap(EMap::Desert);
    ASSERT_TRUE(forest && desert);
    // Taken before any build exists, so that every later change to a template is caught.
    forestBefore = Snapshot(*forest);
    desertBefore = Snapshot(*desert);
    ground = MakeTexture();
    wall = MakeTexture();
    // Both recipes are valid as they stand, and tests change one value at a time. The templates'
    // stages last 600 s, so 900 s stretches the tile map by 1.5 while the mesh map keeps its
    // length.
    tile.name = "Grove";
    tile.description = "A quiet grove.";
    tile.tileGridSize = 10;
    tile.volatility = 1;
    tile.stageDuration = 900;
    mesh.name = "Dunes";
    mesh.description = "Sand.";
    mesh.noiseScale = 40;
    mesh.heightMultiplier = 4;
    mesh.mapScale = 1;
    mesh.stageDuration = 600;
  }
  void TearDown() override {
    // Whatever happened, the templates are as they were.
    EXPECT_EQ(Snapshot(*forest), forestBefore);
    EXPECT_EQ(Snapshot(*desert), desertBefore);
    // The builds go before the two textures, because their material copies may still hold them,
    // and before Clear, so that the copy count shows what Dispose itself removed.
    if (tileBuild) tileBuild->Dispose();
    if (meshBuild) meshBuild->Dispose();
    EXPECT_EQ(StageAssets::CopyCount(), 0) << "every copy goes with its build";
    engine::DestroyAsset(ground);
    engine::DestroyAsset(wall);
    StageAssets::Clear();
  }
  // The message a build throws, or "" when it builds.
  template <class F>
  static std::string Refusal(F&& f) {
    // Only MapBuildError counts as a refusal. Any other exception passes through and fails the
    // test, so an unexpected error can't be taken for a refusal.
    try {
      f();
    } catch (const MapBuildError& e) {
      return e.what();
    }
    return "";
  }

  DataManager data;
  std::shared_ptr<MapData> forest, desert;
  std::string forestBefore, desertBefore;
  engine::Texture2D* ground = nullptr;
  engine::Texture2D* wall = nullptr;
  VantreloProceduralMapRecipe tile;
  VantreloMeshMapRecipe mesh;
  std::unique_ptr<VantreloProceduralMapBuild> tileBuild;
  std::unique_ptr<VantreloMeshMapBuild> meshBuild;
};

TEST_F(MapBuildTest, ATileMapOf900SecondsStretchesEveryTimelineOfItsTemplateBy1Point5) {
  tileBuild = VantreloProceduralMapBuild::Create(forest.get(), &tile, "grove/icon.png", nullptr, nullptr);
  // The built map carries the recipe's name, icon and duration, while its music and enemy pool
  // come from the template. Its own id stays None, so the enemy pool has to be named separately in
  // enemyPoolMap.
  const VantreloExternalMapData& map = *tileBuild->Map;
  EXPECT_TRUE(map.isEnabled);
  EXPECT_EQ(map.GetName(), "Grove");
  EXPECT_EQ(map.icon, "grove/icon.png");
  EXPECT_EQ(map.mapIconBig, "grove/icon.png");
  EXPECT_EQ(map.enemyPoolMap, EMap::Forest);
  EXPECT_EQ(map.eMap, EMap::None) << "the registry gives the id";
  EXPECT_EQ(map.achievementRequirement, nullptr);
  EXPECT_EQ(map.stageDuration, 900);
  EXPECT_EQ(map.musicTracks, forest->musicTracks);
  EXPECT_EQ(map.mapType, EMapType::Tiles);
  ASSERT_EQ(map.stages->size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    const StageData& from = *(*forest->stages)[j];
    const StageData& stage = *(*map.stages)[j];
    EXPECT_NE(&stage, &from);
    EXPECT_EQ(stage.name, from.name) << "tile templates are found by the stage's name";
    EXPECT_TRUE(stage.challenges.empty());
    // A copied stage would still point to the template's timeline, and stretching that one would
    // alter the shipped map. The check is fatal because the comparisons below would mean nothing
    // on a shared timeline.
    ASSERT_NE(stage.stageTimeline, from.stageTimeline) << "the timeline is the copy's own";
    const StageTimeline& t = *stage.stageTimeline;
    const StageTimeline& o = *from.stageTimeline;
    ASSERT_EQ(o.stageTime, 600);
    EXPECT_FLOAT_EQ(t.stageTime, 900);
    EXPECT_FLOAT_EQ(t.checkNewEnemyInterval, o.checkNewEnemyInterval * 1.5f);
    ASSERT_EQ(t.events.size(), o.events.size());
    // Without events the loop below would pass without checking anything.
    ASSERT_FALSE(o.events.empty());
    for (std::size_t k = 0; k < t.events.size(); ++k) {
      // Start times and lengths grow by the same factor, so each event keeps its place relative to
      // the whole stage: one at 4 minutes of 10 moves to 6 of 15.
      EXPECT_FLOAT_EQ(t.events[k].timeMinutes, o.events[k].timeMinutes * 1.5f);
      EXPECT_FLOAT_EQ(t.events[k].duration, o.events[k].duration * 1.5f);
    }
    const MapParameters* p = StageAssets::FindMapParameters(stage.mapParameters);
    ASSERT_NE(p, nullptr);
    // The stage holds a name and not the record, so its parameters can only be its own under a new
    // name. Size and volatility then come from the recipe, while scale is kept from the template.
    EXPECT_NE(stage.mapParameters, from.mapParameters);
    EXPECT_EQ(p->size, 10);
    EXPECT_FLOAT_EQ(p->volatility, 1);
    EXPECT_EQ(p->scale, StageAssets::FindMapParameters(from.mapParameters)->scale);
    EXPECT_EQ(stage.flatMaterials, from.flatMaterials) << "no ground texture, no material copies";
  }
}

TEST_F(MapBuildTest, RecipesOutsideTheirLimitsAndWrongTemplatesAreRefused) {
  struct Row {
    // Receives both recipes so that one table serves both kinds of map. The flag meshRecipe tells
    // which of the two is then built.
    const char* name;
    std::function<void(VantreloProceduralMapRecipe&, VantreloMeshMapRecipe&)> edit;
    bool meshRecipe;
    std::string message;
  };
  const std::string tileMessage = "Invalid procedural map recipe", meshMessage = "Invalid mesh map recipe";
  // The rows sit at or just past the limits: grids of 7 and 20 pass while 6 and 21 fail, and 1800
  // s passes while 1801 fails. NaN needs its own row because every ordered comparison with it is
  // false, so a plain test for too small or too large would let it through. An empty message means
  // that the recipe has to build.
  const std::vector<Row> rows = {
      {"grid 6", [](auto& t, auto&) { t.tileGridSize = 6; }, false, tileMessage},
      {"grid 21", [](auto& t, auto&) { t.tileGridSize = 21; }, false, tileMessage},
      {"grid 7", [](auto& t, auto&) { t.tileGridSize = 7; }, false, ""},
      {"grid 20", [](auto& t, auto&) { t.tileGridSize = 20; }, false, ""},
      {"59 s", [](auto& t, auto&) { t.stageDuration = 59; }, false, tileMessage},
      {"1801 s", [](auto& t, auto&) { t.stageDuration = 1801; }, false, tileMessage},
      {"volatility NaN", [](auto& t, auto&) { t.volatility = NAN; }, false, tileMessage},
      {"blank name", [](auto& t, auto&) { t.name = " "; }, false, tileMessage},
      {"noise 24", [](auto&, auto& m) { m.noiseScale = 24; }, true, meshMessage},
      {"noise 251", [](auto&, auto& m) { m.noiseScale = 251; }, true, meshMessage},
      {"height 0.9", [](auto&, auto& m) { m.heightMultiplier = 0.9f; }, true, meshMessage},
      {"scale 1.26", [](auto&, auto& m) { m.mapScale = 1.26f; }, true, meshMessage},
      {"1800 s", [](auto&, auto& m) { m.stageDuration = 1800; }, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh copies for each row keep one row's edit from reaching the next.
    VantreloProceduralMapRecipe t = tile;
    VantreloMeshMapRecipe m = mesh;
    row.edit(t, m);
    std::string got =
        row.meshRecipe
            ? Refusal(
                  [&] { VantreloMeshMapBuild::Create(desert.get(), &m, "i", nullptr, nullptr)->Dispose(); })
            : Refusal([&] {
                VantreloProceduralMapBuild::Create(forest.get(), &t, "i", nullptr, nullptr)->Dispose();
              });
    EXPECT_EQ(got, row.message);
    // Holds for both outcomes: a refused recipe leaves no copy behind, and an accepted build was
    // disposed at once.
    EXPECT_EQ(StageAssets::CopyCount(), 0);
  }
  // The other terrain's template, no template, no icon.
  EXPECT_EQ(Refusal([&] { VantreloProceduralMapBuild::Create(desert.get(), &tile, "i", nullptr, nullptr); }),
            tileMessage);
  EXPECT_EQ(Refusal([&] { VantreloMeshMapBuild::Create(forest.get(), &mesh, "i", nullptr, nullptr); }),
            meshMessage);
  EXPECT_EQ(Refusal([&] { VantreloMeshMapBuild::Create(nullptr, &mesh, "i", nullptr, nullptr); }),
            meshMessage);
  EXPECT_EQ(Refusal([&] { VantreloProceduralMapBuild::Create(forest.get(), &tile, "", nullptr, nullptr); }),
            tileMessage);
}

TEST_F(MapBuildTest, ATemplateStageWithoutItsPartsIsIncomplete) {
  // Copies of the templates with one part taken from their second stage.
  auto broken = [](const MapData& map, const std::function<void(StageData&)>& edit) {
    // Copying the map and its list of stages still shares the stage objects, so the stage to be
    // edited is copied as well. Otherwise the edit would reach the shipped template and TearDown
    // would report it. The second stage is used so that a check of the first one alone would not
    // be enough.
    auto copy = std::make_shared<MapData>(map);
    auto stages = *map.stages;
    auto stage = std::make_shared<StageData>(*stages[1]);
    edit(*stage);
    stages[1] = stage;
    copy->stages = stages;
    return copy;
  };
  const std::string tileMessage = "Incomplete procedural map template",
                    meshMessage = "Incomplete mesh map template";
  auto noTimeline = broken(*forest, [](StageData& s) { s.stageTimeline.reset(); });
  EXPECT_EQ(
      Refusal([&] { VantreloProceduralMapBuild::Create(noTimeline.get(), &tile, "i", nullptr, nullptr); }),
      tileMessage);
  auto noParameters = broken(*forest, [](StageData& s) { s.mapParameters = "Nowhere"; });
  EXPECT_EQ(
      Refusal([&] { VantreloProceduralMapBuild::Create(noParameters.get(), &tile, "i", nullptr, nullptr); }),
      tileMessage);
  auto zeroTime = broken(*forest, [](StageData& s) {
    // The stage copy still shares its timeline with the template, so the timeline is copied before
    // its time is set.
    s.stageTimeline = std::make_shared<StageTimeline>(*s.stageTimeline);
    // The stretch factor divides by this time, as in 900 / 600 = 1.5, so a timeline of zero length
    // has none and counts as incomplete.
    s.stageTimeline->stageTime = 0;
  });
  EXPECT_EQ(
      Refusal([&] { VantreloProceduralMapBuild::Create(zeroTime.get(), &tile, "i", nullptr, nullptr); }),
      tileMessage);
  auto noNoise = broken(*desert, [](StageData& s) { s.proceduralNoiseData = "Nowhere"; });
  EXPECT_EQ(Refusal([&] { VantreloMeshMapBuild::Create(noNoise.get(), &mesh, "i", nullptr, nullptr); }),
            meshMessage);
  auto noMaterial = broken(*desert, [](StageData& s) { s.triplanarMaterial = "Nowhere"; });
  EXPECT_EQ(Refusal([&] { VantreloMeshMapBuild::Create(noMaterial.get(), &mesh, "i", nullptr, nullptr); }),
            meshMessage);
  auto meshNoTimeline = broken(*desert, [](StageData& s) { s.stageTimeline.reset(); });
  EXPECT_EQ(
      Refusal([&] { VantreloMeshMapBuild::Create(meshNoTimeline.get(), &mesh, "i", nullptr, nullptr); }),
      meshMessage);
}

TEST_F(MapBuildTest, AMeshMapWithAWallTextureCopiesEachDistinctTerrainMaterialOnce) {
  meshBuild = VantreloMeshMapBuild::Create(desert.get(), &mesh, "dunes/icon.png", nullptr, wall);
  const VantreloExternalMapData& map = *meshBuild->Map;
  EXPECT_EQ(map.enemyPoolMap, EMap::Desert);
  EXPECT_EQ(VantreloExternalMapData::EnemyPoolMap(map), EMap::Desert);
  // Collects the names of the copies. A name used by several stages counts once, so the size is
  // the number of different copies.
  std::set<std::string> copies;
  for (std::size_t j = 0; j < 3; ++j) {
    const StageData& from = *(*desert->stages)[j];
    const StageData& stage = *(*map.stages)[j];
    copies.insert(stage.triplanarMaterial);
    engine::Material* m = StageAssets::FindMaterial(stage.triplanarMaterial);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, StageAssets::FindMaterial(from.triplanarMaterial));
    // Only the side texture is replaced when just a wall is given. The ground texture and the
    // colour have to match the template's material, which shows that the rest was carried over.
    EXPECT_EQ(m->GetTexture("_MainTexSide"), wall);
    EXPECT_EQ(m->GetTexture("_MainTex"),
              StageAssets::FindMaterial(from.triplanarMaterial)->GetTexture("_MainTex"))
        << "the ground textures stay";
    EXPECT_EQ(m->color(), StageAssets::FindMaterial(from.triplanarMaterial)->color());
    EXPECT_FLOAT_EQ(StageAssets::FindTerrain(stage.proceduralTerrainData)->heightMultiplier, 4);
    EXPECT_FLOAT_EQ(StageAssets::FindNoise(stage.proceduralNoiseData)->noiseScale, 40);
    EXPECT_FLOAT_EQ(stage.proceduralMapScale, 1);
    EXPECT_FLOAT_EQ(stage.stageTimeline->stageTime, 600);
  }
  std::set<std::string> originals;
  for (const auto& s : *desert->stages) originals.insert(s->triplanarMaterial);
  EXPECT_EQ(copies.size(), originals.size()) << "stages that shared a material share its copy";

  // With a ground texture both ground properties take it.
  auto both = VantreloMeshMapBuild::Create(desert.get(), &mesh, "i", ground, wall);
  engine::Material* m = StageAssets::FindMaterial((*both->Map->stages)[0]->triplanarMaterial);
  EXPECT_EQ(m->GetTexture("_MainTex"), ground);
  EXPECT_EQ(m->GetTexture("_BelowYTexture"), ground);
  both->Dispose();
}

TEST_F(MapBuildTest, AMeshMaterialWithoutTheTexturePropertiesRefusesTheTextureAndLeavesNothing) {
  auto plain = std::make_shared<MapData>(*desert);
  auto stages = *desert->stages;
  for (auto& s : stages) {
    // The list holds shared pointers, so each entry is replaced by a copy before its material name
    // changes. Writing through the old pointer would edit the shipped Desert.
    s = std::make_shared<StageData>(*s);
    s->triplanarMaterial = "DesertOasis";  // the standard shader
  }
  plain->stages = stages;
  // Each texture is passed alone, so the message tells which of the two was refused. The last case
  // below passes neither and builds, so this material is a problem only when there is a texture to
  // put on it.
  EXPECT_EQ(Refusal([&] { VantreloMeshMapBuild::Create(plain.get(), &mesh, "i", nullptr, wall); }),
            "Unsupported mesh wall shader");
  EXPECT_EQ(Refusal([&] { VantreloMeshMapBuild::Create(plain.get(), &mesh, "i", ground, nullptr); }),
            "Unsupported mesh ground shader");
  EXPECT_EQ(StageAssets::CopyCount(), 0);
  EXPECT_EQ(
      Refusal([&] { VantreloMeshMapBuild::Create(plain.get(), &mesh, "i", nullptr, nullptr)->Dispose(); }),
      "")
      << "without textures the materials are not looked at";
}

TEST_F(MapBuildTest, TileTexturesReplaceTheirMaterialsOnceAndATextureNoMaterialTakesFails) {
  tileBuild = VantreloProceduralMapBuild::Create(forest.get(), &tile, "i", ground, wall);
  std::set<std::string> walls;
  for (std::size_t j = 0; j < 3; ++j) {
    const StageData& from = *(*forest->stages)[j];
    const StageData& stage = *(*tileBuild->Map->stages)[j];
    ASSERT_EQ(stage.flatMaterials.size(), from.flatMaterials.size());
    for (std::size_t k = 0; k < stage.flatMaterials.size(); ++k) {
      // A new name shows that the stage uses a copy, and the next check shows that the copy has
      // the ground texture. Together with the snapshot of the template this covers both sides of
      // the replacement.
      EXPECT_NE(stage.flatMaterials[k], from.flatMaterials[k]);
      EXPECT_EQ(StageAssets::FindMaterial(stage.flatMaterials[k])->GetTexture("_MainTex"), ground);
    }
    EXPECT_EQ(StageAssets::FindMaterial(stage.m_fillMiddle)->GetTexture("_MainTex"), wall);
    EXPECT_EQ(StageAssets::FindMaterial(stage.m_fillTopEdge)->GetTexture("_MainTex"), wall);
    walls.insert(stage.m_fillMiddle);
  }
  // Three stages add their middle fill to the set and one name remains, so the replacements are
  // remembered across the whole build and not for each stage.
  EXPECT_EQ(walls.size(), 1u) << "a material the stages share is copied once";

  auto bare = std::make_shared<MapData>(*forest);
  auto stages = *forest->stages;
  for (auto& s : stages) {
    s = std::make_shared<StageData>(*s);
    s->flatMaterials.clear();
    // With the flat materials cleared and all five of these names empty, neither texture finds a
    // material to go on. The build then fails instead of dropping the texture without a word.
    s->m_fillMiddle = s->m_fillTop = s->m_fillMiddleEdge = s->m_fillTopEdge = s->m_stairs = "";
  }
  bare->stages = stages;
  // The tile build above still holds its copies, so the count is compared with this value and not
  // with zero.
  const int before = StageAssets::CopyCount();
  EXPECT_EQ(Refusal([&] { VantreloProceduralMapBuild::Create(bare.get(), &tile, "i", ground, nullptr); }),
            "No ground materials in template");
  EXPECT_EQ(Refusal([&] { VantreloProceduralMapBuild::Create(bare.get(), &tile, "i", nullptr, wall); }),
            "No wall materials in template");
  EXPECT_EQ(StageAssets::CopyCount(), before) << "no copy of a failed build is left";
}

TEST_F(MapBuildTest, ReplaceTextureTriesTheThreeNamesInOrderAndCopiesAMaterialOnce) {
  const char* body =
      "@vertex\nvoid main() { gl_Position = vec4(0.0); }\n@fragment\nout vec4 c;\nvoid main() { c = "
      "vec4(1.0); }\n";
  // Puts a header with the wanted texture properties before the shared body, giving a tiny shader
  // whose property names are the only thing that differs. A compile error is reported with its
  // message and yields null.
  auto shader = [&](const std::string& name, const std::string& properties) {
    auto s = engine::Shader::Compile("@shader " + name + "\n" + properties + body, name);
    EXPECT_TRUE(s) << s.message();
    return s ? *s : nullptr;
  };
  engine::Material* base =
      engine::Material::Create(shader("Test/BaseMap", "@property _BaseMap Texture white\n"));
  engine::Material* both = engine::Material::Create(
      shader("Test/Both", "@property _AlbedoMap Texture white\n@property _MainTex Texture white\n"));
  engine::Material* none = engine::Material::Create(shader("Test/None", "@property _Color Color 1 1 1 1\n"));
  ASSERT_TRUE(StageAssets::AddMaterial("t-base", base));
  ASSERT_TRUE(StageAssets::AddMaterial("t-both", both));
  ASSERT_TRUE(StageAssets::AddMaterial("t-none", none));
  VantreloProceduralMapBuild build;
  // Remembers which copy stands for which original name. The caller owns it and passes it to each
  // call, which is how the second request for t-base gets the first copy back.
  std::map<std::string, std::string> replacements;
  const std::string a = build.ReplaceTexture("t-base", ground, replacements);
  EXPECT_EQ(StageAssets::FindMaterial(a)->GetTexture("_BaseMap"), ground);
  EXPECT_EQ(base->GetTexture("_BaseMap"), nullptr) << "the original keeps its own";
  const std::string b = build.ReplaceTexture("t-both", ground, replacements);
  // Both properties take the texture, so the replacement does not stop at the first name it finds.
  EXPECT_EQ(StageAssets::FindMaterial(b)->GetTexture("_MainTex"), ground);
  EXPECT_EQ(StageAssets::FindMaterial(b)->GetTexture("_AlbedoMap"), ground);
  EXPECT_EQ(build.ReplaceTexture("t-base", ground, replacements), a) << "one copy per material";
  // An empty name stands for a part the stage doesn't have and comes back unchanged, with no
  // error.
  EXPECT_EQ(build.ReplaceTexture("", ground, replacements), "");
  EXPECT_EQ(Refusal([&] { build.ReplaceTexture("t-none", ground, replacements); }),
            "Terrain material has no supported texture property");
  // The copies go first. The originals were added by the test and not by the build, so they are
  // then taken out of the table by name, and only after that destroyed, which keeps the table from
  // pointing at dead materials.
  build.Dispose();
  for (const char* n : {"t-base", "t-both", "t-none"})
    StageAssets::RemoveCopy(StageAssets::Copy::Material, n);
  for (engine::Material* m : {base, both, none}) engine::DestroyAsset(m);
}

TEST_F(MapBuildTest, PlacementsJoinTheirStagesAfterTheStagesOwnObjectsOrChangeNothing) {
  // Only prop has a renderer. A placement of the bare object has nothing to draw and is refused.
  engine::GameObject* prop = engine::GameObject::Create("Mushroom");
  prop->AddComponent<engine::MeshRenderer>();
  engine::GameObject* bare = engine::GameObject::Create("Nothing");
  using P = VantreloMapObjects::Placement;
  // Gives a placement that passes every check. Without a list of stages it applies to all of them,
  // which is not the same as an empty list: that one is refused.
  auto good = [&](std::optional<std::vector<int>> stages) {
    P p;
    p.prefab = prop;
    p.amount = 5;
    p.stages = std::move(stages);
    p.scaleMin = 1;
    p.scaleMax = 2;
    p.checkRadius = 1;
    p.maxSlopeAngle = 30;
    p.upOffset = 0;
    return std::optional<P>(p);
  };
  struct Row {
    const char* name;
    std::vector<std::optional<P>> placements;
    std::string message;
  };
  // Starts from a valid placement and changes one field, so the row's message can only come from
  // that field.
  auto with = [&](const std::function<void(P&)>& edit) {
    auto p = good(std::nullopt);
    edit(*p);
    return p;
  };
  // Stage numbers count from 1, so 0 and 4 are both out of range for three stages, and a stage may
  // not be named twice. The row with a bad second placement matters most: its first one is valid,
  // yet must not be added, so the whole list has to be checked before any stage changes.
  const std::vector<Row> rows = {
      {"stages 1 1", {good(std::vector<int>{1, 1})}, "Invalid map object stages"},
      {"stage 4", {good(std::vector<int>{4})}, "Invalid map object stages"},
      {"no stages", {good(std::vector<int>{})}, "Invalid map object stages"},
      {"no renderer", {with([&](P& p) { p.prefab = bare; })}, "Invalid map object placement"},
      {"no template", {with([&](P& p) { p.prefab = nullptr; })}, "Invalid map object placement"},
      {"max below min", {with([&](P& p) { p.scaleMax = 0.5f; })}, "Invalid map object placement"},
      {"amount 65", {with([&](P& p) { p.amount = 65; })}, "Invalid map object placement"},
      {"null", {std::nullopt}, "Invalid map object placement"},
      {"a bad second", {good(std::nullopt), good(std::vector<int>{0})}, "Invalid map object stages"},
      {"nine", std::vector<std::optional<P>>(9, good(std::nullopt)), "Invalid map objects"},
      {"none", {}, "Invalid map objects"},
  };
  tileBuild = VantreloProceduralMapBuild::Create(forest.get(), &tile, "i", nullptr, nullptr);
  VantreloExternalMapData& map = *tileBuild->Map;
  // Taken from the built map and not from its template. It includes each stage's object list by
  // name and length, so a placement added before a failure would show.
  const std::string before = Snapshot(map);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Refusal([&] { VantreloMapObjects::AddToStages(*tileBuild, &map, &row.placements); }),
              row.message);
    EXPECT_EQ(Snapshot(map), before) << "a failure changes no stage";
  }
  EXPECT_EQ(Refusal([&] { VantreloMapObjects::AddToStages(*tileBuild, nullptr, &rows[0].placements); }),
            "Invalid map objects");

  // The first placement goes to every stage and the second to stages 2 and 3, so the first stage
  // gains one entry and the others gain two. The order in which stages are listed makes no
  // difference.
  const std::vector<std::optional<P>> placements = {good(std::nullopt), good(std::vector<int>{3, 2})};
  VantreloMapObjects::AddToStages(*tileBuild, &map, &placements);
  for (std::size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    const auto& own = *StageAssets::FindRandomObjects((*forest->stages)[j]->randomMapObjects);
    const auto& list = *StageAssets::FindRandomObjects((*map.stages)[j]->randomMapObjects);
    ASSERT_EQ(list.size(), own.size() + (j == 0 ? 1 : 2));
    // The stage's own entries come first, so the index own.size() is the first added one, the
    // Mushroom placement meant for all stages. It turns about the vertical axis only and does not
    // tilt with the ground.
    EXPECT_EQ(list[own.size()].templates, std::vector<std::string>{"Mushroom"});
    EXPECT_EQ(list[own.size()].randomRotationVector, engine::Vector3(0, 1, 0));
    EXPECT_EQ(list[own.size()].amount, 5);
    EXPECT_EQ(list[own.size()].maxAmount, 0);
    EXPECT_FALSE(list[own.size()].alignWithNormal);
  }
  engine::DestroyImmediate(prop);
  engine::DestroyImmediate(bare);
}

TEST_F(MapBuildTest, DisposeDestroysExactlyWhatTheBuildMadeLastFirst) {
  const int before = StageAssets::CopyCount();
  auto build = VantreloProceduralMapBuild::Create(forest.get(), &tile, "i", ground, wall);
  // Weak pointers watch the records without keeping them alive, so they expire only if Dispose
  // lets go of the last reference.
  std::weak_ptr<VantreloExternalMapData> map = build->Map;
  std::weak_ptr<StageData> stage = (*build->Map->stages)[0];
  // The name is copied out because the stage that holds it is gone after Dispose. The handle in
  // the next line turns empty once its material is destroyed, so it can be tested afterwards where
  // a raw pointer could not.
  const std::string material = (*build->Map->stages)[0]->m_fillMiddle;
  engine::Handle<engine::Material> copy = StageAssets::FindMaterial(material);
  ASSERT_TRUE(copy);
  EXPECT_GT(StageAssets::CopyCount(), before);
  // Disposal runs from the last entry to the first, so the map record, being first, outlives the
  // stages and copies made for it.
  EXPECT_EQ(build->owned.front().record.get(), build->Map.get()) << "the map record is made first";
  build->Dispose();
  // The build object itself is still there after Dispose, but it is empty: it has no map and owns
  // nothing.
  EXPECT_EQ(build->Map, nullptr);
  EXPECT_TRUE(build->owned.empty());
  EXPECT_TRUE(map.expired());
  EXPECT_TRUE(stage.expired());
  EXPECT_FALSE(copy) << "the material copy is destroyed";
  EXPECT_EQ(StageAssets::FindMaterial(material), nullptr);
  EXPECT_EQ(StageAssets::CopyCount(), before);
  EXPECT_NE(StageAssets::FindMaterial((*forest->stages)[0]->m_fillMiddle), nullptr) << "the template's stays";
}

}  // namespace
