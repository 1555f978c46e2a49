#pragma once
// Insertion-ordered map and set for the save models. The files list entries in the order the
// containers enumerate, and players' saves carry that order from build to build, so enumeration
// follows slots: a new key takes the most recently freed slot (LIFO), otherwise the next one. With
// no removals that is plain insertion order.
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace saves {

template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
 public:
  using Entry = std::pair<K, V>;

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  bool Contains(const K& key) const { return index_.count(key) != 0; }

  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second]->second;
  }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second]->second;
  }

  // Inserts or overwrites in place (an existing key keeps its slot).
  V& Set(const K& key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    return Insert(key, std::move(value));
  }

  // The value under key, inserted as V{} first when missing (the indexer-with-default pattern).
  V& operator[](const K& key) {
    if (V* existing = Find(key)) return *existing;
    return Insert(key, V{});
  }

  // Adds only when missing; true when it added.
  bool TryAdd(const K& key, V value) {
    if (Contains(key)) return false;
    Insert(key, std::move(value));
    return true;
  }

  bool Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    slots_[it->second].reset();
    free_.push_back(it->second);
    index_.erase(it);
    return true;
  }

  void Clear() {
    slots_.clear();
    free_.clear();
    index_.clear();
  }

  template <class F>
  void ForEach(F&& f) const {
    for (const auto& slot : slots_)
      if (slot) f(slot->first, slot->second);
  }
  template <class F>
  void ForEach(F&& f) {
    for (auto& slot : slots_)
      if (slot) f(slot->first, slot->second);
  }

  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(size());
    ForEach([&](const K& k, const V&) { keys.push_back(k); });
    return keys;
  }

  bool operator==(const OrderedMap& other) const {
    if (size() != other.size()) return false;
    std::vector<const Entry*> a, b;
    for (const auto& s : slots_)
      if (s) a.push_back(&*s);
    for (const auto& s : other.slots_)
      if (s) b.push_back(&*s);
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i]->first == b[i]->first) || !(a[i]->second == b[i]->second)) return false;
    return true;
  }

 private:
  V& Insert(const K& key, V value) {
    std::size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      slots_[slot].emplace(key, std::move(value));
    } else {
      slot = slots_.size();
      slots_.emplace_back(std::in_place, key, std::move(value));
    }
    index_.emplace(key, slot);
    return slots_[slot]->second;
  }

  std::vector<std::optional<Entry>> slots_;
  std::vector<std::size_t> free_;
  std::unordered_map<K, std::size_t, Hash> index_;
};

template <class T, class Hash = std::hash<T>>
class OrderedSet {
 public:
  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  bool Contains(const T& value) const { return map_.Contains(value); }
  // True when it was not there yet.
  bool Add(const T& value) { return map_.TryAdd(value, Unit{}); }
  bool Remove(const T& value) { return map_.Remove(value); }
  void Clear() { map_.Clear(); }

  template <class F>
  void ForEach(F&& f) const {
    map_.ForEach([&](const T& v, const Unit&) { f(v); });
  }
  std::vector<T> Items() const { return map_.Keys(); }

  bool operator==(const OrderedSet& other) const { return map_ == other.map_; }

 private:
  struct Unit {
    bool operator==(const Unit&) const { return true; }
  };
  OrderedMap<T, Unit, Hash> map_;
};

}  // namespace saves
