// Index: [Frames] [Records] [Passes] [Component calls] [Delayed calls] [Reset]
#include "engine/routines/routines.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/core_internal.h"
#include "engine/log/log.h"
#include "engine/routines/routines_internal.h"

namespace engine {
namespace detail {

// Runs coroutines and delayed method calls on behalf of components. StartRoutine runs a body up to
// its first wait; SuspendOn notes in the record what it waits for, and a later pass for fixed
// steps, frames or frame ends resumes it once Eligible agrees. RunDelayedCalls does the same for
// methods invoked by name. Both share one serial counter, which keeps work issued during a pass
// out of that pass. Stopping just marks an entry, since it may be in use further up the stack; the
// sweep at the end of a pass removes it.
struct RoutineRecord {
  uint64_t id = 0;
  Component* owner = nullptr;  // cleared when the owner stops it by going inactive or dying
  // The frame the record owns and destroys. resumePoint is the handle to continue at, set anew by
  // SuspendOn.
  std::coroutine_handle<> top;
  std::coroutine_handle<> resumePoint;
  WaitKind wait = WaitKind::None;
  // Measured on the clock of Now() for Seconds and of RealtimeNow() for RealSeconds.
  double until = 0;
  uint64_t issueSerial = 0;
  int64_t issueFrame = 0;
  bool (*check)(const void*) = nullptr;
  const void* checkContext = nullptr;
  // The answer of `check` that ends the wait: true waits until the condition holds, false waits
  // while it does.
  bool resumeWhen = true;
  // True while Resume is on the stack for this record. The frames must not be destroyed then,
  // because their code is executing.
  bool running = false;
  bool finished = false;  // stopped, failed or returned; the frames are gone (or go when it yields)
  bool failed = false;
};

namespace {

// ---- [Frames] -------------------------------------------------------------------------------

// Coroutine frames come from per-size free lists: a routine started every frame settles into
// reusing the same blocks.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 64;  // up to 4 KiB; larger frames use the heap directly

struct FramePool {
  // Indexed by size class: the blocks in free[2] are 2 * 64 = 128 bytes long.
  std::vector<void*> free[kFrameClasses];
};

FramePool& Frames() {
  static FramePool* pool = new FramePool();
  return *pool;
}

struct DelayedCall {
  // Must not be followed once `cancelled` is set: the component may be gone while the entry waits
  // for the next sweep.
  Component* owner;
  const MethodEntry* method;
  double due;
  double rate;  // 0: once
  uint64_t seq;
  uint64_t issueSerial;
  bool cancelled;
};

struct RoutineState {
  std::vector<RoutineRecord*> active;  // in start order
  std::vector<RoutineRecord*> spare;
  uint64_t nextId = 1;
  uint64_t serial = 0;  // bumped at the start of every pass; a wait is eligible only in later passes
  std::vector<DelayedCall> calls;
  std::vector<uint32_t> due;
  uint64_t nextCallSeq = 1;
  bool hooksInstalled = false;
};

RoutineState& R() {
  static RoutineState* s = new RoutineState();
  return *s;
}

// ---- [Records] ------------------------------------------------------------------------------

void DestroyFrames(RoutineRecord& r) {
  if (r.top) {
    auto top = r.top;
    // The handles are cleared before destroy() because destroying the frame runs the destructors
    // of its locals, and a call from there back into this code must not destroy it twice.
    r.top = {};
    r.resumePoint = {};
    top.destroy();
  }
}

// Clearing the owner makes sure that its routine count goes down once per routine, whichever path
// ends it first.
void Detach(RoutineRecord& r) {
  if (r.owner) {
    --CoreAccess::RoutineCount(*r.owner);
    r.owner = nullptr;
  }
}

// Ends a routine from any path. If it is stopping itself the frames stay, and Resume destroys them
// after control has come back.
void Finish(RoutineRecord& r) {
  Detach(r);
  r.finished = true;
  r.wait = WaitKind::None;
  if (!r.running) DestroyFrames(r);
}

void Resume(RoutineRecord& r) {
  r.running = true;
  r.wait = WaitKind::None;
  // Copied first, as the body overwrites resumePoint when it suspends again.
  std::coroutine_handle<> at = r.resumePoint;
  at.resume();
  // Must be reset before Finish below, which destroys the frames just when the record is not
  // running.
  r.running = false;
  if (r.finished) {
    DestroyFrames(r);  // stopped from inside itself
  } else if (r.failed || r.top.done()) {
    Finish(r);
  }
}

void StopOwnedBy(Component& c) {
  for (RoutineRecord* r : R().active)
    if (r->owner == &c && !r->finished) Finish(*r);
}

// Marks the calls without erasing them, because RunDelayedCalls may be walking the list by index.
void DropCallsOf(Component& c) {
  for (DelayedCall& d : R().calls)
    if (d.owner == &c && !d.cancelled) d.cancelled = true;
  CoreAccess::InvokeCount(c) = 0;
}

void InstallHooks() {
  if (R().hooksInstalled) return;
  R().hooksInstalled = true;
  // An inactive owner loses its routines but keeps its delayed calls; a destroyed one loses both.
  g_routineHooks.ownerDeactivated = [](Component& c) { StopOwnedBy(c); };
  g_routineHooks.ownerDestroyed = [](Component& c) {
    StopOwnedBy(c);
    DropCallsOf(c);
  };
}

void Compact() {
  RoutineState& s = R();
  auto keep = std::remove_if(s.active.begin(), s.active.end(), [&](RoutineRecord* r) {
    // A finished record that is still running stays, since Resume reads it once the body returns.
    // The others are reset, which also clears the id, so an old handle no longer finds them.
    if (!r->finished || r->running) return false;
    *r = RoutineRecord{};
    s.spare.push_back(r);
    return true;
  });
  s.active.erase(keep, s.active.end());
}

RoutineRecord* NewRecord() {
  RoutineState& s = R();
  if (s.spare.empty()) return new RoutineRecord();
  RoutineRecord* r = s.spare.back();
  s.spare.pop_back();
  return r;
}

// ---- [Passes] -------------------------------------------------------------------------------

enum class Pass { Fixed, Frame, EndOfFrame };

bool Eligible(RoutineRecord& r, Pass pass, uint64_t serial) {
  // A wait issued during pass 7 carries serial 7 and is refused while 7 runs; pass 8 is the first
  // that can take it.
  if (r.finished || r.running || r.issueSerial >= serial) return false;
  const Clock& c = Core().clock;
  switch (r.wait) {
    case WaitKind::FixedStep:
      return pass == Pass::Fixed;
    case WaitKind::EndOfFrame:
      return pass == Pass::EndOfFrame;
    case WaitKind::NextFrame:
      return pass == Pass::Frame && c.frameCount > r.issueFrame;
    case WaitKind::Seconds:
      return pass == Pass::Frame && TimeReached(Now(), r.until);
    case WaitKind::RealSeconds:
      return pass == Pass::Frame && TimeReached(RealtimeNow(), r.until);
    case WaitKind::Predicate:
      if (pass != Pass::Frame) return false;
      // The condition is the caller's code and may throw. The routine is then reported and
      // finished without being resumed.
      try {
        return r.check(r.checkContext) == r.resumeWhen;
      } catch (const std::exception& e) {
        RoutineFailed(&r, e.what());
      } catch (...) {
        RoutineFailed(&r, nullptr);
      }
      Finish(r);
      return false;
    case WaitKind::None:
      return false;
  }
  return false;
}

void RunPass(Pass pass) {
  RoutineState& s = R();
  if (s.active.empty()) return;
  const uint64_t serial = ++s.serial;
  // Routines started during the pass are appended and wait for a later pass.
  const std::size_t n = s.active.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineRecord* r = s.active[i];
    if (Eligible(*r, pass, serial)) Resume(*r);
  }
  Compact();
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  // Rounds up to 64-byte steps: 100 bytes give class 2, a 128-byte block. The largest pooled class
  // is 63, or 4032 bytes.
  std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain;
  if (cls >= kFrameClasses) return ::operator new(size);
  auto& list = Frames().free[cls];
  if (!list.empty()) {
    void* p = list.back();
    list.pop_back();
    return p;
  }
  return ::operator new(cls * kFrameGrain);
}

// The size must be the one given at allocation, or the block lands in the list of another class.
// When the list cannot grow, the block goes back to the heap, so no exception leaves this noexcept
// function.
void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain;
  if (cls >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  try {
    Frames().free[cls].push_back(frame);
  } catch (...) {
    ::operator delete(frame);
  }
}

void SuspendOn(RoutineRecord* r, std::coroutine_handle<> at, WaitKind kind, double seconds) {
  r->resumePoint = at;
  r->wait = kind;
  r->issueSerial = R().serial;
  r->issueFrame = Core().clock.frameCount;
  // Zero, negative and NaN waits become 0, so the routine resumes at the next frame pass.
  if (!(seconds > 0) || std::isnan(seconds)) seconds = 0;
  if (kind == WaitKind::Seconds) r->until = Now() + seconds;
  else if (kind == WaitKind::RealSeconds) r->until = RealtimeNow() + seconds;
}

// The context is kept as a bare pointer and read in later frame passes, so it must outlive the
// wait.
void SuspendOnPredicate(RoutineRecord* r, std::coroutine_handle<> at, bool (*check)(const void*),
                        const void* context, bool resumeWhen) {
  SuspendOn(r, at, WaitKind::Predicate, 0);
  r->check = check;
  r->checkContext = context;
  r->resumeWhen = resumeWhen;
}

bool RecordFailed(const RoutineRecord* r) { return r && r->failed; }

// Reports and marks the failure, but ends nothing: Resume or Eligible calls Finish afterwards. The
// owner is null if the routine was stopped while running, and then the log gets the message.
void RoutineFailed(RoutineRecord* r, const char* what) {
  if (!r) return;
  r->failed = true;
  if (r->owner) ReportFailure(*r->owner, "routine", what);
  else Log::Error("A routine failed: {0}", what ? what : "non-standard exception");
}

void RunFixedStepRoutines() { RunPass(Pass::Fixed); }
void RunFrameRoutines() { RunPass(Pass::Frame); }
void RunEndOfFrameRoutines() { RunPass(Pass::EndOfFrame); }

// ---- [Delayed calls] ------------------------------------------------------------------------

void RunDelayedCalls() {
  RoutineState& s = R();
  if (s.calls.empty()) return;
  const uint64_t serial = ++s.serial;
  const double now = Now();
  s.due.clear();
  for (std::size_t i = 0; i < s.calls.size(); ++i) {
    const DelayedCall& d = s.calls[i];
    if (!d.cancelled && d.issueSerial < serial && TimeReached(now, d.due)) s.due.push_back(static_cast<uint32_t>(i));
  }
  // Earliest deadline first; calls due at the same moment run in the order they were issued.
  std::sort(s.due.begin(), s.due.end(), [&](uint32_t a, uint32_t b) {
    const DelayedCall &x = s.calls[a], &y = s.calls[b];
    return x.due != y.due ? x.due < y.due : x.seq < y.seq;
  });
  for (std::size_t k = 0; k < s.due.size(); ++k) {
    const uint32_t i = s.due[k];
    // A repeating call that fell several periods behind catches up, one call per period.
    while (!s.calls[i].cancelled && TimeReached(now, s.calls[i].due)) {
      DelayedCall& d = s.calls[i];
      // Owner and method are copied out, because the called method may invoke more and move the
      // vector, leaving `d` dangling.
      Component* owner = d.owner;
      const MethodEntry* method = d.method;
      // The deadline advances from its old value, not from now, so the rhythm does not drift. Due
      // at 1.0 with rate 0.5 and now 2.1, it runs for 1.0, 1.5 and 2.0 and is next due at 2.5.
      if (d.rate > 0) {
        d.due += d.rate;
      } else {
        // Marked before the call, so inside its own method a one-time call no longer counts as
        // pending and can be issued again.
        d.cancelled = true;
        --CoreAccess::InvokeCount(*owner);
      }
      Guarded(*owner, "Invoke", [&] { method->call(*owner); });
      if (s.calls[i].rate <= 0) break;
    }
  }
  // Erasing waits until here because the indices in `due` must hold throughout the loop.
  s.calls.erase(std::remove_if(s.calls.begin(), s.calls.end(), [](const DelayedCall& d) { return d.cancelled; }),
                s.calls.end());
}

// ---- [Reset] --------------------------------------------------------------------------------

void ResetRoutines() {
  // Ids and serials carry on from where they were, so a handle from before the reset cannot match
  // a later routine.
  RoutineState& s = R();
  for (RoutineRecord* r : s.active) {
    Detach(*r);
    r->finished = true;
    if (!r->running) DestroyFrames(*r);
  }
  Compact();
  for (DelayedCall& d : s.calls)
    if (!d.cancelled) {
      d.cancelled = true;
      --CoreAccess::InvokeCount(*d.owner);
    }
  s.calls.clear();
}

}  // namespace detail

// ---- [Component calls] ----------------------------------------------------------------------

using detail::Core;
using detail::R;

// Rethrows to learn the type and keeps the exception from reaching the code that resumed the
// routine. Resume then sees `failed` and finishes the record.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    detail::RoutineFailed(record, e.what());
  } catch (...) {
    detail::RoutineFailed(record, nullptr);
  }
}

bool IsRoutineRunning(RoutineHandle routine) {
  if (!routine) return false;
  for (detail::RoutineRecord* r : R().active)
    if (r->id == routine.id) return !r->finished;
  return false;
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // Release hands the coroutine frame to this function, so each refusal below has to destroy it.
  auto h = routine.Release();
  if (!h) return {};
  if (!IsAlive() || detail::CoreAccess::Dying(*this)) {
    Log::Error("Routine of {0} on '{1}' not started: the component is being destroyed", type().name, name());
    h.destroy();
    return {};
  }
  if (!gameObject().activeInHierarchy()) {
    Log::Error("Routine of {0} on '{1}' not started: the object is inactive", type().name, name());
    h.destroy();
    return {};
  }
  detail::InstallHooks();
  detail::RoutineRecord* r = detail::NewRecord();
  r->id = R().nextId++;
  r->owner = this;
  r->top = h;
  r->resumePoint = h;
  r->issueSerial = R().serial;
  // The link and the entry in `active` must be in place before Resume, since the body may wait,
  // fail or stop itself straight away.
  h.promise().record = r;
  ++detail::CoreAccess::RoutineCount(*this);
  R().active.push_back(r);
  RoutineHandle handle{r->id};
  // The body runs up to its first wait before StartRoutine returns, so the handle may already
  // belong to a finished routine.
  detail::Resume(*r);
  return handle;
}

void Component::StopRoutine(RoutineHandle routine) {
  if (!routine) return;
  for (detail::RoutineRecord* r : R().active)
    if (r->id == routine.id) {
      // A handle to another component's routine is ignored.
      if (r->owner == this && !r->finished) detail::Finish(*r);
      return;
    }
}

void Component::StopAllRoutines() { detail::StopOwnedBy(*this); }

void Component::Invoke(std::string_view method, float delay) { InvokeRepeating(method, delay, 0.0f); }

void Component::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
  const MethodEntry* m = type().FindMethod(method);
  if (!m || !m->call) {
    Log::Error("Trying to Invoke method: {0}.{1} couldn't be called (no such method without arguments)", type().name,
               method);
    return;
  }
  // A rate of 0 means a single call, which is how Invoke uses this method. NaN differs from 0, so
  // it counts as repeating and is refused below along with negative and infinite rates.
  const bool repeating = repeatRate != 0.0f;
  if (repeating && !(repeatRate > 0 && std::isfinite(repeatRate))) {
    Log::Error("InvokeRepeating {0}.{1} refused: the repeat rate {2} must be a finite number > 0", type().name, method,
               repeatRate);
    return;
  }
  // Unlike StartRoutine, this does not ask whether the object is active.
  if (!IsAlive() || detail::CoreAccess::Dying(*this)) {
    Log::Warning("Invoke {0}.{1} on '{2}' ignored: the component is being destroyed", type().name, method, name());
    return;
  }
  detail::InstallHooks();
  double d = delay > 0 ? static_cast<double>(delay) : 0.0;
  if (std::isnan(delay)) d = 0;
  // Stamped with the current serial, so a call with no delay that is issued from a delayed method
  // waits for a later run.
  R().calls.push_back({this, m, detail::Now() + d, repeating ? static_cast<double>(repeatRate) : 0.0,
                       R().nextCallSeq++, R().serial, false});
  ++detail::CoreAccess::InvokeCount(*this);
}

void Component::CancelInvoke() {
  for (auto& d : R().calls)
    if (d.owner == this && !d.cancelled) d.cancelled = true;
  detail::CoreAccess::InvokeCount(*this) = 0;
}

// Cancels each pending call of that name, lowering the count one by one because calls to other
// methods stay.
void Component::CancelInvoke(std::string_view method) {
  for (auto& d : R().calls)
    if (d.owner == this && !d.cancelled && d.method->name == method) {
      d.cancelled = true;
      --detail::CoreAccess::InvokeCount(*this);
    }
}

bool Component::IsInvoking() const { return detail::CoreAccess::InvokeCount(const_cast<Component&>(*this)) > 0; }

bool Component::IsInvoking(std::string_view method) const {
  for (const auto& d : R().calls)
    if (d.owner == this && !d.cancelled && d.method->name == method) return true;
  return false;
}

}  // namespace engine
