/*
 * Runs engine frames of chosen lengths and checks what happens in them: the order of phases, the
 * scaled, unscaled and fixed clocks, the hooks, the tick counter and the application events. Small
 * components and hooks record their calls in a list or counter, and the test compares that record
 * with the expected one. Time advances by the length passed to RunFrame, so results do not depend
 * on how fast the machine is. The engine's state is static, so tests build on the shared fixture's
 * setup.
 */
#include "engine/loop/loop.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/routines/routines.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::LoopPhase;
using engine::Time;

// Global because components, hooks and the scene handler all append to it; their shared order is
// what is tested.
std::vector<std::string> g_order;

class LoopTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    // The base setup comes first, so anything recorded during it is cleared as well.
    EngineTest::SetUp();
    g_order.clear();
  }
};

// Records its callbacks and routine resumptions by name, so one instance shows where each kind of
// work falls in a frame.
struct Witness : Component {
  // Makes the method known by name, which Invoke("Delayed", ...) needs.
  static void Declare(engine::TypeBuilder& t) { t.Method("Delayed", &Witness::Delayed); }
  bool destroyInStep = false;
  void Start() override { g_order.push_back("Start"); }
  void FixedUpdate() override {
    g_order.push_back("FixedUpdate");
    if (destroyInStep) {
      // Cleared before the object is created, so a frame with several steps makes a single doomed
      // object.
      destroyInStep = false;
      // This object is created and destroyed within the same step, so its OnDestroy is recorded
      // but no second Start or Update.
      auto* doomed = GameObject::Create("StepDoomed")->AddComponent<Witness>();
      engine::Destroy(doomed->gameObject());
    }
  }
  void Update() override { g_order.push_back("Update"); }
  void LateUpdate() override { g_order.push_back("LateUpdate"); }
  void OnDestroy() override { g_order.push_back("OnDestroy " + name()); }
  void Delayed() { g_order.push_back("delayed call"); }
  engine::Routine Waits() {
    co_await engine::FixedStep();
    g_order.push_back("fixed-step routine");
  }
  engine::Routine FrameWait() {
    co_await engine::NextFrame();
    g_order.push_back("frame routine");
  }
  engine::Routine EndWait() {
    co_await engine::EndOfFrame();
    g_order.push_back("end-of-frame routine");
  }
};

TEST_F(LoopTest, OneFrameRunsItsPhasesInOrder) {
  engine::SceneManager::Register("Next", [] {});
  engine::SceneManager::sceneLoaded.AddLambda([](engine::Scene, engine::LoadSceneMode) { g_order.push_back("scene loaded"); });
  const LoopPhase phases[] = {LoopPhase::Input,     LoopPhase::Simulate,  LoopPhase::Contacts,
                              LoopPhase::UiEvents,  LoopPhase::Animation, LoopPhase::UiRebuild,
                              LoopPhase::Render,    LoopPhase::EndOfFrame};
  for (LoopPhase p : phases)
    Engine::AddHook(p, [p] { g_order.push_back(std::string(engine::EnumName(p))); });
  auto* w = GameObject::Create("W")->AddComponent<Witness>();
  w->destroyInStep = true;
  w->StartRoutine(w->Waits());
  w->StartRoutine(w->FrameWait());
  w->StartRoutine(w->EndWait());
  w->Invoke("Delayed", 0.0f);
  // Carries no Witness and so leaves no line in the list; the handle turning false shows that it
  // was destroyed. Its delay of 0.021 lies past the step's time of 0.02 but within the frame's
  // 0.025.
  engine::Handle<GameObject> frameDoomed = GameObject::Create("FrameDoomed");
  engine::Destroy(frameDoomed, 0.021f);  // due after the step's destroy point, so at the frame's
  // Only requests the load: the expected list has "scene loaded" last, after the EndOfFrame hook.
  engine::SceneManager::LoadScene("Next");
  // Keeps W through the scene change, so no OnDestroy line for it joins the list.
  engine::DontDestroyOnLoad(w->gameObject());
  g_order.clear();

  Engine::RunFrame(0.025);  // exactly one 0.02 step
  // Start precedes the first FixedUpdate, and the step finishes completely, including its routines
  // and destroyed objects, before Update. Each kind of routine resumes at its own point: after
  // Contacts, after Update and after Render.
  EXPECT_EQ(g_order, (std::vector<std::string>{"Input",
                                               "Start",
                                               "FixedUpdate",
                                               "Simulate",
                                               "Contacts",
                                               "fixed-step routine",
                                               "OnDestroy StepDoomed",
                                               "UiEvents",
                                               "Update",
                                               "frame routine",
                                               "delayed call",
                                               "Animation",
                                               "LateUpdate",
                                               "UiRebuild",
                                               "Render",
                                               "end-of-frame routine",
                                               "EndOfFrame",
                                               "scene loaded"}));
  EXPECT_FALSE(frameDoomed);
}

TEST_F(LoopTest, ClocksFollowTheFrameLengthsAndTheFixedStep) {
  // Expected state after one frame. Rows build on each other, because the clocks carry over: after
  // three frames time is 0.05 with two steps done, and the long frame brings it to 0.3833, so 17
  // more steps take fixedTime to 0.38.
  struct Row {
    double dt;
    float timeScale;
    int steps;           // fixed steps this frame
    float deltaTime;     // outside the step
    double time;         // after the frame
    double fixedTime;
  };
  // 60 Hz frames over 0.02 s steps, then a long frame clamped to 1/3 s, then a paused frame.
  const std::vector<Row> rows = {
      {1.0 / 60, 1.0f, 0, 1.0f / 60, 1.0 / 60, 0.00},
      {1.0 / 60, 1.0f, 1, 1.0f / 60, 2.0 / 60, 0.02},
      {1.0 / 60, 1.0f, 1, 1.0f / 60, 3.0 / 60, 0.04},
      {1.0, 1.0f, 17, 1.0f / 3, 3.0 / 60 + 1.0 / 3, 0.38},
      {0.5, 0.0f, 0, 0.0f, 3.0 / 60 + 1.0 / 3, 0.38},
      {0.1, 0.5f, 2, 0.05f, 3.0 / 60 + 1.0 / 3 + 0.05, 0.42},
  };
  // Samples the clocks from inside a step, where deltaTime and time read differently than after
  // the frame.
  struct StepProbe : Component {
    int steps = 0;
    float stepDelta = 0, stepTime = 0;
    void FixedUpdate() override {
      ++steps;
      stepDelta = Time::deltaTime();
      stepTime = Time::time();
    }
  };
  auto* probe = GameObject::Create("P")->AddComponent<StepProbe>();
  // Adds the raw frame lengths: the clamped frame counts as 1.0 and the paused one as 0.5,
  // although scaled time gains 1/3 and 0.
  double unscaled = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    Time::SetTimeScale(r.timeScale);
    probe->steps = 0;
    Engine::RunFrame(r.dt);
    unscaled += r.dt;
    EXPECT_EQ(probe->steps, r.steps) << "row " << i;
    EXPECT_FLOAT_EQ(Time::deltaTime(), r.deltaTime) << "row " << i;
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(r.dt)) << "row " << i;
    EXPECT_NEAR(Time::timeAsDouble(), r.time, 1e-9) << "row " << i;
    EXPECT_NEAR(Time::fixedTime(), r.fixedTime, 1e-6) << "row " << i;
    EXPECT_NEAR(Time::unscaledTime(), unscaled, 1e-6) << "row " << i;
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), unscaled, 1e-9) << "row " << i;
    EXPECT_EQ(Time::frameCount(), static_cast<int>(i) + 1);
    // Without a step the probe still holds values from an earlier frame. With several steps it
    // holds the last one, which matches the frame's final fixedTime.
    if (r.steps > 0) {
      EXPECT_FLOAT_EQ(probe->stepDelta, 0.02f) << "deltaTime inside a step reads the step length";
      EXPECT_FLOAT_EQ(probe->stepTime, static_cast<float>(r.fixedTime)) << "time inside a step reads fixedTime";
    }
  }
  EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(LoopTest, BadClockSettingsAreRefused) {
  testsupport::LogCapture log;
  Time::SetTimeScale(-1.0f);
  Time::SetFixedDeltaTime(0.0);
  Time::SetFixedDeltaTime(-0.5);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  // One error per refused call; the earlier values stay in force.
  EXPECT_EQ(log.Errors(), 3);
  Time::SetFixedDeltaTime(0.01);
  Engine::RunFrame(0.05);
  // The new length applies at once: 0.05 s holds five steps of 0.01.
  EXPECT_NEAR(Time::fixedTime(), 0.05, 1e-9);
}

TEST_F(LoopTest, SwitchingSimulationOffKeepsTheStepCalls) {
  int simulated = 0, contacts = 0;
  Engine::AddHook(LoopPhase::Simulate, [&] { ++simulated; });
  Engine::AddHook(LoopPhase::Contacts, [&] { ++contacts; });
  struct Counter : Component {
    int n = 0;
    void FixedUpdate() override { ++n; }
  };
  auto* c = GameObject::Create("C")->AddComponent<Counter>();
  Engine::RunFrames(6);  // 0.1 s: 5 steps
  Engine::SetAutoSimulation(false);
  Engine::RunFrames(6);
  // Twelve frames make 0.2 s, or ten steps. FixedUpdate and the Contacts hooks run in all ten, the
  // Simulate hook in the five before the switch.
  EXPECT_EQ(c->n, 10);
  EXPECT_EQ(contacts, 10);
  EXPECT_EQ(simulated, 5);
  EXPECT_FALSE(Engine::autoSimulation());
}

TEST_F(LoopTest, HooksRunByOrderSurviveFailuresAndCanBeRemoved) {
  std::vector<int> ran;
  // Lower order runs first whatever the order of registration. The two hooks with order 10 run as
  // they were added, 2 before 3.
  Engine::AddHook(LoopPhase::Render, [&] { ran.push_back(2); }, 10);
  auto first = Engine::AddHook(LoopPhase::Render, [&] { ran.push_back(1); }, -5);
  // The exception is logged under the phase's name and does not stop the remaining hooks.
  Engine::AddHook(LoopPhase::Render, [&] { throw std::runtime_error("no device"); });
  Engine::AddHook(LoopPhase::Render, [&] { ran.push_back(3); }, 10);
  testsupport::LogCapture log;
  Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(log.Contains("Render hook failed: no device"));
  EXPECT_TRUE(Engine::RemoveHook(first));
  // An id works once; removing it again reports false.
  EXPECT_FALSE(Engine::RemoveHook(first));
  ran.clear();
  Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<int>{2, 3}));
  // A reset clears the hooks and tells the reset listeners.
  int resets = 0;
  // Unlike the hooks, this listener outlives a reset. It captures a local, so it has to be removed
  // before the test ends.
  auto listener = Engine::OnReset([&] { ++resets; });
  Engine::Reset();
  ran.clear();
  Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(Engine::RemoveResetListener(listener));
  Engine::Reset();
  EXPECT_EQ(resets, 1);
}

TEST_F(LoopTest, TickCountFollowsTheVirtualClockAndWraps) {
  Engine::RunFrames(60);
  // Sixty frames of 1/60 s are one second, counted in milliseconds.
  EXPECT_EQ(Time::TickCount(), 1000);
  Time::SetTickCount(INT32_MAX - 5);
  Engine::RunFrame(0.010);
  // Ten ticks from INT32_MAX - 5: five reach INT32_MAX, the sixth wraps to INT32_MIN, and the last
  // four give INT32_MIN + 4.
  EXPECT_EQ(Time::TickCount(), INT32_MIN + 4);
}

// Keeps its own list, so the test can compare which objects were told.
struct AppListener : Component {
  std::vector<std::string> heard;
  void OnApplicationPause(bool p) override { heard.push_back(p ? "paused" : "resumed"); }
  void OnApplicationFocus(bool f) override { heard.push_back(f ? "focus" : "blur"); }
  void OnApplicationQuit() override { heard.push_back("quit"); }
};

TEST_F(LoopTest, ApplicationStateIsBroadcastToActiveObjectsAndRaised) {
  auto* on = GameObject::Create("On")->AddComponent<AppListener>();
  auto* disabled = GameObject::Create("Disabled")->AddComponent<AppListener>();
  // Disabling the component does not silence these callbacks, while deactivating its object does.
  disabled->SetEnabled(false);
  auto* inactive = GameObject::Create("Off")->AddComponent<AppListener>();
  inactive->gameObject().SetActive(false);
  std::vector<std::string> events;
  engine::Application::pauseChanged.AddLambda([&](bool p) { events.push_back(p ? "pause" : "resume"); });
  engine::Application::quitting.AddLambda([&] { events.push_back("quitting"); });

  engine::Application::SetPaused(true);
  engine::Application::SetPaused(true);  // repeated: ignored
  engine::Application::SetFocused(false);
  engine::Application::SetPaused(false);
  engine::Application::Quit();
  EXPECT_EQ(on->heard, (std::vector<std::string>{"paused", "blur", "resumed", "quit"}));
  EXPECT_EQ(disabled->heard, on->heard);
  EXPECT_TRUE(inactive->heard.empty());
  // The repeated pause raises nothing, and a focus change does not go through pauseChanged.
  EXPECT_EQ(events, (std::vector<std::string>{"pause", "resume", "quitting"}));
  EXPECT_TRUE(engine::Application::quitRequested());
  EXPECT_EQ(Engine::RunFrames(10), 0);  // the driver stops once a quit was requested
}

}  // namespace
