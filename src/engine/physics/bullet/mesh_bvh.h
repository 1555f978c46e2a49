#pragma once
// The bounding-volume tree of a mesh collider, built the way Bullet's own quantized build makes it
// (the same leaves, splits, node order and subtree headers, bit for bit, so casts and contacts
// visit the triangles in the same order) but several times faster: each leaf's centre and merge
// bounds are worked out once instead of at every level, and a node's bounds come from its
// children instead of from a pass over all its leaves. A large terrain's tree was most of the
// time its stage took to generate. Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/physics.h"

namespace engine::physics_detail {

ATTRIBUTE_ALIGNED16(class) MeshBvh : public btOptimizedBvh {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  // Builds over the mesh's triangles, unscaled, quantized within the given bounds (the shape's
  // local bounds, as Bullet's shape passes them to its own build). The mesh needs a triangle.
  void Build(const TriangleMesh& mesh, const btVector3& aabbMin, const btVector3& aabbMax);
  int nodeCount() const {
    return m_curNodeIndex;
  }

 private:
  struct Leaf {
    btQuantizedBvhNode node;
    float center[3];
    uint16_t lo[3], hi[3];  // the bounds a parent merges: the node's, dequantized and quantized again
  };
  struct Box {
    uint16_t lo[3], hi[3];
  };
  Box BuildTree(int start, int end);
  int SplittingAxis(int start, int end, float means[3]) const;
  int SplitIndex(int start, int end, int axis, float splitValue);
  void UpdateSubtreeHeaders(int left, int right);

  std::vector<Leaf> leaves_;
};

// A mesh collider's Bullet shape with its tree built by MeshBvh; the shape owns the tree.
ATTRIBUTE_ALIGNED16(class) MeshShape : public btBvhTriangleMeshShape {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();
  // `arrays` views `mesh`; both outlive the shape.
  MeshShape(btStridingMeshInterface * arrays, const TriangleMesh& mesh)
      : btBvhTriangleMeshShape(arrays, true, false) {
    tree_.Build(mesh, getLocalAabbMin(), getLocalAabbMax());
    setOptimizedBvh(&tree_);
  }

 private:
  MeshBvh tree_;
};

}  // namespace engine::physics_detail
