// The game's headline number: a crowd of N enemies chasing and surrounding the player on a flat
// floor, with debuffs ticking and a starting weapon firing into it, timed per physics step.
//   build/<dir>/bench/bench_enemies_enemy_crowd_bench
//  - CrowdStep/N: one frame of one physics step (the weapon's use and its shots, the enemy
//    manager's pass over every enemy with steering and debuff applications, the 0.5 s debuff tick,
//    the crowd's physics) for N = 200, 550 (the game's cap), 1000 and 2000.
//  - CrowdEnemyPass/N: the enemy manager's pass alone on the same crowd (each enemy's step,
//    steering, debuff applications and ticks), so the physics' share is CrowdStep - CrowdEnemyPass.
//  - Linearity: step(2000) / step(200) measured back to back in one process, the best of three runs
//    of each (the goal is at most 11, as ten times the enemies should cost at most ten times the
//    step plus the fixed part).
// The game's enemy pool holds 700 and its cap is 550; this program alone swaps in a larger pool
// after the stage's pools start and spawns with force, so the game itself never runs that many.
// A crowd that did not spawn reports an error instead of timing an empty stage.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "combat/combat_context.h"
#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_template.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "run/boot/combat_services.h"
#include "run/boot/run_hooks.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "world/map_info.h"
#include "support/bench_clock.h"

namespace {

constexpr double kFrame = 0.02;  // one physics step per frame
constexpr int kGround = 6, kEnemy = 8, kPlayer = 9;
constexpr int kBenchPoolSize = 2100;  // above the game's 700, for this program only

using benchsupport::ClockDriver;

// Uses the weapon first in every physics step, as the weapon inventory does.
class WeaponDriver : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(-20000); }
  WeaponBase* weapon = nullptr;
  void FixedUpdate() override {
    if (weapon && !MyTime::paused) weapon->Use();
  }
};

struct Crowd {
  DataManager data;
  EnemyManager* manager = nullptr;
  PoolManager* pools = nullptr;
  engine::GameObject* player = nullptr;
  engine::Rigidbody* target = nullptr;
  std::unique_ptr<WeaponBase> weapon;
  std::vector<Enemy*> enemies;
  int step = 0;
  long hits = 0;  // accepted hits on the crowd: proof that the weapon and the debuffs reach it

  explicit Crowd(int n) {
    engine::Engine::Reset();
    InstallRunHooks();  // as the program's boot does
    DataManager::Instance = &data;
    MyTime::time = 0;
    MyTime::paused = false;
    engine::LayerMask::SetLayerName(kGround, "Ground");
    engine::LayerMask::SetLayerName(kEnemy, "Enemy");
    engine::LayerMask::SetLayerName(kPlayer, "Player");
    auto kind = std::make_shared<EnemyData>();
    kind->enemyName = EEnemy::Skeleton;
    kind->hp = 1000000;  // the crowd stays whole while the weapon hits it
    kind->speed = 3.2f;
    kind->despawnTime = 0;
    data.enemyData.Add(kind->enemyName, kind);
    engine::GameObject* clock = engine::GameObject::Create("Clock");
    clock->AddComponent<ClockDriver>();
    auto* driver = clock->AddComponent<WeaponDriver>();
    MapInfo::SetBounds({-200, -1, -200}, {200, 10, 200});
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->SetLayer(kGround);
    floor->SetStatic(true);
    floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    floor->transform().SetPosition({0, -0.5f, 0});
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = gm->whatIsGroundAndObjects = 1 << kGround;
    gm->whatIsEnemy = 1 << kEnemy;
    gm->whatIsProjectileRaycast = gm->whatIsGroundAndObjects | gm->whatIsEnemy;
    gm->whatIsProjectileObstruction = gm->whatIsGroundAndObjects;
    gm->StartPlaying();
    gm->gameTimer = 1;
    pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    pools->enemyPrefab = EnemyTemplate::Create();
    manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    manager->summonerController = std::make_unique<SummonerController>();
    manager->summonerController->stageTime = 1e9f;

    player = engine::GameObject::Create("Player");
    player->SetLayer(kPlayer);
    player->transform().SetPosition({0, 1, 0});
    target = player->AddComponent<engine::Rigidbody>();
    target->SetIsKinematic(true);
    InstallCombatServices();
    CombatContext::services.player = [this](CombatPlayer& out) {
      const engine::Vector3 forward(std::cos(0.05f * step), 0, std::sin(0.05f * step));  // sweeping aim
      out.transform = &player->transform();
      out.cameraRotation = engine::Quaternion::LookRotation(forward);
      out.modelForward = forward;
      out.modelRotation = engine::Quaternion::LookRotation(forward);
      out.feetPosition = player->transform().position();
      out.height = 2;
      return true;
    };
    Enemy::A_Damage.AddLambda([this](Enemy*, DamageContainer&) { ++hits; });
    engine::Engine::RunFrames(1, kFrame);  // the pools start
    pools->enemyPool = PoolManager::CreateObjectPool(pools->enemyPrefab, kBenchPoolSize, 10);

    auto w = std::make_shared<WeaponData>();
    w->eWeapon = EWeapon::FireStaff;
    w->damage = 10;
    w->projectiles = 3;
    w->endCooldown = 0.5f;
    w->projectileSpeed = 1;
    w->attackDuration = 3;
    w->spawnProjectileRange = 30;
    w->attack = "attacks/FireStaff";
    (void)w->Init();
    weapon = std::make_unique<WeaponBase>(w);
    driver->weapon = weapon.get();

    for (int i = 0; i < n; ++i) {
      float a = 2.399963f * static_cast<float>(i);  // golden-angle spiral: an even spread
      float r = 6.0f + 0.9f * std::sqrt(static_cast<float>(i));
      Enemy* e = manager->SpawnEnemy(*kind, {r * std::cos(a), 0, r * std::sin(a)}, 0, true, EEnemyFlag::None,
                                     false, 1);
      if (!e) continue;
      e->target = target;
      enemies.push_back(e);
    }
    engine::Engine::RunFrames(60, kFrame);  // every rise is over
  }
  ~Crowd() {
    RemoveCombatServices();
    engine::Engine::Reset();
    DataManager::Instance = nullptr;
  }
  // The player walks a slow circle; every half second a quarter of the crowd is poisoned, an
  // eighth burnt and an eighth frozen, so debuffs keep being applied, ticked and removed.
  void Tick() {
    const float a = static_cast<float>(step) * static_cast<float>(kFrame) * 0.16f;
    target->SetPosition({8 * std::cos(a), 1, 8 * std::sin(a)});
    player->transform().SetPosition({8 * std::cos(a), 1, 8 * std::sin(a)});
    if (step % 25 == 0) {
      const size_t phase = static_cast<size_t>(step / 25);
      for (size_t i = phase % 8; i < enemies.size(); i += 8) {
        Enemy* e = enemies[i];
        e->AddDebuff(EDebuff::Poison, nullptr, 3, 1);
        e->AddDebuff(EDebuff::Poison, nullptr, 3, 1);
        if (i % 2 == 0)
          e->AddDebuff(EDebuff::Burn, nullptr, 2, 1);
        else
          e->AddDebuff(EDebuff::Freeze, nullptr, 1, 1);
      }
    }
    ++step;
  }
  void Step() {
    Tick();
    engine::Engine::RunFrame(kFrame);
  }
};

void BM_CrowdStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Crowd crowd(n);
  if (crowd.manager->GetNumEnemies() != n) {
    state.SkipWithError("the crowd did not spawn");
    return;
  }
  for (int i = 0; i < 100; ++i) crowd.Step();  // the crowd closes in and the first shots fly
  const long hitsBefore = crowd.hits;
  for (auto _ : state) crowd.Step();
  if (crowd.hits == hitsBefore) {
    state.SkipWithError("nothing hit the crowd");
    return;
  }
  state.counters["enemies"] = crowd.manager->GetNumEnemies();
  state.counters["hits_per_step"] =
      static_cast<double>(crowd.hits - hitsBefore) / static_cast<double>(state.iterations());
  state.counters["us_per_enemy"] = benchmark::Counter(
      static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdStep)
    ->Arg(200)
    ->Arg(550)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

void BM_CrowdEnemyPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Crowd crowd(n);
  if (crowd.manager->GetNumEnemies() != n) {
    state.SkipWithError("the crowd did not spawn");
    return;
  }
  for (int i = 0; i < 100; ++i) crowd.Step();
  for (auto _ : state) {
    crowd.Tick();
    crowd.manager->FixedUpdate();
  }
  state.counters["us_per_enemy"] = benchmark::Counter(
      static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdEnemyPass)
    ->Arg(200)
    ->Arg(550)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

double MsPerStep(int n, int steps) {
  Crowd crowd(n);
  if (crowd.manager->GetNumEnemies() != n) return -1;
  for (int i = 0; i < 100; ++i) crowd.Step();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) crowd.Step();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count() / steps;
}

void BM_Linearity(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    // The best of three, taken in turns: a shared machine's noise only ever adds time, and both
    // sizes see the same spells of it.
    small = large = 1e9;
    for (int round = 0; round < 3; ++round) {
      small = std::min(small, MsPerStep(200, 200));
      large = std::min(large, MsPerStep(2000, 200));
    }
  }
  if (small <= 0 || large <= 0) {
    state.SkipWithError("a crowd did not spawn");
    return;
  }
  state.counters["ms_200"] = small;
  state.counters["ms_2000"] = large;
  state.counters["ratio"] = large / small;
}
BENCHMARK(BM_Linearity)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
