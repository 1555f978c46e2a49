// Stage pools: 10,000 objects taken and then returned once per frame, after a warm-up that made
// them all. "op/s" counts single takes and returns; its inverse is the cost of one operation.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/pools/object_pool.h"
#include "run/pools/pool_manager.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"

namespace {

struct Payload : engine::Component {
  float value = 0;
};

void Report(benchmark::State& state, int n) {
  state.counters["op"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * n,
                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Takes and returns n objects of one stage pool per iteration: every take activates its object,
// every return deactivates it. With `inFrames`, each iteration also runs a real frame, as a stage
// sees the traffic (that frame's dispatch over the active objects included).
void RunStagePoolTraffic(benchmark::State& state, bool inFrames) {
  engine::Engine::Reset();
  const int n = static_cast<int>(state.range(0));
  engine::GameObject* prefab = engine::GameObject::CreateTemplate("Pooled");
  prefab->AddComponent<Payload>();
  PoolManager::PoolPtr pool = PoolManager::CreateObjectPool(prefab, n);
  std::vector<engine::Handle<engine::GameObject>> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(pool->Get());
  for (auto& go : out) pool->Release(go);
  engine::Engine::RunFrames(2);
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i < n; ++i) out.push_back(pool->Get());
    for (auto& go : out) pool->Release(go);
    if (inFrames) engine::Engine::RunFrame(1.0 / 60.0);
    else benchmark::DoNotOptimize(out.data());
  }
  Report(state, n);
  pool.reset();
  engine::Engine::Reset();
}

void BM_StagePoolTakeReturn(benchmark::State& state) { RunStagePoolTraffic(state, false); }
BENCHMARK(BM_StagePoolTakeReturn)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StagePoolTakeReturnPerFrame(benchmark::State& state) { RunStagePoolTraffic(state, true); }
BENCHMARK(BM_StagePoolTakeReturnPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The generic pool alone, with no scene work in its actions.
void BM_GenericPoolTakeReturn(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int made = 0;
  ObjectPool<int> pool([&](const ObjectPool<int>& p) { return p.CountAll() < n ? ++made : 0; }, nullptr, nullptr,
                       nullptr, n, n);
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(pool.Get());
  for (int v : out) pool.Release(v);
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i < n; ++i) out.push_back(pool.Get());
    for (int v : out) pool.Release(v);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, n);
}
BENCHMARK(BM_GenericPoolTakeReturn)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
