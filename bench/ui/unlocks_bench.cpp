// The unlocks window on the null renderer with the game's own content and an empty progression:
//   build/<dir>/bench/bench_ui_unlocks_bench
//  - ItemsTab: switching from the characters tab to the items tab (~90 tiles drawn again) and
//    back, once the tile pool has grown to the items' count. Target: within one 60 Hz frame.
// Reports "allocs": heap allocations of the timed switch per iteration.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/data/data_manager.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/stats_save_file.h"
#include "support/allocation_counter.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/meta_windows.h"
#include "ui/menus/navigation.h"
#include "ui/menus/unlocks_ui.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(QUILLRUN_SOURCE_DIR) / "content";

void ItemsTab(benchmark::State& state) {
  engine::Engine::Reset();
  engine::RenderOptions o;
  o.headless = true;
  engine::RenderSystem::Initialize(o);
  DataManager registry;
  if (auto s = registry.Load(kContent); !s.ok()) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  DataManager::Instance = &registry;
  SaveManager saves;
  saves.Init();
  saves.config = std::make_unique<ConfigSaveFile>();
  saves.stats = std::make_unique<StatsSaveFile>();
  saves.progression = std::make_shared<ProgressionSaveFile>();
  SaveManager::loaded = true;
  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
  engine::RectTransform* tab = engine::ui::CreateChild(canvas->transform(), "TabUnlocks");
  tab->Stretch();
  tab->gameObject().AddComponent<Window>();
  UnlocksWindowParts w = MetaWindows::BuildUnlocksWindow(tab->gameObject());
  engine::Engine::RunFrames(2, 1.0 / 60);
  w.tabs->ButtonPressed(3, true);  // the pool grows to the items' count
  engine::Engine::RunFrames(2, 1.0 / 60);
  long allocs = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    w.tabs->ButtonPressed(0, true);
    w.tabs->ButtonPressed(3, true);
    testsupport::g_counting = false;
    allocs += testsupport::g_allocations;
  }
  state.counters["tiles"] = static_cast<double>(w.ui->ShownTiles().size());
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  SaveManager::loaded = false;
  DataManager::Instance = nullptr;
  engine::Engine::Reset();
  engine::RenderSystem::Shutdown();
}
BENCHMARK(ItemsTab)->Unit(benchmark::kMillisecond);

}  // namespace
