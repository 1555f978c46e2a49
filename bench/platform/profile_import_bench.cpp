// The profile import's check at every start: Prepare with no queue files and no interrupted swap,
// on the real disk under a fresh folder ($TMPDIR, else the working folder). It must stay well under
// a millisecond, since every boot pays it before the saves load.
//   build/<dir>/bench/bench_platform_profile_import_bench
// Reports "allocs": heap allocations of the timed part per iteration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/launch/launch.h"
#include "platform/android/import/android_profile_import.h"
#include "support/allocation_counter.h"

namespace {

void BM_PrepareWithNothingQueued(benchmark::State& state) {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path root =
      std::filesystem::path(tmp ? tmp : ".") / ("quillrun-import-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "files/Saves/CloudDir/0");
  std::filesystem::create_directories(root / "cache");
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  bridge.SetPackageName(AndroidProfileImport::Package);
  bridge.SetFolders((root / "files").string(), (root / "cache").string());
  const std::string cloud = (root / "files/Saves/CloudDir").string();
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    engine::Status s = AndroidProfileImport::Prepare(cloud, "0", true);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
    if (!s) state.SkipWithError(s.message().c_str());
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  bridge.Reset();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_PrepareWithNothingQueued)->Unit(benchmark::kMicrosecond);

}  // namespace
