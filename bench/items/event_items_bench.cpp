// The event items on a crowded stage of 550 enemies:
//  - BM_HitTaken: one hit taken by a real player health, with one of: the cactus at 25 copies (50
//    spines cast), the electric plug at 5, the holy book (its pulse released in the same step) and
//    the toxic barrel. The clock moves past every cooldown between hits, so each hit does its work.
//  - BM_EnemyEventsStep: one step in which all 550 enemies take a hit, die and are released, with
//    every enemy-event item held at 5 copies (the doll's curses run in that step too).
// Each reports the heap allocations of its timed part per iteration ("allocs"). Goal: under 0.5 ms
// each, no allocation in the steady state.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/combat_context.h"
#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "items/item_player.h"
#include "player/player_health.h"
#include "support/allocation_counter.h"
#include "support/item_stage.h"
#include "support/run_fixture.h"

namespace {

using engine::Vector3;

constexpr int kCrowd = 550;

struct Crowd {
  std::unique_ptr<itemtest::ItemStage> world;
  std::unique_ptr<testsupport::TestSaves> saves;
  std::unique_ptr<PlayerHealth> health;
  std::vector<Enemy*> enemies;

  explicit Crowd(const std::vector<std::pair<EItem, int>>& items) {
    world = std::make_unique<itemtest::ItemStage>(5);
    saves = std::make_unique<testsupport::TestSaves>();
    ProjectileBase::logHits = false;
    world->stage.player->transform().SetPosition({0, 1, 0});
    engine::RandomStream random(11);
    for (int i = 0; i < kCrowd; ++i)
      enemies.push_back(
          world->stage.AddDummy({random.Range(-30.0f, 30.0f), 1, random.Range(-30.0f, 30.0f)}, 1e12f));
    engine::Physics::SyncTransforms();
    health = std::make_unique<PlayerHealth>(*world->run.stats);
    health->statusEffects = &world->run.statusEffects;
    health->itemInventory = &world->items();
    PlayerHealth* h = health.get();
    engine::GameObject* player = world->stage.player;
    ItemPlayer::position = [player] { return std::optional<Vector3>(player->transform().position()); };
    ItemPlayer::hp = [h] { return h->hp; };
    ItemPlayer::canLifesteal = [] { return true; };
    world->heals.reserve(1 << 16);
    for (const auto& [item, copies] : items) world->items().AddItem(item, copies);
    world->Steps(2);
  }
  ~Crowd() {
    world->items().Cleanup();
    health.reset();
    ProjectileBase::logHits = true;
    saves.reset();
    world.reset();
  }
};

template <class Step>
void Measure(benchmark::State& state, Step&& step) {
  for (int i = 0; i < 100; ++i) step();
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

void BM_HitTaken(benchmark::State& state) {
  static const std::pair<EItem, int> kinds[] = {
      {EItem::Cactus, 25}, {EItem::ElectricPlug, 5}, {EItem::HolyBook, 1}, {EItem::ToxicBarrel, 1}};
  const auto held = kinds[state.range(0)];
  state.SetLabel(std::string(engine::EnumName(held.first)));
  Crowd crowd({held});
  PlayerHealth& health = *crowd.health;
  DamageContainer dc(1, "Enemy");
  auto step = [&] {
    MyTime::time += 2;
    health.maxHp = 1000000;
    health.hp = 500000;
    health.damageCooldown = 0;
    health.Heal(3, false);
    dc.Reuse(1, "Test");
    dc.damage = 1;
    health.Damage(dc, false);
    crowd.world->Steps(1);
    crowd.world->heals.clear();
  };
  Measure(state, step);
}
BENCHMARK(BM_HitTaken)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_EnemyEventsStep(benchmark::State& state) {
  std::vector<std::pair<EItem, int>> items;
  for (EItem e : {EItem::Borgar, EItem::CursedDoll, EItem::DemonBlade, EItem::DemonicBlood,
                  EItem::DemonicSoul, EItem::JoesDagger, EItem::Kevin, EItem::SoulHarvester})
    items.push_back({e, 5});
  Crowd crowd(items);
  crowd.health->maxHp = crowd.health->hp = 1000000;
  DamageContainer dc(1, "Bench");
  auto step = [&] {
    MyTime::time += 1.1f;
    for (Enemy* enemy : crowd.enemies) {
      dc.Reuse(1, "Bench");
      dc.damage = 10;
      dc.crit = true;
      dc.isExecute = true;
      dc.enemy = enemy;
      Enemy::A_Damage.Raise(enemy, dc);
      Enemy::A_EnemyDied.Raise(enemy, dc);
      Enemy::A_EnemyReleasedFromPool.Raise(enemy);
    }
    crowd.world->Steps(1);
    crowd.world->heals.clear();
    crowd.health->hp = 1000000;
  };
  Measure(state, step);
}
BENCHMARK(BM_EnemyEventsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
