// Particle-opacity refreshes on 500 effects, each with a particle system, a trail, a line and a
// mesh (the meshes share one material), the setting switching between 0.5 and 0.8.
//   build/<dir>/bench/bench_fx_particle_opacity_bench
//  - Refreshes500: 500 forced refreshes that each apply a new opacity to every part.
//  - ThrottledRefreshes500: 500 refreshes within the cooldown, which change nothing.
// Each reports "allocs": heap allocations of its timed part per iteration (steady state: none).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/particle_opacity.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/allocation_counter.h"

namespace {

struct OpacityStage {
  SaveManager saves;
  std::vector<ParticleOpacity*> effects;

  OpacityStage() {
    engine::Engine::Reset();
    saves.config = std::make_unique<ConfigSaveFile>();
    SaveManager::Instance = &saves;
    engine::Material* material = engine::Material::Create("Quillrun/UnlitTransparent");
    for (int i = 0; i < 500; ++i) {
      engine::GameObject* root = engine::GameObject::Create("Effect");
      root->SetActive(false);
      auto* ps = engine::GameObject::Create("Sparks", &root->transform())->AddComponent<engine::ParticleSystem>();
      ps->main.startColor = engine::Color(1, 0.5f, 0, 0.8f);
      auto* trail = engine::GameObject::Create("Trail", &root->transform())->AddComponent<engine::TrailRenderer>();
      trail->startColor = engine::Color(1, 1, 1, 0.9f);
      auto* line = engine::GameObject::Create("Line", &root->transform())->AddComponent<engine::LineRenderer>();
      line->endColor = engine::Color(1, 1, 1, 0.5f);
      engine::GameObject* mesh = engine::GameObject::Create("Mesh", &root->transform());
      mesh->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
      mesh->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
      auto* opacity = root->AddComponent<ParticleOpacity>();
      opacity->TryValidate();
      root->SetActive(true);
      effects.push_back(opacity);
    }
    engine::Engine::RunFrames(2, 0.02);
  }
  ~OpacityStage() {
    engine::Engine::Reset();
    SaveManager::Instance = nullptr;
  }

  void Refresh(bool force) {
    for (ParticleOpacity* e : effects) e->Refresh(force);
  }
};

void BM_Refreshes500(benchmark::State& state) {
  OpacityStage stage;
  float& setting = stage.saves.config->cfVisualsSettings.particle_opacity;
  for (int i = 0; i < 4; ++i) {
    setting = i % 2 ? 0.5f : 0.8f;
    stage.Refresh(true);
  }
  long allocations = 0;
  int n = 0;
  for (auto _ : state) {
    setting = n++ % 2 ? 0.5f : 0.8f;
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    stage.Refresh(true);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["opacity"] = stage.effects.front()->lastSetOpacity;
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Refreshes500)->Unit(benchmark::kMicrosecond);

void BM_ThrottledRefreshes500(benchmark::State& state) {
  OpacityStage stage;
  stage.Refresh(true);  // the cooldown starts; the engine clock stands still from here
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    stage.Refresh(false);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThrottledRefreshes500)->Unit(benchmark::kMicrosecond);

}  // namespace
