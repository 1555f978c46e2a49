// A stage frame of the world animation components: 300 enemies walking (a mesh swap at 8 per
// second of game time each, started at spread times) and 200 decorations that sleep beyond 50
// units of a player walking past them, checked every half second.
//   build/<dir>/bench/bench_fx_world_animation_bench
//  - Frame: one engine frame of 1/60 s holding only these objects (the components' share of a
//    stage frame).
// Each reports "allocs": heap allocations of its timed part per iteration (steady state: none).
#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <vector>

#include "core/data/animated_mesh.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/world_animation.h"
#include "support/allocation_counter.h"

namespace {

struct WalkStage {
  AnimatedMeshAsset walk;
  engine::Vector3 player{0, 0, 0};
  std::function<std::optional<engine::Vector3>()> savedPlayer;
  int shown = 0;

  WalkStage() {
    engine::Engine::Reset();
    savedPlayer = RunState::playerPosition;
    RunState::playerPosition = [this]() -> std::optional<engine::Vector3> { return player; };
    walk.AnimationFPS = 8;
    walk.Animations.emplace_back();
    for (int i = 0; i < 4; ++i) walk.Animations[0].Meshes.emplace_back(engine::Mesh::Create("Walk"));
    for (int i = 0; i < 300; ++i) {
      engine::GameObject* enemy = engine::GameObject::Create("Enemy");
      enemy->AddComponent<engine::MeshFilter>();
      auto* a = enemy->AddComponent<AnimatedMesh>();
      a->SetAnimation(&walk);
      a->LastTickTime = -0.125f * static_cast<float>(i % 7) / 7;  // not all in step
    }
    for (int i = 0; i < 200; ++i) {
      engine::GameObject* deco = engine::GameObject::Create("Decoration");
      deco->transform().SetPosition({static_cast<float>(i % 20) * 10, 0, static_cast<float>(i / 20) * 10});
      engine::GameObject* body = engine::GameObject::Create("Body", &deco->transform());
      deco->AddComponent<DisableOutOfCameraRange>()->objectsToUse.emplace_back(body);
    }
    Frames(120);  // past the first checks and every walk's first steps
  }
  ~WalkStage() {
    RunState::playerPosition = savedPlayer;
    engine::Engine::Reset();
    MyTime::time = 0;
    MyTime::deltaTime = 0;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      player.x += 0.5f;  // walking past, so decorations wake and sleep
      if (player.x > 200) player.x = 0;
      MyTime::Update(1.0f / 60);
      engine::Engine::RunFrame(1.0 / 60);
    }
  }
};

void BM_Frame(benchmark::State& state) {
  WalkStage stage;
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    stage.Frames(1);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
