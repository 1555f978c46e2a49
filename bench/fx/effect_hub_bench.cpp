// The effect hub's feedback on a stage built with the content's effect templates, as the program
// builds it (pools, hub, the templates from content/data/effects.json), damage numbers on.
//   build/<dir>/bench/bench_fx_effect_hub_bench
//  - EnemyHits550: one frame's hits on 550 enemies through Enemy.A_Damage and the enemy's number
//    call, 50 of them crits and 5 mega crits: numbers, crit labels and crit effects. The stage runs
//    a second between frames outside the timing, so the pools sit in their steady state.
//  - LiveEffectsFrame: one frame with 100 live numbers, 30 tube warnings and 10 footstep puffs.
// Each reports "allocs": heap allocations of its timed part per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "player/my_player.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/boot/run_hooks.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/stage/effect_templates.h"
#include "support/allocation_counter.h"
#include "ui/hud/hud_markers.h"
#include "support/bench_clock.h"

namespace {

constexpr double kFrame = 0.02;

using benchsupport::ClockDriver;

struct EffectStage {
  SaveManager saves;
  PoolManager* pools = nullptr;
  EffectManager* hub = nullptr;
  std::vector<Enemy*> enemies;
  std::string error;

  EffectStage() {
    engine::Engine::Reset();
    InstallRunHooks();
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::LayerMask::SetLayerName(10, "Enemy");
    MyRandom::random = std::make_unique<engine::SystemRandom>(7);
    engine::Random::InitState(7);
    saves.config = std::make_unique<ConfigSaveFile>();
    saves.config->cfVisualsSettings.damage_numbers = 1;
    SaveManager::Instance = &saves;
    if (engine::Status loaded = EffectTemplates::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"); !loaded)
      error = loaded.message();
    engine::GameObject::Create("Clock")->AddComponent<ClockDriver>();
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->StartPlaying();
    pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    EffectTemplates::Dress(*hub, *pools);
    auto* player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->transform().SetPosition({0, 0, -30});
    for (int i = 0; i < 550; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Enemy");
      go->transform().SetPosition({static_cast<float>(i % 25) * 2 - 25, 0, static_cast<float>(i / 25) * 2});
      auto* capsule = go->AddComponent<engine::CapsuleCollider>();
      Enemy* enemy = go->AddComponent<Enemy>();
      enemy->collider = capsule;
      enemies.push_back(enemy);
    }
    engine::Engine::RunFrames(2, kFrame);
    engine::Physics::SyncTransforms();
  }
  ~EffectStage() {
    engine::Engine::Reset();
    EffectTemplates::Clear();
    SaveManager::Instance = nullptr;
    RemoveRunHooks();
  }

  void Hits() {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      DamageContainer dc;
      dc.damage = 12.5f + static_cast<float>(i);
      dc.crit = i < 55;
      if (i < 5) dc.damageEffect = EDamageEffect::Megacrit;
      Enemy::A_Damage.Raise(enemies[i], dc);
      hub->NewDamageNumbers(dc, *enemies[i]);
    }
  }
};

void BM_EnemyHits550(benchmark::State& state) {
  EffectStage stage;
  if (!stage.error.empty()) {
    state.SkipWithError(stage.error.c_str());
    return;
  }
  for (int i = 0; i < 3; ++i) {
    stage.Hits();
    engine::Engine::RunFrames(50, kFrame);
  }
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    stage.Hits();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
    state.PauseTiming();
    engine::Engine::RunFrames(50, kFrame);
    state.ResumeTiming();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EnemyHits550)->Unit(benchmark::kMicrosecond);

void BM_LiveEffectsFrame(benchmark::State& state) {
  EffectStage stage;
  if (!stage.error.empty()) {
    state.SkipWithError(stage.error.c_str());
    return;
  }
  PoolManager& pools = *stage.pools;
  // 30 tubes that outlast the run of the benchmark.
  for (int i = 0; i < 30; ++i)
    if (!stage.hub->WarningTube({static_cast<float>(i), 0, 0}, {0, 0, 1}, 1, 10, 1e6f, nullptr)) {
      state.SkipWithError("no tube warning on the stage");
      return;
    }
  std::vector<engine::GameObject*> puffs;
  auto refill = [&] {
    for (DamageNumbers* n : engine::FindObjectsOfType<DamageNumbers>())
      if (n->gameObject().activeInHierarchy()) n->DestroySelf();
    for (int i = 0; i < 100; ++i)
      stage.hub->PopupText(static_cast<float>(i * 7), engine::Color(1, 1, 1, 1), {static_cast<float>(i % 10), 1, 0}, 24);
    for (engine::GameObject* p : puffs) pools.footstepPool->Release(p);
    puffs.clear();
    for (int i = 0; i < 10; ++i)
      if (engine::GameObject* p = pools.footstepPool->Get().get()) {
        p->transform().SetPosition({static_cast<float>(i), 0, 3});
        puffs.push_back(p);
      }
  };
  // Into the steady state: the tubes' sparks (alive as long as their warning) reach their cap.
  for (int i = 0; i < 60; ++i) {
    refill();
    engine::Engine::RunFrames(25, kFrame);
  }
  refill();
  long allocations = 0;
  int frames = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    engine::Engine::RunFrames(1, kFrame);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
    if (++frames % 25 == 0) {  // before the numbers (0.9 s) and the puffs (0.6 s) go back
      state.PauseTiming();
      refill();
      state.ResumeTiming();
    }
  }
  int live = 0;
  for (DamageNumbers* n : engine::FindObjectsOfType<DamageNumbers>()) live += n->gameObject().activeInHierarchy();
  state.counters["numbers"] = live;
  state.counters["puffs"] = static_cast<double>(puffs.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveEffectsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
