// One physics step's work of the ticking items: every ticking stat and effect item at 5 copies
// ticked with a moving player while the magnet pulls 300 experience pickups ("pulled" at the end),
// and a Bullseye explosion set off by a hit on a marked enemy in a crowd of 550 ("struck": the
// enemies it hit). Each reports the heap allocations of its timed part per iteration ("allocs"),
// which should be 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/enemy_targeting.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "items/passives/combat_passives.h"
#include "items/ticking_effect_items.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"
#include "run/boot/combat_services.h"
#include "run/boot/run_hooks.h"
#include "run/run/game_manager.h"
#include "support/allocation_counter.h"
#include "support/stat_run.h"

namespace {

constexpr int kGround = 6, kEnemy = 8, kPlayer = 9, kPickup = 12;

// A stage of the pieces the items read: the game manager's masks, an enemy manager with a crowd,
// a pickup manager with experience pickups around the player, and the run's stats and items.
class BenchStage {
 public:
  BenchStage(int enemies, int pickups) {
    engine::Engine::Reset();
    testsupport::ResetStatStatics();
    InstallRunHooks();
    MyTime::time = 0;
    engine::LayerMask::SetLayerName(kGround, "Ground");
    engine::LayerMask::SetLayerName(kEnemy, "Enemy");
    engine::LayerMask::SetLayerName(kPlayer, "Player");
    GameManager* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = 1 << kGround;
    gm->whatIsEnemy = 1 << kEnemy;
    gm->whatIsGroundAndObjects = 1 << kGround;
    gm->StartPlaying();
    manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    player = engine::GameObject::Create("Player");
    player->SetLayer(kPlayer);
    for (int i = 0; i < enemies; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Enemy");
      go->SetLayer(kEnemy);
      go->transform().SetPosition(
          {static_cast<float>(i % 25) * 1.2f, 1, 20 + static_cast<float>(i / 25) * 1.2f});
      auto* capsule = go->AddComponent<engine::CapsuleCollider>();
      capsule->SetRadius(0.5f);
      capsule->SetHeight(2);
      Enemy* e = go->AddComponent<Enemy>();
      e->id = static_cast<uint32_t>(i + 1);
      e->enemyData = &data;
      e->hp = e->maxHp = 1e12f;
      e->collider = capsule;
      manager->RegisterEnemy(e);
      crowd.push_back(e);
    }
    pickupManager = engine::GameObject::Create("PickupManager")->AddComponent<PickupManager>();
    pickupManager->whatIsPickups = 1 << kPickup;
    for (int i = 0; i < pickups; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Xp");
      go->SetLayer(kPickup);
      go->transform().SetPosition(
          {static_cast<float>(i % 20) * 2 - 20, 0.5f, static_cast<float>(i / 20) * 2 - 15});
      go->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
      go->AddComponent<Pickup>()->ePickup = EPickup::Xp;
    }
    engine::Physics::SyncTransforms();
    EnemyTargeting::Init();
    InstallCombatServices();
    run.BecomeStagePlayer();
    ItemInventory* items = &run.items;
    ItemInventory::findPlayerItemInventory = [items] { return items; };
    PickupServices::playerTransform = [this] { return &player->transform(); };
    ItemPlayer::position = [this] { return std::optional<engine::Vector3>(player->transform().position()); };
    ItemPlayer::baseDamage = [] { return 10.0f; };
    ItemPlayer::combinedHp = [] { return 60; };
    ItemPlayer::combinedMaxHp = [] { return 100; };
    ItemPlayer::speedHorizontal = [] { return 12.0f; };
    ItemPlayer::baseMoveSpeed = [] { return 8.0f; };
  }
  ~BenchStage() {
    run.items.Cleanup();
    testsupport::ResetStatStatics();
  }

  EnemyData data;
  EnemyManager* manager = nullptr;
  PickupManager* pickupManager = nullptr;
  engine::GameObject* player = nullptr;
  std::vector<Enemy*> crowd;
  testsupport::StatRun run;
};

void BM_TickingItemsStepAt5Copies(benchmark::State& state) {
  BenchStage b(60, 300);
  for (EItem item :
       {EItem::BeefyRing, EItem::GamerGoggles, EItem::Gasmask, EItem::IdleJuice, EItem::Rollerblades,
        EItem::SpikyShield, EItem::Campfire, EItem::SuckyMagnet, EItem::BobDead, EItem::Ghost,
        EItem::BobsLantern, EItem::EnergyCore, EItem::GoldenSneakers})
    b.run.items.AddItem(item, 5);
  // The magnet pulls on every step (its interval is 3 s at 5 copies).
  auto* magnet = dynamic_cast<ItemSuckyHoof*>(b.run.items.GetItem(EItem::SuckyMagnet));
  float t = 0;
  auto step = [&] {
    t += 0.02f;
    MyTime::time = t;
    b.player->transform().SetPosition({std::sin(t) * 10, 0, std::cos(t) * 10});
    if (magnet) magnet->nextSuckTime = 0;
    b.run.items.Tick();
    b.run.stats->Tick();
  };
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
  int pulled = 0;
  for (Pickup* p : engine::FindObjectsOfType<Pickup>()) pulled += p->pickedUp ? 1 : 0;
  state.counters["pulled"] = pulled;
}
BENCHMARK(BM_TickingItemsStepAt5Copies)->Unit(benchmark::kMicrosecond);

void BM_BullseyeExplosionInACrowdOf550(benchmark::State& state) {
  BenchStage b(550, 0);
  PassiveAbilityBullseye bullseye;
  bullseye.Init();
  // The middle of the crowd's block (25 a row, 22 rows, 1.2 m apart).
  Enemy* marked = b.crowd[11 * 25 + 12];
  DamageContainer dc(1, "Bench");
  // One explosion before the timing, counting the enemies it strikes.
  MyTime::time = 1;
  int struck = 0;
  const auto token = Enemy::A_Damage.AddLambda([&](Enemy* e, DamageContainer&) { struck += e != marked ? 1 : 0; });
  PassiveAbilityBullseye::markedEnemies[marked] = MyTime::time + bullseye.markDuration;
  dc.damage = 10;
  dc.enemy = marked;
  marked->DamageFromPlayerOther(dc);
  Enemy::A_Damage.RemoveToken(token);
  long allocations = 0;
  for (auto _ : state) {
    // The mark is made when the enemy spawns, outside the timed hit; each hit comes a physics step
    // later, so its scan of the crowd is never the cached one.
    state.PauseTiming();
    MyTime::time += 0.02f;
    PassiveAbilityBullseye::markedEnemies[marked] = MyTime::time + bullseye.markDuration;
    dc.Reuse(1, "Bench");
    dc.damage = 10;
    dc.enemy = marked;
    state.ResumeTiming();
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    marked->DamageFromPlayerOther(dc);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["struck"] = struck;
  bullseye.Cleanup();
}
BENCHMARK(BM_BullseyeExplosionInACrowdOf550)->Unit(benchmark::kMicrosecond);

}  // namespace
