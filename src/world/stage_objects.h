#pragma once
// The objects a tile stage gets on its tiles (the boss object, map-specific tiles, decorations),
// the border slabs of stages without border walls, and the placement, grass and crypt parts of
// generation that later work fills in: the placer and the interactable spawner keep every call
// they were given, the grass renderer its material and density.
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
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

class RandomObjectPlacer : public engine::Component {
 public:
  struct Call {
    std::string kind;     // "Generate" or "GenerateInteractables"
    std::string objects;  // the stage's random-object list, or the map's name
    float amountMultiplier = 1;
    engine::Vector3 center, size;
  };
  engine::Vector3 center, size;  // the placement box
  std::vector<Call> calls;

  void Generate(const std::string& objects, float amountMultiplier);
  void GenerateInteractables(const MapData& mapData);
};

class SpawnInteractables : public engine::Component {
 public:
  engine::Vector3 worldArea, worldCenter;
  float areaMagnitude = 0;
  int spawnCalls = 0;

  void SetArea(engine::Vector3 area, engine::Vector3 center, float magnitude);
  void SpawnShit() { ++spawnCalls; }
};

class GrassChunkManager : public engine::Component {
 public:
  engine::Handle<engine::Material> grassMaterial;
  int grassPerChunk = 500;
  void Set(engine::Material* material, int perChunk) {
    grassMaterial = material;
    grassPerChunk = perChunk;
  }
};
