#pragma once
// Noise terrain of the ProceduralMesh maps: a 241 x 241 height map of layered Perlin noise seeded
// with the stage seed, optionally pushed down towards the border by a falloff map, turned into one
// mesh with its collider. The terrain object is scaled (4s, 8s, 4s) for the stage's scale s.
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "world/stage_assets.h"

namespace engine {
class MeshCollider;
class MeshFilter;
class MeshRenderer;
class Mesh;
}  // namespace engine

// A width x height grid of floats indexed [x, y].
struct HeightGrid {
  int width = 0, height = 0;
  std::vector<float> cells;  // x * height + y
  HeightGrid() = default;
  HeightGrid(int w, int h) : width(w), height(h), cells(static_cast<std::size_t>(w * h), 0.0f) {}
  float& at(int x, int y) { return cells[static_cast<std::size_t>(x * height + y)]; }
  float at(int x, int y) const { return cells[static_cast<std::size_t>(x * height + y)]; }
};

class Noise {
 public:
  static HeightGrid GenerateNoiseMap(int mapWidth, int mapHeight, int seed, float scale, int octaves,
                                     float persistance, float lacunarity, float blend, float blendStrength,
                                     engine::Vector2 offset);
  // The octave offsets the seed gives (before the data's offset is added).
  static std::vector<engine::Vector2Int> DrawOctaveOffsets(int seed, int octaves);
};

class FalloffGenerator {
 public:
  static HeightGrid GenerateFalloffMap(int size);
};

struct MeshData {
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uvs;
  std::vector<int> triangles;
  int triangleIndex = 0;
  MeshData(int meshWidth, int meshHeight);
  void AddTriangle(int a, int b, int c);
  engine::Mesh* CreateMesh() const;
};

class MeshGenerator {
 public:
  static MeshData GenerateTerrainMesh(const HeightGrid& heightMap, float heightMultiplier, const HeightCurve& heightCurve,
                                      int levelOfDetail);
};

#define QR_DRAWMODE(X) X(NoiseMap, 0) X(Mesh, 1) X(FalloffMap, 2) X(ColorMap, 3)
QR_ENUM(DrawMode, int32_t, QR_DRAWMODE)

class MapDisplay : public engine::Component {
 public:
  engine::Handle<engine::MeshRenderer> textureRender;
  engine::Handle<engine::MeshFilter> meshFilter;
  engine::Handle<engine::MeshRenderer> meshRenderer;
  engine::Handle<engine::MeshCollider> meshCollider;

  void DrawMesh(const MeshData& meshData);
  void DrawTexture(engine::Texture2D* texture);
};

class MapGenerator : public engine::Component {
 public:
  static constexpr int mapChunkSize = 241;
  static inline engine::Handle<MapGenerator> Instance;

  DrawMode drawMode = DrawMode::Mesh;
  TerrainData terrainData;
  NoiseData noiseData;
  int levelOfDetail = 0;
  HeightGrid falloffMap;  // made on first use and kept
  engine::Handle<engine::GameObject> mesh;  // the terrain object scaled per stage
  HeightGrid heightMap;                     // the last height map
  engine::Handle<MapDisplay> display;

  void Awake() override { Instance = this; }
  void GenerateMap(const MapData& mapData, const StageData& stageData, int seed);
};
