#pragma once
// Counts per enemy collider, kept in the order the colliders were first counted (so a payout over
// it repeats run to run). Sized once for every enemy a stage can hold; counting and clearing never
// allocate afterwards. Colliders beyond the capacity are not counted (logged once).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {
class Collider;
}

class ColliderTally {
 public:
  ColliderTally() : ColliderTally(2048) {}
  explicit ColliderTally(std::size_t capacity);

  // Adds `n` to the collider's count.
  void Add(const engine::Collider* collider, int n = 1);
  // 0 for a collider not counted.
  int Count(const engine::Collider* collider) const;
  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }
  void clear();

  // (collider, count) in first-count order.
  const std::vector<std::pair<const engine::Collider*, int>>& entries() const { return order_; }
  auto begin() const { return order_.begin(); }
  auto end() const { return order_.end(); }

 private:
  std::size_t Slot(const engine::Collider* collider) const;
  std::vector<const engine::Collider*> keys_;  // open addressing, a power of two long
  std::vector<int32_t> index_;                 // into order_, per key slot
  std::vector<std::pair<const engine::Collider*, int>> order_;
  std::size_t capacity_;
  bool warned_ = false;
};
