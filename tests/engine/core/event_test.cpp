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
