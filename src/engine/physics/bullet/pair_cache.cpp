#include "engine/physics/bullet/pair_cache.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {
btCollisionObject& ObjectOf(const btBroadphaseProxy* proxy) {
  return *static_cast<btCollisionObject*>(proxy->m_clientObject);
}
}  // namespace

std::vector<btBroadphaseProxy*>* PairCache::ListOf(const btBroadphaseProxy* proxy) {
  const int slot = ObjectOf(proxy).getUserIndex3();
  return slot >= 0 && slot < static_cast<int>(lists_.size()) ? &lists_[static_cast<size_t>(slot)] : nullptr;
}

void PairCache::Link(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
    std::vector<btBroadphaseProxy*>* list = ListOf(self);
    if (!list) {
      int slot;
      if (!freeLists_.empty()) {
        slot = freeLists_.back();
        freeLists_.pop_back();
      } else {
        slot = static_cast<int>(lists_.size());
        // Room for a crowded proxy's partners from the start: a list that grows one push at a
        // time keeps allocating long after the world's churn has settled.
        lists_.emplace_back().reserve(kListCapacity);
      }
      ObjectOf(self).setUserIndex3(slot);
      list = &lists_[static_cast<size_t>(slot)];
    }
    list->push_back(other);
  }
}

void PairCache::Unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
    std::vector<btBroadphaseProxy*>* list = ListOf(self);
    if (!list) continue;
    auto at = std::find(list->begin(), list->end(), other);
    if (at != list->end()) {
      *at = list->back();
      list->pop_back();
    }
    if (list->empty()) {
      freeLists_.push_back(ObjectOf(self).getUserIndex3());
      ObjectOf(self).setUserIndex3(-1);
    }
  }
}

int PairCache::PartnerCount(const btBroadphaseProxy* proxy) const {
  const int slot = ObjectOf(proxy).getUserIndex3();
  return slot >= 0 && slot < static_cast<int>(lists_.size())
             ? static_cast<int>(lists_[static_cast<size_t>(slot)].size())
             : 0;
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
  if (getNumOverlappingPairs() != before) Link(a, b), ++added_;
  return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
  const int before = getNumOverlappingPairs();
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  if (getNumOverlappingPairs() != before) Unlink(a, b), ++removed_;
  return info;
}

void PairCache::PlacesOf(const btBroadphaseProxy* proxy) {
  places_.clear();
  std::vector<btBroadphaseProxy*>* list = ListOf(proxy);
  if (!list) return;
  btBroadphaseProxy* self = const_cast<btBroadphaseProxy*>(proxy);
  const btBroadphasePair* first = getOverlappingPairArrayPtr();
  for (btBroadphaseProxy* other : *list)
    if (const btBroadphasePair* pair = findPair(self, other))
      places_.push_back(static_cast<int>(pair - first));
  std::sort(places_.begin(), places_.end());
}

// Bullet's walk goes up the pair array and removes each pair of the proxy where it finds it;
// removing moves the last pair into the freed place, where the walk looks next. So each removal
// takes the proxy's pair that sits first, and when the moved pair is one of the proxy's own (it was
// the last of them), it now sits first.
void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  PlacesOf(proxy);
  size_t head = 0, tail = places_.size();
  while (head < tail) {
    const int place = places_[head++];
    const int last = getNumOverlappingPairs() - 1;
    btBroadphasePair& pair = getOverlappingPairArray()[place];
    removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
    if (head < tail && places_[tail - 1] == last && last != place) {
      --tail;
      places_[--head] = place;
    }
  }
}

// Cleaning moves no pair: the proxy's pairs in array order, as Bullet's walk meets them (the order
// in which their manifolds go back to the dispatcher is the order its manifold array ends in).
void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  PlacesOf(proxy);
  for (int place : places_) cleanOverlappingPair(getOverlappingPairArray()[place], dispatcher);
}

}  // namespace engine::physics_detail
