// Stage generation, headless, by phase, for the largest tile stage of our content (ForestHeart)
// and the first noise stage (DesertDunes), plus the whole stage through the real stage scene:
//   build/<dir>/bench/bench_world_stage_generation_bench
//  - MazeAndHeights: the maze and the height walk of a 14 x 14 grid.
//  - TileMap: the tile generator's whole Generate (tiles, walls, merged and welded collider).
//  - Weld/Hash, Weld/Plain: the weld of the stage's unwelded ground vertices, cell hash against
//    the plain search.
//  - Collider: the welded ground's mesh collider made and synced into the physics world.
//  - TileObjects: the boss object, map-specific tiles and decorations on the flat tiles.
//  - NoiseTerrain: height map, falloff, terrain mesh and its collider for the desert stage.
//  - SpawnSearch: the spawn-point search on that terrain.
//  - FullStage/Tiles, FullStage/Noise: the stage scene loaded and generated over its four frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "run/run/map_controller.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "run/stage/generated_map_scene.h"
#include "world/ground_search.h"
#include "run/stage/headless_stage.h"
#include "world/map_generation_controller.h"
#include "world/maze.h"
#include "world/mesh_collider_combiner.h"
#include "world/noise_terrain.h"
#include "world/procedural_tile_generation.h"
#include "world/stage_assets.h"
#include "world/stage_objects.h"
#include "world/stage_services.h"

namespace {

using engine::Vector3;

// Times the phases of stage generation one at a time and then together, all on one copy of the
// content that Data() loads at its first call. That load resets the engine, so the benchmarks
// reach Data() before they create a game object. Setup such as finding parameters or making input
// tiles stays outside the timed loops. The ground vertices feed the weld, and the weld's remap and
// kept vertices feed the collider. FullStage instead rebuilds the services and the scene in every
// iteration and times the four frames.
const std::string kContent = std::string(QUILLRUN_SOURCE_DIR) + "/content";

struct Content {
  DataManager data;
  Content() {
    // The reset comes before the loads and before the layer is named, so the content is set up on
    // a fresh engine.
    engine::Engine::Reset();
    engine::Log::SetStderrLevel(2);
    (void)engine::Shader::LoadDirectory(kContent + "/shaders");
    (void)data.Load(kContent);
    (void)StageAssets::Load(kContent, data.maps);
    // Terrain looks the layer up by name and SpawnSearch builds its mask from it, so the name must
    // exist before either runs. A negative index means it is not registered yet.
    if (engine::LayerMask::NameToLayer("Ground") < 0) engine::LayerMask::SetLayerName(8, "Ground");
  }
  // Gives null when no loaded map has this id.
  std::shared_ptr<MapData> Map(EMap id) {
    for (auto& m : data.maps)
      if (m->eMap == id) return m;
    return nullptr;
  }
  // The map must be loaded and the index within its stages, since both are used directly. The
  // reference outlives the temporary pointer because data.maps keeps its own, and Data() lives
  // until the program ends.
  const StageData& Stage(EMap id, int index) { return *(*Map(id)->stages)[static_cast<std::size_t>(index)]; }
};

Content& Data() {
  // Built at the first call and then shared, so the loading falls into the setup of whichever
  // benchmark runs first.
  static Content c;
  return c;
}

void MazeAndHeights(benchmark::State& state) {
  const MapParameters& p = *StageAssets::FindMapParameters(Data().Stage(EMap::Forest, 2).mapParameters);
  int seed = 1;
  for (auto _ : state) {
    // The seed moves on each time, so the result averages over many mazes instead of one. The
    // increment happens here, so the first pass builds the maze with seed 1 and walks it with seed
    // 2.
    auto root = Maze::Generate(p.size, p.size, seed++);
    int tiles = 0;
    // The callback only counts the requested tiles and creates no objects, which keeps the cost of
    // tile objects out of this number.
    MazeHeightGenerator::Walk(*root, seed, p, [&](const TileRequest&) { ++tiles; });
    benchmark::DoNotOptimize(tiles);
  }
}
BENCHMARK(MazeAndHeights)->Unit(benchmark::kMicrosecond);

void TileMap(benchmark::State& state) {
  Content& c = Data();
  const StageData& stage = c.Stage(EMap::Forest, 2);
  auto* gen = engine::GameObject::Create("Tiles")->AddComponent<ProceduralTileGeneration>();
  gen->UseContentTemplates();
  const MapParameters& p = *StageAssets::FindMapParameters(stage.mapParameters);
  // One generator serves all iterations with the same stage and parameters. Its creation and its
  // destruction lie outside the loop.
  for (auto _ : state) {
    Vector3 dir;
    benchmark::DoNotOptimize(gen->Generate(dir, stage, p, false));
  }
  state.counters["pieces"] = static_cast<double>(gen->tiles.size() + gen->fillTiles.size());
  engine::DestroyImmediate(&gen->gameObject());
}
BENCHMARK(TileMap)->Unit(benchmark::kMillisecond);

// The stage's ground vertices as the merge sees them before the weld.
std::vector<Vector3> GroundVertices() {
  // Data() must come first: its first call resets the engine, which has to happen before the
  // generator below is created.
  Content& c = Data();
  const StageData& stage = c.Stage(EMap::Forest, 2);
  auto* gen = engine::GameObject::Create("Tiles")->AddComponent<ProceduralTileGeneration>();
  gen->UseContentTemplates();
  Vector3 dir;
  gen->Generate(dir, stage, *StageAssets::FindMapParameters(stage.mapParameters), false);
  std::vector<Vector3> out;
  // Appends the vertices in world space, because each tile's mesh is stored relative to its own
  // transform and the weld compares positions across tiles. Objects without a mesh filter or a
  // mesh add nothing.
  auto add = [&](engine::GameObject* go) {
    auto* f = go->GetComponent<engine::MeshFilter>();
    if (!f || !f->sharedMesh) return;
    const engine::Matrix4x4 m = go->transform().localToWorldMatrix();
    for (Vector3 v : f->sharedMesh->vertices()) out.push_back(m.MultiplyPoint3x4(v));
  };
  for (auto& t : gen->tiles) add(t.get());
  for (auto& f : gen->fillTiles) add(f.get());
  // The vertices were copied into the result, so the tiles can go before the function returns.
  engine::DestroyImmediate(&gen->gameObject());
  return out;
}

void Weld(benchmark::State& state) {
  // Static, so the rows for both arguments weld the same input and the tiles are generated only
  // once.
  static const std::vector<Vector3> vertices = GroundVertices();
  std::vector<int> remap;
  std::vector<Vector3> kept;
  // The last argument picks the method: 1 asks for the plain search, 0 for the hash. Both rows use
  // the same distance, so their "kept" counters can be compared.
  for (auto _ : state) MeshColliderCombiner::Weld(vertices, 0.25f, remap, kept, state.range(0) == 1);
  state.counters["vertices"] = static_cast<double>(vertices.size());
  state.counters["kept"] = static_cast<double>(kept.size());
  state.SetLabel(state.range(0) == 1 ? "plain" : "hash");
}
BENCHMARK(Weld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Collider(benchmark::State& state) {
  static const std::vector<Vector3> vertices = GroundVertices();
  std::vector<int> remap;
  std::vector<Vector3> kept;
  // Uses the same vertices and distance as the Weld benchmark. Welding and filling the shape
  // happen once, outside the timing.
  MeshColliderCombiner::Weld(vertices, 0.25f, remap, kept);
  auto shape = std::make_shared<engine::TriangleMesh>();
  shape->vertices = kept;
  // Each run of three remap entries is one triangle whose corners index into the kept vertices.
  // Six entries give two triangles, and a remainder of one or two entries is left out.
  for (std::size_t i = 0; i + 2 < remap.size(); i += 3)
    for (int k = 0; k < 3; ++k) shape->indices.push_back(static_cast<uint32_t>(remap[i + static_cast<std::size_t>(k)]));
  // Creation, sync and destruction are all timed. Destroying the object in each pass keeps the
  // physics world from gathering more colliders and slowing the later passes.
  for (auto _ : state) {
    auto* go = engine::GameObject::Create("CombinedCollisionMesh");
    go->AddComponent<engine::MeshCollider>()->SetSharedMesh(shape);
    engine::Physics::SyncTransforms();
    engine::DestroyImmediate(go);
  }
}
BENCHMARK(Collider)->Unit(benchmark::kMillisecond);

void TileObjects(benchmark::State& state) {
  Content& c = Data();
  const StageData& stage = c.Stage(EMap::Forest, 2);
  auto* gen = engine::GameObject::Create("Tiles")->AddComponent<ProceduralTileGeneration>();
  gen->UseContentTemplates();
  Vector3 dir;
  // The tiles are generated once, before the loop. Only the placing of objects on them is
  // measured.
  gen->Generate(dir, stage, *StageAssets::FindMapParameters(stage.mapParameters), false);
  auto* objects = engine::GameObject::Create("Objects")->AddComponent<GenerateTileObjects>();
  for (auto _ : state) objects->Generate(gen->flatTiles, stage);
  state.counters["flatTiles"] = static_cast<double>(gen->flatTiles.size());
  engine::DestroyImmediate(&gen->gameObject());
  engine::DestroyImmediate(&objects->gameObject());
}
BENCHMARK(TileObjects)->Unit(benchmark::kMillisecond);

// One object on the Ground layer that carries the generator, the display and the mesh components
// they write to. Data() must have run before, or the layer has no name to find. The pointers do
// not own anything: whoever creates a Terrain destroys the game object at the end.
struct Terrain {
  MapGenerator* generator;
  MapDisplay* display;
  Terrain() {
    auto* go = engine::GameObject::Create("Terrain");
    go->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    generator = go->AddComponent<MapGenerator>();
    display = go->AddComponent<MapDisplay>();
    display->meshFilter = go->AddComponent<engine::MeshFilter>();
    display->meshCollider = go->AddComponent<engine::MeshCollider>();
    generator->mesh = go;
    generator->display = display;
  }
};

void NoiseTerrain(benchmark::State& state) {
  Content& c = Data();
  Terrain t;
  int seed = 1;
  for (auto _ : state) {
    // A new seed each time, so the height map differs between iterations, while the same
    // components are used again.
    t.generator->GenerateMap(*c.Map(EMap::Desert), c.Stage(EMap::Desert, 0), seed++);
    // Part of the timing, so the cost of bringing the new collider into the physics world is
    // counted.
    engine::Physics::SyncTransforms();
  }
  engine::DestroyImmediate(&t.generator->gameObject());
}
BENCHMARK(NoiseTerrain)->Unit(benchmark::kMillisecond);

// The parts of the terrain: the noise map alone, and the mesh made from it.
void NoiseMapOnly(benchmark::State& state) {
  const NoiseData& n = *StageAssets::FindNoise(Data().Stage(EMap::Desert, 0).proceduralNoiseData);
  int seed = 1;
  // Makes 241 x 241 = 58081 heights per pass, the same grid size that TerrainMeshOnly turns into a
  // mesh.
  for (auto _ : state)
    benchmark::DoNotOptimize(Noise::GenerateNoiseMap(241, 241, seed++, n.noiseScale, n.octaves, n.persistance,
                                                     n.lacunarity, n.blend, n.blendStrength, n.offset));
}
BENCHMARK(NoiseMapOnly)->Unit(benchmark::kMillisecond);

void TerrainMeshOnly(benchmark::State& state) {
  const StageData& stage = Data().Stage(EMap::Desert, 0);
  const NoiseData& n = *StageAssets::FindNoise(stage.proceduralNoiseData);
  const TerrainData& t = *StageAssets::FindTerrain(stage.proceduralTerrainData);
  // A fixed seed and a single map made before the loop, so the noise is not measured and each pass
  // builds the same mesh.
  const HeightGrid map = Noise::GenerateNoiseMap(241, 241, 3, n.noiseScale, n.octaves, n.persistance, n.lacunarity,
                                                 n.blend, n.blendStrength, n.offset);
  for (auto _ : state) {
    engine::Mesh* m = MeshGenerator::GenerateTerrainMesh(map, t.heightMultiplier, t.heightCurve, 0).CreateMesh();
    // The mesh is destroyed in the same pass so that meshes do not pile up. Its destruction is
    // therefore part of the time.
    engine::DestroyAsset(m);
  }
}
BENCHMARK(TerrainMeshOnly)->Unit(benchmark::kMillisecond);

void SpawnSearch(benchmark::State& state) {
  Content& c = Data();
  Terrain t;
  t.generator->GenerateMap(*c.Map(EMap::Desert), c.Stage(EMap::Desert, 0), 7);
  // The search asks the physics world, so the new collider must be synced before the first query.
  engine::Physics::SyncTransforms();
  // The search area comes from the terrain itself: it is centred on the collider, lifted by 999,
  // and the extents are doubled to span the whole width.
  const engine::Bounds b = t.display->meshCollider->bounds();
  for (auto _ : state) {
    Vector3 normal;
    benchmark::DoNotOptimize(GroundSearch::GetObjectSpawnPosition(b.center + Vector3(0, 999, 0), b.extents * 2.0f, 5,
                                                                  engine::LayerMask::GetMask("Ground"), normal, 9999,
                                                                  true, false, 10, 0));
  }
  engine::DestroyImmediate(&t.generator->gameObject());
}
BENCHMARK(SpawnSearch)->Unit(benchmark::kMicrosecond);

// The stage scene loaded and generated; the clock of the four frames is the engine's.
void FullStage(benchmark::State& state) {
  Content& c = Data();
  // Argument 0 is the tile stage (Forest, index 2) and 1 the noise stage (Desert, index 0). The
  // label at the end follows the same choice.
  const EMap map = state.range(0) == 0 ? EMap::Forest : EMap::Desert;
  const int stage = state.range(0) == 0 ? 2 : 0;
  for (auto _ : state) {
    // Reset, registration and the start of the map are setup. Only the four frames below are
    // timed.
    state.PauseTiming();
    // Each pass starts from a reset engine and reset services, so no objects of the previous stage
    // remain. The data manager and the scenes are set again after it and before StartNewMap needs
    // them.
    engine::Engine::Reset();
    StageServices::Reset();
    DataManager::Instance = &c.data;
    RegisterGeneratedMapScene();
    RegisterHeadlessStageScenes();
    auto config = std::make_shared<RunConfig>();
    config->mapData = c.Map(map);
    // Must be set before StartNewMap, which starts the run at this stage.
    MapController::firstStageIndex = stage;
    MapController::StartNewMap(config);
    state.ResumeTiming();
    for (int i = 0; i < 4; ++i) engine::Engine::RunFrame(1.0 / 60);
    // If generation still runs, the four frames did not cover the whole work and the time would
    // look too good, so the run is reported as an error.
    if (MapGenerationController::isGenerating) state.SkipWithError("generation did not finish in four frames");
  }
  state.SetLabel(state.range(0) == 0 ? "tiles ForestHeart" : "noise DesertDunes");
}
BENCHMARK(FullStage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
