// Frame dispatch cost: N components that each have Update and FixedUpdate, 60 Hz frames over
// 0.02 s steps (five steps per six frames). Reported per component per frame.
#include <benchmark/benchmark.h>

#include "engine/core/core.h"
#include "engine/loop/loop.h"

namespace {

struct Mover : engine::Component {
  float x = 0, v = 1;
  void FixedUpdate() override { x += v * 0.02f; }
  void Update() override { v = -v * 0.999f; }
};

struct Idle : engine::Component {};  // no per-frame calls: must cost nothing in dispatch

void BM_FrameDispatch(benchmark::State& state) {
  engine::Engine::Reset();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* go = engine::GameObject::Create("Mover");
    go->AddComponent<Mover>();
    go->AddComponent<Idle>();
  }
  engine::Engine::RunFrames(6);
  for (auto _ : state) engine::Engine::RunFrame(1.0 / 60.0);
  state.counters["ns/component/frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  engine::Engine::Reset();
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Same count, 80% of the objects parked inactive (a warm pool): the walk still passes them.
void BM_FrameDispatchWithPool(benchmark::State& state) {
  engine::Engine::Reset();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* go = engine::GameObject::Create("Pooled");
    go->AddComponent<Mover>();
    if (i % 5 != 0) go->SetActive(false);
  }
  engine::Engine::RunFrames(6);
  for (auto _ : state) engine::Engine::RunFrame(1.0 / 60.0);
  state.counters["ns/component/frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  engine::Engine::Reset();
}
BENCHMARK(BM_FrameDispatchWithPool)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
