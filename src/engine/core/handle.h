#pragma once
// Generation-checked handles. Every scene object and component sits in one slot table; a handle is
// {slot, generation} and reads absent as soon as its target is destroyed (the slot's generation
// moves on). Slot 0 is never used, so a zero handle is the null handle. Raw pointers returned by
// the engine live for one call; anything kept across frames is a Handle.
#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
  uint32_t nextFree = 0;
};

// Defined in the core library. Grows only; generations never go back, even across engine resets,
// so a handle kept in a static from an earlier run can never resolve to a newer object.
extern std::vector<Slot> g_slots;

inline Object* Resolve(uint32_t slot, uint32_t generation) {
  if (slot == 0 || slot >= g_slots.size()) return nullptr;
  const Slot& s = g_slots[slot];
  return s.generation == generation ? s.object : nullptr;
}

// Asks the cache for a slot that a pass over many handles resolves soon.
inline void PrefetchSlot(uint32_t slot) {
  if (slot < g_slots.size()) __builtin_prefetch(&g_slots[slot]);
}

// While Instantiate copies a subtree, copied handles that point into the source subtree are
// rewritten to the matching copy. Null outside that window.
struct HandleRemap;
extern const HandleRemap* g_cloneRemap;
void RemapHandle(uint32_t& slot, uint32_t& generation);

}  // namespace detail

// Base of GameObject and Component: identity in the slot table.
class Object {
 public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique among live objects; reused after destruction (with a new generation).
  uint32_t instanceSlot() const { return slot_; }
  uint32_t instanceGeneration() const { return generation_; }
  // True from registration until the object is destroyed (the generation was bumped).
  bool IsAlive() const { return slot_ != 0 && detail::Resolve(slot_, generation_) == this; }

 protected:
  Object() = default;

 private:
  friend struct ObjectAccess;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {
    if (target) {
      const Object* o = target;
      slot_ = o->instanceSlot();
      generation_ = o->instanceGeneration();
    }
  }
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  Handle(const Handle& other) : slot_(other.slot_), generation_(other.generation_) {
    if (detail::g_cloneRemap) detail::RemapHandle(slot_, generation_);
  }
  Handle& operator=(const Handle& other) {
    slot_ = other.slot_;
    generation_ = other.generation_;
    if (detail::g_cloneRemap) detail::RemapHandle(slot_, generation_);
    return *this;
  }

  // The target, or nullptr once it was destroyed. Use the pointer within the current call only.
  T* get() const { return static_cast<T*>(detail::Resolve(slot_, generation_)); }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  // Checked downcast; absent when the target is not a U.
  template <class U>
  Handle<U> As() const {
    return Handle<U>(dynamic_cast<U*>(get()));
  }

  void Reset() { slot_ = generation_ = 0; }
  bool IsNull() const { return slot_ == 0; }
  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }
  // For a pass over many handles: asks the cache for the slot that get() will read.
  void PrefetchSlot() const { detail::PrefetchSlot(slot_); }

  // Identity, not liveness: two handles to the same (possibly destroyed) target are equal.
  friend bool operator==(const Handle& a, const Handle& b) {
    return a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }
  friend bool operator==(const Handle& a, std::nullptr_t) { return !a; }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine
