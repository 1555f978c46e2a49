// 1,000 kills in one physics step (ten kinds, eight damage sources, one character) through the
// statistics tracker, the achievement tracker and the enemy log.
//   build/<dir>/bench/bench_progression_kill_stats_bench
// Reports "allocs": heap allocations of the timed part per iteration (steady state: none).
#include <benchmark/benchmark.h>

#include "support/allocation_counter.h"
#include "support/kill_scene.h"

namespace {

void BM_ThousandKills(benchmark::State& state) {
  testsupport::KillScene scene;
  scene.Kill(80);
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    scene.Kill(1000);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThousandKills)->Unit(benchmark::kMicrosecond);

}  // namespace
