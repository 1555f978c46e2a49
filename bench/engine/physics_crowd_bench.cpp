// Crowd cost: N capsule enemies on a mesh floor, steered every step like enemy movement does
// (horizontal velocity set, vertical kept), one physics step per iteration; and ray casts against
// the floor and through the crowd.
//   build/<dir>/bench/bench_engine_physics_crowd_bench
//
// Every run measures the same window of the same deterministic scene (steps 100 to 400), so the
// numbers do not depend on how long the benchmark library decides to run.
//  - Converge: all chase one fixed point, the crowd packs into one blob (the worst case).
//  - Orbit: they chase a point circling at 25 m, like a player running round a horde.
#include <benchmark/benchmark.h>

#include <cmath>

#include "support/physics_scenes.h"

namespace {

using namespace quillrun_test;

constexpr int kWarmSteps = 100;
constexpr int kMeasuredSteps = 300;
constexpr float kDt = 0.02f;

void Orbit(CrowdArena& arena, int step) {
  float a = step * kDt * 0.16f;  // 4 m/s along a 25 m circle
  arena.target = Vector3(25.0f * std::cos(a), 0, 25.0f * std::sin(a));
}

void CrowdStep(benchmark::State& state, bool orbit) {
  PhysicsWorld world;
  CrowdArena arena = BuildCrowdArena(world, static_cast<int>(state.range(0)));
  int step = 0;
  for (; step < kWarmSteps; ++step) {
    if (orbit) Orbit(arena, step);
    arena.Steer(world);
    world.Simulate(kDt);
  }
  for (auto _ : state) {
    if (orbit) Orbit(arena, step);
    arena.Steer(world);
    world.Simulate(kDt);
    ++step;
  }
  state.counters["bodies"] = static_cast<double>(state.range(0));
  state.counters["us_per_body"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CrowdStepConverge(benchmark::State& state) { CrowdStep(state, false); }
void BM_CrowdStepOrbit(benchmark::State& state) { CrowdStep(state, true); }
BENCHMARK(BM_CrowdStepConverge)->Arg(200)->Arg(550)->Arg(1000)->Arg(2000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdStepOrbit)->Arg(200)->Arg(550)->Arg(1000)->Arg(2000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMillisecond);

void Settle(PhysicsWorld& world, CrowdArena& arena, int steps) {
  for (int i = 0; i < steps; ++i) {
    arena.Steer(world);
    world.Simulate(kDt);
  }
}

void BM_FloorRaycastInCrowd(benchmark::State& state) {
  PhysicsWorld world;
  CrowdArena arena = BuildCrowdArena(world, static_cast<int>(state.range(0)));
  Settle(world, arena, kWarmSteps);
  Lcg rng(99);
  std::vector<Vector3> origins;
  for (int i = 0; i < 1024; ++i) origins.push_back(Vector3((rng.Next01() - 0.5f) * 100, 3.0f, (rng.Next01() - 0.5f) * 100));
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
  Settle(world, arena, 400);
  int hits = 0;
  float a = 0;
  for (auto _ : state) {
    a += 0.37f;
    Vector3 dir(std::cos(a), 0.0f, std::sin(a));
    engine::RaycastHit hit;
    hits += world.Raycast(Vector3(0, 1, 0) - dir * 60.0f, dir, &hit, 120.0f, 1 << kEnemyLayer) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastThroughCrowd)->Arg(550);

}  // namespace
