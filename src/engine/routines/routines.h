#pragma once
// Resumable routines (C++20 coroutines owned by a component) and delayed calls by name.
//
//   class Blinker : public engine::Component {
//    public:
//     static void Declare(engine::TypeBuilder& t) { t.Method("Explode", &Blinker::Explode); }
//     void Start() override {
//       StartRoutine(Blink(3));
//       Invoke("Explode", 2.0f);                        // by name, on scaled engine time
//     }
//     engine::Routine Blink(int times) {
//       for (int i = 0; i < times; ++i) {
//         co_await engine::Seconds(0.5f);               // scaled time
//         co_await engine::Until([this] { return ready; });
//       }
//       co_await Fade();                                // a nested routine runs to its end
//     }
//     engine::Routine Fade() { co_await engine::NextFrame(); }
//     void Explode() {}
//     bool ready = true;
//   };
//
// StartRoutine runs the routine at once up to its first wait; it is refused on an inactive
// object. A routine ends when it returns, when it is stopped, or when its owner becomes inactive
// or is destroyed; disabling only the component leaves it running. Delayed calls survive both
// disabling and deactivation and are dropped when the owner is destroyed.
//
// Where each wait resumes (frame phases as in loop.h):
//   NextFrame()        the routine pass after Update of the next frame
//   Seconds(s)         the first routine pass after Update where scaled time >= start + s
//   RealSeconds(s)     the same on the real-time clock (ignores the time scale)
//   FixedStep()        after the contacts of the next fixed step
//   EndOfFrame()       after Render of this frame (of the next one, when already there)
//   Until(p)/While(p)  the first routine pass after Update where p() is true / false
//   Await(op)          like Until(op->isDone())
// A wait never resumes in the same pass that issued it.
#include <coroutine>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/core.h"

namespace engine {

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// True while the routine has neither finished nor been stopped.
bool IsRoutineRunning(RoutineHandle routine);

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, FixedStep, EndOfFrame, Predicate };

struct RoutineRecord;

void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
void SuspendOn(RoutineRecord* record, std::coroutine_handle<> at, WaitKind kind, double seconds);
void SuspendOnPredicate(RoutineRecord* record, std::coroutine_handle<> at, bool (*check)(const void*),
                        const void* context, bool resumeWhen);
bool RecordFailed(const RoutineRecord* record);
void RoutineFailed(RoutineRecord* record, const char* what);

}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::RoutineRecord* record = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, when nested

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        // A failure ends the whole chain: the awaiting routine is not resumed.
        if (p.continuation && !detail::RecordFailed(p.record)) return p.continuation;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }
  };

  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (h_) h_.destroy();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // co_await on a nested routine runs it inside the awaiting one until it returns.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().record = parent.promise().record;
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() const noexcept {}

  std::coroutine_handle<promise_type> Release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

namespace detail {
template <WaitKind K>
struct TimedWait {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    SuspendOn(h.promise().record, h, K, seconds);
  }
  void await_resume() const noexcept {}
};

template <class F>
struct PredicateWait {
  F predicate;
  bool resumeWhen;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    // The awaiter lives in the suspended frame, so pointing at it is safe until resumption.
    SuspendOnPredicate(
        h.promise().record, h, [](const void* self) { return static_cast<bool>(static_cast<const PredicateWait*>(self)->predicate()); },
        this, resumeWhen);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::TimedWait<detail::WaitKind::NextFrame> NextFrame() { return {}; }
inline detail::TimedWait<detail::WaitKind::Seconds> Seconds(float seconds) { return {seconds}; }
inline detail::TimedWait<detail::WaitKind::RealSeconds> RealSeconds(float seconds) { return {seconds}; }
inline detail::TimedWait<detail::WaitKind::FixedStep> FixedStep() { return {}; }
inline detail::TimedWait<detail::WaitKind::EndOfFrame> EndOfFrame() { return {}; }

template <class F>
  requires std::is_invocable_r_v<bool, const F&>
detail::PredicateWait<std::decay_t<F>> Until(F&& predicate) {
  return {std::forward<F>(predicate), true};
}
template <class F>
  requires std::is_invocable_r_v<bool, const F&>
detail::PredicateWait<std::decay_t<F>> While(F&& predicate) {
  return {std::forward<F>(predicate), false};
}
inline auto Await(std::shared_ptr<AsyncOperation> op) {
  return Until([op = std::move(op)] { return !op || op->isDone(); });
}

}  // namespace engine
