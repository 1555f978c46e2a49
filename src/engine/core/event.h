#pragma once
// Static multicast events with C# delegate rules, which the game's subscribe/unsubscribe patterns
// rely on:
//  - handlers run in subscription order; the same handler added twice runs twice;
//  - Remove takes out the LAST matching handler ("remove, then add" keeps one copy);
//  - a raise walks a snapshot: a handler added during the raise is not called, one removed during
//    it still is; nested raises are fine; nothing is replayed to late subscribers;
//  - a handler that throws is logged and the rest still run;
//  - a member-function handler on a scene object whose target was destroyed is skipped and dropped.
// Raising allocates nothing: a raise only shares the handler list. The list is copy-on-write while
// a raise holds it; otherwise subscribing and unsubscribing change it in place, so a window whose
// many rows subscribe to one event builds in time linear in its rows.
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/log/log.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Token = uint64_t;
  using FreeFunction = void (*)(Args...);

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Token Add(FreeFunction fn) {
    Entry e;
    e.call = [fn](Args... a) { fn(std::forward<Args>(a)...); };
    e.keyFn = reinterpret_cast<void (*)()>(fn);
    return Push(std::move(e));
  }

  template <class T>
  Token Add(T* target, void (T::*method)(Args...)) {
    Entry e;
    e.call = [target, method](Args... a) { (target->*method)(std::forward<Args>(a)...); };
    e.keyTarget = target;
    std::memcpy(e.keyMethod, &method, sizeof(method) < sizeof(e.keyMethod) ? sizeof(method) : sizeof(e.keyMethod));
    // A scene object is watched through its slot: once destroyed, the handler is skipped and
    // dropped without touching the (possibly freed) target.
    if constexpr (std::is_base_of_v<Object, T>) {
      const Object* o = target;
      e.slot = o->instanceSlot();
      e.generation = o->instanceGeneration();
      e.watched = true;
    }
    return Push(std::move(e));
  }

  // Any callable; it can only be removed through its token.
  template <class F>
    requires std::is_invocable_v<F&, Args...>
  Token AddLambda(F&& f) {
    Entry e;
    e.call = std::function<void(Args...)>(std::forward<F>(f));
    return Push(std::move(e));
  }

  bool Remove(FreeFunction fn) {
    auto key = reinterpret_cast<void (*)()>(fn);
    return RemoveLastWhere([&](const Entry& e) { return e.keyFn == key && !e.keyTarget; });
  }

  template <class T>
  bool Remove(T* target, void (T::*method)(Args...)) {
    unsigned char keyMethod[sizeof(Entry::keyMethod)] = {};
    std::memcpy(keyMethod, &method, sizeof(method) < sizeof(keyMethod) ? sizeof(method) : sizeof(keyMethod));
    uint32_t slot = 0, generation = 0;
    if constexpr (std::is_base_of_v<Object, T>) {
      const Object* o = target;
      slot = o->instanceSlot();
      generation = o->instanceGeneration();
    }
    // The slot takes part in the key, so a new object that happens to reuse a dead one's address
    // never removes the dead one's subscription instead of its own.
    return RemoveLastWhere([&](const Entry& e) {
      return e.keyTarget == target && e.slot == slot && e.generation == generation &&
             std::memcmp(e.keyMethod, keyMethod, sizeof(keyMethod)) == 0;
    });
  }

  bool RemoveToken(Token token) {
    return RemoveLastWhere([&](const Entry& e) { return e.token == token; });
  }

  void Clear() { list_.reset(); }

  bool HasSubscribers() const { return list_ && !list_->empty(); }
  int Count() const { return list_ ? static_cast<int>(list_->size()) : 0; }

  void Raise(Args... args) const {
    std::shared_ptr<const std::vector<Entry>> snapshot = list_;
    if (!snapshot) return;
    bool sawDead = false;
    for (const Entry& e : *snapshot) {
      if (!Live(e)) {
        sawDead = true;
        continue;
      }
      try {
        e.call(args...);
      } catch (const std::exception& ex) {
        Log::Error("Event handler threw: {0}", ex.what());
      } catch (...) {
        Log::Error("Event handler threw a non-standard exception");
      }
    }
    if (sawDead) const_cast<Event*>(this)->DropDead();
  }

  void operator()(Args... args) const { Raise(args...); }

 private:
  struct Entry {
    std::function<void(Args...)> call;
    Token token = 0;
    void (*keyFn)() = nullptr;
    const void* keyTarget = nullptr;
    unsigned char keyMethod[2 * sizeof(void*)] = {};
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool watched = false;
  };

  static bool Live(const Entry& e) { return !e.watched || detail::Resolve(e.slot, e.generation) != nullptr; }

  Token Push(Entry e) {
    e.token = ++nextToken_;
    Writable().push_back(std::move(e));
    return nextToken_;
  }

  template <class Pred>
  bool RemoveLastWhere(Pred pred) {
    if (!list_) return false;
    for (std::size_t i = list_->size(); i-- > 0;) {
      if (pred((*list_)[i])) {
        std::vector<Entry>& list = Writable();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }

  // The list to change: the current one when nothing else shares it, else a fresh copy that
  // replaces it (a raise walking the old one keeps its snapshot).
  std::vector<Entry>& Writable() {
    if (!list_) list_ = std::make_shared<std::vector<Entry>>();
    else if (list_.use_count() > 1) list_ = std::make_shared<std::vector<Entry>>(*list_);
    return *list_;
  }

  void DropDead() {
    if (!list_) return;
    auto next = std::make_shared<std::vector<Entry>>();
    for (const Entry& e : *list_)
      if (Live(e)) next->push_back(e);
    list_ = std::move(next);
  }

  std::shared_ptr<std::vector<Entry>> list_;
  Token nextToken_ = 0;
};

}  // namespace engine
