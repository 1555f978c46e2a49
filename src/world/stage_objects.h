#pragma once
// The objects a tile stage gets on its tiles (the boss object, map-specific tiles, decorations),
// the border slabs of stages without border walls, and the placement, grass and crypt parts of
// generation that later work fills in: the grass renderer keeps its material and density. The
// placer and the interactable spawner are in object_placement.h.
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "world/object_placement.h"
#include "world/stage_assets.h"

class MapData;
class ProceduralTile;

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class GenerateTileObjects : public engine::Component {
 public:
  engine::Handle<engine::GameObject> tileObjectsParent;
  engine::Handle<engine::GameObject> bossSpawner, bossSpawnerFinal, graveyardBossPortal;  // templates
  engine::Handle<engine::GameObject> placedBossObject;                                    // the last one made

  // `allFlatTiles` in placement order: the first is the start tile, the last the boss tile.
  void Generate(const std::vector<engine::Handle<ProceduralTile>>& allFlatTiles, const StageData& stageData);

 private:
  void MapSpecificTiles(std::vector<ProceduralTile*>& available, const StageTilePrefabs& prefabs);
};

class MapEdges : public engine::Component {
 public:
  engine::Handle<engine::MeshRenderer> edgeBot, edgeTop;
  void Set(engine::Vector3 worldCenter, engine::Vector3 worldSize, const StageData& stageData);
};

