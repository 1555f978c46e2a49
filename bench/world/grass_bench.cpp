// Grass at 500 blades a chunk over a flat 400 m ground, headless (null renderer):
//   build/<dir>/bench/bench_world_grass_bench
// ChunkChange: the camera crosses a chunk border (seven new chunks scattered, far ones dropped, the
// blade list and its buffer rebuilt, the one indirect draw queued and taken by a frame). Goal: under
// 5 ms.
// SteadyFrame: a frame inside the kept chunks (the draw queued, the player's properties set, the
// frame built). Goal: under 0.1 ms of CPU and no allocation; "allocs" counts the heap allocations
// per frame.
// The Fallback rows are the same on a device without the buffer-fed draw: the merged batch meshes
// are rebuilt at a change and drawn every frame.
// The frames have no camera: they take the queued draws and build nothing else.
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

void Frame(GrassChunkManager* grass) {
  grass->Update();
  engine::RenderSystem::RenderFrame();
}

GrassChunkManager* MakeGrass(bool buffers) {
  engine::Engine::Reset();
  engine::SystemInfo::SetComputeShadersSupported(buffers);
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
  grass->Set(engine::Material::Create("Quillrun/Grass"), 500);
  go->SetActive(true);
  grass->UpdateGrassQuality(2);
  Frame(grass);
  return grass;
}

void Done() {
  engine::Engine::Reset();
  engine::RenderSystem::Shutdown();
}

void ChunkChange(benchmark::State& state, bool buffers) {
  GrassChunkManager* grass = MakeGrass(buffers);
  float x = 8;
  for (auto _ : state) {
    x += 16;  // one chunk over, always into new ground
    if (x > 150) {
      state.PauseTiming();
      x = 8;
      grass->transform().SetPosition({x, 0, 8});
      Frame(grass);
      x += 16;
      state.ResumeTiming();
    }
    grass->transform().SetPosition({x, 0, 8});
    Frame(grass);
  }
  state.counters["blades"] = grass->BladeCount();
  Done();
}

void SteadyFrame(benchmark::State& state, bool buffers) {
  GrassChunkManager* grass = MakeGrass(buffers);
  grass->transform().SetPosition({8, 0, 8});
  Frame(grass);
  Frame(grass);  // batches made, the frame's storage grown
  long allocations = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    Frame(grass);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["blades"] = grass->BladeCount();
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  Done();
}

void BM_Grass_ChunkChange(benchmark::State& state) {
  ChunkChange(state, true);
}
void BM_Grass_ChunkChangeFallback(benchmark::State& state) {
  ChunkChange(state, false);
}
void BM_Grass_SteadyFrame(benchmark::State& state) {
  SteadyFrame(state, true);
}
void BM_Grass_SteadyFrameFallback(benchmark::State& state) {
  SteadyFrame(state, false);
}

BENCHMARK(BM_Grass_ChunkChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grass_ChunkChangeFallback)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grass_SteadyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grass_SteadyFrameFallback)->Unit(benchmark::kMicrosecond);

}  // namespace
