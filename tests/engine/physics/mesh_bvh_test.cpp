// A mesh collider's tree, built our way, is Bullet's own build bit for bit: the same node count,
// nodes (quantized bounds, triangle and escape indices) and subtree headers, for a terrain-like
// height grid with flat stretches (the thin triangles Bullet widens), triangle soups of many
// sizes and a mesh with a degenerate triangle.
#include "engine/physics/bullet/mesh_bvh.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using engine::TriangleMesh;
using engine::Vector3;
using engine::physics_detail::MeshBvh;

// Bullet's build, with the node count it keeps to itself.
ATTRIBUTE_ALIGNED16(struct) BulletBvh : btOptimizedBvh{int nodeCount() const {return m_curNodeIndex;
}  // namespace
}
;

// Vertices go row by row, so the one at column x of row z has index z * size + x. A size of 241
// gives 58081 vertices and 2 * 240 * 240 = 115200 triangles.
TriangleMesh HeightGrid(int size) {
  TriangleMesh m;
  for (int z = 0; z < size; ++z)
    for (int x = 0; x < size; ++x) {
      float h = 6.0f * std::sin(static_cast<float>(x) * 0.11f) * std::cos(static_cast<float>(z) * 0.07f);
      h = std::clamp(h, -2.0f, 3.5f);  // plateaus and basins: flat triangles
      m.vertices.emplace_back(static_cast<float>(x) - size / 2.0f, h, static_cast<float>(size / 2 - z));
    }
  for (int z = 0; z + 1 < size; ++z)
    for (int x = 0; x + 1 < size; ++x) {
      const uint32_t k = static_cast<uint32_t>(z * size + x), w = static_cast<uint32_t>(size);
      // The cell splits along the diagonal from k to k + w + 1, and both halves are wound to face
      // up. With size 3, cell 0 gives triangles 0 4 3 and 4 0 1.
      for (uint32_t i : {k, k + w + 1, k + w, k + w + 1, k, k + 1}) m.indices.push_back(i);
    }
  return m;
}

TriangleMesh Soup(int triangles, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> at(-40.0f, 40.0f), near(-1.5f, 1.5f);
  TriangleMesh m;
  for (int t = 0; t < triangles; ++t) {
    const Vector3 c(at(rng), at(rng) * 0.2f, at(rng));
    for (int k = 0; k < 3; ++k) {
      m.vertices.push_back(c + Vector3(near(rng), near(rng), near(rng)));
      m.indices.push_back(static_cast<uint32_t>(m.vertices.size() - 1));
    }
  }
  return m;
}

void ExpectSameTree(const TriangleMesh& mesh, const std::string& what) {
  SCOPED_TRACE(what);
  btIndexedMesh im;
  im.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
  // Bullet reads the mesh's own arrays through these pointers and copies nothing, so the mesh must
  // stay alive and unresized while arrays is in use.
  im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
  im.m_triangleIndexStride = 3 * sizeof(uint32_t);
  im.m_numVertices = static_cast<int>(mesh.vertices.size());
  im.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
  im.m_vertexStride = sizeof(Vector3);
  im.m_indexType = PHY_INTEGER;
  im.m_vertexType = PHY_FLOAT;
  btTriangleIndexVertexArray arrays;
  arrays.addIndexedMesh(im, PHY_INTEGER);
  // The last false skips building a tree, as this shape is here for its bounds. Both builds must
  // quantize against the same box to get the same numbers.
  btBvhTriangleMeshShape bounds(&arrays, true, false);

  BulletBvh theirs;
  theirs.build(&arrays, true, bounds.getLocalAabbMin(), bounds.getLocalAabbMax());
  MeshBvh ours;
  ours.Build(mesh, bounds.getLocalAabbMin(), bounds.getLocalAabbMax());

  ASSERT_EQ(ours.nodeCount(), theirs.nodeCount());
  const QuantizedNodeArray& a = ours.getQuantizedNodeArray();
  const QuantizedNodeArray& b = theirs.getQuantizedNodeArray();
  // The loop below indexes both arrays by the size of a, so unequal sizes must stop here.
  ASSERT_EQ(a.size(), b.size());
  int differing = 0, first = -1;
  // The increment runs after a mismatch alone, so first keeps the earliest one: if nodes 4 and 9
  // differ, differing ends at 2 and first at 4.
  for (int i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(btQuantizedBvhNode)) != 0 && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0) << "first differing node " << first;
  const BvhSubtreeInfoArray& ha = ours.getSubtreeInfoArray();
  const BvhSubtreeInfoArray& hb = theirs.getSubtreeInfoArray();
  ASSERT_EQ(ha.size(), hb.size());
  for (int i = 0; i < ha.size(); ++i) {
    // Headers are compared field by field because Bullet's struct ends in padding that a memcmp of
    // the whole would include.
    EXPECT_EQ(ha[i].m_rootNodeIndex, hb[i].m_rootNodeIndex) << "header " << i;
    EXPECT_EQ(ha[i].m_subtreeSize, hb[i].m_subtreeSize) << "header " << i;
    EXPECT_EQ(std::memcmp(ha[i].m_quantizedAabbMin, hb[i].m_quantizedAabbMin, 6), 0) << "header " << i;
    EXPECT_EQ(std::memcmp(ha[i].m_quantizedAabbMax, hb[i].m_quantizedAabbMax, 6), 0) << "header " << i;
  }
}

TEST(MeshBvhTest, BuildsBulletsTreeBitForBit) {
  ExpectSameTree(HeightGrid(241), "a 241 x 241 height grid");
  ExpectSameTree(HeightGrid(23), "a 23 x 23 height grid");
  // With one triangle to a leaf, n triangles make 2n - 1 nodes: 1 gives a lone leaf, 64 gives 127
  // nodes and 129 gives 257.
  for (int n : {1, 2, 3, 7, 64, 129, 1000, 5000})
    ExpectSameTree(Soup(n, static_cast<unsigned>(n)), std::to_string(n) + " loose triangles");
  TriangleMesh degenerate = Soup(40, 9);
  // Soup shares no vertices between triangles, so vertices 30 to 32 are the corners of triangle
  // 10, which shrinks to a point.
  for (int k = 0; k < 3; ++k) degenerate.vertices[static_cast<size_t>(30 + k)] = Vector3(1, 2, 3);
  ExpectSameTree(degenerate, "a soup with a point triangle");
}

// The shape built on it answers a ray as a shape with Bullet's tree does.
TEST(MeshBvhTest, TheShapeAnswersRaysOnItsTree) {
  const TriangleMesh mesh = HeightGrid(61);
  btIndexedMesh im;
  im.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
  im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
  im.m_triangleIndexStride = 3 * sizeof(uint32_t);
  im.m_numVertices = static_cast<int>(mesh.vertices.size());
  im.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
  im.m_vertexStride = sizeof(Vector3);
  im.m_indexType = PHY_INTEGER;
  im.m_vertexType = PHY_FLOAT;
  btTriangleIndexVertexArray arrays;
  arrays.addIndexedMesh(im, PHY_INTEGER);
  engine::physics_detail::MeshShape ours(&arrays, mesh);
  btBvhTriangleMeshShape theirs(&arrays, true, true);
  struct Hits : btTriangleRaycastCallback {
    using btTriangleRaycastCallback::btTriangleRaycastCallback;
    std::string seen;
    btScalar reportHit(const btVector3& n, btScalar f, int part, int tri) override {
      seen += std::to_string(tri) + "@" + std::to_string(f) + "/" + std::to_string(n.y()) + " ";
      (void)part;
      // Bullet takes the returned fraction as the new limit, so triangles farther along are no
      // longer reported. What lands in seen thus depends on the order in which the tree offers
      // triangles.
      return f;
    }
  };
  for (float x = -25.0f; x <= 25.0f; x += 3.7f) {
    // The surface lies between -2 and 3.5, so a ray from 50 to -50 hits it at a fraction of about
    // 0.465 to 0.52.
    const btVector3 from(x, 50, x * 0.6f), to(x + 0.3f, -50, x * 0.6f - 0.2f);
    Hits a(from, to), b(from, to);
    ours.performRaycast(&a, from, to);
    theirs.performRaycast(&b, from, to);
    EXPECT_EQ(a.seen, b.seen) << "ray at " << x;
    // Two empty strings would compare equal, so this makes sure the ray met the mesh.
    EXPECT_FALSE(a.seen.empty());
  }
}

}  // namespace
