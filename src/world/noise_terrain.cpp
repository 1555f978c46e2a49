/*
 * Builds a terrain surface from a seed: a height grid, an optional falloff subtraction, then a
 * mesh or a grey preview texture. MapGenerator::GenerateMap drives the chain: it looks up the
 * stage's settings, lets Noise fill heightMap, subtracts the falloff and passes the result through
 * MeshGenerator or GreyTexture to MapDisplay, which puts it on the scene components. Grids share
 * one memory layout, so two of equal size can be combined index by index. MeshData must be
 * completely filled before CreateMesh turns it into an engine mesh.
 */
#include "world/noise_terrain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/util/consistent_random.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

using engine::Vector2;
using engine::Vector3;

std::vector<engine::Vector2Int> Noise::DrawOctaveOffsets(int seed, int octaves) {
  ConsistentRandom prng(seed);
  std::vector<engine::Vector2Int> out;
  for (int i = 0; i < octaves; ++i) {
    // x is drawn before y in separate statements because the order of the draws decides which
    // offsets a seed gives; swapping them would change the terrain of every seed.
    const int x = prng.Next(-100000, 100000);
    const int y = prng.Next(-100000, 100000);
    out.push_back({x, y});
  }
  return out;
}

HeightGrid Noise::GenerateNoiseMap(int mapWidth, int mapHeight, int seed, float scale, int octaves,
                                   float persistance, float lacunarity, float blend, float blendStrength,
                                   Vector2 offset) {
  HeightGrid map(mapWidth, mapHeight);
  std::vector<Vector2> octaveOffsets;
  for (engine::Vector2Int o : DrawOctaveOffsets(seed, octaves))
    octaveOffsets.emplace_back(static_cast<float>(o.x) + offset.x, static_cast<float>(o.y) + offset.y);
  // Keeps the divisions by scale below from dividing by zero or mirroring the map.
  if (scale <= 0) scale = 0.0001f;
  float maxH = -FLT_MAX, minH = FLT_MAX;
  const float halfW = static_cast<float>(mapWidth) / 2.0f, halfH = static_cast<float>(mapHeight) / 2.0f;
  for (int y = 0; y < mapHeight; ++y)
    for (int x = 0; x < mapWidth; ++x) {
      // Measured from the middle, so scale zooms about the centre: for width 241, x - halfW runs
      // from -120.5 to 119.5.
      const float xs = (static_cast<float>(x) - halfW) / scale;
      const float ys = (static_cast<float>(y) - halfH) / scale;
      float f = 1, a = 1, sum = 0;
      for (const Vector2& o : octaveOffsets) {
        // With blendStrength 0 this is just o.x + xs * f. Otherwise a second sample position, its
        // frequency multiplied by blend, is added in, which also scales the offset by 1 +
        // blendStrength.
        const float sx = o.x + xs * f + (o.x + xs * f * blend) * blendStrength;
        const float sy = o.y + ys * f + (o.y + ys * f * blend) * blendStrength;
        // Noise from 0..1 becomes -1..1, so an octave can lower the ground as well as raise it.
        sum += a * (2 * engine::Mathf::PerlinNoise(sx, sy) - 1);
        f *= lacunarity;
        a *= persistance;
      }
      if (sum > maxH) maxH = sum;
      else if (sum < minH) minH = sum;
      map.at(x, y) = sum;
    }
  // The range comes from this map's own extremes, so a change of size or offset can shift heights
  // everywhere.
  for (float& v : map.cells) v = maxH == minH ? 0.0f : std::clamp((v - minH) / (maxH - minH), 0.0f, 1.0f);
  return map;
}

HeightGrid FalloffGenerator::GenerateFalloffMap(int size) {
  HeightGrid map(size, size);
  constexpr float a = 3, b = 2.2f;
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j) {
      const float x = static_cast<float>(i) / static_cast<float>(size) * 2 - 1;
      const float y = static_cast<float>(j) / static_cast<float>(size) * 2 - 1;
      // Taking the larger of the two distances makes the falloff contours square, matching the
      // border.
      const float v = std::max(std::abs(x), std::abs(y));
      const float p = std::pow(v, a);
      // An S-curve from 0 in the middle to 1 at the border: v = 0.5 gives 0.125 / (0.125 + 1.331),
      // about 0.086. The two terms of the divisor vanish at opposite ends of v, so it is not zero.
      map.at(i, j) = p / (p + std::pow(b - b * v, a));
    }
  return map;
}

MeshData::MeshData(int meshWidth, int meshHeight)
    : vertices(static_cast<std::size_t>(meshWidth * meshHeight)),
      uvs(static_cast<std::size_t>(meshWidth * meshHeight)),
      triangles(static_cast<std::size_t>(std::max(0, (meshWidth - 1) * (meshHeight - 1) * 6))) {}

// Writes into the array sized by the constructor, so at most two triangles per grid square fit;
// nothing here grows it.
void MeshData::AddTriangle(int a, int b, int c) {
  triangles[static_cast<std::size_t>(triangleIndex)] = a;
  triangles[static_cast<std::size_t>(triangleIndex + 1)] = b;
  triangles[static_cast<std::size_t>(triangleIndex + 2)] = c;
  triangleIndex += 3;
}

engine::Mesh* MeshData::CreateMesh() const {
  engine::Mesh* m = engine::Mesh::Create("TerrainMesh");
  // 16-bit indices cannot number more vertices than this. A 241 x 241 grid has 58081 and stays
  // below the limit.
  if (vertices.size() > 65535) m->SetIndexFormat(engine::IndexFormat::UInt32);
  m->SetVertices(vertices);
  m->SetTriangles(triangles);
  m->SetUVs(0, uvs);
  // Normals are derived from vertices and triangles, so both must be set by now.
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

MeshData MeshGenerator::GenerateTerrainMesh(const HeightGrid& heightMap, float heightMultiplier,
                                            const HeightCurve& heightCurve, int levelOfDetail) {
  const int w = heightMap.width, h = heightMap.height;
  // Level 1 samples every 2nd point, giving 121 vertices per row for width 241. The step must
  // divide w - 1, or the last sampled column misses the border that the triangle test below relies
  // on.
  const int step = levelOfDetail == 0 ? 1 : 2 * levelOfDetail;
  const int meshWidth = (w - 1) / step + 1;
  MeshData data(meshWidth, meshWidth);
  const float topLeftX = static_cast<float>(w - 1) / -2.0f, topLeftZ = static_cast<float>(h - 1) / 2.0f;
  int k = 0;
  for (int y = 0; y < h; y += step)
    for (int x = 0; x < w; x += step) {
      // The vertex count assumes a square grid; for a taller one k stops at the end and the
      // remaining rows add nothing.
      if (static_cast<std::size_t>(k) >= data.vertices.size()) break;
      data.vertices[static_cast<std::size_t>(k)] =
          Vector3(topLeftX + static_cast<float>(x), heightCurve.Evaluate(heightMap.at(x, y)) * heightMultiplier,
                  topLeftZ - static_cast<float>(y));
      data.uvs[static_cast<std::size_t>(k)] =
          Vector2(static_cast<float>(x) / static_cast<float>(w), static_cast<float>(y) / static_cast<float>(h));
      if (x < w - 1 && y < h - 1) {
        // Corner order makes both triangles face up, given that z falls as y grows. The last row
        // and column start no square, having no neighbour beyond.
        data.AddTriangle(k, k + meshWidth + 1, k + meshWidth);
        data.AddTriangle(k + meshWidth + 1, k, k + 1);
      }
      ++k;
    }
  return data;
}

void MapDisplay::DrawMesh(const MeshData& meshData) {
  engine::Mesh* m = meshData.CreateMesh();
  if (engine::MeshFilter* f = meshFilter.get()) f->sharedMesh = m;
  if (engine::MeshCollider* c = meshCollider.get()) c->SetSharedMesh(ToTriangleMesh(*m));
}

void MapDisplay::DrawTexture(engine::Texture2D* texture) {
  engine::MeshRenderer* r = textureRender.get();
  if (!r || !texture) return;
  // The shared material is changed, so other renderers using it show the texture too.
  if (engine::Material* m = r->sharedMaterial()) m->SetMainTexture(texture);
  r->transform().SetLocalScale(Vector3(static_cast<float>(texture->width()), 1, static_cast<float>(texture->height())));
}

namespace {

engine::Texture2D* GreyTexture(const HeightGrid& map) {
  auto made = engine::Texture2D::Create(std::max(1, map.width), std::max(1, map.height));
  // A null result is passed on; DrawTexture ignores it.
  if (!made) return nullptr;
  engine::Texture2D* t = *made;
  t->SetFilterMode(engine::FilterMode::Point);
  t->SetWrapMode(engine::TextureWrapMode::Clamp);
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) {
      const float h = std::clamp(map.at(x, y), 0.0f, 1.0f);
      t->SetPixel(x, y, engine::Color(h, h, h, 1));
    }
  t->Apply();
  return t;
}

}  // namespace

void MapGenerator::GenerateMap(const MapData&, const StageData& stageData, int seed) {
  const float s = stageData.proceduralMapScale;
  if (engine::GameObject* go = mesh.get()) go->transform().SetLocalScale(Vector3(4 * s, 8 * s, 4 * s));
  // An unknown name keeps the settings already held, whether defaults or those of the previous
  // stage.
  if (const TerrainData* t = StageAssets::FindTerrain(stageData.proceduralTerrainData)) terrainData = *t;
  if (const NoiseData* n = StageAssets::FindNoise(stageData.proceduralNoiseData)) noiseData = *n;
  heightMap = Noise::GenerateNoiseMap(mapChunkSize, mapChunkSize, seed, noiseData.noiseScale, noiseData.octaves,
                                      noiseData.persistance, noiseData.lacunarity, noiseData.blend,
                                      noiseData.blendStrength, noiseData.offset);
  if (terrainData.useFalloff) {
    if (falloffMap.width != mapChunkSize) falloffMap = FalloffGenerator::GenerateFalloffMap(mapChunkSize);
    for (std::size_t i = 0; i < heightMap.cells.size(); ++i)
      heightMap.cells[i] = std::clamp(heightMap.cells[i] - falloffMap.cells[i], 0.0f, 1.0f);
  }
  if (!display) display = engine::FindObjectOfType<MapDisplay>();
  MapDisplay* d = display.get();
  // heightMap is already updated here, even when there is nothing to show it on.
  if (!d) return;
  switch (drawMode) {
    case DrawMode::Mesh:
      d->DrawMesh(MeshGenerator::GenerateTerrainMesh(heightMap, terrainData.heightMultiplier, terrainData.heightCurve,
                                                     levelOfDetail));
      break;
    case DrawMode::NoiseMap:
      d->DrawTexture(GreyTexture(heightMap));
      break;
    case DrawMode::FalloffMap:
      // Shown whether or not the terrain uses falloff, so it does not rely on the kept falloffMap.
      d->DrawTexture(GreyTexture(FalloffGenerator::GenerateFalloffMap(mapChunkSize)));
      break;
    case DrawMode::ColorMap:
      d->DrawTexture(GreyTexture(heightMap));
      break;
  }
}
