// Combat on a stage with 1,000 registered target dummies spread over 100 x 100 m:
//  - BM_TargetingQuery: aiming queries (scan + smart aim) at fresh places, so each runs a real
//    overlap; "query" is queries per second.
//  - BM_TargetingQueryShared: the same from points close together in one step, which the scan's
//    cache answers.
//  - BM_ProjectileStep: one physics step (a frame of one step) with 300 straight shots in flight,
//    each overlapping, sphere-casting and moving; the shots pierce, so none ends.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "run/boot/combat_services.h"
#include "core/data/enemy_data.h"
#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

namespace {

// Times targeting queries and projectile steps on a shared fixture, Arena, which sets up the
// engine in its constructor and clears it in its destructor. The two query benchmarks call
// EnemyTargeting directly and run no frame; they differ in whether the game clock moves and in how
// far apart their points lie. The step benchmark clones shots from a template, ties them to the
// arena's weapon and attack, and lets engine frames drive them. The clock, layer names, combat
// services and hit-log flag are process-wide, so two arenas must not be alive at once.
constexpr int kGround = 6, kEnemy = 8;

struct Arena {
  EnemyData dummyData;
  std::shared_ptr<WeaponData> data;
  std::unique_ptr<WeaponBase> weapon;
  WeaponAttack* attack = nullptr;

  explicit Arena(int targets) {
    engine::Engine::Reset();
    MyTime::time = 10;
    MyTime::paused = false;
    engine::LayerMask::SetLayerName(kGround, "Ground");
    engine::LayerMask::SetLayerName(kEnemy, "Enemy");
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = 1 << kGround;
    gm->whatIsGroundAndObjects = 1 << kGround;
    gm->whatIsEnemy = 1 << kEnemy;
    // Masks hold one bit per layer, so layers 6 and 8 together give 64 + 256 = 320.
    gm->whatIsProjectileRaycast = (1 << kGround) | (1 << kEnemy);
    gm->whatIsProjectileObstruction = 1 << kGround;
    auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    InstallCombatServices();
    CombatContext::services.player = nullptr;
    dummyData.hp = 1000000;
    // The fixed seed gives the same layout on every run, which keeps timings comparable.
    engine::RandomStream random(7);
    for (int i = 0; i < targets; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Dummy");
      go->SetLayer(kEnemy);
      go->transform().SetPosition({random.Range(-50.0f, 50.0f), 1, random.Range(-50.0f, 50.0f)});
      auto* capsule = go->AddComponent<engine::CapsuleCollider>();
      Enemy* enemy = go->AddComponent<Enemy>();
      enemy->id = i + 1;
      // Each enemy keeps a raw pointer into this Arena, so the Arena must outlive the enemies and
      // must not be copied or moved.
      enemy->enemyData = &dummyData;
      enemy->hp = enemy->maxHp = 1000000;
      enemy->collider = capsule;
      manager->RegisterEnemy(enemy);
    }
    // The query benchmarks run no frame, so the new positions have to be handed to physics here,
    // before the first overlap.
    engine::Physics::SyncTransforms();
    data = std::make_shared<WeaponData>();
    data->eWeapon = EWeapon::FireStaff;
    data->damage = 1;
    data->attackDuration = 100000;
    data->maxDuration = 0;
    // Together with the huge health of the dummies, this large count keeps shots and targets alive
    // through a long measurement.
    data->projectileBounces = 1000000;
    data->amplificationMode = EAmplificationMode::Pierce;
    data->spawnProjectileRange = 30;
    (void)data->Init();
    weapon = std::make_unique<WeaponBase>(data);
    attack = engine::GameObject::Create("Attack")->AddComponent<WeaponAttack>();
    attack->SetAttack(weapon.get(), nullptr, 1);
    ProjectileBase::logHits = false;
  }
  // The body runs before the members are destroyed, so the engine drops its objects while the
  // dummy data and weapon they point to still exist.
  ~Arena() {
    ProjectileBase::logHits = true;
    RemoveCombatServices();
    engine::Engine::Reset();
  }
};

void BM_TargetingQuery(benchmark::State& state) {
  Arena arena(1000);
  int i = 0;
  for (auto _ : state) {
    MyTime::time += 0.05f;  // past the scan's window: every query is a real one
    // The factors 37 and 53 share no divisor with 80, so the points scatter over whole metres from
    // -40 to 39 and repeat only after 80 queries. For i = 2, x is 74 - 40 = 34 and z is 106 % 80 -
    // 40 = -14.
    float x = static_cast<float>((i * 37) % 80 - 40), z = static_cast<float>((i * 53) % 80 - 40);
    benchmark::DoNotOptimize(EnemyTargeting::GetEnemy({x, 1, z}, 20, 0, false, nullptr));
    ++i;
  }
  state.counters["query"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TargetingQuery)->Unit(benchmark::kMicrosecond);

void BM_TargetingQueryShared(benchmark::State& state) {
  Arena arena(1000);
  int i = 0;
  for (auto _ : state) {
    // Steps through ten points from 0 to 0.9 m while the clock stands still.
    float x = static_cast<float>(i % 10) * 0.1f;
    benchmark::DoNotOptimize(EnemyTargeting::GetEnemy({x, 1, 0}, 20, 0, false, nullptr));
    ++i;
  }
  state.counters["query"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TargetingQueryShared)->Unit(benchmark::kMicrosecond);

void BM_ProjectileStep(benchmark::State& state) {
  Arena arena(1000);
  const int n = static_cast<int>(state.range(0));
  engine::GameObject* shotTemplate = engine::GameObject::CreateTemplate("Shot");
  shotTemplate->AddComponent<ProjectileBasic>();
  std::vector<ProjectileBase*> shots;
  std::vector<engine::Vector3> starts;
  for (int i = 0; i < n; ++i) {
    // Lays the shots out in rows of 20, 4 m apart along x and 5 m along z. Shot 27 is column 7 of
    // row 1, so it starts at x = -12, z = -35.
    engine::Vector3 start(static_cast<float>(i % 20) * 4 - 40, 1, static_cast<float>(i / 20) * 5 - 40);
    engine::GameObject* go = engine::Instantiate(*shotTemplate, start, engine::Quaternion::identity);
    auto* shot = go->GetComponent<ProjectileBase>();
    shot->Set(arena.weapon.get(), arena.attack, 0);
    shots.push_back(shot);
    // Read back after Set, so the saved start includes any move that Set makes.
    starts.push_back(go->transform().position());
  }
  engine::Engine::RunFrames(2, engine::Time::fixedDeltaTime());
  int flying = 0;
  // Counted once, after the two warm-up frames and before timing, so "flying" shows how many shots
  // were active when the measurement began.
  for (ProjectileBase* s : shots) flying += s->gameObject().activeSelf();
  for (auto _ : state) {
    // Puts each shot back and empties its hit list, so iterations start alike instead of the shots
    // leaving the crowd. This reset is inside the timed part.
    for (int i = 0; i < n; ++i) {
      shots[static_cast<size_t>(i)]->transform().SetPosition(starts[static_cast<size_t>(i)]);
      shots[static_cast<size_t>(i)]->hitEnemies.clear();
    }
    engine::Engine::RunFrame(engine::Time::fixedDeltaTime());
  }
  state.counters["flying"] = flying;
}
BENCHMARK(BM_ProjectileStep)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
