// The whole registry load at boot: read and parse every content file, build the records, index
// them. Budget: under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/data/data_manager.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(QUILLRUN_SOURCE_DIR) / "content";

void BM_RegistryLoad(benchmark::State& state) {
  for (auto _ : state) {
    DataManager registry;
    const auto status = registry.Load(kContent);
    if (!status.ok()) {
      state.SkipWithError(status.message().c_str());
      break;
    }
    benchmark::DoNotOptimize(registry.weapons.size());
  }
  state.SetLabel("content/data");
}
BENCHMARK(BM_RegistryLoad)->Unit(benchmark::kMillisecond);

// The content files alone, without indexing.
void BM_ContentRead(benchmark::State& state) {
  DataManager registry;
  for (auto _ : state) {
    const auto status = registry.LoadContent(kContent);
    if (!status.ok()) {
      state.SkipWithError(status.message().c_str());
      break;
    }
  }
}
BENCHMARK(BM_ContentRead)->Unit(benchmark::kMillisecond);

}  // namespace
