// Stage population, headless: the generation frames that place things, for the largest tile stage
// of our content (ForestHeart) and the largest noise stage (HellThrone), through the real stage
// scene:
//   build/<dir>/bench/bench_world_stage_population_bench
//  - Population/<stage>: frames 2 to 4 of the generation (the random objects; the shrines and the
//    map's random objects; rails, chests, the map's shrines and the quest object, with the rest of
//    frame 4). The counters give each frame's milliseconds and what was placed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "run/run/map_controller.h"
#include "run/stage/generated_map_scene.h"
#include "run/stage/headless_stage.h"
#include "world/map_generation_controller.h"
#include "world/object_placement.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

namespace {

const std::string kContent = std::string(QUILLRUN_SOURCE_DIR) + "/content";

struct Content {
  DataManager data;
  Content() {
    engine::Engine::Reset();
    engine::Log::SetStderrLevel(2);
    (void)engine::Shader::LoadDirectory(kContent + "/shaders");
    (void)data.Load(kContent);
    (void)StageAssets::Load(kContent, data.maps);
  }
  std::shared_ptr<MapData> Map(EMap id) {
    for (auto& m : data.maps)
      if (m->eMap == id) return m;
    return nullptr;
  }
};

Content& Data() {
  static Content c;
  return c;
}

void Population(benchmark::State& state) {
  Content& c = Data();
  const EMap map = state.range(0) == 0 ? EMap::Forest : EMap::Hell;
  const int stage = 2;
  double frame[3] = {0, 0, 0};
  double placed = 0, chests = 0, shrines = 0, rails = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine::Reset();
    StageServices::Reset();
    DataManager::Instance = &c.data;
    RegisterGeneratedMapScene();
    RegisterHeadlessStageScenes();
    auto config = std::make_shared<RunConfig>();
    config->mapData = c.Map(map);
    MapController::firstStageIndex = stage;
    MapController::StartNewMap(config);
    engine::Engine::RunFrame(1.0 / 60);  // frame 1: the ground
    state.ResumeTiming();
    for (int i = 0; i < 3; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      engine::Engine::RunFrame(1.0 / 60);
      frame[i] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.PauseTiming();
    if (MapGenerationController::isGenerating) state.SkipWithError("generation did not finish in four frames");
    if (auto* placer = engine::FindObjectOfType<RandomObjectPlacer>()) placed += static_cast<double>(placer->placed.size());
    if (auto* s = engine::FindObjectOfType<SpawnInteractables>()) {
      chests += static_cast<double>(s->placedChests.size());
      shrines += static_cast<double>(s->placedShrines.size());
      rails += static_cast<double>(s->placedRails.size());
    }
    ++runs;
    state.ResumeTiming();
  }
  const double n = runs > 0 ? runs : 1;
  state.counters["frame2_ms"] = frame[0] / n;
  state.counters["frame3_ms"] = frame[1] / n;
  state.counters["frame4_ms"] = frame[2] / n;
  state.counters["objects"] = placed / n;
  state.counters["chests"] = chests / n;
  state.counters["shrines"] = shrines / n;
  state.counters["rails"] = rails / n;
  state.SetLabel(state.range(0) == 0 ? "tiles ForestHeart" : "noise HellThrone");
}
BENCHMARK(Population)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
