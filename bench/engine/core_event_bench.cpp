// Raising a static event with 100 subscribers: free functions, component members (checked
// through their handles) and lambdas.
#include <benchmark/benchmark.h>

#include "engine/core/core.h"
#include "engine/loop/loop.h"

namespace {

// Times one Raise of an int event per iteration, which means 100 subscriber calls, so the
// benchmarks differ only in the kind of subscriber being called.
int g_sink = 0;
void Free(int v) { g_sink += v; }

struct Listener : engine::Component {
  int total = 0;
  void On(int v) { total += v; }
};

void BM_RaiseFree(benchmark::State& state) {
  engine::Event<int> e;
  for (int i = 0; i < 100; ++i) e.Add(&Free);
  for (auto _ : state) e.Raise(1);
  // Using the total after the loop keeps the additions from being optimised away.
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_RaiseFree);

void BM_RaiseComponentMembers(benchmark::State& state) {
  engine::Engine::Reset();
  engine::Event<int> e;
  // Every subscription gets its own object and component, so the 100 handles lead to 100 different
  // listeners.
  for (int i = 0; i < 100; ++i) e.Add(engine::GameObject::Create("L")->AddComponent<Listener>(), &Listener::On);
  for (auto _ : state) e.Raise(1);
  engine::Engine::Reset();
}
BENCHMARK(BM_RaiseComponentMembers);

void BM_RaiseLambdas(benchmark::State& state) {
  engine::Event<int> e;
  int total = 0;
  for (int i = 0; i < 100; ++i) e.AddLambda([&total](int v) { total += v; });
  for (auto _ : state) e.Raise(1);
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_RaiseLambdas);

}  // namespace
