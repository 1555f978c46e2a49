// A full stage of enemies: N pooled enemies spawned on a 400 m floor chase a body circling at
// 25 m, as a horde chases a running player.
//   build/<dir>/bench/bench_enemies_enemy_manager_bench
//  - StageStep: one whole frame (the enemy manager's pass over every enemy, then the crowd physics
//    step), the cost a stage pays per physics step.
//  - ManagerPass: the enemy manager's pass alone (snapshot, each enemy's step and movement).
//  - DamageIntake: one accepted, non-lethal hit through the full intake (elite, echo, armour,
//    flash, despawn timer, knockback, both damage events), the path every projectile hit takes.
// A run whose horde did not spawn reports an error instead of timing an empty stage.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "run/boot/run_hooks.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_template.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "world/map_info.h"
#include "support/bench_clock.h"

namespace {

constexpr double kFrame = 0.02;

using benchsupport::ClockDriver;

struct Horde {
  DataManager data;
  EnemyManager* manager = nullptr;
  engine::Rigidbody* target = nullptr;
  int step = 0;

  explicit Horde(int n) {
    engine::Engine::Reset();
    InstallRunHooks();  // as the program's boot does: the enemies reach the stage's pools through them
    DataManager::Instance = &data;
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::LayerMask::SetLayerName(10, "Enemy");
    auto kind = std::make_shared<EnemyData>();
    kind->enemyName = EEnemy::Skeleton;
    kind->hp = 1000000;
    kind->despawnTime = 0;
    data.enemyData.Add(kind->enemyName, kind);
    engine::GameObject::Create("Clock")->AddComponent<ClockDriver>();
    MapInfo::SetBounds({-200, -1, -200}, {200, 10, 200});
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->SetLayer(8);
    floor->SetStatic(true);
    floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    floor->transform().SetPosition({0, -0.5f, 0});
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = gm->whatIsGroundAndObjects = 1 << 8;
    gm->StartPlaying();
    gm->gameTimer = 1;
    engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>()->enemyPrefab = EnemyTemplate::Create();
    manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    manager->summonerController = std::make_unique<SummonerController>();
    manager->summonerController->stageTime = 1e9f;
    engine::GameObject* player = engine::GameObject::Create("Target");
    target = player->AddComponent<engine::Rigidbody>();
    target->SetIsKinematic(true);
    engine::Engine::RunFrames(1, kFrame);
    for (int i = 0; i < n; ++i) {
      float a = 2.399963f * static_cast<float>(i);  // golden-angle spiral: an even spread
      float r = 6.0f + 0.9f * std::sqrt(static_cast<float>(i));
      Enemy* e = manager->SpawnEnemy(*kind, {r * std::cos(a), 0, r * std::sin(a)}, 0, true, EEnemyFlag::None, false, 1);
      if (e) e->target = target;
    }
    engine::Engine::RunFrames(60, kFrame);  // every rise is over
  }
  ~Horde() {
    engine::Engine::Reset();
    DataManager::Instance = nullptr;
  }
  void MoveTarget() {
    float a = static_cast<float>(step++) * static_cast<float>(kFrame) * 0.16f;
    target->SetPosition({25 * std::cos(a), 1, 25 * std::sin(a)});
  }
};

void BM_StageStep(benchmark::State& state) {
  Horde horde(static_cast<int>(state.range(0)));
  if (horde.manager->GetNumEnemies() != state.range(0)) {
    state.SkipWithError("the horde did not spawn");
    return;
  }
  for (int i = 0; i < 100; ++i) {
    horde.MoveTarget();
    engine::Engine::RunFrame(kFrame);
  }
  for (auto _ : state) {
    horde.MoveTarget();
    engine::Engine::RunFrame(kFrame);
  }
  state.counters["enemies"] = horde.manager->GetNumEnemies();
  state.counters["us_per_enemy"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StageStep)->Arg(200)->Arg(550)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ManagerPass(benchmark::State& state) {
  Horde horde(static_cast<int>(state.range(0)));
  if (horde.manager->GetNumEnemies() != state.range(0)) {
    state.SkipWithError("the horde did not spawn");
    return;
  }
  engine::Engine::RunFrames(100, kFrame);
  for (auto _ : state) horde.manager->FixedUpdate();
  state.counters["us_per_enemy"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManagerPass)->Arg(550)->Unit(benchmark::kMicrosecond);

void BM_DamageIntake(benchmark::State& state) {
  Horde horde(1);
  if (horde.manager->enemies.empty()) {
    state.SkipWithError("no enemy spawned");
    return;
  }
  Enemy* enemy = horde.manager->enemies.begin()->second.get();
  enemy->armor = 0.25f;
  DamageContainer dc;
  for (auto _ : state) {
    dc.damage = 1;
    dc.knockback = 0.5f;
    dc.direction = {1, 0, 0};
    enemy->DamageFromPlayerWeapon(dc);
    enemy->enemyMovement->knockbackVelocity = engine::Vector3::zero;
    benchmark::DoNotOptimize(enemy->hp);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DamageIntake);

}  // namespace
