#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>
// The frame loop, fixed steps, clocks, loop hooks, start-up hooks and the headless driver.
//
//   // A test, headless, on the virtual clock:
//   engine::Engine::Reset();                       // fresh objects, scenes, clocks and hooks
//   auto* go = engine::GameObject::Create("Probe");
//   auto* probe = go->AddComponent<Probe>();       // Awake + OnEnable ran
//   engine::Engine::RunFrames(120);                // 2 s at 60 Hz: 100 fixed steps of 0.02 s
//   engine::Engine::RunFrames(10, 1.0 / 60, [&](int frame) { /* script input for this frame */ });
//
// One frame, RunFrame(dt):
//   1  Input hooks; async scene progress
//   2  clocks: unscaledDeltaTime = dt, deltaTime = min(dt, maximumDeltaTime) x timeScale
//   3  while the accumulator holds a step: Start flush, FixedUpdate, Simulate hooks (only while
//      auto simulation is on), Contacts hooks, fixed-step routines, destroy point
//   4  Start flush, UiEvents hooks, Update
//   5  routines, then the due delayed calls
//   6  Animation hooks      7  LateUpdate      8  UiRebuild hooks      9  Render hooks
//   10 end-of-frame routines, EndOfFrame hooks (screen capture)
//   11 destroy point, then scene loads
//
// Index: [Clocks] [Hooks] [Engine] [Application]
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/platform.h"
#include "engine/core/core.h"
#include "engine/text/enum.h"

namespace engine {

// ---- [Clocks] -------------------------------------------------------------------------------

class Time {
 public:
  // Inside a fixed step these read fixedDeltaTime and fixedTime.
  static float deltaTime();
  static float time();
  static double timeAsDouble();

  static float unscaledDeltaTime();
  static float unscaledTime();
  static float fixedDeltaTime();
  static float fixedTime();
  static bool inFixedTimeStep();
  // Virtual (the sum of unscaled frame lengths) when headless, so a long wait costs no wall time.
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static int frameCount();  // 1 during the first frame

  static float timeScale();
  static void SetTimeScale(float scale);           // negative and NaN are refused
  static void SetFixedDeltaTime(double seconds);   // 0.02 by default; must be > 0
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(double seconds);

  // Milliseconds on the real-time clock as a wrapping int32 (the tick counter seeds draw from).
  static int32_t TickCount();
  // Moves the tick counter so that it reads `ms` now (tests use it to sit near the wrap).
  static void SetTickCount(int32_t ms);
};

// ---- [Hooks] --------------------------------------------------------------------------------

#define QR_LOOP_PHASE(X) \
  X(Input, 0)            \
  X(Simulate, 1)         \
  X(Contacts, 2)         \
  X(UiEvents, 3)         \
  X(Animation, 4)        \
  X(UiRebuild, 5)        \
  X(Render, 6)           \
  X(EndOfFrame, 7)
QR_ENUM(LoopPhase, uint8_t, QR_LOOP_PHASE)

enum class StartupPhase : uint8_t { BeforeSceneLoad = 0, AfterSceneLoad = 1 };

// ---- [Engine] -------------------------------------------------------------------------------

class Engine {
 public:
  using HookId = uint64_t;

  // A fresh engine: every object (OnDisable/OnDestroy run), template, scene and registration,
  // the clocks, the loop and start-up hooks, tags, layers and execution orders go back to start.
  // Reset listeners (OnReset) are kept and then called.
  static void Reset();
  // Called after every Reset, for modules that keep their own state or re-install hooks.
  static HookId OnReset(std::function<void()> listener);
  static bool RemoveResetListener(HookId id);
  static int64_t resetCount();

  static void RunFrame(double dt);
  // The headless driver: `perFrame(i)` runs before frame i (0-based). Stops early once a quit
  // was requested; returns the frames run.
  static int RunFrames(int frames, double dt = 1.0 / 60.0, const std::function<void(int frame)>& perFrame = {});

  // Seams for the services: run in their phase in (order, registration) order. A hook that
  // throws is logged and the frame goes on.
  static HookId AddHook(LoopPhase phase, std::function<void()> hook, int order = 0);
  static bool RemoveHook(HookId id);

  // Off: the Simulate hooks are skipped (physics steps only when told), while fixed steps,
  // FixedUpdate, contacts and fixed-step routines go on. The game's pause uses this.
  static void SetAutoSimulation(bool on);
  static bool autoSimulation();

  // Start-up hooks run in Boot, before or after the first scene, in no promised order.
  static void AddStartupHook(StartupPhase phase, std::function<void()> hook);
  // Runs the BeforeSceneLoad hooks, loads the first scene at once (Awake/OnEnable, loaded
  // listeners), then the AfterSceneLoad hooks. An empty name loads nothing.
  static Status Boot(std::string_view firstScene);

  // True (default): realtimeSinceStartup is virtual. The window build switches to the
  // monotonic clock.
  static void SetVirtualRealTime(bool on);
};

// ---- [Application] --------------------------------------------------------------------------

class Application {
 public:
  // The game's phone paths run everywhere, so the platform always reads as Android.
  static constexpr RuntimePlatform platform = kRuntimePlatform;
  // Broadcast to every component of every active object (OnApplicationPause/Focus/Quit), then
  // raised as the event. A repeated value is ignored.
  static void SetPaused(bool paused);   // the app went to (true) or came back from the background
  static void SetFocused(bool focused);
  static void Quit();
  static bool isPaused();
  static bool isFocused();
  static bool quitRequested();

  // The program's version text ("" until the program sets it at boot).
  static const std::string& version();
  static void SetVersion(std::string text);

  // Opens an address with the platform's opener (the system browser or app). The address goes to
  // the opener as one argument, never through a shell. Every call is recorded in `openedUrls`
  // (headless runs have no opener, so the record is what they do); with no opener installed
  // nothing else happens.
  static void OpenURL(std::string_view address);
  static inline std::function<void(const std::string& address)> urlOpener;
  static inline std::vector<std::string> openedUrls;

  static inline Event<bool> pauseChanged;
  static inline Event<bool> focusChanged;
  static inline Event<> quitting;
};

}  // namespace engine
