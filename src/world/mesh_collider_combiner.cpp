/*
 * Merges the collision shapes of many pieces into one world-space mesh, with nearby vertices
 * welded together. CombineMeshes gathers the triangles, AutoWeld rewrites the mesh through the
 * index map that Weld computes, and the result feeds both the filter and the collider of a new
 * object. Weld has a grid search and a plain search that must give the same answer: each vertex
 * joins the earliest kept vertex within reach.
 */
#include "world/mesh_collider_combiner.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "world/stage_assets.h"

using engine::Vector3;

namespace {

// Just over 0.5, the reach of a squared threshold of 0.25. Two points that close are at most one
// cell apart on each axis, so searching the 27 surrounding cells is enough.
constexpr float kCell = 0.500001f;

struct CellKey {
  int32_t x, y, z;
  bool operator==(const CellKey&) const = default;
};

struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    // The unsigned casts give negative cells a defined value. A hash collision costs only time,
    // because the map still compares the full key.
    uint64_t h = static_cast<uint32_t>(k.x) * 73856093ULL;
    h ^= static_cast<uint32_t>(k.y) * 19349663ULL;
    h ^= static_cast<uint32_t>(k.z) * 83492791ULL;
    return static_cast<std::size_t>(h);
  }
};

bool CellOf(float v, int32_t& out) {
  // The negated comparisons also reject NaN, which would pass plain range tests written the other
  // way round. A coordinate refused here sends the whole weld to the plain search.
  const double c = std::floor(static_cast<double>(v) / static_cast<double>(kCell));
  // One cell of margin either side, since the neighbours are visited too.
  if (!(c >= static_cast<double>(std::numeric_limits<int32_t>::min()) + 1) ||
      !(c <= static_cast<double>(std::numeric_limits<int32_t>::max()) - 1))
    return false;
  out = static_cast<int32_t>(c);
  return true;
}

float SqrDistance(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// The threshold is a squared distance, compared strictly. Vertices are tested against kept ones
// only, so merging does not chain: x positions 0, 0.4 and 0.8 at 0.25 keep 0 and 0.8 and give the
// remap 0, 0, 1. Returns whether the grid was used.
bool MeshColliderCombiner::Weld(const std::vector<Vector3>& vertices, float threshold, std::vector<int>& remap,
                                std::vector<Vector3>& kept, bool forcePlain) {
  remap.assign(vertices.size(), 0);
  kept.clear();
  // The cell size fits this one threshold; a larger one could miss matches beyond the neighbouring
  // cells.
  bool useHash = !forcePlain && threshold == 0.25f;
  std::vector<CellKey> cells;
  if (useHash) {
    cells.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size() && useHash; ++i) {
      const Vector3 v = vertices[i];
      useHash = CellOf(v.x, cells[i].x) && CellOf(v.y, cells[i].y) && CellOf(v.z, cells[i].z);
    }
  }
  if (useHash) {
    std::unordered_map<CellKey, std::vector<int>, CellHash> grid;
    grid.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const Vector3 v = vertices[i];
      const CellKey c = cells[i];
      int best = -1;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            auto it = grid.find({c.x + dx, c.y + dy, c.z + dz});
            if (it == grid.end()) continue;
            for (int k : it->second) {
              // Once k reaches the best index so far, the rest of this cell cannot hold an earlier
              // match.
              if (best >= 0 && k >= best) break;  // each list ascends
              if (SqrDistance(v, kept[static_cast<std::size_t>(k)]) < threshold) {
                best = k;
                break;
              }
            }
          }
      if (best < 0) {
        best = static_cast<int>(kept.size());
        kept.push_back(v);
        // Only kept vertices enter the grid, and their indices grow, which keeps each cell's list
        // in ascending order.
        grid[c].push_back(best);
      }
      remap[i] = best;
    }
    return true;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vector3 v = vertices[i];
    int best = -1;
    for (std::size_t k = 0; k < kept.size(); ++k)
      if (SqrDistance(v, kept[k]) < threshold) {
        best = static_cast<int>(k);
        break;
      }
    if (best < 0) {
      best = static_cast<int>(kept.size());
      kept.push_back(v);
    }
    remap[i] = best;
  }
  return false;
}

void MeshColliderCombiner::AutoWeld(engine::Mesh& mesh, float threshold) {
  std::vector<int> remap;
  std::vector<Vector3> kept;
  Weld(mesh.vertices(), threshold, remap, kept);
  // Copied out before Clear empties the mesh. The number and order of the triangles stay the same;
  // only their indices change.
  std::vector<int> triangles = mesh.triangles();
  for (int& index : triangles) index = remap[static_cast<std::size_t>(index)];
  mesh.Clear();
  mesh.SetIndexFormat(kept.size() > 65535 ? engine::IndexFormat::UInt32 : engine::IndexFormat::UInt16);
  mesh.SetVertices(kept);
  mesh.SetTriangles(triangles);
  mesh.RecalculateNormals();
  mesh.RecalculateBounds();
}

engine::GameObject* MeshColliderCombiner::CombineMeshes(const std::vector<engine::GameObject*>& pieces,
                                                        const char* name, bool destroyColliders) {
  std::vector<engine::MeshCollider*> colliders;
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  for (engine::GameObject* piece : pieces) {
    if (!piece) continue;
    auto* collider = piece->GetComponent<engine::MeshCollider>();
    if (!collider) continue;
    // Recorded before the shape check, so a collider without a shape is also switched off or
    // destroyed at the end.
    colliders.push_back(collider);
    const auto& shape = collider->sharedMesh();
    if (!shape) continue;
    const engine::Matrix4x4 m = piece->transform().localToWorldMatrix();
    // Shape indices start at 0 for each piece, so they are shifted past the vertices already
    // gathered: after a first piece of 8 vertices, index 0 becomes 8.
    const int base = static_cast<int>(vertices.size());
    for (Vector3 v : shape->vertices) vertices.push_back(m.MultiplyPoint3x4(v));
    // A mirrored piece turns its triangles inside out: swap two corners to keep them facing out.
    const Vector3 ax = m.MultiplyVector(Vector3::right), ay = m.MultiplyVector(Vector3::up),
                  az = m.MultiplyVector(Vector3::forward);
    // The sign of the determinant shows mirroring: a scale of (-1, 1, 1) gives -1, while two
    // negative axes cancel out and need no swap.
    const bool mirrored = Vector3::Dot(Vector3::Cross(ax, ay), az) < 0;
    for (std::size_t i = 0; i + 2 < shape->indices.size(); i += 3) {
      const int a = base + static_cast<int>(shape->indices[i]);
      const int b = base + static_cast<int>(shape->indices[i + 1]);
      const int c = base + static_cast<int>(shape->indices[i + 2]);
      triangles.push_back(a);
      triangles.push_back(mirrored ? c : b);
      triangles.push_back(mirrored ? b : c);
    }
  }
  engine::Mesh* mesh = engine::Mesh::Create(name);
  // Before welding, the vertex count may exceed what 16-bit indices can address; AutoWeld picks
  // the format again from the kept count.
  mesh->SetIndexFormat(engine::IndexFormat::UInt32);
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  AutoWeld(*mesh, 0.25f);

  engine::GameObject* combined = engine::GameObject::Create(name);
  const int ground = engine::LayerMask::NameToLayer("Ground");
  if (ground >= 0) combined->SetLayer(ground);
  combined->SetStatic(true);
  combined->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  combined->AddComponent<engine::MeshCollider>()->SetSharedMesh(ToTriangleMesh(*mesh));
  // The source colliders give way only now, after their shapes have been read and the combined
  // collider exists.
  if (destroyColliders)
    for (engine::MeshCollider* c : colliders) engine::DestroyImmediate(c);
  else
    for (engine::MeshCollider* c : colliders) c->SetEnabled(false);
  return combined;
}
