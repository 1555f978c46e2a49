// The hit-time items on a crowded stage of 550 enemies:
//  - BM_HitItemsStep: one physics step in which 500 player hits land in the crowd while the player
//    holds the fifteen on-hit items and the five gloves at 5 copies each and 3 lamps (every item's
//    answer runs: debuffs, splashes, lightning, rockets, fire fields, blasts).
//  - BM_ItemProjectilesStep: one physics step with 200 homing item projectiles over the crowd.
// Each reports the heap allocations of its timed part per iteration ("allocs"). Goals: under 2 ms
// and 0.3 ms, no allocation in the steady state.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_utility.h"
#include "core/pools/pool_components.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "items/item_projectile.h"
#include "support/allocation_counter.h"
#include "support/item_stage.h"
#include "support/run_fixture.h"

namespace {

using engine::Vector3;

constexpr int kCrowd = 550;

// The stage, its crowd of enemies that cannot die, and the items the player holds.
struct Crowd {
  std::unique_ptr<itemtest::ItemStage> world;
  std::unique_ptr<testsupport::TestSaves> saves;  // the lifetime statistics the items count into
  std::vector<Enemy*> enemies;

  explicit Crowd(const std::vector<std::pair<EItem, int>>& items) {
    world = std::make_unique<itemtest::ItemStage>(5);
    saves = std::make_unique<testsupport::TestSaves>();
    ProjectileBase::logHits = false;  // a game's log line per hit is not the items' work
    world->stage.player->transform().SetPosition({0, 1, 0});
    engine::RandomStream random(11);
    for (int i = 0; i < kCrowd; ++i)
      enemies.push_back(
          world->stage.AddDummy({random.Range(-30.0f, 30.0f), 1, random.Range(-30.0f, 30.0f)}, 1e12f));
    engine::Physics::SyncTransforms();
    for (const auto& [item, copies] : items) world->items().AddItem(item, copies);
    world->Steps(2);
  }
  ~Crowd() {
    ProjectileBase::logHits = true;
    saves.reset();
    world.reset();
  }
};

void BM_HitItemsStep(benchmark::State& state) {
  std::vector<std::pair<EItem, int>> items;
  for (EItem e :
       {EItem::BloodyCleaver,       EItem::Dragonfire,     EItem::EagleClaw,    EItem::GrandmasSecretTonic,
        EItem::IceCrystal,          EItem::IceCube,        EItem::LightningOrb, EItem::MoldyCheese,
        EItem::QuinsMask,           EItem::SluttyCannon,   EItem::Snek,         EItem::SpicyMeatball,
        EItem::UnstableTransfusion, EItem::WeebHeadset,    EItem::Zorver,       EItem::GloveBlood,
        EItem::GloveCurse,          EItem::GloveLightning, EItem::GlovePoison,  EItem::GlovePower})
    items.push_back({e, 5});
  items.push_back({EItem::OverpoweredLamp, 3});
  Crowd crowd(items);
  auto step = [&] {
    for (int hit = 0; hit < 500; ++hit) {
      Enemy* enemy = crowd.enemies[static_cast<std::size_t>((hit * 7) % kCrowd)];
      DamageContainer& dc =
          WeaponUtility::GetDamageContainer(nullptr, 10, 1, "Bench", Vector3::forward, enemy);
      enemy->DamageFromPlayerOther(dc);
    }
    crowd.world->Steps(1);
  };
  // Steady state: the pools, the debuffs and the items' lists have grown to what the burst needs.
  for (int i = 0; i < 200; ++i) step();
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    step();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HitItemsStep)->Unit(benchmark::kMicrosecond);

void BM_ItemProjectilesStep(benchmark::State& state) {
  Crowd crowd({});
  auto pool = std::make_shared<GameObjectPool>(nullptr, nullptr, nullptr, nullptr, 1, 400);
  std::vector<ItemProjectile*> projectiles;
  for (int i = 0; i < 200; ++i) {
    engine::GameObject* go = engine::GameObject::Create("Ghost");
    go->SetActive(false);
    auto* p = go->AddComponent<ItemProjectile>();
    p->ignoreGroundCollision = true;
    projectiles.push_back(p);
  }
  // Relaunches every projectile that ended (a hit or its time), from around the player.
  int launches = 0;
  auto relaunch = [&] {
    for (std::size_t i = 0; i < projectiles.size(); ++i) {
      ItemProjectile* p = projectiles[i];
      if (p->gameObject().activeSelf()) continue;
      p->gameObject().SetActive(true);
      const float a = static_cast<float>(launches++ % 64) * 0.1f;
      p->Set({std::cos(a) * 3, 1, std::sin(a) * 3}, 1, 0, "Ghost", pool, static_cast<int>(i % 2), 2, 5, 60);
    }
  };
  for (int i = 0; i < 200; ++i) {
    relaunch();
    crowd.world->Steps(1);
  }
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    relaunch();
    crowd.world->Steps(1);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ItemProjectilesStep)->Unit(benchmark::kMicrosecond);

}  // namespace
