// The settings window on the null renderer with the game's own localization and default settings:
//   build/<dir>/bench/bench_ui_settings_bench
//  - BuildWindow: the whole window made and started (a row per field of the six sections, about
//    110, under their headers, the pages laid out), then destroyed outside the timing. Target:
//    within one 60 Hz frame.
// Reports "rows" and "allocs": heap allocations of the timed build per iteration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/allocation_counter.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/settings/settings_window.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(QUILLRUN_SOURCE_DIR) / "content";

void BuildWindow(benchmark::State& state) {
  engine::Engine::Reset();
  engine::RenderOptions o;
  o.headless = true;
  engine::RenderSystem::Initialize(o);
  engine::Localization::SetSource(
      std::make_unique<engine::FileTableSource>((kContent / "localization").string()));
  engine::Localization::Initialize();
  engine::Engine::RunFrames(3, 1.0 / 60);
  SaveManager saves;
  saves.Init();
  saves.config = std::make_unique<ConfigSaveFile>();
  SaveManager::loaded = true;
  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  engine::GameObject::Create("Applier")->AddComponent<CurrentSettings>();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
  long allocs = 0;
  double rows = 0;
  for (auto _ : state) {
    engine::RectTransform* tab = engine::ui::CreateChild(canvas->transform(), "TabSettings");
    tab->Stretch();
    tab->gameObject().AddComponent<Window>();
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    Settings* s = BuildSettingsWindow(tab->transform(), [] {});
    engine::Engine::RunFrames(1, 1.0 / 60);  // it starts: the rows are made and laid out
    testsupport::g_counting = false;
    allocs += testsupport::g_allocations;
    rows = static_cast<double>(s->settings.size());
    state.PauseTiming();
    // The row templates hang under a root of their own.
    engine::GameObject* templates =
        s->enumPrefab ? &s->enumPrefab->transform().parent()->gameObject() : nullptr;
    // Closing saves the settings file; the benchmark has no data folder to save it in.
    SaveManager::Instance = nullptr;
    engine::Destroy(&tab->gameObject());
    if (templates) engine::Destroy(templates);
    engine::Engine::RunFrames(1, 1.0 / 60);
    SaveManager::Instance = &saves;
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  SaveManager::loaded = false;
  engine::Engine::Reset();
  engine::Localization::SetSource(nullptr);
  engine::RenderSystem::Shutdown();
}
BENCHMARK(BuildWindow)->Unit(benchmark::kMillisecond);

}  // namespace
