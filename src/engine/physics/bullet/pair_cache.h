#pragma once
// The broadphase's pair cache, with each proxy's partners listed beside the pairs. Bullet's own
// cache finds the pairs of a proxy that leaves the world (and cleans them before that) by walking
// every pair there is, twice per removed object; with many objects coming and going each step that
// walk dominated the step. This one visits only the proxy's own pairs, and in the order the walk
// would have taken them, so the pair array and the dispatcher's manifolds end up in the same order
// as before and a step gives the same results. The proxies' objects lend it their userIndex3.
// Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace engine::physics_detail {

ATTRIBUTE_ALIGNED16(class) PairCache : public btHashedOverlappingPairCache {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  btBroadphasePair* addOverlappingPair(btBroadphaseProxy * a, btBroadphaseProxy * b) override;
  void* removeOverlappingPair(btBroadphaseProxy * a, btBroadphaseProxy * b, btDispatcher * dispatcher)
      override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy * proxy, btDispatcher * dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy * proxy, btDispatcher * dispatcher) override;

  // Pairs made and ended since the cache was created (for benchmarks and tests).
  uint64_t pairsAdded() const {
    return added_;
  }
  uint64_t pairsRemoved() const {
    return removed_;
  }
  // How many pairs the proxy is in, as the lists hold it.
  int PartnerCount(const btBroadphaseProxy* proxy) const;

 private:
  void Link(btBroadphaseProxy * a, btBroadphaseProxy * b);
  void Unlink(btBroadphaseProxy * a, btBroadphaseProxy * b);
  // The places in the pair array of the proxy's pairs, in increasing order.
  void PlacesOf(const btBroadphaseProxy* proxy);

  // A proxy's partners sit in lists_[its object's userIndex3] (-1: in no pair). Emptied lists go
  // back to a free list with their capacity, so a steady churn of pairs allocates nothing.
  std::vector<btBroadphaseProxy*>* ListOf(const btBroadphaseProxy* proxy);
  static constexpr std::size_t kListCapacity = 16;
  std::vector<std::vector<btBroadphaseProxy*>> lists_;
  std::vector<int> freeLists_;
  std::vector<int> places_;
  uint64_t added_ = 0, removed_ = 0;
};

}  // namespace engine::physics_detail
