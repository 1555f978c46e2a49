#pragma once
// Engine-private: the object registry, dispatch lists, destroy queue and clocks that the loop and
// routines modules drive. Game code never includes this.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace engine::detail {

// Waits and delays compare sums of frame lengths; a microsecond of slack keeps "time >= start + s"
// true on the frame where it holds exactly, whatever rounding the sum picked up.
inline constexpr double kTimeSlack = 1e-6;
inline bool TimeReached(double now, double due) { return now >= due - kTimeSlack; }

// Kept in double so that sums of frame lengths stay exact enough to compare against waits over
// hours of play; readers get floats.
struct Clock {
  double time = 0;           // scaled seconds, advanced at the start of each frame
  double fixedTime = 0;      // scaled seconds at the end of the latest fixed step
  double unscaledTime = 0;
  double realtime = 0;       // virtual: the sum of unscaled dts; real: monotonic since reset
  double deltaTime = 0;      // this frame's scaled length
  double unscaledDeltaTime = 0;
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  float timeScale = 1;
  bool inFixedStep = false;
  bool virtualRealTime = true;
  int64_t frameCount = 0;
  int32_t tickCountBase = 0;
  double realStart = 0;      // monotonic seconds at reset (real clock only)
};

enum class Phase : uint8_t { FixedUpdate = 0, Update = 1, LateUpdate = 2 };

struct DispatchEntry {
  Component* component;
  int order;
  uint64_t seq;
};

struct DispatchList {
  std::vector<DispatchEntry> entries;
  std::vector<DispatchEntry> pending;  // added since the last dispatch; merged at the next
  void (Component::*call)() = nullptr;
  const char* callName = "";
  bool resort = false;  // an execution order changed: refresh the orders and sort again
};

struct SceneRecord {
  int handle = 0;
  std::string name;
  int buildIndex = -1;
  bool loaded = true;
  std::vector<GameObject*> roots;
};

struct DestroyRequest {
  uint32_t slot;
  uint32_t generation;
  double due;
};

struct SceneRequest {
  std::string name;
  LoadSceneMode mode;
  std::shared_ptr<AsyncOperation> op;  // null for LoadScene
};

struct CoreState {
  uint64_t nextSeq = 1;
  uint32_t freeSlot = 0;  // head of the LIFO free list (0: none)

  std::vector<std::unique_ptr<SceneRecord>> scenes;  // loaded, in load order
  std::unique_ptr<SceneRecord> persistentScene;
  int nextSceneHandle = 1;
  int activeScene = 0;
  SceneRecord* buildingScene = nullptr;
  std::vector<GameObject*> templates;

  struct RegisteredScene {
    std::string name;
    SceneManager::Builder builder;
  };
  std::vector<RegisteredScene> registry;
  std::vector<SceneRequest> sceneRequests;
  std::vector<std::shared_ptr<AsyncOperation>> asyncOps;  // activated, waiting for isDone

  int batchDepth = 0;
  std::vector<GameObject*> batchCreated;

  DispatchList lists[3];
  std::vector<Component*> pendingStarts;
  std::vector<Component*> startWork;

  std::vector<DestroyRequest> destroyQueue;
  std::vector<Component*> deadComponents;  // destroyed; freed at the next safe point
  std::vector<GameObject*> deadObjects;
  std::vector<GameObject*> scratch;  // subtree walks; used as a stack so nested walks share it

  std::vector<std::string> tags;
  std::string layerNames[32];

  Clock clock;
};

CoreState& Core();

double MonotonicSeconds();
// realtimeSinceStartup: the virtual clock, or monotonic seconds since the last reset.
double RealtimeNow();

// Scaled "now" as game code reads it: fixedTime inside a fixed step, time otherwise.
inline double Now() {
  const Clock& c = Core().clock;
  return c.inFixedStep ? c.fixedTime : c.time;
}

struct CoreAccess {
  static void SetIdentity(Object& o, uint32_t slot, uint32_t generation);
  static uint32_t& RoutineCount(Component& c) { return c.routineCount_; }
  static uint32_t& InvokeCount(Component& c) { return c.invokeCount_; }
  static bool Dead(const Component& c) { return c.dead_; }
  // Being destroyed or gone: nothing may be scheduled on it any more.
  static bool Dying(const Component& c) { return c.dead_ || c.destroyDone_ || c.gameObject_->destroying_; }
  static bool Dead(const GameObject& g) { return g.dead_; }
  static AsyncOperation& Op(AsyncOperation& op) { return op; }
  static void SetProgress(AsyncOperation& op, float p) { op.progress_ = p; }
  static void MarkDone(AsyncOperation& op);
  static bool Activated(const AsyncOperation& op) { return op.activated_; }
  static void SetActivated(AsyncOperation& op, int64_t frame) {
    op.activated_ = true;
    op.activatedFrame_ = frame;
  }
  static int64_t ActivatedFrame(const AsyncOperation& op) { return op.activatedFrame_; }
  static int64_t RequestFrame(const AsyncOperation& op) { return op.requestFrame_; }
  static void Init(AsyncOperation& op, std::string name, LoadSceneMode mode, int64_t frame) {
    op.sceneName_ = std::move(name);
    op.mode_ = mode;
    op.requestFrame_ = frame;
  }
};

// Routines and delayed calls live in their own module; it tells core how to stop them.
struct RoutineHooks {
  void (*ownerDeactivated)(Component&) = nullptr;  // stop routines, keep delayed calls
  void (*ownerDestroyed)(Component&) = nullptr;    // stop routines, drop delayed calls
};
extern RoutineHooks g_routineHooks;

// Runs one engine callback with failures caught and logged with the object and type.
void ReportFailure(const Component& c, const char* callback, const char* what);
template <class F>
inline void Guarded(Component& c, const char* callback, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportFailure(c, callback, e.what());
  } catch (...) {
    ReportFailure(c, callback, nullptr);
  }
}

// -- object model internals shared by the core's own files
uint32_t AllocSlot(Object* object);  // object may be null: a reserved slot, bound later
void BindSlot(uint32_t slot, Object& object);
void ReleaseSlot(uint32_t slot);
SceneRecord* FindScene(int handle);
SceneRecord* SceneForNewRoots();
void BeginBatch();
void EndBatch();
void DestroyNow(Object& target);
void SafePoint();
void PushSubtree(GameObject& root, std::vector<GameObject*>& out);

// -- driven by the loop
void FlushStarts();
void Dispatch(Phase phase);
void DestroyPoint();          // due destroys, then frees what died since the last safe point
void SceneProgress();         // frame start: async progress and isDone
void ProcessSceneLoads();     // end of frame, after the destroy point
void BroadcastPause(bool paused);
void BroadcastFocus(bool focused);
void BroadcastQuit();
void ResetCore();             // destroys everything, clears scenes, tags, layers, orders
void LoadSceneImmediately(const std::string& name, LoadSceneMode mode);
int DispatchCount(Phase phase);  // components in a phase's list (for tests and benchmarks)

}  // namespace engine::detail
