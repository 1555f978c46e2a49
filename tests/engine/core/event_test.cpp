#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_calls = nullptr;
void A(int) { g_calls->push_back("A"); }
void B(int) { g_calls->push_back("B"); }

struct Listener {
  std::vector<std::string>* calls;
  void On(int v) { calls->push_back(std::string("L").append(std::to_string(v))); }
};

TEST(Event, RunsInOrderTwiceForDuplicatesAndRemovesLastMatch) {
  std::vector<std::string> calls;
  g_calls = &calls;
  engine::Event<int> e;
  e.Add(&A);
  e.Add(&B);
  e.Add(&A);
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "A"}));
  calls.clear();
  e.Remove(&A);  // takes out the last A only
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
}

TEST(Event, RaiseWalksASnapshot) {
  std::vector<std::string> calls;
  g_calls = &calls;
  engine::Event<int> e;
  Listener l{&calls};
  e.AddLambda([&](int) {
    calls.push_back("first");
    e.Add(&l, &Listener::On);  // added during the raise: not called now
    e.Remove(&B);              // removed during the raise: still called now
  });
  e.Add(&B);
  e.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "B"}));
  calls.clear();
  e.Raise(8);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "L8"}));
}

TEST(Event, NestedRaiseAndThrowingHandler) {
  engine::Event<int> e;
  std::vector<int> seen;
  e.AddLambda([&](int v) {
    seen.push_back(v);
    if (v > 0) e.Raise(v - 1);
  });
  e.AddLambda([&](int) { throw std::runtime_error("boom"); });
  e.AddLambda([&](int v) { seen.push_back(100 + v); });
  e.Raise(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 100, 101}));
}

}  // namespace

// ---- scene-object targets ----

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "support/engine_fixture.h"

namespace {

struct Hearer : engine::Component {
  std::vector<int>* heard = nullptr;
  int id = 0;
  void On(int v) { heard->push_back(id * 100 + v); }
};

class EventTargetTest : public testsupport::EngineTest {};

TEST_F(EventTargetTest, DestroyedTargetIsSkippedAndDroppedWithoutBeingTouched) {
  std::vector<int> heard;
  engine::Event<int> e;
  auto* a = engine::GameObject::Create("A")->AddComponent<Hearer>();
  a->heard = &heard;
  a->id = 1;
  auto* b = engine::GameObject::Create("B")->AddComponent<Hearer>();
  b->heard = &heard;
  b->id = 2;
  e.Add(a, &Hearer::On);
  e.Add(b, &Hearer::On);
  e.Raise(1);
  engine::Destroy(a->gameObject());
  e.Raise(2);  // still alive until the destroy point
  engine::Engine::RunFrame(1.0 / 60);  // destroyed and its memory released
  e.Raise(3);
  EXPECT_EQ(heard, (std::vector<int>{101, 201, 102, 202, 203}));
  EXPECT_EQ(e.Count(), 1);
}

TEST_F(EventTargetTest, ANewTargetAtADeadTargetsAddressKeepsItsOwnSubscription) {
  std::vector<int> heard;
  engine::Event<int> e;
  auto* go = engine::GameObject::Create("A");
  auto* a = go->AddComponent<Hearer>();
  e.Add(a, &Hearer::On);
  engine::DestroyImmediate(a);
  engine::Engine::RunFrame(1.0 / 60);
  // Allocate until a component lands on the freed address (the allocator usually hands it back
  // at once); that component has no subscription, so its Remove must not take the dead one's.
  Hearer* b = nullptr;
  std::vector<engine::GameObject*> spare;
  for (int i = 0; i < 64 && !b; ++i) {
    auto* h = engine::GameObject::Create("B")->AddComponent<Hearer>();
    if (static_cast<void*>(h) == static_cast<void*>(a)) b = h;
    else spare.push_back(&h->gameObject());
  }
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer quarantines freed memory, so the address never comes back there.
  if (!b) GTEST_SKIP() << "the allocator did not reuse the address";
#else
  ASSERT_NE(b, nullptr) << "the allocator did not reuse the address";
#endif
  b->heard = &heard;
  b->id = 2;
  EXPECT_FALSE(e.Remove(b, &Hearer::On));
  e.Add(b, &Hearer::On);
  e.Remove(b, &Hearer::On);
  e.Add(b, &Hearer::On);  // remove, then add: exactly one live copy
  e.Raise(5);
  EXPECT_EQ(heard, (std::vector<int>{205}));
  EXPECT_EQ(e.Count(), 1);
}

TEST_F(EventTargetTest, TokensRemoveLambdasAndUnknownRemovalsReportFalse) {
  engine::Event<> e;
  int calls = 0;
  auto t1 = e.AddLambda([&] { calls += 1; });
  auto t2 = e.AddLambda([&] { calls += 10; });
  EXPECT_TRUE(e.RemoveToken(t1));
  EXPECT_FALSE(e.RemoveToken(t1));
  e.Raise();
  EXPECT_EQ(calls, 10);
  EXPECT_TRUE(e.RemoveToken(t2));
  EXPECT_FALSE(e.HasSubscribers());
}

}  // namespace
