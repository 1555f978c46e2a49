#include "combat/collider_tally.h"

#include "engine/log/log.h"

ColliderTally::ColliderTally(std::size_t capacity) : capacity_(capacity) {
  std::size_t slots = 16;
  while (slots < capacity * 2) slots *= 2;
  keys_.assign(slots, nullptr);
  index_.assign(slots, -1);
  order_.reserve(capacity);
}

std::size_t ColliderTally::Slot(const engine::Collider* collider) const {
  const std::size_t mask = keys_.size() - 1;
  // Pointers are aligned: mix the bits so neighbours do not share slots.
  auto h = reinterpret_cast<std::uintptr_t>(collider);
  h ^= h >> 17;
  h *= 0x9E3779B97F4A7C15ull;
  std::size_t slot = static_cast<std::size_t>(h >> 7) & mask;
  while (keys_[slot] && keys_[slot] != collider) slot = (slot + 1) & mask;
  return slot;
}

void ColliderTally::Add(const engine::Collider* collider, int n) {
  if (!collider) return;
  const std::size_t slot = Slot(collider);
  if (keys_[slot]) {
    order_[static_cast<std::size_t>(index_[slot])].second += n;
    return;
  }
  if (order_.size() >= capacity_) {
    if (!warned_)
      engine::Log::Warning("ColliderTally: more than {0} colliders counted at once; the rest are left out",
                           capacity_);
    warned_ = true;
    return;
  }
  keys_[slot] = collider;
  index_[slot] = static_cast<int32_t>(order_.size());
  order_.emplace_back(collider, n);
}

int ColliderTally::Count(const engine::Collider* collider) const {
  if (!collider) return 0;
  const std::size_t slot = Slot(collider);
  return keys_[slot] ? order_[static_cast<std::size_t>(index_[slot])].second : 0;
}

void ColliderTally::clear() {
  // Only the used slots are reset, newest first: a key's probe run crosses only keys counted
  // before it, which are all still in place when it is looked up.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const std::size_t slot = Slot(it->first);
    keys_[slot] = nullptr;
    index_[slot] = -1;
  }
  order_.clear();
}
