// Grass at 500 blades a chunk over a flat 400 m ground, headless (null renderer):
//   build/<dir>/bench/bench_world_grass_bench
// ChunkChange: the camera crosses a chunk border (seven new chunks scattered, far ones dropped, the
// blade list and the merged batches rebuilt and drawn). Goal: under 5 ms.
// SteadyFrame: a frame inside the kept chunks (the batches drawn, the player's properties set).
// Goal: under 0.1 ms of CPU and no allocation; "allocs" counts the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_assets.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

GrassChunkManager* MakeGrass() {
  engine::Engine::Reset();
  engine::Log::SetStderrLevel(2);
  engine::RenderOptions o;
  o.headless = true;
  o.width = 320;
  o.height = 180;
  o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
  engine::RenderSystem::Initialize(o);
  int ground = engine::LayerMask::NameToLayer("Ground");
  if (ground < 0) {
    engine::LayerMask::SetLayerName(8, "Ground");
    ground = 8;
  }
  engine::GameObject* slab = engine::GameObject::Create("Ground");
  slab->SetLayer(ground);
  slab->transform().SetPosition({0, 9.5f, 0});
  slab->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
  engine::Physics::SyncTransforms();
  engine::GameObject* go = engine::GameObject::Create("Grass");
  go->SetActive(false);
  auto* grass = go->AddComponent<GrassChunkManager>();
  grass->testWithoutPlayer = true;
  grass->grassMesh = StageAssets::GrassQuads();
  grass->layerMask = 1 << ground;
  grass->Set(engine::Material::Create("GrassBatched"), 500);
  go->SetActive(true);
  grass->UpdateGrassQuality(2);
  grass->Update();
  return grass;
}

void Done() {
  engine::Engine::Reset();
  engine::RenderSystem::Shutdown();
}

void BM_Grass_ChunkChange(benchmark::State& state) {
  GrassChunkManager* grass = MakeGrass();
  float x = 8;
  for (auto _ : state) {
    x += 16;  // one chunk over, always into new ground
    if (x > 150) {
      state.PauseTiming();
      x = 8;
      grass->transform().SetPosition({x, 0, 8});
      grass->Update();
      x += 16;
      state.ResumeTiming();
    }
    grass->transform().SetPosition({x, 0, 8});
    grass->Update();
  }
  state.counters["blades"] = grass->BladeCount();
  Done();
}

void BM_Grass_SteadyFrame(benchmark::State& state) {
  GrassChunkManager* grass = MakeGrass();
  grass->transform().SetPosition({8, 0, 8});
  grass->Update();
  grass->Update();  // batches made
  long allocations = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    grass->Update();
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["blades"] = grass->BladeCount();
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  Done();
}

BENCHMARK(BM_Grass_ChunkChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grass_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
