#pragma once
// The tile map of a tile stage: a size x size grid of flat and sloped tiles at integer levels (from
// the maze and height walk), wall pieces closing every height step between neighbours and along the
// border, and one welded ground collider for all of it.
//
// With w = scaledTileWidth, H = scaledTileHeight, s = scale and o = w / 2 - (w * size) / 2 in
// integers, the tile of cell (x, y) at level h stands at (o + w x, h H, o + w y); a wall piece of
// that cell on the side facing g at level h stands at (o + w x + s g.x, h s, o + w y + s g.y).
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "world/stage_assets.h"

namespace engine {
class MeshRenderer;
}

class ProceduralTile : public engine::Component {
 public:
  std::vector<TileEdge> edges;  // one per side, in the tile's own frame
  engine::Handle<engine::MeshRenderer> renderer;
  int posY = 0;
  bool isFlat = true;
  engine::Vector3 dir;        // slope: the rising direction
  engine::Vector3 parentDir;  // from the previous maze cell to this one

  // The edge on the side facing the global direction; none when the template lacks it.
  const TileEdge* GetEdge(engine::Vector2Int globalDirection) const;
  // Stores the walk's values and gives the top one of the stage's flat materials.
  void SetPosY(int y, const StageData& stage, bool flat, engine::Vector3 direction, engine::Vector3 parent);
};

class FillTile : public engine::Component {
 public:
  engine::Handle<engine::MeshRenderer> renderer;
  EFillType fillType = EFillType::Nothing;
  bool cross = false;  // always counts as the top piece
  bool useEdge = false;

  void SetFillType(EFillType type, const StageData& stage, bool useEdgeTextures);
};

class TileStairs : public engine::Component {
 public:
  engine::Handle<engine::MeshRenderer> renderer;
  void Set(const StageData& stage);
};

class ProceduralTileGeneration : public engine::Component {
 public:
  int debugSeed = 0;  // the maze seed used last
  engine::Handle<engine::GameObject> stairsMesh, flatTile, slopeTile, ceilingTile;
  engine::Handle<engine::GameObject> wallFlat, wallLeftUp, wallLeftDown, wallLeftCross;

  std::vector<engine::Handle<engine::GameObject>> tiles;      // placement order
  std::vector<engine::Handle<ProceduralTile>> flatTiles;      // placement order
  std::vector<engine::Handle<engine::GameObject>> fillTiles;  // every wall piece
  engine::Handle<engine::GameObject> collider;                // the merged ground collider
  engine::Handle<engine::GameObject> tilesParent;
  const StageData* currentStage = nullptr;
  MapParameters currentMapParameters;
  // proceduralTiles[x][y]
  std::vector<std::vector<engine::Handle<ProceduralTile>>> proceduralTiles;

  // Builds the whole map; returns the start cell's position with y = 0.
  engine::Vector3 Generate(engine::Vector3& firstTileDirection, const StageData& stageData,
                           const MapParameters& mapParameters, bool useDebugSeed);
  engine::Vector3 GetWorldSize() const;
  engine::Vector3 GetWorldCenter() const;

  engine::GameObject* InstantiateTile(engine::Vector2Int pos, int height, engine::GameObject* tilePrefab,
                                      engine::Vector3 direction, engine::Vector3 parentDir);
  void FillHoles();
  void FillEdges();

  // Takes the default templates of the stage content.
  void UseContentTemplates();

  ProceduralTile* TileAt(engine::Vector2Int cell) const;
  engine::Vector3 TilePosition(engine::Vector2Int cell, int level) const;
  engine::Vector3 WallPosition(engine::Vector2Int cell, int level, engine::Vector2Int globalDirection) const;

 private:
  int Offset() const;
  void FillHole(engine::Vector2Int p1, engine::Vector2Int p2);
  void FillEdge(engine::Vector2Int pos1, int desiredHeightOffset, bool isFacingOut, engine::Vector2Int dir,
                bool useEdgeTextures);
  void FillWallSlopeToFlat(int heightDifference, engine::Vector2Int position, int height,
                           engine::Vector2Int globalDir, bool isFirstPieceSloped, bool useEdgeTextures);
  void FillWallSlopToSlop(int heightDifference, engine::Vector2Int position, int height,
                          engine::Vector2Int globalDir);
  void FlatRun(engine::Vector2Int position, int h1, int d, engine::Vector2Int g, bool useEdgeTextures);
  engine::GameObject* InstantiateFillTile(engine::Vector2Int pos, int height, engine::GameObject* tilePrefab,
                                          engine::Vector2Int direction, engine::Vector2Int globalDirection,
                                          EFillType fillType, bool flip, bool useEdgeTexture);
};
