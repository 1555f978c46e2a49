// The special attacks a boss fight fills the screen with, on the attack kinds' test stage:
//  - BM_BossAttacksFrame: one frame (a physics step and its update) with 100 attack objects live
//    (25 each of rings, lines, volleys and spinning lasers) and about 1,000 warnings filling; every
//    attack that ends is started again before the next frame, outside the timing.
// It reports the heap allocations of the timed part per iteration ("allocs") and the live attacks
// and warnings ("attacks", "circles", "tubes"). Goal: under 0.5 ms, no allocation in the steady state.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "enemies/attacks/ground_strikes.h"
#include "enemies/attacks/shots_and_lasers.h"
#include "run/boot/run_hooks.h"
#include "enemies/attacks/attack_stage.h"
#include "support/allocation_counter.h"

namespace {

using engine::Vector3;

class BossAttacks : public attacktest::AttackStageTest {
 public:
  void TestBody() override {}
  void Begin() {
    InstallRunHooks();  // as the program's boot does: the enemies reach the stage's pools through them
    SetUp();
    PlacePlayer({0, 1.1f, 0});
    recorder.hits.reserve(1 << 20);  // the test stage's record of the player's hits is not the fight's work
    const std::vector<std::shared_ptr<const EnemySpecialAttack>> records = {
        Record("BenchRings", "EnemySpecialAttackManyRandom", EEnemyAttack::BonePillar, 3, 1,
               {{"grounded", 1}, {"circles", 5}, {"delayBetweenCircles", 0.05f}, {"margin", 0.5f}}),
        Record("BenchLines", "EnemySpecialAttackPrefabMulti", EEnemyAttack::StoneSpikes, 3, 1,
               {{"grounded", 1},
                {"numLines", 5},
                {"degreesBetweenLines", 15},
                {"numHits", 8},
                {"hitsSpacingMultiplier", 1},
                {"delayBetweenHits", 0.1f}}),
        Record("BenchVolley", "EnemySpecialAttackHitscanMultiple", EEnemyAttack::SniperShot, 3, 0.5f,
               {{"numToSpawn", 20}, {"delayBetweenAttacks", 0.05f}, {"maxRange", 40}, {"randomPositionRadius", 3}},
               false),
        Record("BenchLasers", "EnemySpecialAttackSpinningLasers", EEnemyAttack::GhostBoss, 1, 1,
               {{"defaultSpinSpeed", 40}, {"diskRotationSpeed", 2}}, false),
    };
    // One still attacker for each attack, on a ring around the player.
    std::vector<Enemy*> attackers;
    for (int i = 0; i < kAttacks; ++i) {
      const float a = static_cast<float>(i) * 6.2831853f / kAttacks;
      attackers.push_back(Spawn({std::cos(a) * 18, 0, std::sin(a) * 18}, EEnemyFlag::None, 0, true));
    }
    Seconds(0.8f);
    for (int i = 0; i < kAttacks; ++i) {
      if (!attackers[i]) {
        std::fprintf(stderr, "attacker %d did not spawn\n", i);
        std::abort();
      }
      attackers[i]->SetSpeedMultiplier(0);
      slots.push_back({records[static_cast<std::size_t>(i % 4)], attackers[i], nullptr});
    }
  }
  void End() { TearDown(); }

  // Starts every attack whose object has gone back to its pool.
  void Relaunch() {
    for (Slot& s : slots) {
      if (s.object && s.object->gameObject().activeSelf()) continue;
      s.object = Use<EnemySpecialAttackPrefab>(s.record, s.attacker);
    }
  }
  void Frame() { Frames(1); }
  int LiveAttacks() const {
    int n = 0;
    for (const Slot& s : slots) n += s.object && s.object->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
  static int CirclesFilling() { return static_cast<int>(Circles().size()); }
  static int TubesFilling() { return Tubes(); }

  static constexpr int kAttacks = 100;

 private:
  struct Slot {
    std::shared_ptr<const EnemySpecialAttack> record;
    Enemy* attacker;
    EnemySpecialAttackPrefab* object;
  };
  std::vector<Slot> slots;
};

void BM_BossAttacksFrame(benchmark::State& state) {
  BossAttacks stage;
  stage.Begin();
  // Steady state: the pools and the attacks' lists have grown to what the fight needs.
  for (int i = 0; i < 1500; ++i) {
    stage.Relaunch();
    stage.Frame();
  }
  long allocations = 0;
  double attacks = 0, circles = 0, tubes = 0;
  int samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    stage.Relaunch();
    if (samples < 50) {
      attacks += stage.LiveAttacks();
      circles += BossAttacks::CirclesFilling();
      tubes += BossAttacks::TubesFilling();
      ++samples;
    }
    state.ResumeTiming();
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    stage.Frame();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["attacks"] = samples ? attacks / samples : 0;
  state.counters["circles"] = samples ? circles / samples : 0;
  state.counters["tubes"] = samples ? tubes / samples : 0;
  stage.End();
}
BENCHMARK(BM_BossAttacksFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
