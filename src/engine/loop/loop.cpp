/*
 * Drives the game one frame at a time: RunFrame advances the clocks in Core and then calls hooks,
 * component phases, routines and scene loading in a fixed order. LoopState holds what outlives a
 * single frame, such as hooks per phase, start-up hooks, reset listeners and the pause, focus and
 * quit flags. Hooks, start-up hooks and reset listeners run guarded, so one that throws is logged
 * and the rest still run. Boot is meant to load the first scene between the two groups of start-up
 * hooks, and RunFrames repeats RunFrame until its count is reached or Quit was called.
 */
#include "engine/loop/loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/core_internal.h"
#include "engine/log/log.h"
#include "engine/routines/routines_internal.h"

namespace engine {
namespace {

using detail::Core;

struct Hook {
  Engine::HookId id;
  int order;
  std::function<void()> fn;
  // Set by RemoveHook; the entry stays in its list until RunHooks next finishes that phase.
  bool removed = false;
};

struct LoopState {
  std::vector<Hook> hooks[EnumCount<LoopPhase>()];
  // Tells RunHooks that a phase's list holds removed entries, so it sweeps only when there is
  // something to erase.
  bool dirty[EnumCount<LoopPhase>()] = {};
  Engine::HookId nextHook = 1;
  std::vector<std::function<void()>> startup[2];
  std::vector<std::pair<Engine::HookId, std::function<void()>>> resetListeners;
  bool autoSimulation = true;
  bool paused = false;
  bool focused = true;
  bool quit = false;
  std::string version;
  bool inFrame = false;
  int64_t resets = 0;
};

LoopState& L() {
  // Allocated and never deleted, so the state remains usable by code that runs during static
  // destruction.
  static LoopState* s = new LoopState();
  return *s;
}

double Monotonic() { return detail::MonotonicSeconds(); }

void RunHooks(LoopPhase phase) {
  auto& list = L().hooks[static_cast<int>(phase)];
  // Hooks added while the phase runs wait for its next run.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Checked right before each call, so a hook removed by an earlier one in the same run is
    // already skipped.
    if (list[i].removed) continue;
    try {
      list[i].fn();
    } catch (const std::exception& e) {
      Log::Error("{0} hook failed: {1}", phase, e.what());
    } catch (...) {
      Log::Error("{0} hook failed: non-standard exception", phase);
    }
  }
  // Erasing waits until the loop is over, because it would shift the entries being indexed and
  // destroy a function that may still be executing.
  if (L().dirty[static_cast<int>(phase)]) {
    L().dirty[static_cast<int>(phase)] = false;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Hook& h) { return h.removed; }), list.end());
  }
}

void RunGuarded(const std::function<void()>& fn, const char* what) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error("{0} failed: {1}", what, e.what());
  } catch (...) {
    Log::Error("{0} failed: non-standard exception", what);
  }
}

int64_t FrameForLog() { return Core().clock.frameCount; }

}  // namespace

// ---- [Clocks] -------------------------------------------------------------------------------

float Time::deltaTime() {
  const auto& c = Core().clock;
  // Code called inside a fixed step gets the step length here, so the same movement code works in
  // both kinds of update.
  return static_cast<float>(c.inFixedStep ? c.fixedDeltaTime : c.deltaTime);
}
float Time::time() { return static_cast<float>(detail::Now()); }
double Time::timeAsDouble() { return detail::Now(); }
float Time::unscaledDeltaTime() { return static_cast<float>(Core().clock.unscaledDeltaTime); }
float Time::unscaledTime() { return static_cast<float>(Core().clock.unscaledTime); }
float Time::fixedDeltaTime() { return static_cast<float>(Core().clock.fixedDeltaTime); }
float Time::fixedTime() { return static_cast<float>(Core().clock.fixedTime); }
bool Time::inFixedTimeStep() { return Core().clock.inFixedStep; }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() {
  return detail::RealtimeNow();
}
int Time::frameCount() { return static_cast<int>(Core().clock.frameCount); }
float Time::timeScale() { return Core().clock.timeScale; }

void Time::SetTimeScale(float scale) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  // Zero is accepted and stops scaled time, while the unscaled clock goes on.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Log::Error("Time scale {0} refused: it must be a finite number >= 0", scale);
    return;
  }
  Core().clock.timeScale = scale;
}

void Time::SetFixedDeltaTime(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    Log::Error("Fixed step length {0} refused: it must be a finite number > 0", seconds);
    return;
  }
  Core().clock.fixedDeltaTime = seconds;
}

float Time::maximumDeltaTime() { return static_cast<float>(Core().clock.maximumDeltaTime); }

void Time::SetMaximumDeltaTime(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    Log::Error("Maximum frame length {0} refused: it must be a finite number > 0", seconds);
    return;
  }
  Core().clock.maximumDeltaTime = seconds;
}

int32_t Time::TickCount() {
  // The slack keeps a virtual clock that sums to 0.9999999999 s reading 1000 ms.
  const double ms = std::floor(realtimeSinceStartupAsDouble() * 1000.0 + 1e-6);
  // The sum is unsigned so that it wraps instead of overflowing. With a base of 0, the reading
  // after 2147483647 ms is -2147483648, so compare two readings by their unsigned difference.
  const uint32_t t = static_cast<uint32_t>(ToInt64(ms)) + static_cast<uint32_t>(Core().clock.tickCountBase);
  return static_cast<int32_t>(t);
}

void Time::SetTickCount(int32_t ms) {
  const double now = std::floor(realtimeSinceStartupAsDouble() * 1000.0 + 1e-6);
  // Stores only the offset from the current reading. Setting 100 at 5000 ms gives a base of -4900,
  // and at 5250 ms TickCount returns 350.
  Core().clock.tickCountBase =
      static_cast<int32_t>(static_cast<uint32_t>(ms) - static_cast<uint32_t>(ToInt64(now)));
}

// ---- [Engine] -------------------------------------------------------------------------------

void Engine::Reset() {
  detail::ResetRoutines();
  detail::ResetCore();
  LoopState& s = L();
  for (auto& h : s.hooks) h.clear();
  for (bool& d : s.dirty) d = false;
  for (auto& h : s.startup) h.clear();
  s.autoSimulation = true;
  s.paused = false;
  s.focused = true;
  s.quit = false;
  ++s.resets;
  Application::pauseChanged.Clear();
  Application::focusChanged.Clear();
  Application::quitting.Clear();
  Core().clock.realStart = Monotonic();
  Log::SetFrameSource(&FrameForLog);
  // Copied so that a listener may register or remove reset listeners while the loop runs.
  auto listeners = s.resetListeners;
  for (auto& [id, fn] : listeners) RunGuarded(fn, "Reset listener");
}

Engine::HookId Engine::OnReset(std::function<void()> listener) {
  LoopState& s = L();
  s.resetListeners.emplace_back(s.nextHook, std::move(listener));
  return s.nextHook++;
}

bool Engine::RemoveResetListener(HookId id) {
  auto& v = L().resetListeners;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      v.erase(it);
      return true;
    }
  return false;
}
int64_t Engine::resetCount() { return L().resets; }

void Engine::RunFrame(double dt) {
  LoopState& s = L();
  if (s.inFrame) {
    Log::Error("RunFrame called from inside a frame; ignored");
    return;
  }
  s.inFrame = true;
  // Clears inFrame on every way out, including an exception; otherwise each later RunFrame would
  // be refused as nested.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{s.inFrame};
  // The app may run frames without ever resetting; log lines still carry the frame number.
  Log::SetFrameSource(&FrameForLog);
  auto& c = Core().clock;
  // Catches negative, NaN and infinite lengths. The frame still runs with a length of 0, so hooks
  // and updates are not skipped.
  if (!(dt >= 0) || !std::isfinite(dt)) {
    Log::Warning("Frame length {0} treated as 0", dt);
    dt = 0;
  }
  ++c.frameCount;

  // 1. input and pending lifecycle changes
  RunHooks(LoopPhase::Input);
  detail::SceneProgress();

  // 2. clocks
  c.unscaledDeltaTime = dt;
  c.unscaledTime += dt;
  if (c.virtualRealTime) c.realtime += dt;
  // The cap applies before the scale. With a maximum of 0.25 s and a scale of 2, a 1 s frame
  // advances scaled time by 0.5 s and unscaled time by the full second. The cap also limits how
  // many fixed steps a slow frame has to catch up on.
  c.deltaTime = std::min(dt, c.maximumDeltaTime) * static_cast<double>(c.timeScale);
  c.time += c.deltaTime;

  // 3. fixed steps
  while (detail::TimeReached(c.time, c.fixedTime + c.fixedDeltaTime)) {
    c.fixedTime += c.fixedDeltaTime;
    c.inFixedStep = true;
    detail::FlushStarts();
    detail::Dispatch(detail::Phase::FixedUpdate);
    // Only the Simulate hooks depend on autoSimulation; Contacts hooks run in each step either
    // way.
    if (s.autoSimulation) RunHooks(LoopPhase::Simulate);
    RunHooks(LoopPhase::Contacts);
    detail::RunFixedStepRoutines();
    detail::DestroyPoint();
    c.inFixedStep = false;
  }

  // 4. Update
  detail::FlushStarts();
  RunHooks(LoopPhase::UiEvents);
  detail::Dispatch(detail::Phase::Update);
  // 5. routines, then delayed calls
  detail::RunFrameRoutines();
  detail::RunDelayedCalls();
  // 6-9
  RunHooks(LoopPhase::Animation);
  detail::Dispatch(detail::Phase::LateUpdate);
  RunHooks(LoopPhase::UiRebuild);
  RunHooks(LoopPhase::Render);
  // 10. end of frame
  detail::RunEndOfFrameRoutines();
  RunHooks(LoopPhase::EndOfFrame);
  // 11.
  detail::DestroyPoint();
  // Comes last, after the phases and the destroy point, so scene loads processed here don't change
  // the scene halfway through a frame.
  detail::ProcessSceneLoads();
}

int Engine::RunFrames(int frames, double dt, const std::function<void(int)>& perFrame) {
  int run = 0;
  // Quit is tested only between frames. A quit raised by perFrame or during the frame still lets
  // that frame finish, and it is included in the returned count.
  for (int i = 0; i < frames && !L().quit; ++i) {
    if (perFrame) RunGuarded([&] { perFrame(i); }, "Frame script");
    RunFrame(dt);
    ++run;
  }
  return run;
}

Engine::HookId Engine::AddHook(LoopPhase phase, std::function<void()> hook, int order) {
  LoopState& s = L();
  auto& list = s.hooks[static_cast<int>(phase)];
  Hook h{s.nextHook++, order, std::move(hook)};
  // upper_bound puts a hook behind those of equal order, so ties run in the order they were added.
  // Adding order 10 to 0, 10, 20 places it between the existing 10 and the 20.
  auto at = std::upper_bound(list.begin(), list.end(), h.order, [](int o, const Hook& x) { return o < x.order; });
  list.insert(at, std::move(h));
  return s.nextHook - 1;
}

// Only marks the hook, which lets a hook remove itself while it runs. Removing the same id again
// returns false.
bool Engine::RemoveHook(HookId id) {
  LoopState& s = L();
  for (int p = 0; p < static_cast<int>(EnumCount<LoopPhase>()); ++p)
    for (Hook& h : s.hooks[p])
      if (h.id == id && !h.removed) {
        h.removed = true;
        s.dirty[p] = true;
        return true;
      }
  return false;
}

void Engine::SetAutoSimulation(bool on) { L().autoSimulation = on; }
bool Engine::autoSimulation() { return L().autoSimulation; }

void Engine::AddStartupHook(StartupPhase phase, std::function<void()> hook) {
  L().startup[static_cast<int>(phase)].push_back(std::move(hook));
}

Status Engine::Boot(std::string_view firstScene) {
  // Works on a copy, so a hook added to this group during the run waits for another Boot. The
  // second group is copied only after the scene step, so hooks that the first group adds to it
  // still run.
  auto before = L().startup[0];
  for (auto& fn : before) RunGuarded(fn, "Start-up hook");
  Status result = Status::Ok();
  if (!firstScene.empty()) {
    if (SceneManager::IsRegistered(firstScene)) {
      detail::LoadSceneImmediately(std::string(firstScene), LoadSceneMode::Single);
    } else {
      // The failure is logged and returned, but Boot carries on with the second group of hooks.
      result = Status::Fail(Format("The first scene '{0}' is not registered", firstScene));
      Log::Error(result.message());
    }
  }
  auto after = L().startup[1];
  for (auto& fn : after) RunGuarded(fn, "Start-up hook");
  return result;
}

void Engine::SetVirtualRealTime(bool on) {
  auto& c = Core().clock;
  if (c.virtualRealTime == on) return;
  // Switching keeps the clock continuous.
  double now = Time::realtimeSinceStartupAsDouble();
  c.virtualRealTime = on;
  // Switched on at 12 s, the clock continues from 12 and grows only by frame lengths. Switched off
  // at 15 s with the monotonic clock at 100, realStart becomes 85, and 100 - 85 is 15 again.
  if (on) c.realtime = now;
  else c.realStart = Monotonic() - now;
}

// ---- [Application] --------------------------------------------------------------------------

void Application::SetPaused(bool paused) {
  if (L().paused == paused) return;
  // Stored before anyone is told, so handlers that ask isPaused see the new value and a repeated
  // call from inside one returns at once.
  L().paused = paused;
  detail::BroadcastPause(paused);
  pauseChanged.Raise(paused);
}

void Application::SetFocused(bool focused) {
  if (L().focused == focused) return;
  L().focused = focused;
  detail::BroadcastFocus(focused);
  focusChanged.Raise(focused);
}

// Only records the request and announces it once; stopping is up to whoever runs the frames.
// Engine::Reset clears the flag.
void Application::Quit() {
  if (L().quit) return;
  L().quit = true;
  detail::BroadcastQuit();
  quitting.Raise();
}

const std::string& Application::version() { return L().version; }
void Application::SetVersion(std::string text) { L().version = std::move(text); }

void Application::OpenURL(std::string_view address) {
  // Recorded first, so the address is kept even when no urlOpener is set.
  openedUrls.emplace_back(address);
  if (urlOpener) urlOpener(openedUrls.back());
}

bool Application::isPaused() { return L().paused; }
bool Application::isFocused() { return L().focused; }
bool Application::quitRequested() { return L().quit; }

}  // namespace engine
