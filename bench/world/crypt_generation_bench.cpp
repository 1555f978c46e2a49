// The crypt generator, headless, with our content's crypt pieces: one Generate (pieces, merge,
// weld, navigation mesh) of a normal and of a boss crypt, then ClearMap. Goal: under 30 ms each.
//   build/<dir>/bench/bench_world_crypt_generation_bench
// "pieces" and "polygons" report the last corridor's pieces and its navigation mesh's polygons;
// "navmesh_ms" the navigation mesh's own share.
#include <benchmark/benchmark.h>

#include <string>

#include "core/data/data_manager.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "world/crypt_pieces.h"
#include "world/rsg_controller.h"
#include "world/stage_assets.h"

namespace {

const std::string kContent = std::string(QUILLRUN_SOURCE_DIR) + "/content";

void Generate(benchmark::State& state, EDungeonType type) {
  engine::Engine::Reset();
  engine::Log::SetStderrLevel(2);
  if (engine::LayerMask::NameToLayer("Ground") < 0) engine::LayerMask::SetLayerName(8, "Ground");
  DataManager data;
  if (!data.LoadContent(kContent) || !StageAssets::Load(kContent, data.maps) || !StageAssets::Crypt()) {
    state.SkipWithError("the content does not load");
    return;
  }
  auto* rsg = engine::GameObject::Create("CryptParent")->AddComponent<RsgController>();
  CryptPieces::Build(*rsg, StageAssets::Crypt());
  rsg->navmeshSurface = rsg->gameObject().AddComponent<NavMeshSurface>();
  int seed = 1;
  double navmesh = 0;
  for (auto _ : state) {
    float time = 0;
    if (!rsg->Generate(seed++, type, time)) state.SkipWithError(rsg->generationError.c_str());
    if (rsg->navmeshSurface->data) navmesh += rsg->navmeshSurface->data->buildMilliseconds;
    state.counters["pieces"] = static_cast<double>(rsg->allPieces.size());
    state.counters["polygons"] =
        rsg->navmeshSurface->data ? static_cast<double>(rsg->navmeshSurface->data->polygonCount()) : 0;
    rsg->ClearMap();
  }
  state.counters["navmesh_ms"] = benchmark::Counter(navmesh, benchmark::Counter::kAvgIterations);
  StageAssets::Clear();
  engine::Engine::Reset();
}

void BM_Crypt_Normal(benchmark::State& state) {
  Generate(state, EDungeonType::Normal);
}
void BM_Crypt_Boss(benchmark::State& state) {
  Generate(state, EDungeonType::BossDungeon);
}
BENCHMARK(BM_Crypt_Normal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crypt_Boss)->Unit(benchmark::kMillisecond);

}  // namespace
