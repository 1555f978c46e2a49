#pragma once
// Navigation meshes: built synchronously with Recast from the triangles of a merged ground mesh.
// The result can be inspected (polygons, bounds, build time); a failed build is a result, not a
// crash. Nothing queries the mesh yet.
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/text/result.h"

namespace engine {

struct NavMeshSettings {
  float cellSize = 0.3f;       // m, horizontal voxel size
  float cellHeight = 0.2f;     // m, vertical voxel size
  float agentHeight = 2.0f;    // m of headroom a walkable cell needs
  float agentRadius = 0.5f;    // m kept clear of walls and edges
  float agentMaxClimb = 0.9f;  // m of step an agent walks up
  float agentMaxSlope = 45;    // degrees
  int regionMinSize = 8;       // cells; smaller islands are dropped
  int regionMergeSize = 20;    // cells; smaller regions merge into neighbours
  float edgeMaxLength = 12;    // m
  float edgeMaxError = 1.3f;   // cells
  int vertsPerPoly = 6;
  float detailSampleDistance = 6;  // cells
  float detailSampleMaxError = 1;  // cell heights
};

// One mesh in world space: its vertices and its triangles (three indices each).
struct NavMeshSource {
  std::span<const Vector3> vertices;
  std::span<const int> triangles;
};

struct NavMeshData {
  std::vector<Vector3> vertices;           // world positions of the polygons' corners
  std::vector<std::vector<int>> polygons;  // corner indices of each walkable polygon
  Bounds bounds;                           // of the input geometry
  double buildMilliseconds = 0;
  int polygonCount() const { return static_cast<int>(polygons.size()); }
};

class NavMeshBuilder {
 public:
  // Fails with a reason when the input is empty or malformed, or when Recast gives up.
  static Result<NavMeshData> Build(std::span<const NavMeshSource> meshes, const NavMeshSettings& settings);
};

}  // namespace engine
