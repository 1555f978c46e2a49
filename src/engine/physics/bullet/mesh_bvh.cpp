/*
 * Builds a quantized bounding-volume tree over a triangle mesh in Bullet's own node layout. One
 * pass turns every triangle into a leaf, then a recursive build reorders the leaves by splitting
 * them about their mean centre and writes the nodes depth first into one contiguous array. Bounds
 * travel back up as the recursion returns, and subtree headers are added along the way. The leaf
 * list is shared scratch for the whole build and is released at the end.
 */
#include "engine/physics/bullet/mesh_bvh.h"

#include <algorithm>
#include <utility>

namespace engine::physics_detail {

void MeshBvh::Build(const TriangleMesh& mesh, const btVector3& aabbMin, const btVector3& aabbMax) {
  m_useQuantization = true;
  setQuantizationValues(aabbMin, aabbMax);
  const size_t count = mesh.indices.size() / 3;
  leaves_.resize(count);
  // Each triangle's bounds, widened where thinner than Bullet's smallest box, quantized outward.
  constexpr float kMinDimension = 0.002f, kMinHalfDimension = 0.001f;
  for (size_t t = 0; t < count; ++t) {
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
        hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (int k = 0; k < 3; ++k) {
      const Vector3& v = mesh.vertices[mesh.indices[t * 3 + static_cast<size_t>(k)]];
      const btVector3 p(v.x, v.y, v.z);
      lo.setMin(p);
      hi.setMax(p);
    }
    // A flat triangle lying at y = 5 has no thickness there, so its y range becomes 4.999 to
    // 5.001.
    for (int a = 0; a < 3; ++a)
      if (hi[a] - lo[a] < kMinDimension) hi[a] += kMinHalfDimension, lo[a] -= kMinHalfDimension;
    Leaf& leaf = leaves_[t];
    quantize(leaf.node.m_quantizedAabbMin, lo, 0);
    quantize(leaf.node.m_quantizedAabbMax, hi, 1);
    // Leaves hold a triangle index, zero or more, while internal nodes hold a negative escape
    // count; the sign tells the two apart.
    leaf.node.m_escapeIndexOrTriangleIndex = static_cast<int>(t);
    const btVector3 qlo = unQuantize(leaf.node.m_quantizedAabbMin),
                    qhi = unQuantize(leaf.node.m_quantizedAabbMax);
    const btVector3 center = btScalar(0.5) * (qhi + qlo);
    for (int a = 0; a < 3; ++a) leaf.center[a] = center[a];
    quantize(leaf.lo, qlo, 0);
    quantize(leaf.hi, qhi, 1);
  }
  const int n = static_cast<int>(count);
  // A binary tree over n leaves fills 2n - 1 nodes, so 2n is enough and the array never moves
  // while BuildTree holds references into it.
  m_quantizedContiguousNodes.resize(2 * n);
  m_curNodeIndex = 0;
  if (n > 0) BuildTree(0, n);
  // A tree smaller than one subtree gets a header for the whole of it.
  if (!m_SubtreeHeaders.size() && n > 0) {
    btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
    const btQuantizedBvhNode& root = m_quantizedContiguousNodes[0];
    subtree.setAabbFromQuantizeNode(root);
    subtree.m_rootNodeIndex = 0;
    subtree.m_subtreeSize = root.isLeafNode() ? 1 : root.getEscapeIndex();
  }
  m_subtreeHeaderCount = m_SubtreeHeaders.size();
  leaves_.clear();
  leaves_.shrink_to_fit();
}

// The axis along which the leaves' centres spread the most; their mean goes to `means`.
int MeshBvh::SplittingAxis(int start, int end, float means[3]) const {
  const int n = end - start;
  float m[3] = {0, 0, 0};
  for (int i = start; i < end; ++i)
    for (int a = 0; a < 3; ++a) m[a] += leaves_[static_cast<size_t>(i)].center[a];
  const float inv = 1.0f / static_cast<float>(n);
  for (int a = 0; a < 3; ++a) m[a] *= inv;
  float var[3] = {0, 0, 0};
  for (int i = start; i < end; ++i)
    for (int a = 0; a < 3; ++a) {
      const float d = leaves_[static_cast<size_t>(i)].center[a] - m[a];
      var[a] += d * d;
    }
  // This divides by n - 1, so the range must hold at least two leaves; BuildTree handles a single
  // leaf before it gets here.
  const float invVar = 1.0f / (static_cast<float>(n) - 1.0f);
  for (int a = 0; a < 3; ++a) var[a] *= invVar, means[a] = m[a];
  return btVector3(var[0], var[1], var[2]).maxAxis();
}

// Leaves with their centre above the mean move to the front; a split too near either end falls
// back to the middle.
int MeshBvh::SplitIndex(int start, int end, int axis, float splitValue) {
  int split = start;
  for (int i = start; i < end; ++i)
    if (leaves_[static_cast<size_t>(i)].center[axis] > splitValue) {
      std::swap(leaves_[static_cast<size_t>(i)], leaves_[static_cast<size_t>(split)]);
      ++split;
    }
  const int n = end - start, balanced = n / 3;
  // With 12 leaves from 0, balanced is 4, so only a split of 5 or 6 is kept and the rest become 6.
  // With two leaves the split is 1. Both sides are therefore never empty, which the recursion
  // needs to end.
  if (split <= start + balanced || split >= end - 1 - balanced) split = start + (n >> 1);
  return split;
}

// Called for a node that is too large for one subtree. A child that fits gets a header; a child
// that does not has already had this done for its own children while it was built.
void MeshBvh::UpdateSubtreeHeaders(int left, int right) {
  for (int child : {left, right}) {
    const btQuantizedBvhNode& node = m_quantizedContiguousNodes[child];
    const int size = node.isLeafNode() ? 1 : node.getEscapeIndex();
    if (size * static_cast<int>(sizeof(btQuantizedBvhNode)) <= MAX_SUBTREE_SIZE_IN_BYTES) {
      btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
      subtree.setAabbFromQuantizeNode(node);
      subtree.m_rootNodeIndex = child;
      subtree.m_subtreeSize = size;
    }
  }
  m_subtreeHeaderCount = m_SubtreeHeaders.size();
}

MeshBvh::Box MeshBvh::BuildTree(int start, int end) {
  const int n = end - start, first = m_curNodeIndex;
  if (n == 1) {
    const Leaf& leaf = leaves_[static_cast<size_t>(start)];
    m_quantizedContiguousNodes[m_curNodeIndex++] = leaf.node;
    Box box;
    std::copy(leaf.lo, leaf.lo + 3, box.lo);
    std::copy(leaf.hi, leaf.hi + 3, box.hi);
    return box;
  }
  float means[3];
  const int axis = SplittingAxis(start, end, means);
  const int split = SplitIndex(start, end, axis, means[axis]);
  const int internal = m_curNodeIndex++;
  // A node's bounds start empty (the tree's far corners, swapped) and take in each of its leaves.
  Box box;
  quantize(box.lo, m_bvhAabbMax, 0);
  quantize(box.hi, m_bvhAabbMin, 1);
  const int left = m_curNodeIndex;
  const Box a = BuildTree(start, split);
  const int right = m_curNodeIndex;
  const Box b = BuildTree(split, end);
  btQuantizedBvhNode& node = m_quantizedContiguousNodes[internal];
  for (int k = 0; k < 3; ++k) {
    node.m_quantizedAabbMin[k] = std::min({box.lo[k], a.lo[k], b.lo[k]});
    node.m_quantizedAabbMax[k] = std::max({box.hi[k], a.hi[k], b.hi[k]});
    box.lo[k] = node.m_quantizedAabbMin[k];
    box.hi[k] = node.m_quantizedAabbMax[k];
  }
  // The count takes in the node itself and everything below it, so a walk that misses this box can
  // skip that many nodes. Three leaves give a root with an escape of 5.
  const int escape = m_curNodeIndex - first;
  if (escape * static_cast<int>(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES)
    UpdateSubtreeHeaders(left, right);
  node.m_escapeIndexOrTriangleIndex = -escape;
  return box;
}

}  // namespace engine::physics_detail
