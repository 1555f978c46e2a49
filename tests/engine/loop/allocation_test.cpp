// Counts heap allocations across steady-state frames. This executable replaces the global
// allocator; it only counts while a test asks it to.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/routines/routines.h"
#include "support/allocation_counter.h"
#include "support/engine_fixture.h"

using testsupport::g_allocations;
using testsupport::g_counting;

namespace {

using engine::Component;
using engine::GameObject;

engine::Event<int> g_tick;

struct Busy : Component {
  static void Declare(engine::TypeBuilder& t) { t.Method("Ping", &Busy::Ping); }
  int updates = 0, steps = 0, heard = 0, pings = 0, resumes = 0;
  engine::Handle<GameObject> pooled;
  void Start() override {
    g_tick.Add(this, &Busy::Hear);
    InvokeRepeating("Ping", 0.05f, 0.05f);
    StartRoutine(Loop());
  }
  void FixedUpdate() override { ++steps; }
  void Update() override {
    ++updates;
    g_tick.Raise(updates);
    if (GameObject* p = pooled.get()) p->SetActive(!p->activeSelf());  // a pool taking and returning
    (void)GetComponent<Busy>();
  }
  void Hear(int) { ++heard; }
  void Ping() { ++pings; }
  engine::Routine Loop() {
    for (;;) {
      co_await engine::NextFrame();
      co_await engine::Seconds(0.05f);
      co_await engine::FixedStep();
      co_await engine::Until([this] { return updates % 2 == 0; });
      ++resumes;
    }
  }
};

struct Pooled : Component {
  int enables = 0;
  void OnEnable() override { ++enables; }
  void Update() override {}
};

class AllocationTest : public testsupport::EngineTest {};

TEST_F(AllocationTest, SteadyStateFramesAllocateNothing) {
  g_tick.Clear();
  std::vector<Busy*> busy;
  for (int i = 0; i < 50; ++i) {
    auto* b = GameObject::Create("Busy")->AddComponent<Busy>();
    auto* pooled = GameObject::Create("Pooled", &b->transform());
    pooled->AddComponent<Pooled>();
    b->pooled = pooled;
    busy.push_back(b);
  }
  engine::Engine::AddHook(engine::LoopPhase::Render, [] {});
  engine::Engine::RunFrames(30);  // warm-up: starts, subscriptions, list growth
  g_allocations = 0;
  g_counting = true;
  engine::DestroyImmediate(GameObject::Create("Counted"));  // creation allocates: the counter must see it
  g_counting = false;
  ASSERT_GT(g_allocations, 0);
  engine::Engine::RunFrame(1.0 / 60);  // frees it at a safe point
  g_allocations = 0;
  g_counting = true;
  engine::Engine::RunFrames(100);
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  // The frames did real work.
  EXPECT_EQ(busy[0]->updates, 131);
  EXPECT_GT(busy[0]->resumes, 5);
  EXPECT_GT(busy[0]->pings, 30);
  EXPECT_EQ(busy[0]->heard, 131 * 50);
  EXPECT_GT(busy[0]->pooled->GetComponent<Pooled>()->enables, 50);
  g_tick.Clear();
}

}  // namespace
