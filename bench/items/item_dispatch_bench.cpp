// The item hooks on the hit path and the stat walk over held items: a burst of 500 player hits
// through the pre-attack and on-hit dispatches with 40 held items (15 on-hit items, 3 lamps), and a
// recomputation of every stat with those 40 items holding modifiers. Each reports the heap
// allocations of its timed part per iteration ("allocs"), which should be 0.
#include <benchmark/benchmark.h>

#include "core/stats/stat_components.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "support/allocation_counter.h"
#include "support/stat_run.h"

namespace {

// An on-hit and pre-attack test item: a little arithmetic on the hit copy, as a real one would do.
class BenchHitItem : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  void ProcOnHitEffects(DamageContainer& dc) override { sum += dc.damage * dc.procCoefficient; }
  void PreAttack(DamageContainer&, StatComponents& c) override { c.AddAdditive(0.01f); }
  bool HasOnHitEffectProc() override { return true; }
  bool HasPreAttackProc() override { return true; }
  float sum = 0;
};

class BenchInventory {
 public:
  BenchInventory() {
    engine::Engine::Reset();
    testsupport::ResetStatStatics();
    enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
    // 40 held items: 15 on-hit test items, 24 items holding only modifiers, and the lamp (3 copies).
    for (int i = 0; i < 39; ++i) {
      const EItem e = static_cast<EItem>(i == 26 ? 86 : i);
      std::unique_ptr<ItemBase> item;
      if (i < 15) item = std::make_unique<BenchHitItem>(e, &run.items);
      else item = std::make_unique<ItemNoImplementation>(e, &run.items);
      item->amount = 1;
      item->SetStat({static_cast<EStat>(i % 57), EStatModifyType::Addition, 0.05f});
      item->SetStat({static_cast<EStat>((i * 7) % 57), EStatModifyType::Flat, 1});
      run.items.items[e] = std::move(item);
      run.items.itemsSorted.push_back(e);
      if (i < 15) {
        run.items.itemsWithOnHitProcs.Add(e);
        run.items.itemsWithOnHitSorted.push_back(e);
        run.items.itemsWithPreAttackProcs.Add(e);
      }
    }
    run.items.AddItem(EItem::OverpoweredLamp, 3);
    run.PhysicsStepAt(0.02f);
    run.PhysicsStepAt(0.04f);
  }
  ~BenchInventory() { testsupport::ResetStatStatics(); }

  testsupport::StatRun run;
  Enemy* enemy = nullptr;
};

void BM_HitBurst500(benchmark::State& state) {
  BenchInventory b;
  DamageContainer dc;
  dc.enemy = b.enemy;
  dc.damage = 10;
  dc.procCoefficient = 1;
  dc.damageSource = "bench";
  StatComponents components;
  // Steady state: the walks' object lists are resolved by the first hit after the items changed.
  b.run.items.PreAttack(dc, components);
  b.run.items.PostDamage(dc);
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    for (int hit = 0; hit < 500; ++hit) {
      b.run.items.PreAttack(dc, components);
      b.run.items.PostDamage(dc);
    }
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HitBurst500)->Unit(benchmark::kMicrosecond);

void BM_RecomputeAllStatsWith40Items(benchmark::State& state) {
  BenchInventory b;
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    for (int id = 0; id < 57; ++id) b.run.stats->QueueUpdateStat(static_cast<EStat>(id));
    b.run.stats->Tick();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecomputeAllStatsWith40Items)->Unit(benchmark::kMicrosecond);

}  // namespace
