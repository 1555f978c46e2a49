/*
 * Runs routines and delayed calls on simulated frames and checks the exact frame in which each one
 * resumes, ends or is refused. A test starts routines on a Runner, advances the engine by a fixed
 * frame length and compares the Stamps collected by the component with frames worked out by hand.
 * A routine has to be started before the frames that are meant to drive it, and frame numbers
 * count from the last engine reset. The later tests do the same for methods called by name after a
 * delay, and for components that are disabled, deactivated or destroyed meanwhile.
 */
#include "engine/routines/routines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Routine;
using engine::Time;

// Frames at 60 Hz over the default 0.02 s step: frame k ends at t = k/60; steps end at
// 0.02, 0.04, ... and run in the first frame whose time reaches them.
constexpr double kFrame = 1.0 / 60.0;

// One observed event. Equality covers all three fields, so comparing whole vectors checks order,
// frame and phase together, and one extra or missing event fails the test.
struct Stamp {
  std::string what;
  int frame;
  bool inStep;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};
// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Stamp. A failed comparison then prints "step 0.02@2(step)" instead of raw bytes.
void PrintTo(const Stamp& s, std::ostream* os) { *os << s.what << "@" << s.frame << (s.inStep ? "(step)" : ""); }

class Runner : public Component {
 public:
  std::vector<Stamp> stamps;
  // Reads the clock at the moment of the call, so the stamp tells in which frame the routine
  // resumed. Code that runs inside StartRoutine before the first frame gets frame 0.
  void Mark(std::string what) { stamps.push_back({std::move(what), Time::frameCount(), Time::inFixedTimeStep()}); }

  // The second wait starts when the first one ends, so the delays add up: 0.5 s, then 2.0 s in
  // total, which is frame 120.
  Routine TwoWaits() {
    co_await engine::Seconds(0.5f);
    Mark("0.5s");
    co_await engine::Seconds(1.5f);
    Mark("1.5s");
  }
  // The label carries the fixed time of the step, so a routine resumed in the wrong step shows a
  // wrong text as well as a wrong frame.
  Routine Steps(int n) {
    for (int i = 0; i < n; ++i) {
      co_await engine::FixedStep();
      Mark("step " + engine::Format("{0:F2}", Time::fixedTime()));
    }
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await engine::NextFrame();
      Mark("frame");
    }
  }
  // Waits twice, to show that a wait begun at the end of a frame lasts until the end of the next
  // one and does not finish at once.
  Routine EndOfFrames() {
    co_await engine::EndOfFrame();
    Mark("end");
    co_await engine::EndOfFrame();
    Mark("end");
  }
  Routine Real(float s) {
    co_await engine::RealSeconds(s);
    Mark("real");
  }
  Routine Scaled(float s) {
    co_await engine::Seconds(s);
    Mark("scaled");
  }
  Routine Inner() {
    Mark("inner begins");
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    Mark("inner ends");
  }
  // Awaiting another routine runs it at once up to its first wait, hence both "begins" stamps in
  // frame 0. The outer one goes on in the very frame where the inner one finishes, here frame 2.
  Routine Outer() {
    Mark("outer begins");
    co_await Inner();
    Mark("outer resumes");
    co_await engine::NextFrame();
    Mark("outer ends");
  }
  // Has no end of its own and stamps once per resumed frame, so the number of stamps is the number
  // of frames it lived through.
  Routine Forever() {
    for (;;) {
      co_await engine::NextFrame();
      Mark("tick");
    }
  }
  // Waits a frame before throwing, so the exception rises while a frame is running and not inside
  // StartRoutine.
  Routine Throws() {
    co_await engine::NextFrame();
    throw std::runtime_error("routine broke");
  }
  // The stamp would appear only if the inner failure were swallowed and this routine resumed.
  Routine ThrowsInside() {
    co_await Throws();
    Mark("after the failed inner routine");
  }
  // Stops the routine that is executing right now. The body runs on to its next wait, and that
  // wait must not resume.
  Routine StopsItself() {
    co_await engine::NextFrame();
    Mark("before stop");
    StopAllRoutines();
    co_await engine::NextFrame();
    Mark("after stop");
  }
  bool gate = false;
  Routine Gated() {
    // The predicate reads the member through the captured pointer, so the component has to outlive
    // the wait.
    co_await engine::Until([this] { return gate; });
    Mark("until");
    co_await engine::While([this] { return gate; });
    Mark("while");
  }
};

// Starts a wait from within a fixed step, where the current time is the fixed time. The flag
// limits this to the first step, since FixedUpdate runs again in later ones.
class Stepper : public Component {
 public:
  // Must be set before the first frame runs, because FixedUpdate uses it without a null check.
  Runner* runner = nullptr;
  bool started = false;
  void FixedUpdate() override {
    if (started) return;
    started = true;
    runner->StartRoutine(runner->Scaled(0.5f));
  }
};

class RoutinesTest : public testsupport::EngineTest {
 protected:
  Runner* MakeRunner(const char* name = "Runner") { return GameObject::Create(name)->AddComponent<Runner>(); }
};

TEST_F(RoutinesTest, WaitsResumeOnTheFramesComputedByHand) {
  struct Row {
    const char* label;
    // A plain function pointer that takes the Runner as argument, because the component is created
    // anew for each row and does not exist when the table is built.
    Routine (*make)(Runner&);
    int frames;
    std::vector<Stamp> expected;
  };
  const std::vector<Row> rows = {
      // 0.5 s is reached at frame 30 (30/60); 1.5 s later, from 0.5, at frame 120.
      {"Seconds 0.5 then 1.5", [](Runner& r) { return r.TwoWaits(); }, 130, {{"0.5s", 30, false}, {"1.5s", 120, false}}},
      // Steps end at 0.02 (frame 2: 0.033), 0.04 (frame 3: 0.05), 0.06 (frame 4), 0.08 (frame 5),
      // 0.10 (frame 6: exactly 0.1), 0.12 (frame 8: frame 7 ends at 0.1167).
      {"FixedStep, six times",
       [](Runner& r) { return r.Steps(6); },
       10,
       {{"step 0.02", 2, true},
        {"step 0.04", 3, true},
        {"step 0.06", 4, true},
        {"step 0.08", 5, true},
        {"step 0.10", 6, true},
        {"step 0.12", 8, true}}},
      {"NextFrame, started before frame 1", [](Runner& r) { return r.Frames(2); }, 5, {{"frame", 1, false}, {"frame", 2, false}}},
      {"EndOfFrame", [](Runner& r) { return r.EndOfFrames(); }, 5, {{"end", 1, false}, {"end", 2, false}}},
      {"nested routine",
       [](Runner& r) { return r.Outer(); },
       6,
       {{"outer begins", 0, false},
        {"inner begins", 0, false},
        {"inner ends", 2, false},
        {"outer resumes", 2, false},
        {"outer ends", 3, false}}},
  };
  for (const Row& row : rows) {
    // Sets the frame count back to 0, so the expected frames of a row don't depend on the rows
    // before it. The Runner has to be created after this.
    Engine::Reset();
    Runner* r = MakeRunner();
    r->StartRoutine(row.make(*r));
    // The frame counts reach past the last expected stamp, such as 130 against 120, so a surplus
    // resume would be noticed.
    Engine::RunFrames(row.frames, kFrame);
    EXPECT_EQ(r->stamps, row.expected) << row.label;
  }
}

TEST_F(RoutinesTest, AWaitStartedInAFixedStepCountsFromFixedTime) {
  Runner* r = MakeRunner();
  r->gameObject().AddComponent<Stepper>()->runner = r;
  // Started in the first step (fixedTime 0.02): due at 0.52, first reached by frame 32 (0.533).
  Engine::RunFrames(40, kFrame);
  EXPECT_EQ(r->stamps, (std::vector<Stamp>{{"scaled", 32, false}}));
}

// At half speed one real second takes 60 frames, while one scaled second takes two real ones, 120
// frames.
TEST_F(RoutinesTest, RealTimeWaitsIgnoreTheTimeScale) {
  Runner* r = MakeRunner();
  Time::SetTimeScale(0.5f);
  r->StartRoutine(r->Real(1.0f));
  r->StartRoutine(r->Scaled(1.0f));
  Engine::RunFrames(130, kFrame);
  EXPECT_EQ(r->stamps, (std::vector<Stamp>{{"real", 60, false}, {"scaled", 120, false}}));

  // Frozen scaled time: the real wait still ends, the scaled one never does, and no step runs.
  Engine::Reset();
  // The pointer from before the reset must not be used again, so a new Runner takes its place.
  r = MakeRunner();
  Time::SetTimeScale(0.0f);
  r->StartRoutine(r->Real(0.5f));
  r->StartRoutine(r->Scaled(0.01f));
  r->StartRoutine(r->Steps(1));
  Engine::RunFrames(100, kFrame);
  EXPECT_EQ(r->stamps, (std::vector<Stamp>{{"real", 30, false}}));
}

// 7200 frames of 1/60 s make 120 simulated seconds. Finishing in under one second of wall time
// shows that even the real-time wait follows the frame lengths passed in and not the system clock.
TEST_F(RoutinesTest, AHeadlessTwoMinuteWaitCostsNoWallTime) {
  Runner* r = MakeRunner();
  r->StartRoutine(r->Real(120.0f));
  r->StartRoutine(r->Scaled(120.0f));
  auto begin = std::chrono::steady_clock::now();
  Engine::RunFrames(7200, kFrame);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(r->stamps, (std::vector<Stamp>{{"real", 7200, false}, {"scaled", 7200, false}}));
  EXPECT_LT(wall, 1.0);
  EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), 120.0, 1e-9);
}

TEST_F(RoutinesTest, OwnerStateDecidesWhetherARoutineLives) {
  // Disabling the component keeps it; deactivating or destroying the object ends it.
  Runner* kept = MakeRunner("Kept");
  Runner* deactivated = MakeRunner("Off");
  Runner* destroyed = MakeRunner("Gone");
  auto hk = kept->StartRoutine(kept->Forever());
  auto hd = deactivated->StartRoutine(deactivated->Forever());
  auto hx = destroyed->StartRoutine(destroyed->Forever());
  // Gives every routine one stamp before the owners change state, so the kept one ends with 1 + 3
  // = 4 and the deactivated one stays at 1.
  Engine::RunFrame(kFrame);
  kept->SetEnabled(false);
  deactivated->gameObject().SetActive(false);
  engine::Destroy(destroyed->gameObject());
  EXPECT_TRUE(engine::IsRoutineRunning(hx));  // until the destroy point
  Engine::RunFrames(3, kFrame);
  EXPECT_EQ(kept->stamps.size(), 4u);
  EXPECT_EQ(deactivated->stamps.size(), 1u);
  EXPECT_TRUE(engine::IsRoutineRunning(hk));
  EXPECT_FALSE(engine::IsRoutineRunning(hd));
  EXPECT_FALSE(engine::IsRoutineRunning(hx));
  // Reactivation does not bring a stopped routine back.
  deactivated->gameObject().SetActive(true);
  Engine::RunFrames(2, kFrame);
  EXPECT_EQ(deactivated->stamps.size(), 1u);
}

TEST_F(RoutinesTest, StartingOnAnInactiveObjectIsRefused) {
  Runner* r = MakeRunner();
  r->gameObject().SetActive(false);
  // Has to exist before the call under test, or the message would be missed.
  testsupport::LogCapture log;
  auto h = r->StartRoutine(r->Forever());
  EXPECT_FALSE(h);
  // The first Runner is the component type, the second the name of the object.
  EXPECT_TRUE(log.Contains("Routine of Runner on 'Runner' not started: the object is inactive"));
  // A refused start is not remembered: activating the object later doesn't run the routine.
  r->gameObject().SetActive(true);
  Engine::RunFrames(2, kFrame);
  EXPECT_TRUE(r->stamps.empty());
}

TEST_F(RoutinesTest, StopRoutineStopAllAndStoppingFromInside) {
  Runner* r = MakeRunner();
  auto a = r->StartRoutine(r->Forever());
  auto b = r->StartRoutine(r->Forever());
  Engine::RunFrame(kFrame);
  r->StopRoutine(a);
  Engine::RunFrame(kFrame);
  EXPECT_EQ(r->stamps.size(), 3u);  // both on frame 1, only b on frame 2
  EXPECT_FALSE(engine::IsRoutineRunning(a));
  EXPECT_TRUE(engine::IsRoutineRunning(b));
  // Takes effect at once; no frame runs before the next check.
  r->StopAllRoutines();
  EXPECT_FALSE(engine::IsRoutineRunning(b));

  Runner* self = MakeRunner("Self");
  self->StartRoutine(self->StopsItself());
  Engine::RunFrames(3, kFrame);
  // Two frames have already passed when this routine starts, so its first resume falls in frame 3.
  EXPECT_EQ(self->stamps, (std::vector<Stamp>{{"before stop", 3, false}}));
}

// The exception passes from the inner routine through the waiting outer one. It ends up in the log
// and does not leave RunFrames, and the handle of the outer routine reports it as ended.
TEST_F(RoutinesTest, AFailingRoutineIsLoggedAndEndsItsWholeChain) {
  Runner* r = MakeRunner();
  testsupport::LogCapture log;
  auto h = r->StartRoutine(r->ThrowsInside());
  Engine::RunFrames(3, kFrame);
  EXPECT_TRUE(log.Contains("Runner.routine on 'Runner' failed: routine broke"));
  EXPECT_TRUE(r->stamps.empty());
  EXPECT_FALSE(engine::IsRoutineRunning(h));
}

TEST_F(RoutinesTest, UntilAndWhileFollowThePredicate) {
  Runner* r = MakeRunner();
  r->StartRoutine(r->Gated());
  Engine::RunFrames(3, kFrame);
  EXPECT_TRUE(r->stamps.empty());
  // Changed between frames 3 and 4, so the first wait ends in frame 4. The second wait then holds
  // through frame 6 and ends in frame 7, after the gate has closed again.
  r->gate = true;
  Engine::RunFrames(3, kFrame);
  r->gate = false;
  Engine::RunFrame(kFrame);
  EXPECT_EQ(r->stamps, (std::vector<Stamp>{{"until", 4, false}, {"while", 7, false}}));
}

// ---- delayed calls ----

class Caller : public Component {
 public:
  // Registers the methods under the names that Invoke looks up; a name not registered here is
  // refused.
  static void Declare(engine::TypeBuilder& t) {
    t.Method("Ping", &Caller::Ping);
    t.Method("Pong", &Caller::Pong);
  }
  std::vector<Stamp> calls;
  // The phase is filled in as a constant, so these stamps say nothing about whether the call came
  // inside a fixed step.
  void Ping() { calls.push_back({"Ping", Time::frameCount(), false}); }
  void Pong() { calls.push_back({"Pong", Time::frameCount(), false}); }
};

TEST_F(RoutinesTest, DelayedCallsRunOnScaledTimeOneCallPerInvoke) {
  auto* c = GameObject::Create("C")->AddComponent<Caller>();
  c->Invoke("Ping", 0.5f);
  c->Invoke("Ping", 0.5f);  // a second pending call, not a replacement
  c->InvokeRepeating("Pong", 0.1f, 0.2f);
  EXPECT_TRUE(c->IsInvoking("Ping"));
  Engine::RunFrames(42, kFrame);
  // Pong at 0.1 (frame 6), 0.3 (18), 0.5 (30), 0.7 (42); Ping twice at 0.5, queued before Pong.
  EXPECT_EQ(c->calls, (std::vector<Stamp>{{"Pong", 6, false},
                                          {"Pong", 18, false},
                                          {"Ping", 30, false},
                                          {"Ping", 30, false},
                                          {"Pong", 30, false},
                                          {"Pong", 42, false}}));
  EXPECT_FALSE(c->IsInvoking("Ping"));
  // Without a name it asks about any pending call, and the repeating Pong is still waiting.
  EXPECT_TRUE(c->IsInvoking());
  c->CancelInvoke("Pong");
  EXPECT_FALSE(c->IsInvoking());
  // Another 0.5 s, long enough for the calls at 0.9 s and 1.1 s had the cancel not worked.
  Engine::RunFrames(30, kFrame);
  EXPECT_EQ(c->calls.size(), 6u);
}

// Unlike a routine, a delayed call outlives the deactivation of its object. The destroyed
// component is not read afterwards, since it is gone by then.
TEST_F(RoutinesTest, DelayedCallsSurviveDisablingAndDeactivationButNotDestruction) {
  auto* disabled = GameObject::Create("D")->AddComponent<Caller>();
  auto* inactive = GameObject::Create("I")->AddComponent<Caller>();
  auto* destroyed = GameObject::Create("X")->AddComponent<Caller>();
  for (Caller* c : {disabled, inactive, destroyed}) c->Invoke("Ping", 0.1f);
  disabled->SetEnabled(false);
  inactive->gameObject().SetActive(false);
  engine::Destroy(destroyed->gameObject());
  Engine::RunFrames(10, kFrame);
  EXPECT_EQ(disabled->calls.size(), 1u);
  EXPECT_EQ(inactive->calls.size(), 1u);
}

TEST_F(RoutinesTest, DelayedCallsRefuseUnknownMethodsAndBadRates) {
  auto* c = GameObject::Create("C")->AddComponent<Caller>();
  testsupport::LogCapture log;
  c->Invoke("Missing", 0.1f);
  c->InvokeRepeating("Ping", 0.1f, -1.0f);
  EXPECT_FALSE(c->IsInvoking());
  // One error for the unknown name and one for the negative rate; neither leaves a pending call
  // behind.
  EXPECT_EQ(log.Errors(), 2);
  EXPECT_TRUE(log.Contains("Caller.Missing"));
}

TEST_F(RoutinesTest, CancelInvokeInsideTheCallStopsARepeat) {
  struct SelfCancel : Component {
    static void Declare(engine::TypeBuilder& t) { t.Method("Tick", &SelfCancel::Tick); }
    int ticks = 0;
    void Tick() {
      // Cancels while its own call is running, so the repeat must not be queued again afterwards.
      // The rate of one frame leaves room for more than three ticks in ten frames.
      if (++ticks == 3) CancelInvoke();
    }
  };
  auto* c = GameObject::Create("C")->AddComponent<SelfCancel>();
  c->InvokeRepeating("Tick", 0.0f, kFrame);
  Engine::RunFrames(10, kFrame);
  EXPECT_EQ(c->ticks, 3);
}

}  // namespace

namespace {

struct LastWords : engine::Component {
  static void Declare(engine::TypeBuilder& t) { t.Method("Echo", &LastWords::Echo); }
  // Static, because the components no longer exist when the test reads the count.
  static inline int echoes = 0;
  void Echo() { ++echoes; }
  engine::Routine Linger() {
    for (;;) co_await engine::NextFrame();
  }
  // Tries both kinds of scheduling at the last possible moment, when the component is already
  // being destroyed.
  void OnDestroy() override {
    Invoke("Echo", 0.0f);
    StartRoutine(Linger());
  }
};

TEST_F(RoutinesTest, NothingCanBeScheduledOnAComponentBeingDestroyed) {
  auto* whole = engine::GameObject::Create("Whole")->AddComponent<LastWords>();
  auto* part = engine::GameObject::Create("Part")->AddComponent<LastWords>();
  testsupport::LogCapture log;
  // One component goes together with its object, the other is removed alone from an object that
  // stays; both ways must refuse.
  engine::Destroy(whole->gameObject());
  engine::Destroy(part);
  // Destruction is deferred, so frames have to run before OnDestroy is called, and a wrongly
  // accepted call gets time to fire.
  engine::Engine::RunFrames(3);
  EXPECT_EQ(LastWords::echoes, 0);
  EXPECT_TRUE(log.Contains("Invoke LastWords.Echo on 'Part' ignored"));
  EXPECT_TRUE(log.Contains("Routine of LastWords on 'Whole' not started"));
}

}  // namespace
