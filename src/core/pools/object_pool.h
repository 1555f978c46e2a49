#pragma once
// A pool of reusable things: free ones are reused last-returned-first, and new ones come from a
// create operation that the pool calls only when nothing is free.
//
// The counts follow the rules the stage's pools are written against:
//  - CountAll (the created count) rises on every call of the create operation, also when that call
//    yields nothing, and falls only when a returned element is destroyed because the free list is
//    full. A create operation that refuses once CountAll reaches a cap therefore makes at most the
//    cap over the pool's life, and a take after that keeps raising the count without making more.
//  - CountInactive is the number of free elements.
// The on-take action runs on whatever the take yields (also nothing); the caller skips its effect
// when the result is empty. A caller returns each taken element at most once.
//
// Take and return allocate nothing once the free list has grown to its working size.
#include <functional>
#include <utility>
#include <vector>

template <class T>
class ObjectPool {
 public:
  using CreateFn = std::function<T(const ObjectPool&)>;
  using ActionFn = std::function<void(T&)>;

  // `defaultCapacity` only reserves the free list; no element is made in advance. `maxSize` is the
  // most free elements kept; a return beyond it destroys the element instead.
  ObjectPool(CreateFn create, ActionFn onTake, ActionFn onReturn, ActionFn onDestroy, int defaultCapacity,
             int maxSize)
      : create_(std::move(create)),
        onTake_(std::move(onTake)),
        onReturn_(std::move(onReturn)),
        onDestroy_(std::move(onDestroy)),
        maxSize_(maxSize) {
    if (defaultCapacity > 0) free_.reserve(static_cast<std::size_t>(defaultCapacity));
  }
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // The most recently returned free element, else a new one from the create operation.
  T Get() {
    T element{};
    if (!free_.empty()) {
      element = std::move(free_.back());
      free_.pop_back();
    } else {
      if (create_) element = create_(*this);
      ++countAll_;
    }
    if (onTake_) onTake_(element);
    return element;
  }

  void Release(T element) {
    if (onReturn_) onReturn_(element);
    if (static_cast<int>(free_.size()) < maxSize_) {
      free_.push_back(std::move(element));
      return;
    }
    --countAll_;
    if (onDestroy_) onDestroy_(element);
  }

  int CountAll() const { return countAll_; }
  int CountInactive() const { return static_cast<int>(free_.size()); }
  int maxSize() const { return maxSize_; }

 private:
  CreateFn create_;
  ActionFn onTake_;
  ActionFn onReturn_;
  ActionFn onDestroy_;
  int maxSize_;
  int countAll_ = 0;
  std::vector<T> free_;
};
