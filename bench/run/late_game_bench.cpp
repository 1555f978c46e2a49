// The late game in real time: a seeded headless test run on the Forest with six weapons, a player
// made survivable through a copy of the content (max health +100000, regeneration +500) and a
// scripted walk around a square, played through the real boot. Every reward window takes its first
// choice so the fight goes on. Frames from game minute 9 to 12 are timed one by one:
//   build/release/bench/bench_run_late_game_bench
// reports, over those frames, the wall time per frame (mean, median, 99th percentile, max), what
// Bullet's tier holds (objects, broadphase pairs, manifolds) and its pairs made and ended per frame,
// and the process's resident memory and the heap it holds at the stage's start, at minute 9 and 12,
// and after the fight (the weapons switched off, then the stage left for the main menu). LATE_GAME_FROM and
// LATE_GAME_TO (minutes) move the window, for a quicker look.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/test_run_play.h"

namespace {

using benchsupport::HeapMb;
using benchsupport::ResidentMb;
using benchsupport::TakeRewards;

constexpr const char* kWeapons = "Aura,Frostwalker,Axe,Bow,Katana,Tornado";

double EnvMinutes(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
}

// When and why the game clock stopped: the player's death, the run's end, or the window open.
std::string WhyPaused() {
  const MyPlayer* player = MyPlayer::Instance.get();
  const GameManager* game = GameManager::Instance.get();
  UiManager* ui = UiManager::Instance.get();
  BaseEncounterWindow* open =
      ui && ui->encounterWindows ? ui->encounterWindows->activeEncounterWindow.get() : nullptr;
  return "paused at game second " + std::to_string(static_cast<int>(MyTime::time)) +
         (player && player->IsDead() ? ", the player dead" : "") +
         (game && game->isGameOver ? ", game over" : "") +
         (open ? ", window " + open->gameObject().name() : "");
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void LateGame(benchmark::State& state) {
  const double from = EnvMinutes("LATE_GAME_FROM", 9), to = EnvMinutes("LATE_GAME_TO", 12);
  benchsupport::Scratch scratch("late-game");
  const std::string content = benchsupport::SurvivableContent(scratch.root);
  if (content.empty()) return state.SkipWithError("the content copy has no Fox character to make survivable");
  GameBootOptions boot;
  const std::string failed = benchsupport::BootTestRun(
      {"--headless", "--seed", "7", "--test-run", "Forest", "--test-weapons", kWeapons, "--content", content,
       "--data-dir", (scratch.root / "data").string(), "--input-script",
       benchsupport::WalkScript(scratch.root, to + 1)},
      boot);
  if (!failed.empty()) return state.SkipWithError(failed.c_str());

  const int first = static_cast<int>(from * 3600), last = static_cast<int>(to * 3600);
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(last - first));
  double objects = 0, pairs = 0, manifolds = 0, peakObjects = 0;
  uint64_t added = 0, removed = 0;
  double enemies = 0, enemySamples = 0;
  int pausedFrames = 0;
  std::string why;
  bool wasPaused = false;
  int peakEnemies = 0;
  double startMb = 0, fromMb = 0, toMb = 0, startHeap = 0, fromHeap = 0, toHeap = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < last; ++frame) {
      if (frame == 60) startMb = ResidentMb(), startHeap = HeapMb();
      if (frame == first) fromMb = ResidentMb(), fromHeap = HeapMb();
      TakeRewards();
      const engine::PhysicsWorld::TierCounts before = engine::Physics::world().BulletTierCounts();
      const auto t0 = std::chrono::steady_clock::now();
      engine::Engine::RunFrame(boot.dt);
      const auto t1 = std::chrono::steady_clock::now();
      if (frame < first) continue;
      if (MyTime::paused && !wasPaused) why = WhyPaused();  // the last time the fight stopped
      wasPaused = MyTime::paused;
      if (MyTime::paused) ++pausedFrames;
      const engine::PhysicsWorld::TierCounts after = engine::Physics::world().BulletTierCounts();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      if (frame % 60 == 0) {
        int alive = 0;
        for (Enemy* e : engine::FindObjectsOfType<Enemy>())
          alive += e->gameObject().activeInHierarchy() ? 1 : 0;
        enemies += alive, enemySamples += 1, peakEnemies = std::max(peakEnemies, alive);
      }
      objects += after.objects, pairs += after.pairs, manifolds += after.manifolds;
      peakObjects = std::max(peakObjects, static_cast<double>(after.objects));
      added += after.pairsAdded - before.pairsAdded, removed += after.pairsRemoved - before.pairsRemoved;
    }
    toMb = ResidentMb(), toHeap = HeapMb();
    state.SetIterationTime(0.001 * [&] {
      double sum = 0;
      for (double m : ms) sum += m;
      return sum;
    }());
  }
  const double n = std::max<double>(1, static_cast<double>(ms.size()));
  double sum = 0;
  for (double m : ms) sum += m;
  state.counters["ms_mean"] = sum / n;
  state.counters["ms_p50"] = Percentile(ms, 0.5);
  state.counters["ms_p99"] = Percentile(ms, 0.99);
  state.counters["ms_max"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  // A fight that stopped (a window nobody answers, a stage that ended) would time nothing.
  state.counters["paused_frames"] = pausedFrames;
  state.counters["game_s"] = MyTime::time;
  state.counters["enemies"] = enemies / std::max(1.0, enemySamples);
  state.counters["enemies_max"] = peakEnemies;
  state.counters["tier_objects"] = objects / n;
  state.counters["tier_objects_max"] = peakObjects;
  state.counters["pairs"] = pairs / n;
  state.counters["manifolds"] = manifolds / n;
  state.counters["pair_adds_per_frame"] = static_cast<double>(added) / n;
  state.counters["pair_removes_per_frame"] = static_cast<double>(removed) / n;
  state.counters["mb_start"] = startMb;
  state.counters["mb_from"] = fromMb;
  state.counters["mb_to"] = toMb;
  state.counters["heap_mb_start"] = startHeap;
  state.counters["heap_mb_from"] = fromHeap;
  state.counters["heap_mb_to"] = toHeap;

  // The fight ends: the weapons go quiet, what they have out finishes, and the stage is left.
  if (auto inventory = MapController::inventory)
    for (const char* w : {"Aura", "Frostwalker", "Axe", "Bow", "Katana", "Tornado"})
      if (auto kind = engine::ParseEnumExact<EWeapon>(w))
        inventory->weaponInventory->ToggleWeapon(*kind, false);
  for (int i = 0; i < 60 * 15; ++i) TakeRewards(), engine::Engine::RunFrame(boot.dt);
  state.counters["mb_weapons_off"] = ResidentMb();
  state.counters["heap_mb_weapons_off"] = HeapMb();
  (void)engine::SceneManager::LoadScene(MapController::mainMenuSceneName);
  for (int i = 0; i < 60 * 5; ++i) engine::Engine::RunFrame(boot.dt);
  state.counters["mb_main_menu"] = ResidentMb();
  state.counters["heap_mb_main_menu"] = HeapMb();
  state.SetLabel(why + (why.empty() ? "" : "; ") + std::string(kWeapons) + ", minutes " +
                 std::to_string(static_cast<int>(from)) + "-" + std::to_string(static_cast<int>(to)));
  engine::Engine::Reset();
}
BENCHMARK(LateGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
