#pragma once
// Containers whose enumeration order follows the rules the game's logic was written against:
// entries sit in slots, enumeration walks the slots in order, a removal frees its slot onto a
// LIFO list, and the next add takes the most recently freed slot. So after
// {a, b, c} remove b, add d, the order is a, d, c. Clear() starts over from slot 0.
// Also the sorts: SortUnstable (deterministic, equal keys in an unspecified order), SortStable,
// and OrderByKeys (stable, each element's key drawn exactly once).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class OrderedMap {
  struct Slot {
    K key{};
    V value{};
    bool used = false;
    int nextFree = -1;
  };

 public:
  struct Entry {
    const K& key;
    V& value;
  };
  struct ConstEntry {
    const K& key;
    const V& value;
  };

  template <bool Const>
  class Iter {
    using Owner = std::conditional_t<Const, const OrderedMap, OrderedMap>;

   public:
    Iter(Owner* m, std::size_t i) : m_(m), i_(i) { Skip(); }
    auto operator*() const {
      auto& s = m_->slots_[i_];
      if constexpr (Const) return ConstEntry{s.key, s.value};
      else return Entry{s.key, s.value};
    }
    Iter& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    bool operator!=(const Iter& o) const { return i_ != o.i_; }
    bool operator==(const Iter& o) const { return i_ == o.i_; }

   private:
    void Skip() {
      while (i_ < m_->slots_.size() && !m_->slots_[i_].used) ++i_;
    }
    Owner* m_;
    std::size_t i_;
  };

  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

  // False (and nothing changes) when the key is already there.
  bool TryAdd(const K& key, V value) {
    if (index_.count(key)) return false;
    int slot = Take();
    slots_[static_cast<std::size_t>(slot)].key = key;
    slots_[static_cast<std::size_t>(slot)].value = std::move(value);
    index_.emplace(key, slot);
    return true;
  }
  // Sets an existing key in place (its position stays) or adds it.
  void Set(const K& key, V value) {
    if (V* v = Find(key)) *v = std::move(value);
    else TryAdd(key, std::move(value));
  }
  V& operator[](const K& key) {
    if (V* v = Find(key)) return *v;
    TryAdd(key, V{});
    return *Find(key);
  }

  bool Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    Slot& s = slots_[static_cast<std::size_t>(it->second)];
    s = Slot{};
    s.nextFree = freeHead_;
    freeHead_ = it->second;
    index_.erase(it);
    --count_;
    return true;
  }

  bool ContainsKey(const K& key) const { return index_.count(key) != 0; }
  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[static_cast<std::size_t>(it->second)].value;
  }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[static_cast<std::size_t>(it->second)].value;
  }
  bool TryGetValue(const K& key, V& out) const {
    const V* v = Find(key);
    if (v) out = *v;
    return v != nullptr;
  }

  void Clear() {
    slots_.clear();
    index_.clear();
    freeHead_ = -1;
    count_ = 0;
  }

  Iter<false> begin() { return {this, 0}; }
  Iter<false> end() { return {this, slots_.size()}; }
  Iter<true> begin() const { return {this, 0}; }
  Iter<true> end() const { return {this, slots_.size()}; }

  std::vector<K> Keys() const {
    std::vector<K> out;
    for (const Slot& s : slots_)
      if (s.used) out.push_back(s.key);
    return out;
  }

 private:
  int Take() {
    int slot;
    if (freeHead_ >= 0) {
      slot = freeHead_;
      freeHead_ = slots_[static_cast<std::size_t>(slot)].nextFree;
    } else {
      slot = static_cast<int>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.used = true;
    s.nextFree = -1;
    ++count_;
    return slot;
  }

  std::vector<Slot> slots_;
  std::unordered_map<K, int, Hash, Eq> index_;
  int freeHead_ = -1;
  int count_ = 0;
};

template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
class OrderedSet {
  struct Nothing {};
  using Map = OrderedMap<T, Nothing, Hash, Eq>;

 public:
  class Iter {
   public:
    explicit Iter(typename Map::template Iter<true> it) : it_(it) {}
    const T& operator*() const { return (*it_).key; }
    Iter& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const Iter& o) const { return it_ != o.it_; }
    bool operator==(const Iter& o) const { return it_ == o.it_; }

   private:
    typename Map::template Iter<true> it_;
  };

  bool Add(const T& value) { return map_.TryAdd(value, Nothing{}); }
  bool Remove(const T& value) { return map_.Remove(value); }
  bool Contains(const T& value) const { return map_.ContainsKey(value); }
  int Count() const { return map_.Count(); }
  bool Empty() const { return map_.Empty(); }
  void Clear() { map_.Clear(); }
  Iter begin() const { return Iter(map_.begin()); }
  Iter end() const { return Iter(map_.end()); }
  std::vector<T> ToVector() const { return map_.Keys(); }

 private:
  Map map_;
};

// Deterministic for the same input; where equal keys land is not promised.
template <class It, class Less>
void SortUnstable(It first, It last, Less less) {
  std::sort(first, last, less);
}

template <class It, class Less>
void SortStable(It first, It last, Less less) {
  std::stable_sort(first, last, less);
}

// Stable sort on keys drawn once per element (a key function with side effects, such as a random
// draw, runs exactly once for each element, in element order).
template <class T, class KeyFn>
void OrderByKeys(std::vector<T>& items, KeyFn key) {
  using Key = std::decay_t<decltype(key(items.front()))>;
  std::vector<std::pair<Key, std::size_t>> keyed;
  keyed.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keyed.emplace_back(key(items[i]), i);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (auto& k : keyed) sorted.push_back(std::move(items[k.second]));
  items = std::move(sorted);
}

}  // namespace engine
