#pragma once
// One welded ground collider for a tile stage (and the crypt): the mesh colliders of every piece
// merged in world space, close vertices welded, the pieces keeping only their renderers.
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Mesh;
}

class MeshColliderCombiner {
 public:
  // The merged collider object "CombinedCollisionMesh" on layer "Ground"; the pieces' colliders are
  // destroyed. Pieces without a collider on their root are skipped.
  static engine::GameObject* CombineMeshes(const std::vector<engine::GameObject*>& pieces,
                                           const char* name = "CombinedCollisionMesh", bool destroyColliders = true);
  // Maps every vertex onto the lowest-numbered earlier kept vertex closer than sqrt(threshold) and
  // rewrites the triangles; other vertex attributes are dropped and the normals recomputed.
  static void AutoWeld(engine::Mesh& mesh, float threshold);

  // The weld itself: `remap` gets each vertex's new number, `kept` the kept vertices. With
  // threshold 0.25 a cell hash is used unless a coordinate falls outside the 32-bit cell range or
  // is not a number; `forcePlain` always compares with every kept vertex. Returns whether the
  // hash was used.
  static bool Weld(const std::vector<engine::Vector3>& vertices, float threshold, std::vector<int>& remap,
                   std::vector<engine::Vector3>& kept, bool forcePlain = false);
};
