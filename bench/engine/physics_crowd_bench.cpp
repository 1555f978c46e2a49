// Crowd cost: N capsule enemies chasing a point on a mesh floor, one physics step per iteration,
// and ray casts against the floor with the crowd present.
//   build/<dir>/bench/bench_engine_physics_crowd --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include "support/physics_scenes.h"

namespace {

using namespace quillrun_test;

void BM_CrowdStep(benchmark::State& state) {
  PhysicsWorld world;
  CrowdArena arena = BuildCrowdArena(world, static_cast<int>(state.range(0)));
  // Settle onto the floor and start converging before measuring.
  for (int i = 0; i < 100; ++i) {
    arena.Steer(world);
    world.Simulate(0.02f);
  }
  for (auto _ : state) {
    arena.Steer(world);
    world.Simulate(0.02f);
  }
  state.counters["bodies"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CrowdStep)->Arg(200)->Arg(550)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FloorRaycastInCrowd(benchmark::State& state) {
  PhysicsWorld world;
  CrowdArena arena = BuildCrowdArena(world, static_cast<int>(state.range(0)));
  for (int i = 0; i < 100; ++i) {
    arena.Steer(world);
    world.Simulate(0.02f);
  }
  Lcg rng(99);
  std::vector<Vector3> origins;
  for (int i = 0; i < 1024; ++i) origins.push_back(Vector3((rng.Next01() - 0.5f) * 60, 3.0f, (rng.Next01() - 0.5f) * 60));
  size_t k = 0;
  int hits = 0;
  for (auto _ : state) {
    engine::RaycastHit hit;
    hits += world.Raycast(origins[k++ & 1023], Vector3(0, -1, 0), &hit, 10.0f, 1 << kGroundLayer) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorRaycastInCrowd)->Arg(550)->Arg(2000);

void BM_RaycastThroughCrowd(benchmark::State& state) {
  PhysicsWorld world;
  CrowdArena arena = BuildCrowdArena(world, static_cast<int>(state.range(0)));
  for (int i = 0; i < 200; ++i) {
    arena.Steer(world);
    world.Simulate(0.02f);
  }
  int hits = 0;
  float a = 0;
  for (auto _ : state) {
    a += 0.37f;
    Vector3 dir(std::cos(a), 0.0f, std::sin(a));
    engine::RaycastHit hit;
    hits += world.Raycast(Vector3(0, 1, 0) - dir * 40.0f, dir, &hit, 80.0f, 1 << kEnemyLayer) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastThroughCrowd)->Arg(550);

}  // namespace
