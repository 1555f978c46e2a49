/*
 * Checks noise offsets, height maps, falloff and terrain meshes by calling static generators with
 * fixed arguments. Dunes makes the height maps, and Hash reduces one to a single number, so that
 * two maps can be compared bit for bit. The mesh test feeds such a map on into the mesh generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "world/noise_terrain.h"

namespace {

TEST(Noise, SeedFortyTwoDrawsItsFirstOctaveOffset) {
  auto offsets = Noise::DrawOctaveOffsets(42, 2);
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0].x, 33621);
  EXPECT_EQ(offsets[0].y, -71819);
}

}  // namespace

namespace {

// The height map of the first desert stage for one fixed seed; a change here changes every noise stage.
constexpr uint64_t kGoldenDunes987654 = 18016836941094497684ULL;

// Folds the cells in by their bit patterns and in order, so a change in the last bit of one
// height, or two swapped cells, gives another result.
uint64_t Hash(const HeightGrid& g) {
  uint64_t h = 1469598103934665603ULL;
  for (float v : g.cells) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    h = (h ^ bits) * 1099511628211ULL;
  }
  return h;
}

HeightGrid Dunes(int seed, int octaves = 4, float scale = 38) {
  return Noise::GenerateNoiseMap(241, 241, seed, scale, octaves, 0.45f, 2.0f, 0.2f, 0.05f, {12, 7});
}

TEST(Noise, SameSeedSameMapAnotherSeedAnotherAndAGoldenValue) {
  const HeightGrid a = Dunes(987654), b = Dunes(987654), c = Dunes(987655);
  EXPECT_EQ(Hash(a), Hash(b));
  EXPECT_NE(Hash(a), Hash(c));
  // Starting at the opposite ends forces real cells to reach exactly 0 and 1.
  float lo = 1, hi = 0;
  for (float v : a.cells) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 1.0f);
  EXPECT_EQ(Hash(a), kGoldenDunes987654) << std::hex << Hash(a);
}

TEST(Noise, NoOctavesGiveZerosAndAZeroScaleActsAsTheSmallestScale) {
  for (float v : Dunes(5, 0).cells) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(Hash(Dunes(5, 3, 0)), Hash(Dunes(5, 3, 0.0001f)));
  EXPECT_EQ(Hash(Dunes(5, 3, -4)), Hash(Dunes(5, 3, 0.0001f)));
}

TEST(Falloff, BorderIsOneCentreIsZero) {
  HeightGrid f = FalloffGenerator::GenerateFalloffMap(241);
  for (int y = 0; y < 241; ++y) EXPECT_FLOAT_EQ(f.at(0, y), 1.0f);
  EXPECT_LT(f.at(120, 120), 1e-4f);
  EXPECT_GT(f.at(230, 120), 0.9f);
}

TEST(TerrainMesh, FullDetailSizes) {
  HeightCurve curve;
  curve.keys = {{0, 0}, {1, 1}};
  // 241 x 241 points make 58081 vertices and 240 x 240 quads of two triangles. Detail level 1
  // takes every second point: 240 / 2 + 1 = 121 a side.
  MeshData m = MeshGenerator::GenerateTerrainMesh(Dunes(1), 3, curve, 0);
  EXPECT_EQ(m.vertices.size(), 58081u);
  EXPECT_EQ(m.triangles.size(), 240u * 240u * 2u * 3u);
  EXPECT_EQ(m.triangleIndex, 240 * 240 * 6);
  EXPECT_FLOAT_EQ(m.vertices.front().x, -120);
  EXPECT_FLOAT_EQ(m.vertices.front().z, 120);
  EXPECT_FLOAT_EQ(m.vertices.back().x, 120);
  EXPECT_FLOAT_EQ(m.vertices.back().z, -120);
  MeshData lod = MeshGenerator::GenerateTerrainMesh(Dunes(1), 3, curve, 1);
  EXPECT_EQ(lod.vertices.size(), 121u * 121u);
}

}  // namespace
