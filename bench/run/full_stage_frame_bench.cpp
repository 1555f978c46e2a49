// A full stage's frame: the real boot's generated Forest stage in a window drawn through the GL
// backend (SDL's offscreen driver unless a display is given; the null renderer where GL cannot be
// had, said in the label), brought to a crowd of Arg enemies chasing the player (the 550 cap, and
// 100 to compare), 300 experience orbs and 30 coins around it, the starting weapon and a second
// one firing, their debuffs ticking, and the HUD with its damage numbers and item feed over it:
//   build/release/bench/bench_run_full_stage_frame_bench
// Each of 600 frames is timed: the simulation (the frame without its render phase), the render
// phase in wall time and in the main thread's CPU time (the engine's walk of the scene and its GL
// calls; the software driver's rasterising threads are left out), the draw calls, and the heap
// allocations made in the frames. With QR_DUMP_DRAWS=1 the last frame's draws and batches are
// printed (object, mesh, material and instance count, per camera), to see where the calls go.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "core/data/data_manager.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/render/render_stats.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "support/allocation_counter.h"
#include "support/test_run_play.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// This thread's CPU time: the driver's worker threads are left out.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

template <class T>
int CountActive() {
  int n = 0;
  for (T* t : engine::FindObjectsOfType<T>()) n += t->gameObject().activeInHierarchy() ? 1 : 0;
  return n;
}

// Enemies spawned in rings around the player until `target` are up (or the pool is used up);
// `settle` lets a frame pass every fifty spawns, so they rise and join the crowd in batches.
void FillCrowd(int target, bool settle) {
  EnemyManager* manager = EnemyManager::Instance.get();
  MyPlayer* player = MyPlayer::Instance.get();
  if (!manager || !player || !DataManager::Instance) return;
  std::vector<std::shared_ptr<EnemyData>> kinds;
  for (EEnemy kind : {EEnemy::Skeleton, EEnemy::Goblin, EEnemy::Wisp, EEnemy::Ghoul})
    if (auto data = DataManager::Instance->GetEnemyData(kind)) kinds.push_back(data);
  if (kinds.empty()) return;
  const engine::Vector3 centre = player->transform().position();
  int alive = CountActive<Enemy>();
  const int tries = (target - alive) * 4;
  for (int i = 0; alive < target && i < tries; ++i) {
    const float angle = static_cast<float>(alive + i) * 2.39996f,
                radius = 12.0f + static_cast<float>(i % 40) * 0.9f;
    const engine::Vector3 at =
        centre + engine::Vector3(std::cos(angle) * radius, 0, std::sin(angle) * radius);
    if (manager->SpawnEnemy(*kinds[static_cast<size_t>(i) % kinds.size()], at, 1, true, EEnemyFlag::None,
                            false, 1.0f))
      ++alive;
    if (settle && i % 50 == 49) engine::Engine::RunFrame(1.0 / 60);
  }
}

// Experience orbs and coins strewn around the player.
void StrewPickups(int orbs, int coins) {
  PickupManager* pickups = PickupManager::Instance.get();
  MyPlayer* player = MyPlayer::Instance.get();
  if (!pickups || !player) return;
  const engine::Vector3 centre = player->transform().position();
  for (int i = 0; i < orbs + coins; ++i) {
    const float angle = static_cast<float>(i) * 0.618f * 6.2832f, radius = 9.0f + static_cast<float>(i % 30);
    const engine::Vector3 at =
        centre + engine::Vector3(std::cos(angle) * radius, 0.5f, std::sin(angle) * radius);
    pickups->SpawnPickup(i < orbs ? EPickup::Xp : EPickup::Gold, at, 1, false, 0);
  }
}

void FullStageFrame(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchsupport::Scratch scratch("full-stage-frame");
  const std::string content = benchsupport::SurvivableContent(scratch.root);
  if (content.empty()) return state.SkipWithError("the content copy has no Fox character to make survivable");
  GameBootOptions boot;
  const std::string failed = benchsupport::BootTestRun(
      {"--seed", "7", "--dt", "0.0166666667", "--test-run", "Forest", "--test-weapons", "FireStaff,Bow",
       "--content", content, "--data-dir", (scratch.root / "data").string(), "--input-script",
       benchsupport::WalkScript(scratch.root, 10)},
      boot);
  if (!failed.empty()) return state.SkipWithError(failed.c_str());
  const bool gl = engine::RenderSystem::backend() == engine::RenderBackend::GL;

  // Render-phase timing around the renderer's own hook.
  Clock::time_point renderStart;
  double renderMs = 0, renderCpuStart = 0, renderCpuMs = 0;
  const auto before = engine::Engine::AddHook(
      engine::LoopPhase::Render, [&] { renderStart = Clock::now(), renderCpuStart = ThreadCpuMs(); }, -1000);
  const auto after = engine::Engine::AddHook(
      engine::LoopPhase::Render,
      [&] { renderMs = Ms(Clock::now() - renderStart), renderCpuMs = ThreadCpuMs() - renderCpuStart; }, 1000);

  // Twenty seconds of play (the weapons level and fire), then the crowd and the pickups.
  for (int i = 0; i < 60 * 20; ++i) benchsupport::TakeRewards(), engine::Engine::RunFrame(boot.dt);
  FillCrowd(enemies, true);
  StrewPickups(300, 30);
  for (int i = 0; i < 120; ++i) benchsupport::TakeRewards(), engine::Engine::RunFrame(boot.dt);

  std::vector<double> sim, render, renderCpu, draws, stateChanges;
  long allocations = 0;
  int shownEnemies = 0, projectiles = 0, pickups = 0, particles = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 600; ++frame) {
      benchsupport::TakeRewards();
      FillCrowd(enemies, false);  // the weapons' kills are replaced outside the timed frame
      testsupport::g_allocations = 0;
      testsupport::g_counting = true;
      const Clock::time_point t0 = Clock::now();
      engine::Engine::RunFrame(boot.dt);
      const double total = Ms(Clock::now() - t0);
      testsupport::g_counting = false;
      if (frame >= 60) allocations += testsupport::g_allocations;  // the first second settles the pools
      sim.push_back(total - renderMs);
      render.push_back(renderMs);
      renderCpu.push_back(renderCpuMs);
      draws.push_back(engine::RenderSystem::lastDrawCalls());
      stateChanges.push_back(engine::LastFrameStateChanges());
      if (std::getenv("QR_DUMP_DRAWS") && frame == 599) {
        const engine::FrameRecord& fr = engine::RenderSystem::lastFrame();
        for (const auto& c : fr.cameras) {
          std::printf("CAM %s calls=%d draws=%zu batches=%zu\n", c.object.c_str(), c.drawCalls,
                      c.draws.size(), c.batches.size());
          for (const auto& d : c.draws)
            std::printf("  D %s | %s | %s\n", d.object.c_str(), d.mesh.c_str(), d.material.name.c_str());
          for (const auto& b : c.batches)
            std::printf("  B %s | %s | %s x%d\n", b.object.c_str(), b.mesh.c_str(), b.material.name.c_str(),
                        b.instanceCount);
        }
        std::printf("UI batches=%d\n", fr.uiDrawCalls);
      }
    }
    shownEnemies = CountActive<Enemy>();  // at the end
    projectiles = CountActive<ProjectileBase>();
    pickups = CountActive<Pickup>();
    for (engine::ParticleSystem* p : engine::FindObjectsOfType<engine::ParticleSystem>())
      particles += p->particleCount();
    state.SetIterationTime(0.001 * (Mean(sim) + Mean(render)) * static_cast<double>(sim.size()));
  }
  engine::Engine::RemoveHook(before);
  engine::Engine::RemoveHook(after);
  state.counters["sim_ms"] = Mean(sim);
  state.counters["sim_ms_p99"] = Percentile(sim, 0.99);
  state.counters["render_ms"] = Mean(render);
  state.counters["render_ms_p99"] = Percentile(render, 0.99);
  state.counters["render_cpu_ms"] = Mean(renderCpu);
  state.counters["draw_calls"] = Mean(draws);
  state.counters["draw_calls_max"] = draws.empty() ? 0 : *std::max_element(draws.begin(), draws.end());
  state.counters["state_changes"] = Mean(stateChanges);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / 540.0;
  state.counters["enemies"] = shownEnemies;
  state.counters["projectiles"] = projectiles;
  state.counters["pickups"] = pickups;
  state.counters["particles"] = particles;
  state.SetLabel(gl ? "GL offscreen" : "null renderer (no GL here)");
  engine::Engine::Reset();
  engine::RenderSystem::Shutdown();
}
BENCHMARK(FullStageFrame)->Arg(100)->Arg(550)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
