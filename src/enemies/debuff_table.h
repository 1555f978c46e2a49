#pragma once
// A small keyed table that iterates in slot order: a new key goes into the slot freed most recently
// (a stack of freed slots), else after the last slot; clearing forgets the freed slots. So without
// removals it iterates in insertion order, and a key added after a removal takes the removed key's
// place. The enemy's tint reads only the first active debuff, so which kind comes first is part of
// what the player sees; a table ordered by key would show the wrong colour.
//
// Tables stay tiny (one slot per debuff kind), so lookups walk the slots.
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

template <class K, class V>
class SlotOrderTable {
 public:
  using value_type = std::pair<K, V>;
  struct Slot_ {
    value_type entry{};
    bool used = false;
  };

  template <bool Const>
  class Iter {
   public:
    using Slots = std::conditional_t<Const, const std::vector<Slot_>, std::vector<Slot_>>;
    using Ref = std::conditional_t<Const, const value_type&, value_type&>;
    using Ptr = std::conditional_t<Const, const value_type*, value_type*>;
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;

    Iter(Slots* slots, size_t i) : slots_(slots), i_(i) { Skip(); }
    Ref operator*() const { return (*slots_)[i_].entry; }
    Ptr operator->() const { return &(*slots_)[i_].entry; }
    Iter& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    bool operator==(const Iter& o) const { return i_ == o.i_; }
    bool operator!=(const Iter& o) const { return i_ != o.i_; }
    size_t slot() const { return i_; }

   private:
    void Skip() {
      while (i_ < slots_->size() && !(*slots_)[i_].used) ++i_;
    }
    Slots* slots_;
    size_t i_;
  };

  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  iterator begin() { return iterator(&slots_, 0); }
  iterator end() { return iterator(&slots_, slots_.size()); }
  const_iterator begin() const { return const_iterator(&slots_, 0); }
  const_iterator end() const { return const_iterator(&slots_, slots_.size()); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t count(const K& key) const { return IndexOf(key) < slots_.size() ? 1 : 0; }
  bool contains(const K& key) const { return count(key) != 0; }
  // Asks the cache for the slots, for a pass that reaches this table soon.
  void Prefetch() const {
    if (count_ != 0) __builtin_prefetch(slots_.data());
  }

  iterator find(const K& key) { return iterator(&slots_, IndexOf(key)); }
  const_iterator find(const K& key) const { return const_iterator(&slots_, IndexOf(key)); }

  // The value of `key`, added (default-made) when missing; `created` says which.
  std::pair<iterator, bool> try_emplace(const K& key) {
    size_t i = IndexOf(key);
    if (i < slots_.size()) return {iterator(&slots_, i), false};
    if (!freed_.empty()) {
      i = freed_.back();
      freed_.pop_back();
    } else {
      i = slots_.size();
      slots_.emplace_back();
    }
    slots_[i].entry = value_type{key, V{}};
    slots_[i].used = true;
    ++count_;
    return {iterator(&slots_, i), true};
  }
  V& operator[](const K& key) { return try_emplace(key).first->second; }
  // Set-like use: adds `key` with a default value; false when it was there already.
  bool insert(const K& key) { return try_emplace(key).second; }

  // Removes `key`; its slot is the next one a new key takes. Returns how many were removed.
  size_t erase(const K& key) {
    const size_t i = IndexOf(key);
    if (i >= slots_.size()) return 0;
    EraseSlot(i);
    return 1;
  }
  void erase(iterator it) {
    if (it.slot() < slots_.size()) EraseSlot(it.slot());
  }

  void clear() {
    slots_.clear();
    freed_.clear();
    count_ = 0;
  }

 private:
  size_t IndexOf(const K& key) const {
    if (count_ == 0) return slots_.size();
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].used && slots_[i].entry.first == key) return i;
    }
    return slots_.size();
  }
  void EraseSlot(size_t i) {
    slots_[i].used = false;
    slots_[i].entry = value_type{};  // let go of what the slot held
    freed_.push_back(i);
    --count_;
  }

  std::vector<Slot_> slots_;
  std::vector<size_t> freed_;  // most recently freed last
  size_t count_ = 0;
};
