// The stat model's hot paths: reading a stat, and a queue pass over every stat with a run's worth
// of sources (character, tomes, 30 items, powerups, shrine changes, moving changes, passive).
#include <benchmark/benchmark.h>

#include "support/stat_run.h"

namespace {

// Times stat reads, full recomputes and a step with one changing bonus, each on a fresh BenchRun.
// The constructor loads a StatRun with modifiers from many sources and then runs two physics
// steps, so the benchmarks start after that setup has been stepped. Stat statics are shared by the
// process, so they are reset on both construction and destruction, and two runs must not overlap.
class BenchRun {
 public:
  BenchRun() {
    testsupport::ResetStatStatics();
    run.AttachPassive();
    for (int i = 0; i < 30; ++i) {
      testsupport::CallbackItem& item = run.HoldItem(static_cast<EItem>(i));
      item.SetStat({static_cast<EStat>(i % 57), EStatModifyType::Addition, 0.05f});
      // Spreads a second modifier over other stats: item 9 adds to stat 9 and gives a flat 1 to
      // stat 63 % 57 = 6.
      item.SetStat({static_cast<EStat>((i * 7) % 57), EStatModifyType::Flat, 1});
    }
    for (int i = 0; i < 10; ++i)
      run.tomes.Hold(static_cast<ETome>(i),
                     {static_cast<EStat>(i * 5), EStatModifyType::Multiplication, 1.2f});
    // The very long duration keeps the effect from running out during a benchmark.
    run.statusEffects.AddTimed(EStatusEffect::Rage, 1e6f,
                               {{EStat::DamageMultiplier, EStatModifyType::Multiplication, 1.5f},
                                {EStat::AttackSpeed, EStatModifyType::Multiplication, 2}});
    for (int i = 0; i < 20; ++i)
      run.statInventory.ChangeStat(MakeStatModifier(static_cast<EStat>(i), EStatModifyType::Flat, 0.1f), true,
                                   0, false);
    run.statInventory.ChangeMovingStat(
        "a", MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f));
    run.statInventory.ChangeMovingStat(
        "b", MakeStatModifier(EStat::GoldIncreaseMultiplier, EStatModifyType::Addition, 0.1f));
    run.passive.SetStat({EStat::MoveSpeedMultiplier, EStatModifyType::Addition, 0.2f});
    run.PhysicsStepAt(0.02f);
    run.PhysicsStepAt(0.04f);
  }
  ~BenchRun() { testsupport::ResetStatStatics(); }
  testsupport::StatRun run;
};

void BM_GetStat(benchmark::State& state) {
  BenchRun b;
  int id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.run.stats->GetStat(static_cast<EStat>(id)));
    // Cycles through ids 0 to 56, so the result is an average over the stats.
    id = id == 56 ? 0 : id + 1;
  }
}
BENCHMARK(BM_GetStat);

void BM_RecomputeAllStats(benchmark::State& state) {
  BenchRun b;
  for (auto _ : state) {
    // One iteration covers 57 queued stats and the Tick that follows, so divide the time by 57 for
    // a cost per stat.
    for (int id = 0; id < 57; ++id) b.run.stats->QueueUpdateStat(static_cast<EStat>(id));
    b.run.stats->Tick();
  }
}
BENCHMARK(BM_RecomputeAllStats);

void BM_StepWithOneMovingChange(benchmark::State& state) {
  BenchRun b;
  StatModifierPtr bonus = MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0);
  float t = 1;
  for (auto _ : state) {
    // The same modifier object is raised and passed again under one key: 0.001 at time 1.02, then
    // 0.002 at 1.04. Starting t at 1 keeps the clock ahead of the constructor's steps.
    bonus->modification += 0.001f;
    b.run.statInventory.ChangeMovingStat("bloodMagic", bonus);
    b.run.PhysicsStepAt(t += 0.02f);
  }
}
BENCHMARK(BM_StepWithOneMovingChange);

}  // namespace
