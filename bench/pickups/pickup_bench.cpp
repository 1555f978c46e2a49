// The kill drops and the pickups' frame on a stage built as the program builds it (the stage's
// pickup templates, pools, effect hub and pickup manager), with a stand-in player.
//   build/<dir>/bench/bench_pickups_pickup_bench
//  - KillBurst500/spread, /spot: 500 kills announced in one physics step, spread over the stage or
//    at one spot, through all three kill listeners (the pickup manager's drop, the money's gold and
//    silver, the effect hub). The stage runs a second between bursts outside the timing, so the
//    lists, the coin pool and the silver pool sit at their caps: the steady state of a big fight.
//  - PickupFrame: one frame with 300 listed experience pickups (50 of them flying to the player),
//    30 coins and 30 silver in flight.
// Each reports "allocs": heap allocations of its timed part per iteration (KillBurst also per kill).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "fx/effect_manager.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"
#include "run/boot/run_hooks.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/stage/stage_pickups.h"
#include "support/allocation_counter.h"
#include "support/stat_run.h"
#include "support/bench_clock.h"

namespace {

constexpr double kFrame = 0.02;

using benchsupport::ClockDriver;

struct PickupStage {
  EnemyData kind;
  std::unique_ptr<testsupport::StatRun> run;
  engine::GameObject* player = nullptr;
  PickupManager* manager = nullptr;
  std::vector<Enemy*> victims;
  long xp = 0, gold = 0, silver = 0;

  PickupStage() {
    engine::Engine::Reset();
    InstallRunHooks();
    engine::LayerMask::SetLayerName(8, "Ground");
    engine::LayerMask::SetLayerName(10, "Enemy");
    engine::LayerMask::SetLayerName(11, "Player");
    if (!engine::Tags::Exists("Player")) engine::Tags::Add("Player");
    MyRandom::random = std::make_unique<engine::SystemRandom>(7);
    engine::Random::InitState(7);
    engine::GameObject::Create("Clock")->AddComponent<ClockDriver>();
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->SetLayer(8);
    floor->SetStatic(true);
    floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    floor->transform().SetPosition({0, -0.5f, 0});
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = gm->whatIsGroundAndObjects = 1 << 8;
    gm->StartPlaying();
    auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    // The player stands far off: nothing arrives while a benchmark runs.
    player = engine::GameObject::Create("Player");
    player->SetTag("Player");
    player->SetLayer(11);
    player->transform().SetPosition({0, 1, 20000});
    auto* body = player->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    AddStagePickups(*pools, *hub, *player);
    run = std::make_unique<testsupport::StatRun>();
    run->BecomeStagePlayer();
    engine::GameObject* p = player;
    PickupServices::playerTransform = [p]() -> engine::Transform* { return &p->transform(); };
    PickupServices::hasInventory = [] { return true; };
    PickupServices::addXp = [this](int v) { xp += v; };
    PickupServices::addSilver = [this](int v) { silver += v; };
    PickupServices::changeGold = [this](int v) { gold += v; };
    MoneyUtility::ResetState();
    MoneyUtility::Init();
    kind.enemyName = EEnemy::Skeleton;
    kind.xp = 3;
    engine::Engine::RunFrames(2, kFrame);
    manager = PickupManager::Instance.get();
  }
  ~PickupStage() {
    MoneyUtility::Cleanup();
    MoneyUtility::ResetState();
    engine::Engine::Reset();
    run.reset();
    RemoveRunHooks();
  }

  // 500 dead enemies (not registered anywhere: only their deaths are announced).
  void MakeVictims(bool spread) {
    for (int i = 0; i < 500; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Victim");
      const float a = 2.399963f * static_cast<float>(i);
      const float r = spread ? 190 * std::sqrt(static_cast<float>(i) / 500) : 0;
      go->transform().SetPosition({r * std::cos(a), 0, r * std::sin(a)});
      auto* enemy = go->AddComponent<Enemy>();
      enemy->enemyData = &kind;
      victims.push_back(enemy);
    }
  }
  void Burst() {
    DamageContainer dc;
    for (Enemy* e : victims) Enemy::A_EnemyDied.Raise(e, dc);
  }
};

void KillBurst(benchmark::State& state, bool spread) {
  PickupStage stage;
  stage.MakeVictims(spread);
  if (!stage.manager) {
    state.SkipWithError("no pickup manager on the stage");
    return;
  }
  // Into the steady state: the lists and pools fill up.
  for (int i = 0; i < 4; ++i) {
    stage.Burst();
    engine::Engine::RunFrames(50, kFrame);
  }
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    stage.Burst();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
    state.PauseTiming();
    engine::Engine::RunFrames(50, kFrame);
    state.ResumeTiming();
  }
  state.counters["listed_xp"] = static_cast<double>(stage.manager->xpList->Count());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["allocs_per_kill"] =
      benchmark::Counter(static_cast<double>(allocations) / 500.0, benchmark::Counter::kAvgIterations);
}
void BM_KillBurst500(benchmark::State& state) { KillBurst(state, state.range(0) != 0); }
BENCHMARK(BM_KillBurst500)->Arg(1)->Arg(0)->ArgNames({"spread"})->Unit(benchmark::kMicrosecond);

void BM_PickupFrame(benchmark::State& state) {
  PickupStage stage;
  PickupManager* manager = stage.manager;
  if (!manager) {
    state.SkipWithError("no pickup manager on the stage");
    return;
  }
  // 300 pickups 2 m apart (beyond the merge reach), the last 50 set flying.
  std::vector<Pickup*> flying;
  auto place = [&] {
    flying.clear();
    int i = 0;
    for (Pickup* p : manager->xpList->pickupsList) {
      const int n = i++;
      p->transform().SetPosition({-150 + 2.0f * static_cast<float>(n % 150), 1, -100 + 4.0f * static_cast<float>(n / 150)});
      if (n >= 250) flying.push_back(p);
    }
    for (Pickup* p : flying) p->StartFollowingPlayer(&stage.player->transform());
  };
  for (int i = 0; i < 300; ++i)
    manager->SpawnPickup(EPickup::Xp, {-150 + 2.0f * static_cast<float>(i % 150), 0, -100 + 4.0f * static_cast<float>(i / 150)}, 1, false, 0);
  engine::Engine::RunFrames(1, kFrame);
  MoneyUtility::SpawnMoney(30 * 20, {0, 1, 0});
  MoneyUtility::SpawnSilverNoTimerImpact(30, {0, 1, 0});
  place();
  engine::Engine::RunFrames(1, kFrame);
  long allocations = 0;
  int frames = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    engine::Engine::RunFrames(1, kFrame);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
    if (++frames % 2000 == 0) {  // put the flyers back before they could reach the player
      state.PauseTiming();
      place();
      state.ResumeTiming();
    }
  }
  state.counters["listed_xp"] = static_cast<double>(manager->xpList->Count());
  state.counters["flying_xp"] = static_cast<double>(flying.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PickupFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
