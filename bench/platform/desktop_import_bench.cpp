// Importing the reference desktop edition: seventeen bundle conversions, the 100 MB resource
// hashed and cut, the generation written and validated.
//   build/<dir>/bench/bench_platform_desktop_import_bench
// Reports "resident_mb": the program's resident memory after the import less before it (the
// archive is read from a file, so it does not count), and "allocs" is not reported: the import
// allocates by design.
#include <benchmark/benchmark.h>

#include "engine/assets/assets.h"
#include "engine/io/io.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/import/android_original_atlas_zip.h"
#include "platform/android/import/android_original_localization_store.h"
#include "support/desktop_edition_writer.h"
#include "support/temp_folder.h"

namespace {

void BM_ImportReferenceEdition(benchmark::State& state) {
  testsupport::TempFolder data;
  AndroidOriginalAtlasZip::editionFile =
      std::string(QUILLRUN_SOURCE_DIR) + "/content/data/desktop_edition.json";
  engine::FileSystem& fs = engine::FileSystem::Current();
  (void)fs.CreateDirectories(data / "files");
  engine::PlayerPrefs::Open(data / "files/prefs.json");
  {
    const std::string& zip = testsupport::ReferenceDesktopEditionZip();
    (void)fs.WriteAll(data / "edition.zip", zip);
  }
  double resident = 0;
  for (auto _ : state) {
    auto in = fs.OpenUnder(data.path(), "edition.zip");
    auto resident0 = engine::SystemInfo::totalReservedMemory();
    const int64_t before = resident0 ? *resident0 : 0;
    std::string dir =
        AndroidOriginalLocalizationStore::Import(in->get(), data / "files/OriginalLocalization");
    auto resident1 = engine::SystemInfo::totalReservedMemory();
    const int64_t after = resident1 ? *resident1 : 0;
    resident = static_cast<double>(after - before) / 1048576.0;
    benchmark::DoNotOptimize(dir);
    state.PauseTiming();
    (void)fs.DeleteRecursive(dir);
    state.ResumeTiming();
  }
  state.counters["resident_mb"] = resident;
  engine::PlayerPrefs::Reset();
}
BENCHMARK(BM_ImportReferenceEdition)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
