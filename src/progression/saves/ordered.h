#pragma once
// The save models' maps and sets: the engine's slot-ordered containers (the files list entries in
// enumeration order, and players' saves carry that order from build to build), with the few
// conveniences the models and their readers use: sizes, ForEach, value lists and comparison.
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/containers.h"

namespace saves {

template <class K, class V>
class OrderedMap {
 public:
  std::size_t size() const { return static_cast<std::size_t>(map_.Count()); }
  bool empty() const { return map_.Empty(); }
  bool Contains(const K& key) const { return map_.ContainsKey(key); }
  V* Find(const K& key) { return map_.Find(key); }
  const V* Find(const K& key) const { return map_.Find(key); }
  // Inserts or overwrites in place (an existing key keeps its position).
  void Set(const K& key, V value) { map_.Set(key, std::move(value)); }
  // The value under key, inserted as V{} first when missing.
  V& operator[](const K& key) { return map_[key]; }
  // Adds only when missing; true when it added.
  bool TryAdd(const K& key, V value) { return map_.TryAdd(key, std::move(value)); }
  bool Remove(const K& key) { return map_.Remove(key); }
  void Clear() { map_.Clear(); }
  std::vector<K> Keys() const { return map_.Keys(); }

  template <class F>
  void ForEach(F&& f) const {
    for (auto entry : map_) f(entry.key, entry.value);
  }
  template <class F>
  void ForEach(F&& f) {
    for (auto entry : map_) f(entry.key, entry.value);
  }

  // Same entries in the same order.
  bool operator==(const OrderedMap& other) const {
    if (size() != other.size()) return false;
    auto a = map_.begin();
    auto b = other.map_.begin();
    for (; a != map_.end(); ++a, ++b) {
      auto x = *a;
      auto y = *b;
      if (!(x.key == y.key) || !(x.value == y.value)) return false;
    }
    return true;
  }

 private:
  engine::OrderedMap<K, V> map_;
};

template <class T>
class OrderedSet {
 public:
  std::size_t size() const { return static_cast<std::size_t>(set_.Count()); }
  bool empty() const { return set_.Empty(); }
  bool Contains(const T& value) const { return set_.Contains(value); }
  // True when it was not there yet.
  bool Add(const T& value) { return set_.Add(value); }
  bool Remove(const T& value) { return set_.Remove(value); }
  void Clear() { set_.Clear(); }
  std::vector<T> Items() const { return set_.ToVector(); }

  template <class F>
  void ForEach(F&& f) const {
    for (const T& v : set_) f(v);
  }

  bool operator==(const OrderedSet& other) const { return Items() == other.Items(); }

 private:
  engine::OrderedSet<T> set_;
};

}  // namespace saves
