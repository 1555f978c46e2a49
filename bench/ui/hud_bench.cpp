// The stage HUD's frame on the null renderer: the HUD root as the stage builds it (reward windows
// and every meter), 100 damage numbers in flight, 8 boss rows, 50 floating enemy bars.
//   build/<dir>/bench/bench_ui_hud_bench
//  - HudFrame: one frame with all of it live (numbers moving and swelling, rows fading and reading
//    their bosses, bars following their enemies, clocks and counters running).
//  - KillsFrame: the same frame after 300 kills announced since the last one (the kill counter
//    redraws once, the Stonks counter counts every death).
//  - NoticesFrame: the same frame with six score popups and 13 feed rows animating and ten
//    popups queued each frame (the posted texts are the only allocations once the rows exist).
// Each reports "allocs": heap allocations of the timed frame per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "progression/run_stats.h"
#include "run/boot/run_hooks.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "support/allocation_counter.h"
#include "ui/hud/enemy_hp_bar.h"
#include "ui/hud/full_map.h"
#include "ui/hud/map_hud.h"
#include "ui/hud/minimap.h"
#include "world/map_info.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/stage_hud.h"
#include "ui/hud/ui_manager.h"
#include "support/bench_clock.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

using benchsupport::ClockDriver;

struct HudStage {
  EnemyData kind;
  std::vector<Enemy*> bosses, crowd;
  PoolManager* pools = nullptr;

  HudStage() {
    engine::Engine::Reset();
    InstallRunHooks();
    MyTime::Init();
    MyTime::paused = false;
    RunStats::Reset();
    engine::GameObject::Create("Clock")->AddComponent<ClockDriver>();
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->StartPlaying();
    engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    engine::GameObject* cam = engine::GameObject::Create("PlayerCamera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 6, -14});
    cam->transform().LookAt(engine::Vector3(0, 1, 0));
    engine::GameObject* hud = engine::GameObject::Create("HUD");
    hud->SetActive(false);
    auto* ui = hud->AddComponent<UiManager>();
    BuildRewardWindows(*hud, *ui);
    BuildStageHud(*ui);
    hud->SetActive(true);
    engine::Engine::RunFrames(2, kFrame);
    kind.hp = 1000;
    for (int i = 0; i < 58; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Enemy");
      go->transform().SetPosition({static_cast<float>(i % 10) * 2 - 10, 0, static_cast<float>(i / 10) * 2});
      Enemy* e = go->AddComponent<Enemy>();
      e->enemyData = &kind;
      e->hp = e->maxHp = 1000;
      (i < 8 ? bosses : crowd).push_back(e);
    }
    for (Enemy* b : bosses) Enemy::A_TargetOfInterestSpawn.Raise(b);
    for (Enemy* e : crowd) engine::Instantiate(EnemyHpBar::SharedTemplate())->GetComponent<EnemyHpBar>()->Set(e);
    engine::Engine::RunFrames(2, kFrame);
  }
  ~HudStage() { engine::Engine::Reset(); }

  // Keeps 100 numbers in flight: each shown number lives 0.9 s, so a fresh wave every 50 frames.
  int frame = 0;
  void ShowNumbers() {
    for (int i = 0; i < 100; ++i)
      if (DamageNumbers* n = pools->GetDamageNumber())
        n->SetDamage(1234.0f + static_cast<float>(i), engine::Color::white, {0, 2, 0}, 24);
  }
};

void HudFrame(benchmark::State& state) {
  HudStage stage;
  stage.ShowNumbers();
  engine::Engine::RunFrames(5, kFrame);
  long allocs = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    engine::Engine::RunFrame(kFrame);
    testsupport::g_counting = false;
    allocs += testsupport::g_allocations;
    state.PauseTiming();
    if (++stage.frame % 50 == 0) {
      engine::Engine::RunFrames(5, kFrame);  // the wave has returned
      stage.ShowNumbers();
      engine::Engine::RunFrames(2, kFrame);
    }
    for (Enemy* b : stage.bosses) b->hp = b->hp > 10 ? b->hp - 1 : b->maxHp;
    state.ResumeTiming();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond);

void KillsFrame(benchmark::State& state) {
  HudStage stage;
  stage.ShowNumbers();
  engine::Engine::RunFrames(5, kFrame);
  DamageContainer dc;
  long allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (++stage.frame % 50 == 0) {
      engine::Engine::RunFrames(5, kFrame);
      stage.ShowNumbers();
      engine::Engine::RunFrames(2, kFrame);
    }
    state.ResumeTiming();
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    for (int i = 0; i < 300; ++i) {
      RunStats::AddValue("kills", 1);
      Enemy::A_EnemyDied.Raise(stage.crowd[static_cast<size_t>(i) % stage.crowd.size()], dc);
    }
    engine::Engine::RunFrame(kFrame);
    testsupport::g_counting = false;
    allocs += testsupport::g_allocations;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(KillsFrame)->Unit(benchmark::kMicrosecond);

void NoticesFrame(benchmark::State& state) {
  HudStage stage;
  UiManager* ui = UiManager::Instance.get();
  if (engine::GameObject* hud = ui ? ui->hud.get() : nullptr) hud->SetActive(true);
  ScoreUi* score = ui ? ui->scoreUi.get() : nullptr;
  ServerFeed* feed = ui ? ui->feed.get() : nullptr;
  if (!score || !feed) {
    state.SkipWithError("the HUD has no score popups or feed");
    return;
  }
  // Six rows in flight (one every 0.5 s, each 2.5 s) and all 13 feed rows made.
  for (int i = 0; i < 13; ++i) feed->SetFeed("+1 Oats", 60, "");
  for (int i = 0; i < 40; ++i) score->AddScore("+1", "Shrine", true, false, 1);
  engine::Engine::RunFrames(60 * 4, kFrame);
  long allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (++stage.frame % 60 == 0) {
      score->scoreQueue.clear();
      feed->SetFeed("+1 Oats", 60, "");
    }
    state.ResumeTiming();
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    for (int i = 0; i < 10; ++i) score->AddScore("+1", "Shrine", true, false, 1);
    engine::Engine::RunFrame(kFrame);
    testsupport::g_counting = false;
    allocs += testsupport::g_allocations;
  }
  state.counters["scoreRows"] = static_cast<double>(score->prefabs.size());
  state.counters["feedRows"] = static_cast<double>(feed->activePrefabs.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(NoticesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- The full map's fog and the minimap --------------------------------------------------------
//  - RevealFog100: 100 queued cells of a 1000-wide stage (r = 8 cells) cleared, with one upload of
//    the 64 x 64 fog.
//  - MinimapFrame: the minimap camera's frame with 50 rim arrows and 100 enemy icons.

namespace {

void RevealFog100(benchmark::State& state) {
  engine::Engine::Reset();
  MapInfo::SetBounds({-500, 0, -500}, {500, 50, 500});
  auto* map = engine::GameObject::Create("FullMap")->AddComponent<FullMap>();
  map->OnGenerationComplete();
  const std::vector<engine::Color32> closed = map->pixels;
  const std::vector<uint8_t> none(map->fullyRevealed.size(), 0);
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    map->pixels = closed;
    map->fullyRevealed = none;
    for (int i = 0; i < 100; ++i) map->revealedIndices.push_back((i * 37) % 4096);
    state.ResumeTiming();
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    map->RevealFog();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["uploads"] = map->uploads();
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  MapInfo::SetBounds({}, {});
  engine::Engine::Reset();
}
BENCHMARK(RevealFog100)->Unit(benchmark::kMicrosecond);

void MinimapFrame(benchmark::State& state) {
  engine::Engine::Reset();
  MinimapServices::player = [] {
    MinimapServices::PlayerView view;
    view.lookYaw = 30;
    view.movementYaw = 20;
    return std::optional<MinimapServices::PlayerView>(view);
  };
  engine::GameObject* player = engine::GameObject::Create("Player");
  MinimapCamera* minimap = AddMinimapCamera(*player);
  std::vector<engine::GameObject*> targets;
  for (int i = 0; i < 50; ++i) {
    engine::GameObject* target = engine::GameObject::Create("Target");
    const float a = static_cast<float>(i) * 0.4f;
    target->transform().SetPosition({std::cos(a) * 300, 0, std::sin(a) * 300});
    minimap->AddArrow(&target->transform(), minimap->bossColor);
    targets.push_back(target);
  }
  for (int i = 0; i < 100; ++i) {
    auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
    enemy->transform().SetPosition({static_cast<float>(i % 10) * 5, 0, static_cast<float>(i / 10) * 5});
    minimap->AddEnemyMinimapIcon(enemy, nullptr, 0.8f);
  }
  engine::Engine::RunFrames(3);
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    minimap->Update();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  state.counters["arrows"] = static_cast<double>(minimap->arrowDict.size());
  state.counters["icons"] = static_cast<double>(minimap->enemyIconDictionary.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  MinimapServices::player = nullptr;
  engine::Engine::Reset();
}
BENCHMARK(MinimapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
