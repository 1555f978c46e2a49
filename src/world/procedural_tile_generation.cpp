/*
 * Builds a tile stage from a maze and closes the gaps between tiles of different height with wall
 * pieces. Generate resets the grid, has the maze and its heights made from one seed, then runs
 * FillHoles for walls between neighbours and FillEdges for the border. The pieces in tiles and
 * fillTiles are finally merged into one collider and gathered under a static parent. Wall building
 * reads the grid in proceduralTiles, each tile's posY and its edge data, so tiles must be placed
 * first. Heights are counted in levels and become world units only when a piece is positioned.
 */
#include "world/procedural_tile_generation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "world/maze.h"
#include "world/mesh_collider_combiner.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector2Int;
using engine::Vector3;

namespace {

// Grid y becomes world z; height is not part of a cell direction.
Vector3 Flat(Vector2Int v) { return Vector3(static_cast<float>(v.x), 0, static_cast<float>(v.y)); }

bool IsSlope(const TileEdge& e) { return e.type != ETileEdgeType::Flat; }
bool IsRight(const TileEdge& e) { return e.type == ETileEdgeType::SlopeRight; }

// Types of a straight run of |d| flat pieces, from the lowest up.
EFillType RunType(int indexFromLowest, int count) {
  // A run of one piece is Both, two are Bottom and Top, and three are Bottom, Nothing, Top.
  if (count == 1) return EFillType::Both;
  if (indexFromLowest == 0) return EFillType::Bottom;
  if (indexFromLowest == count - 1) return EFillType::Top;
  return EFillType::Nothing;
}

void SetMaterial(engine::MeshRenderer* renderer, const std::string& name) {
  if (!renderer) return;
  // An empty name clears the material instead of keeping the template's.
  renderer->SetSharedMaterial(name.empty() ? nullptr : StageAssets::FindMaterial(name));
}

}  // namespace

// ---- ProceduralTile, FillTile, TileStairs --------------------------------------------------------

const TileEdge* ProceduralTile::GetEdge(Vector2Int globalDirection) const {
  // Edges are stored in the tile's own frame, so the grid direction is turned back by the tile's
  // rotation: a tile facing +x looks up global (1, 0) as local (0, 1).
  const Vector3 local = transform().InverseTransformDirection(Flat(globalDirection));
  // Rounded because a rotated direction can come back as 0.9999, which a plain cast would turn
  // into 0 and so miss the edge.
  const Vector2Int want{static_cast<int>(std::lround(local.x)), static_cast<int>(std::lround(local.z))};
  for (const TileEdge& e : edges)
    if (e.direction == want) return &e;
  return nullptr;
}

void ProceduralTile::SetPosY(int y, const StageData& stage, bool flat, Vector3 direction, Vector3 parent) {
  // Only records the level for the wall code; the object itself was already positioned by
  // InstantiateTile.
  posY = y;
  dir = direction;
  parentDir = parent;
  isFlat = flat;
  SetMaterial(renderer.get(), stage.GetTopMaterial());
}

void FillTile::SetFillType(EFillType type, const StageData& stage, bool useEdgeTextures) {
  useEdge = useEdgeTextures;
  // Crossing pieces keep the Top material whatever type is asked for.
  fillType = cross ? EFillType::Top : type;
  SetMaterial(renderer.get(), stage.GetSideMaterial(fillType, useEdgeTextures));
}

void TileStairs::Set(const StageData& stage) { SetMaterial(renderer.get(), stage.m_stairs); }

// ---- ProceduralTileGeneration --------------------------------------------------------------------

void ProceduralTileGeneration::UseContentTemplates() {
  // InstantiateTile recognises flat and ceiling tiles by comparing with these handles, so callers
  // must pass these same template objects.
  flatTile = StageAssets::Template(StageAssets::Piece::FlatTile);
  slopeTile = StageAssets::Template(StageAssets::Piece::SlopeTile);
  ceilingTile = StageAssets::Template(StageAssets::Piece::CeilingTile);
  stairsMesh = StageAssets::Template(StageAssets::Piece::Stairs);
  wallFlat = StageAssets::Template(StageAssets::Piece::WallFlat);
  wallLeftUp = StageAssets::Template(StageAssets::Piece::WallLeftUp);
  wallLeftDown = StageAssets::Template(StageAssets::Piece::WallLeftDown);
  wallLeftCross = StageAssets::Template(StageAssets::Piece::WallLeftCross);
}

// Centres the grid on the world origin: width 10 and size 4 give 5 - 20 = -15, so tiles stand at
// -15, -5, 5 and 15.
int ProceduralTileGeneration::Offset() const {
  const int w = currentMapParameters.scaledTileWidth;
  return w / 2 - (w * currentMapParameters.size) / 2;
}

Vector3 ProceduralTileGeneration::TilePosition(Vector2Int cell, int level) const {
  const int w = currentMapParameters.scaledTileWidth, o = Offset();
  return Vector3(static_cast<float>(o + w * cell.x), static_cast<float>(level * currentMapParameters.scaledTileHeight),
                 static_cast<float>(o + w * cell.y));
}

// A wall piece stands scale units from the tile's centre towards g, and levels are scale units
// apart.
Vector3 ProceduralTileGeneration::WallPosition(Vector2Int cell, int level, Vector2Int g) const {
  const int w = currentMapParameters.scaledTileWidth, o = Offset(), s = currentMapParameters.scale;
  return Vector3(static_cast<float>(o + w * cell.x + s * g.x), static_cast<float>(level * s),
                 static_cast<float>(o + w * cell.y + s * g.y));
}

ProceduralTile* ProceduralTileGeneration::TileAt(Vector2Int cell) const {
  const int size = static_cast<int>(proceduralTiles.size());
  // Answers null outside the grid as well as for an empty cell, so callers can ask for neighbours
  // without checking the border.
  if (cell.x < 0 || cell.y < 0 || cell.x >= size || cell.y >= size) return nullptr;
  return proceduralTiles[static_cast<std::size_t>(cell.x)][static_cast<std::size_t>(cell.y)].get();
}

Vector3 ProceduralTileGeneration::Generate(Vector3& firstTileDirection, const StageData& stageData,
                                           const MapParameters& mapParameters, bool useDebugSeed) {
  // Only the address is kept, so stageData must outlive later calls that place tiles or walls.
  currentStage = &stageData;
  currentMapParameters = mapParameters;
  // Recomputed on the copy before the tile sizes are used for positions.
  currentMapParameters.Recompute();
  // The old tiles go before their handles are dropped below, or they would stay in the scene with
  // nothing pointing to them.
  for (auto& tile : tiles)
    if (GameObject* go = tile.get()) engine::DestroyImmediate(go);
  const int size = currentMapParameters.size;
  proceduralTiles.assign(static_cast<std::size_t>(std::max(size, 0)),
                         std::vector<engine::Handle<ProceduralTile>>(static_cast<std::size_t>(std::max(size, 0))));
  tiles.clear();
  flatTiles.clear();

  const int seed = useDebugSeed ? debugSeed : engine::Random::Range(0, INT_MAX);
  std::unique_ptr<NodeTree> start = Maze::Generate(size, size, seed);
  // Remembered so that a later call with useDebugSeed can repeat this layout.
  debugSeed = seed;
  MazeHeightGenerator::GenerateHeight(*this, *start, seed, currentMapParameters);
  firstTileDirection = Vector3::zero;
  // Points from the start cell to its first child; stays zero when the start has no children.
  if (!start->children.empty()) firstTileDirection = Flat(start->children.front()->position - start->position);

  // FillHoles must come first: it destroys and clears all of fillTiles, which would include the
  // border walls made by FillEdges.
  FillHoles();
  FillEdges();

  if (GameObject* old = collider.get()) engine::DestroyImmediate(old);
  std::vector<GameObject*> pieces;
  pieces.reserve(tiles.size() + fillTiles.size());
  // A handle may give null, so the loops over pieces below test every entry.
  for (auto& t : tiles) pieces.push_back(t.get());
  for (auto& f : fillTiles) pieces.push_back(f.get());
  collider = MeshColliderCombiner::CombineMeshes(pieces);

  // The previous pieces were destroyed earlier in this call, so the old parent no longer holds any
  // of them.
  if (GameObject* old = tilesParent.get()) engine::DestroyImmediate(old);
  GameObject* parent = GameObject::Create("Tiles Parent");
  tilesParent = parent;
  for (GameObject* piece : pieces)
    if (piece) piece->transform().SetParent(&parent->transform(), true);
  parent->SetStatic(true);
  for (GameObject* piece : pieces)
    if (piece) piece->SetStatic(true);

  // The position is at level 0, whatever the height of the start tile.
  return TilePosition(start->position, 0);
}

GameObject* ProceduralTileGeneration::InstantiateTile(Vector2Int pos, int height, GameObject* tilePrefab,
                                                      Vector3 direction, Vector3 parentDir) {
  if (!tilePrefab || !currentStage) return nullptr;
  // Flat tiles keep one orientation; only other pieces turn towards direction, and a near-zero
  // direction cannot define a rotation.
  const bool isFlat = tilePrefab == flatTile.get();
  const Quaternion rotation = isFlat || direction.sqrMagnitude() < 1e-10f ? Quaternion::LookRotation(Vector3::forward)
                                                                          : Quaternion::LookRotation(direction);
  GameObject* go = engine::Instantiate(*tilePrefab, TilePosition(pos, height), rotation);
  auto* tile = go->GetComponent<ProceduralTile>();
  // The first tile placed in a cell becomes the one walls are measured from; further pieces there
  // are created but not entered. The bounds are tested again because TileAt also gives null
  // outside the grid.
  if (TileAt(pos) == nullptr && pos.x >= 0 && pos.y >= 0 && pos.x < static_cast<int>(proceduralTiles.size()) &&
      pos.y < static_cast<int>(proceduralTiles.size()))
    proceduralTiles[static_cast<std::size_t>(pos.x)][static_cast<std::size_t>(pos.y)] = tile;
  if (tile) tile->SetPosY(height, *currentStage, isFlat, direction, parentDir);
  tiles.push_back(go);
  go->transform().SetLocalScale(tilePrefab->transform().localScale() * static_cast<float>(currentMapParameters.scale));
  if (isFlat && tile) flatTiles.push_back(tile);
  // Stairs are added to sloped tiles only when the stage names a stairs material; ceiling pieces
  // are excluded although they are not flat.
  if (!isFlat && !currentStage->m_stairs.empty() && tilePrefab != ceilingTile.get() && stairsMesh) {
    GameObject* stairs = engine::Instantiate(*stairsMesh.get(), go->transform().position(), rotation);
    stairs->transform().SetParent(&go->transform(), false);
    // Resetting the local pose puts the stairs exactly on the tile. They inherit its scale, so
    // scaling them here too would apply it twice.
    stairs->transform().SetLocalPosition(Vector3::zero);
    stairs->transform().SetLocalRotation(Quaternion::identity);
    stairs->transform().SetLocalScale(Vector3::one);
    if (auto* s = stairs->GetComponent<TileStairs>()) s->Set(*currentStage);
  }
  return go;
}

GameObject* ProceduralTileGeneration::InstantiateFillTile(Vector2Int pos, int height, GameObject* tilePrefab,
                                                          Vector2Int direction, Vector2Int globalDirection,
                                                          EFillType fillType, bool flip, bool useEdgeTexture) {
  if (!tilePrefab || !currentStage) return nullptr;
  // Two directions are needed: globalDirection says on which side of the cell the wall stands,
  // direction which way it faces.
  GameObject* go = engine::Instantiate(*tilePrefab, WallPosition(pos, height, globalDirection),
                                       Quaternion::LookRotation(Flat(direction)));
  if (auto* fill = go->GetComponent<FillTile>()) fill->SetFillType(fillType, *currentStage, useEdgeTexture);
  fillTiles.push_back(go);
  Vector3 scale = tilePrefab->transform().localScale() * static_cast<float>(currentMapParameters.scale);
  // Mirroring in x lets the left-hand slope templates serve right-hand slopes too.
  if (flip) scale.x = -scale.x;
  go->transform().SetLocalScale(scale);
  return go;
}

void ProceduralTileGeneration::FillHoles() {
  for (auto& f : fillTiles)
    if (GameObject* go = f.get()) engine::DestroyImmediate(go);
  fillTiles.clear();
  const int size = static_cast<int>(proceduralTiles.size());
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y) {
      // Looking only towards +x and +y covers each neighbouring pair once; looking all four ways
      // would double the walls. At the far border the second tile is null and FillHole returns.
      FillHole({x, y}, {x + 1, y});
      FillHole({x, y}, {x, y + 1});
    }
}

void ProceduralTileGeneration::FlatRun(Vector2Int p, int h1, int d, Vector2Int g, bool useEdgeTextures) {
  if (d == 0) return;
  // The sign of d says which side is higher, and pieces face the higher side. From level 2 with d
  // = 3 they fill levels 2, 3 and 4.
  const int count = std::abs(d);
  if (d > 0) {
    for (int i = 0; i < count; ++i)
      InstantiateFillTile(p, h1 + i, wallFlat.get(), g, g, RunType(i, count), false, useEdgeTextures);
  } else {
    // Built downwards, so the index is reversed for RunType: from level 5 with d = -2 come level 4
    // as Top and level 3 as Bottom.
    for (int i = 0; i < count; ++i)
      InstantiateFillTile(p, h1 - 1 - i, wallFlat.get(), g * -1, g, RunType(count - 1 - i, count), false,
                          useEdgeTextures);
  }
}

void ProceduralTileGeneration::FillHole(Vector2Int p1, Vector2Int p2) {
  ProceduralTile* t1 = TileAt(p1);
  ProceduralTile* t2 = TileAt(p2);
  if (!t1 || !t2) return;
  const Vector2Int g = p2 - p1;
  const Vector2Int back = g * -1;
  const TileEdge* e1 = t1->GetEdge(g);
  const TileEdge* e2 = t2->GetEdge(back);
  if (!e1 || !e2) {
    engine::Log::Error("Tile at ({0}, {1}) or its neighbour has no edge towards the other; the wall is left out",
                       p1.x, p1.y);
    return;
  }
  // The height where the tile meets this border, which can differ from the tile's own level on a
  // slope.
  const int h1 = t1->posY + e1->offsetHeight;
  const int h2 = t2->posY + e2->offsetHeight;
  const int d = h2 - h1;
  const bool s1 = IsSlope(*e1), s2 = IsSlope(*e2);
  if (!s1 && !s2) {
    FlatRun(p1, h1, d, g, false);
  } else if (s1 && !s2) {
    // The sloped piece covers one level and the straight pieces the rest. Its type depends on what
    // is left: with d = 3 it is the Bottom of a taller wall, with d = 1 it fills the gap alone and
    // is Both.
    if (d != 0) FillWallSlopeToFlat(d, p1, h1, g, true, false);
    const EFillType type = d < 0 ? EFillType::Top : d <= 1 ? EFillType::Both : EFillType::Bottom;
    InstantiateFillTile(p1, h1, d >= 1 ? wallLeftUp.get() : wallLeftDown.get(), g, g, type, IsRight(*e1), false);
  } else if (!s1 && s2) {
    // The slope is now on the far side, so its piece faces back. With d = -3 it is the Bottom,
    // under two straight pieces.
    if (d != 0) FillWallSlopeToFlat(d, p1, h1, g, false, false);
    const EFillType type = d < -1 ? EFillType::Bottom : d <= 0 ? EFillType::Both : EFillType::Top;
    InstantiateFillTile(p1, t2->posY, d < 0 ? wallLeftUp.get() : wallLeftDown.get(), back, g, type, IsRight(*e2),
                        false);
  } else if (d == 0) {
    // Each type is seen from its own tile, so equal types mean the two slopes cross and need a
    // crossing piece; unequal types get no wall.
    if (e1->type == e2->type)
      InstantiateFillTile(p1, h1, wallLeftCross.get(), g, g, EFillType::Bottom, IsRight(*e1), false);
  } else {
    // Each slope gets its own piece, at h1 and h2, the lower one as Bottom and the higher as Top.
    // From h1 = 1 with d = 3 they stand at levels 1 and 4, and straight pieces fill 2 and 3.
    InstantiateFillTile(p1, h1, d > 0 ? wallLeftUp.get() : wallLeftDown.get(), g, g,
                        d > 0 ? EFillType::Bottom : EFillType::Top, IsRight(*e1), false);
    InstantiateFillTile(p1, h2, d > 0 ? wallLeftDown.get() : wallLeftUp.get(), back, g,
                        d > 0 ? EFillType::Top : EFillType::Bottom, IsRight(*e2), false);
    if (std::abs(d) >= 2) FillWallSlopToSlop(d, p1, h1, g);
  }
}

void ProceduralTileGeneration::FillWallSlopeToFlat(int d, Vector2Int p, int h, Vector2Int g, bool isFirstPieceSloped,
                                                   bool useEdgeTextures) {
  // One level is left to the sloped piece in two cases: a rise starting at the slope, and a drop
  // ending at it. From h = 0 with d = 3 and the slope first, n is 2 and levels 1 and 2 are filled.
  const int a = d > 0 && isFirstPieceSloped ? 1 : 0;
  const int m = d < 0 && !isFirstPieceSloped ? std::abs(d) - 1 : std::abs(d);
  const int n = m - a;
  if (n <= 0) return;
  const Vector2Int facing = d > 0 ? g : g * -1;
  for (int i = 0; i < n; ++i) {
    const int level = d > 0 ? h + a + i : h - 1 - i;
    EFillType type = EFillType::Nothing;
    // Only the end away from the slope gets an end type, because the sloped piece forms the other
    // end. A single straight piece is therefore not Both.
    if (isFirstPieceSloped && i == n - 1) type = d > 0 ? EFillType::Top : EFillType::Bottom;
    if (!isFirstPieceSloped && i == 0) type = d > 0 ? EFillType::Bottom : EFillType::Top;
    InstantiateFillTile(p, level, wallFlat.get(), facing, g, type, false, useEdgeTextures);
  }
}

// Fills the levels strictly between the two sloped pieces. They carry the end types, so everything
// here is Nothing, and a difference of one level leaves no room.
void ProceduralTileGeneration::FillWallSlopToSlop(int d, Vector2Int p, int h, Vector2Int g) {
  if (d >= 2) {
    for (int level = h + 1; level <= h + d - 1; ++level)
      InstantiateFillTile(p, level, wallFlat.get(), g, g, EFillType::Nothing, false, false);
  } else if (d <= -2) {
    for (int level = h - 1; level >= h + d + 1; --level)
      InstantiateFillTile(p, level, wallFlat.get(), g * -1, g, EFillType::Nothing, false, false);
  }
}

void ProceduralTileGeneration::FillEdges() {
  if (!currentStage) return;
  const MapEdgeFillType style = currentStage->mapEdgeFillType;
  if (style == MapEdgeFillType::None) return;
  const int size = static_cast<int>(proceduralTiles.size());
  int lowest = INT_MAX, highest = INT_MIN;
  for (auto& column : proceduralTiles)
    for (auto& t : column)
      if (ProceduralTile* tile = t.get()) {
        lowest = std::min(lowest, tile->posY);
        highest = std::max(highest, tile->posY);
      }
  // Still at its starting value when the grid holds no tile, and then there is no border to build.
  if (lowest == INT_MAX) return;
  auto visit = [&](Vector2Int c, Vector2Int outward) {
    ProceduralTile* tile = TileAt(c);
    if (!tile) return;
    switch (style) {
      case MapEdgeFillType::Island:
        // The drop ends one level below the lowest tile, so it is at least one level everywhere:
        // with lowest 0, a tile at level 2 gets -3.
        FillEdge(c, (lowest - 1) - tile->posY, true, outward, false);
        break;
      case MapEdgeFillType::Walls:
        // Flat borders end at a common height, two levels above the highest tile: with highest 3,
        // a tile at level 1 gets 4. The inward direction passed here is turned outward again by
        // FillEdge.
        FillEdge(c, (highest + 2) - tile->posY, false, outward * -1, true);
        break;
      case MapEdgeFillType::Trees:
        // A fixed two levels above each tile, so this border follows the ground instead of having
        // a level top.
        FillEdge(c, 2, false, outward * -1, true);
        break;
      default:
        break;
    }
  };
  // Each side is walked with its own outward direction. Corner cells are visited twice because
  // they border the outside on two sides.
  for (int x = 0; x < size; ++x) visit({x, 0}, {0, -1});
  for (int y = 0; y < size; ++y) visit({size - 1, y}, {1, 0});
  for (int x = 0; x < size; ++x) visit({x, size - 1}, {0, 1});
  for (int y = 0; y < size; ++y) visit({0, y}, {-1, 0});
}

void ProceduralTileGeneration::FillEdge(Vector2Int c, int desired, bool isFacingOut, Vector2Int dir,
                                        bool useEdgeTextures) {
  const Vector2Int g = isFacingOut ? dir : dir * -1;
  ProceduralTile* tile = TileAt(c);
  if (!tile) return;
  const TileEdge* e = tile->GetEdge(g);
  if (!e) {
    engine::Log::Error("Tile at ({0}, {1}) has no edge towards the border; its border wall is left out", c.x, c.y);
    return;
  }
  const int h = tile->posY + e->offsetHeight;
  // The outside is treated as a flat neighbour desired levels away, using the same piece choice as
  // FillHole's slope-to-flat case.
  if (IsSlope(*e)) {
    if (desired != 0) FillWallSlopeToFlat(desired, c, h, g, true, useEdgeTextures);
    const EFillType type = desired < 0 ? EFillType::Top : desired <= 1 ? EFillType::Both : EFillType::Bottom;
    InstantiateFillTile(c, h, desired >= 1 ? wallLeftUp.get() : wallLeftDown.get(), g, g, type, IsRight(*e),
                        useEdgeTextures);
    return;
  }
  FlatRun(c, h, desired, g, useEdgeTextures);
}

Vector3 ProceduralTileGeneration::GetWorldSize() const {
  int lo = 0, hi = 0;
  bool any = false;
  for (const auto& t : tiles)
    if (GameObject* go = t.get()) {
      const int y = static_cast<int>(go->transform().position().y);
      // The first tile sets both limits; starting from 0 would stretch the range for a stage lying
      // wholly above or below it.
      if (!any) lo = hi = y;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
      any = true;
    }
  const float side = static_cast<float>(currentMapParameters.size * currentMapParameters.scaledTileWidth);
  // Width and depth come from the parameters, while height is the spread between tile positions;
  // walls do not count, and without tiles it is 0.
  return Vector3(side, static_cast<float>(hi - lo), side);
}

Vector3 ProceduralTileGeneration::GetWorldCenter() const {
  int lo = 0, hi = 0;
  bool any = false;
  for (const auto& t : tiles)
    if (GameObject* go = t.get()) {
      const int y = static_cast<int>(go->transform().position().y);
      if (!any) lo = hi = y;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
      any = true;
    }
  // x and z are 0 because Offset centres the grid there. Height is the middle of the tile range: 4
  // to 10 gives 7.
  return Vector3(0, static_cast<float>(lo) + static_cast<float>(hi - lo) * 0.5f, 0);
}
