/*
 * Checks a tile map from placement to collision: where tiles stand, which wall pieces close the
 * height steps between neighbours and along the border, when slopes carry stairs, and how the
 * pieces' colliders merge into one mesh. Some tests run the whole of Generate; others place tiles
 * by hand, call FillHoles and in places FillEdges, and read the resulting walls back from the
 * generator's fillTiles. The generator, stage and parameters live in the fixture, and a test
 * adjusts them before the step that reads them. The Weld tests use no fixture and call the
 * combiner's vertex merging directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "world/mesh_collider_combiner.h"
#include "world/procedural_tile_generation.h"

namespace {

using engine::GameObject;
using engine::Vector2Int;
using engine::Vector3;

// Gives each test a new generator on its own object, a 5 x 5 parameter set and no border style, so
// a test states just what it changes from that.
class TileMapTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StageAssets::Clear();
    // The layer is registered once and then kept, whatever its index; the collider test looks it
    // up by name again, so it doesn't depend on 8.
    if (engine::LayerMask::NameToLayer("Ground") < 0) engine::LayerMask::SetLayerName(8, "Ground");
    gen = GameObject::Create("Tiles")->AddComponent<ProceduralTileGeneration>();
    gen->UseContentTemplates();
    params.size = 5;
    params.scale = 4;
    params.tileWidth = 2;
    params.tileHeight = 1;
    // Recompute refreshes the values derived from the five fields above, such as scaledTileWidth,
    // so it has to follow any edit that the expectations or hand-placed tiles rely on.
    params.Recompute();
    // With no border style, a test that counts walls sees the steps between tiles alone until it
    // picks a style itself.
    stage.mapEdgeFillType = MapEdgeFillType::None;
  }
  void TearDown() override {
    StageAssets::Clear();
    EngineTest::TearDown();
  }

  // A hand-made grid: `levels[x][y]`, every tile flat.
  void FlatGrid(const std::vector<std::vector<int>>& levels) {
    // The outer vector is x and the inner one y, and the grid must be square because one size
    // serves both directions.
    params.size = static_cast<int>(levels.size());
    params.Recompute();
    // Generate isn't run here, so the stage and parameters it would be given are stored in the
    // generator by hand, before the first tile is placed.
    gen->currentStage = &stage;
    gen->currentMapParameters = params;
    // Starts from a square of empty handles, which replaces the slots of an earlier grid.
    gen->proceduralTiles.assign(levels.size(), std::vector<engine::Handle<ProceduralTile>>(levels.size()));
    for (int x = 0; x < params.size; ++x)
      for (int y = 0; y < params.size; ++y)
        gen->InstantiateTile({x, y}, levels[x][y], gen->flatTile.get(), Vector3::zero, Vector3::zero);
  }

  struct Piece {
    const GameObject* prefab;
    int level;
    EFillType type;
    bool mirrored;
  };
  // Reads the walls back as plain values, so tests can compare prefab, level and type without
  // touching the scene objects.
  std::vector<Piece> Pieces() const {
    std::vector<Piece> out;
    for (auto& f : gen->fillTiles) {
      GameObject* go = f.get();
      const std::string name = go->name();
      const GameObject* prefab = nullptr;
      // An instance has no link back to its template here, so the prefab is found by name: the
      // template's name plus "(Clone)". A piece that matches none of the four keeps a null prefab,
      // which then fails the comparisons with wallFlat.
      for (auto* p : {gen->wallFlat.get(), gen->wallLeftUp.get(), gen->wallLeftDown.get(), gen->wallLeftCross.get()})
        if (name == p->name() + "(Clone)") prefab = p;
      // Turns a height back into a level: at scale 4, y = -4 is level -1 and y = 8 is level 2.
      // Dividing by scale alone works because tileHeight is 1 in this fixture. Rounding absorbs
      // float noise and is right for negative levels too, where a cast would cut towards zero.
      const int level = static_cast<int>(std::lround(go->transform().position().y / static_cast<float>(params.scale)));
      out.push_back({prefab, level, go->GetComponent<FillTile>()->fillType, go->transform().localScale().x < 0});
    }
    return out;
  }

  ProceduralTileGeneration* gen = nullptr;
  MapParameters params;
  StageData stage;
};

TEST_F(TileMapTest, TilesStandOnTheGridAndTheStartIsFlatAtLevelZero) {
  params.volatility = 0.5f;
  params.flatMapBias = 0.3f;
  stage.mapEdgeFillType = MapEdgeFillType::Island;
  Vector3 firstDir;
  const Vector3 start = gen->Generate(firstDir, stage, params, false);
  EXPECT_EQ(start.y, 0);
  ASSERT_EQ(gen->tiles.size(), 25u);
  // Both halves are integer divisions, which matters for odd widths. For w = 8 the offset is 4 -
  // 20 = -16, so the five columns stand at -16, -8, 0, 8 and 16.
  const int w = params.scaledTileWidth, o = w / 2 - (w * params.size) / 2;
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) {
      ProceduralTile* t = gen->TileAt({x, y});
      ASSERT_NE(t, nullptr);
      Vector3 p = t->transform().position();
      EXPECT_FLOAT_EQ(p.x, static_cast<float>(o + w * x));
      EXPECT_FLOAT_EQ(p.z, static_cast<float>(o + w * y));
      // Heights are checked against each tile's own posY, so the test holds for whatever relief
      // the generator produces.
      EXPECT_FLOAT_EQ(p.y, static_cast<float>(t->posY * params.scaledTileHeight));
    }
  // The start is the first flat tile; the first direction is a unit grid step.
  ProceduralTile* first = gen->flatTiles.front().get();
  EXPECT_EQ(first->posY, 0);
  EXPECT_FLOAT_EQ(first->transform().position().x, start.x);
  EXPECT_FLOAT_EQ(first->transform().position().z, start.z);
  // A step along x or z sums to 1, while a normalised diagonal would sum to about 1.41.
  EXPECT_FLOAT_EQ(std::abs(firstDir.x) + std::abs(firstDir.z), 1);
}

TEST_F(TileMapTest, OddTileWidthPutsTheGridHalfAUnitOffCentre) {
  // Recompute isn't called after these edits, so the positions below come out right only if
  // Generate derives the scaled width itself.
  params.tileWidth = 3;
  params.scale = 1;
  params.size = 4;
  Vector3 dir;
  gen->Generate(dir, stage, params, false);
  // o = 1 - 6 = -5: cells at -5, -2, 1, 4, centred on -0.5.
  EXPECT_FLOAT_EQ(gen->TileAt({0, 0})->transform().position().x, -5);
  // The last cell is -5 + 3 x 3 = 4.
  EXPECT_FLOAT_EQ(gen->TileAt({3, 3})->transform().position().z, 4);
}

TEST_F(TileMapTest, FlatStepsGetRunsOfWallPiecesTypedFromTheLowest) {
  FlatGrid({{0, 0}, {1, 3}});  // (1,0) is 1 above (0,0); (1,1) is 3 above (0,1)... and 2 above (1,0)
  gen->FillHoles();
  int both = 0;
  for (const Piece& p : Pieces()) {
    // Between flat tiles both edges are level, so no sloped piece may appear, however high the
    // step.
    EXPECT_EQ(p.prefab, gen->wallFlat.get());
    if (p.type == EFillType::Both) ++both;
  }
  // (0,0)-(1,0): d = 1, one Both. (0,1)-(1,1): d = 3: Bottom, Nothing, Top. (1,0)-(1,1): d = 2.
  // (0,0)-(0,1): d = 0.
  EXPECT_EQ(both, 1);
  std::vector<Piece> pieces = Pieces();
  // One piece per level of difference: 1 + 3 + 2 + 0 over the four neighbouring pairs.
  ASSERT_EQ(pieces.size(), 6u);
  // The d = 3 run stands on cell (0,1) towards +x at levels 0, 1, 2.
  std::vector<std::pair<int, EFillType>> run;
  // The rows stand on either side of z = 0, so z > 1 keeps the run between (0,1) and (1,1) and
  // drops the pieces that belong to the row y = 0.
  for (auto& f : gen->fillTiles) {
    Vector3 p = f->transform().position();
    if (p.z > 1)
      run.push_back({static_cast<int>(std::lround(p.y / params.scale)), f->GetComponent<FillTile>()->fillType});
  }
  // The check is about which type sits at which level, not about the order in which FillHoles
  // created the pieces.
  std::sort(run.begin(), run.end(), [](auto& a, auto& b) { return a.first < b.first; });
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run[0], std::make_pair(0, EFillType::Bottom));
  EXPECT_EQ(run[1], std::make_pair(1, EFillType::Nothing));
  EXPECT_EQ(run[2], std::make_pair(2, EFillType::Top));
}

TEST_F(TileMapTest, SlopeBesideAFlatTileGetsTheSlopedPieceAndFlatPiecesAbove) {
  struct Case {
    int d;
    std::vector<std::tuple<std::string, int, EFillType>> expected;  // piece, level, type
  };
  for (const Case& c : {Case{1, {{"WallLeftUp", 0, EFillType::Both}}},
                        Case{3, {{"WallLeftUp", 0, EFillType::Bottom}, {"WallFlat", 1, EFillType::Nothing},
                                 {"WallFlat", 2, EFillType::Top}}}}) {
    // Rebuilds the fixture for each case, so fillTiles holds no walls from the case before. The
    // calls stay paired with the SetUp and TearDown that the framework runs around the body.
    TearDown();
    SetUp();
    params.size = 2;
    params.Recompute();
    gen->currentStage = &stage;
    gen->currentMapParameters = params;
    gen->proceduralTiles.assign(2, std::vector<engine::Handle<ProceduralTile>>(2));
    // A slope at (0,0) rising towards +z; its +x side meets a flat tile d levels up.
    gen->InstantiateTile({0, 0}, 0, gen->slopeTile.get(), Vector3::forward, Vector3::forward);
    gen->InstantiateTile({1, 0}, c.d, gen->flatTile.get(), Vector3::zero, Vector3::zero);
    // Level 1 is where the slope arrives at its +z end, so that edge meets this tile without a
    // step.
    gen->InstantiateTile({0, 1}, 1, gen->flatTile.get(), Vector3::zero, Vector3::zero);
    gen->InstantiateTile({1, 1}, c.d, gen->flatTile.get(), Vector3::zero, Vector3::zero);
    gen->FillHoles();
    std::vector<std::tuple<std::string, int, EFillType>> got;
    for (auto& f : gen->fillTiles) {
      Vector3 p = f->transform().position();
      if (p.z >= 0) continue;  // only the pair (0,0)-(1,0), on the row z < 0
      // Cuts "WallFlat(Clone)" down to "WallFlat"; a name without a bracket would pass through
      // whole.
      std::string name = f->name().substr(0, f->name().find('('));
      got.push_back({name, static_cast<int>(std::lround(p.y / params.scale)), f->GetComponent<FillTile>()->fillType});
      if (name == "WallLeftUp") EXPECT_LT(f->transform().localScale().x, 0) << "the +x side of a slope is mirrored";
    }
    // Levels are unique within this one run, so sorting by level gives a definite order to compare
    // with the table.
    std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return std::get<1>(a) < std::get<1>(b); });
    // At d = 1 the sloped piece closes the gap alone and is both bottom and top. At d = 3 it fills
    // level 0 as the bottom, and flat pieces follow at levels 1 and 2, the last one being the top.
    EXPECT_EQ(got, c.expected) << "d = " << c.d;
  }
}

// A 5 x 5 map has 4 x 5 = 20 outer sides, corner tiles counting twice. Island hangs one piece
// below each side, at level -1; Walls and Trees stack two on each, at levels 0 and 1, which makes
// 40.
TEST_F(TileMapTest, BorderStylesOfAFlatMap) {
  struct Case {
    MapEdgeFillType style;
    int pieces;
    std::set<int> levels;
  };
  for (const Case& c : {Case{MapEdgeFillType::Island, 20, {-1}}, Case{MapEdgeFillType::Walls, 40, {0, 1}},
                        Case{MapEdgeFillType::Trees, 40, {0, 1}}, Case{MapEdgeFillType::None, 0, {}}}) {
    TearDown();
    SetUp();
    stage.mapEdgeFillType = c.style;
    FlatGrid(std::vector<std::vector<int>>(5, std::vector<int>(5, 0)));
    // All tiles are level, so this adds no walls and the counts below come from FillEdges alone.
    gen->FillHoles();
    gen->FillEdges();
    std::vector<Piece> pieces = Pieces();
    EXPECT_EQ(static_cast<int>(pieces.size()), c.pieces) << static_cast<int>(c.style);
    std::set<int> levels;
    for (const Piece& p : pieces) {
      levels.insert(p.level);
      EXPECT_EQ(p.prefab, gen->wallFlat.get());
      // A single piece is both ends of its run; a stack of two has a bottom and a top and nothing
      // between.
      if (c.style == MapEdgeFillType::Island) EXPECT_EQ(p.type, EFillType::Both);
      else EXPECT_EQ(p.type, p.level == 0 ? EFillType::Bottom : EFillType::Top);
    }
    EXPECT_EQ(levels, c.levels);
  }
}

TEST_F(TileMapTest, WorldBoxCountsTilesOnlyWithTruncatedHeights) {
  FlatGrid({{0, 2}, {-1, 1}});
  // Move one tile a fraction: heights are truncated.
  gen->TileAt({1, 1})->transform().SetPosition(gen->TileAt({1, 1})->transform().position() + Vector3(0, 0.7f, 0));
  // The walls exist before the box is measured, and the expected size is still that of the tiles.
  gen->FillHoles();
  const Vector3 size = gen->GetWorldSize();
  EXPECT_FLOAT_EQ(size.x, 2.0f * params.scaledTileWidth);
  EXPECT_FLOAT_EQ(size.z, 2.0f * params.scaledTileWidth);
  // With a scaled height of 4 the tiles reach from -4 to 8, so the box is 12 high and its centre
  // lies at -4 + 6 = 2.
  EXPECT_FLOAT_EQ(size.y, 2.0f * params.scaledTileHeight - (-1.0f * params.scaledTileHeight));
  EXPECT_FLOAT_EQ(gen->GetWorldCenter().y, -4 + 12 * 0.5f);
}

TEST_F(TileMapTest, StairsOnlyOnNonCeilingSlopesWhenTheStageHasAStairsMaterial) {
  gen->currentStage = &stage;
  gen->currentMapParameters = params;
  gen->proceduralTiles.assign(5, std::vector<engine::Handle<ProceduralTile>>(5));
  // Any child at all counts as stairs, so a tile passes as bare only when nothing has been
  // attached to it.
  auto stairs = [](GameObject* tile) { return tile->transform().Find("Stairs(Clone)") != nullptr || tile->transform().childCount() > 0; };
  EXPECT_FALSE(stairs(gen->InstantiateTile({0, 0}, 0, gen->slopeTile.get(), Vector3::forward, Vector3::forward)));
  stage.m_stairs = "Stairs";
  EXPECT_TRUE(stairs(gen->InstantiateTile({1, 0}, 0, gen->slopeTile.get(), Vector3::forward, Vector3::forward)));
  // The material is set by now, so it's the flat template that keeps the stairs away.
  EXPECT_FALSE(stairs(gen->InstantiateTile({2, 0}, 0, gen->flatTile.get(), Vector3::zero, Vector3::zero)));
  // The slope that just received stairs now doubles as the ceiling template, and that alone must
  // stop them.
  gen->ceilingTile = gen->slopeTile;
  EXPECT_FALSE(stairs(gen->InstantiateTile({3, 0}, 0, gen->slopeTile.get(), Vector3::forward, Vector3::forward)));
}

TEST_F(TileMapTest, ASecondGenerateLeavesOneMapAndOneWeldedColliderThatRaysHit) {
  params.volatility = 0.4f;
  params.flatMapBias = 0.5f;
  stage.mapEdgeFillType = MapEdgeFillType::Walls;
  Vector3 dir;
  // Two runs on one generator: the second has to clear the tiles, walls and merged collider of the
  // first.
  gen->Generate(dir, stage, params, false);
  gen->Generate(dir, stage, params, false);
  engine::Engine::RunFrame(1.0 / 60);  // deferred destroys settle
  // 25 is one 5 x 5 map; tiles left over from the first run would raise it.
  EXPECT_EQ(engine::FindObjectsOfType<ProceduralTile>().size(), 25u);
  int combined = 0;
  for (auto* f : engine::FindObjectsOfType<engine::MeshFilter>())
    if (f->gameObject().name() == "CombinedCollisionMesh") {
      ++combined;
      EXPECT_EQ(f->gameObject().layer(), engine::LayerMask::NameToLayer("Ground"));
    }
  EXPECT_EQ(combined, 1);
  // The pieces keep only their renderers.
  for (auto* t : engine::FindObjectsOfType<ProceduralTile>()) EXPECT_EQ(t->GetComponent<engine::MeshCollider>(), nullptr);
  for (auto* f : engine::FindObjectsOfType<FillTile>()) EXPECT_EQ(f->GetComponent<engine::MeshCollider>(), nullptr);
  // The collider poses must reach the physics world before any ray is cast.
  engine::Physics::SyncTransforms();
  for (auto* t : engine::FindObjectsOfType<ProceduralTile>()) {
    Vector3 p = t->transform().position();
    engine::RaycastHit hit;
    // The ray starts 100 above the tile and comes down inside its cell, away from the centre, so
    // each tile needs ground in the merged mesh there.
    ASSERT_TRUE(engine::Physics::Raycast(p + Vector3(1.5f, 100, 0.5f), Vector3::down, hit, 500))
        << p.x << "," << p.z;
    EXPECT_EQ(hit.collider()->gameObject().name(), "CombinedCollisionMesh");
    // A flat tile is hit exactly at its own height. On a slope the height depends on the spot, so
    // there only the base is a lower limit.
    if (t->isFlat) EXPECT_NEAR(hit.point.y, p.y, 1e-3f);
    else EXPECT_GT(hit.point.y, p.y - 1e-3f);
  }
}

TEST_F(TileMapTest, AMissingEdgeSkipsThatPairWithAnErrorLine) {
  FlatGrid({{0, 1}, {1, 2}});
  gen->TileAt({0, 0})->edges.clear();  // a template that lost its edges
  // Created after the grid, so it counts the errors of the fill steps alone.
  testsupport::LogCapture log;
  gen->FillHoles();
  EXPECT_EQ(log.Errors(), 2);  // the pairs (0,0)-(1,0) and (0,0)-(0,1)
  // All four neighbouring pairs differ by one level and would give one piece each; two are
  // skipped.
  EXPECT_EQ(Pieces().size(), 2u);  // (0,1)-(1,1) and (1,0)-(1,1) still get their walls
  // The generator holds a pointer to this stage, so the change reaches FillEdges without another
  // assignment.
  stage.mapEdgeFillType = MapEdgeFillType::Island;
  gen->FillEdges();
  // The capture keeps adding up: two errors from FillHoles and two from FillEdges.
  EXPECT_EQ(log.Errors(), 4);  // (0,0)'s two border sides
}

// The threshold works as a squared distance and is strict: 0.49 squared is 0.2401, below 0.25, and
// merges; 0.5 squared is exactly 0.25 and doesn't.
TEST(Weld, ThresholdAndChain) {
  std::vector<int> remap;
  std::vector<Vector3> kept;
  MeshColliderCombiner::Weld({{0, 0, 0}, {0.49f, 0, 0}}, 0.25f, remap, kept);
  EXPECT_EQ(kept.size(), 1u);
  MeshColliderCombiner::Weld({{0, 0, 0}, {0.5f, 0, 0}}, 0.25f, remap, kept);
  // The same output vectors are passed again; 2 rather than 3 shows that Weld starts them afresh.
  EXPECT_EQ(kept.size(), 2u);
  // A chain 0.4 apart: each vertex lands on the lowest kept one in reach; nothing is transitive.
  std::vector<Vector3> chain;
  for (int i = 0; i < 7; ++i) chain.push_back({0.4f * static_cast<float>(i), 0, 0});
  for (bool plain : {false, true}) {
    MeshColliderCombiner::Weld(chain, 0.25f, remap, kept, plain);
    // Vertex 1 joins vertex 0 at distance 0.4. Vertex 2 is 0.8 from the kept vertex 0, so it's
    // kept itself although its neighbour is near, and the pattern repeats up to vertex 6.
    EXPECT_EQ(remap, (std::vector<int>{0, 0, 1, 1, 2, 2, 3}));
    ASSERT_EQ(kept.size(), 4u);
    // A kept vertex stays where it was, at 2 x 0.4, and isn't averaged with those merged into it.
    EXPECT_FLOAT_EQ(kept[1].x, 0.8f);
  }
}

TEST(Weld, CellHashAgreesWithThePlainSearch) {
  // A fixed seed gives the same points on every run, so a mismatch can be reproduced.
  engine::RandomStream r(11);
  for (int m = 0; m < 8; ++m) {
    std::vector<Vector3> v;
    // The spread grows from 0.5 to 11, taking the same number of points from crowded to sparse.
    const float spread = 0.5f + static_cast<float>(m) * 1.5f;
    for (int i = 0; i < 400; ++i) v.push_back({r.Range(-spread, spread), r.Range(-spread, spread), r.Range(-1.0f, 1.0f)});
    // Each copy lies 0.3 from its source (0.04 + 0.04 + 0.01 = 0.09 squared), so close pairs exist
    // even in the sparse meshes. The sum is a temporary, so growing the vector can't invalidate
    // it.
    for (int i = 0; i < 40; ++i) v.push_back(v[static_cast<std::size_t>(i * 3)] + Vector3(0.2f, -0.2f, 0.1f));
    std::vector<int> a, b;
    std::vector<Vector3> ka, kb;
    // The return value tells which search ran: true for the cell hash, false for the plain one
    // that the last argument forces.
    EXPECT_TRUE(MeshColliderCombiner::Weld(v, 0.25f, a, ka));
    EXPECT_FALSE(MeshColliderCombiner::Weld(v, 0.25f, b, kb, true));
    EXPECT_EQ(a, b);
    EXPECT_EQ(ka.size(), kb.size());
  }
}

TEST(Weld, OutOfRangeOrNaNFallsBackToThePlainSearchForTheWholeMesh) {
  std::vector<int> remap;
  std::vector<Vector3> kept;
  EXPECT_FALSE(MeshColliderCombiner::Weld({{0, 0, 0}, {0.1f, 0, 0}, {3e9f, 0, 0}}, 0.25f, remap, kept));
  // The ordinary vertices still merge with each other; one far vertex changes the method, not the
  // result.
  EXPECT_EQ(remap, (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(MeshColliderCombiner::Weld({{0, 0, 0}, {0.1f, 0, 0}, {NAN, 0, 0}}, 0.25f, remap, kept));
  // Comparisons with NaN are false, so the check is on the two ordinary vertices, which must merge
  // despite it.
  EXPECT_EQ(remap[1], 0);
  // A threshold of 0.3 also takes the plain search, though both points are in ordinary range.
  EXPECT_FALSE(MeshColliderCombiner::Weld({{0, 0, 0}, {0.1f, 0, 0}}, 0.3f, remap, kept));
}

TEST_F(TileMapTest, AMirroredPieceKeepsItsFacesOutwardInTheMergedCollider) {
  GameObject* a = engine::Instantiate(*gen->flatTile.get(), Vector3(0, 0, 0), engine::Quaternion::identity);
  // A negative x scale reverses the winding of each triangle, so the merge has to turn it back for
  // the top to keep facing up. The ray from above tests that.
  a->transform().SetLocalScale(Vector3(-4, 4, 4));
  GameObject* combined = MeshColliderCombiner::CombineMeshes({a});
  ASSERT_NE(combined, nullptr);
  engine::Physics::SyncTransforms();
  engine::RaycastHit hit;
  EXPECT_TRUE(engine::Physics::Raycast(Vector3(1, 10, 1), Vector3::down, hit, 50));
  // The piece has lost its own collider, so the hit can't have come from it. No frame has run, so
  // the removal takes effect at once.
  EXPECT_EQ(a->GetComponent<engine::MeshCollider>(), nullptr);
}

}  // namespace
