// Content package costs:
//   build/<dir>/bench/bench_mods_content_bench
// - the loader's pass at boot over 16 enabled item packages whose read files (script and icon)
//   total 64 MiB, and the same with 60 more declared files per package that no rule reads;
// - installing a 64 MiB archive ("rss_growth_kib": how much the process's peak memory grew over
//   the first install, which should stay near the 64 KiB copy buffer and the manifest).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/data/data_manager.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "mods/content/android_content_mods.h"
#include "mods/content/vantrelo_content_archive.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPackages = 16;
constexpr std::size_t kScript = 64;
constexpr std::size_t kIcon = 4 * 1024 * 1024 - kScript;  // 4 MiB read per package

std::string Decl(const std::string& path, const std::string& bytes) {
  return engine::Format(R"({{"path": "{0}", "size": {1}, "sha256": "{2}"}})", path, bytes.size(),
                        engine::Sha256::HexOf(bytes));
}

// A data folder with 16 enabled item packages; `unread` more declared files each.
std::string MakeDataFolder(int unread) {
  const std::string root = fs::temp_directory_path() / engine::Format("quillrun-content-bench-{0}", unread);
  fs::remove_all(root);
  engine::AppFolders folders{root, root + "/files", root + "/cache", root + "/cache/tmp"};
  fs::create_directories(folders.files);
  engine::SetAppFolders(folders);
  engine::SharedPreferences::ResetAll();
  auto prefs = engine::SharedPreferences::Open("quillrun_mod_state");
  std::string script = "function tick(args) return 1 end\n";
  script.resize(kScript, '-');
  const std::string icon(kIcon, 'i');
  for (int p = 0; p < kPackages; ++p) {
    const std::string id = engine::Format("pack{0}", p);
    const std::string dir = folders.files + "/Mods/" + id;
    fs::create_directories(dir);
    std::ofstream(dir + "/main.lua", std::ios::binary) << script;
    std::ofstream(dir + "/icon.png", std::ios::binary) << icon;
    std::string files = Decl("main.lua", script) + ", " + Decl("icon.png", icon);
    for (int u = 0; u < unread; ++u) files += ", " + Decl(engine::Format("extra/file{0}.bin", u), "unread");
    std::ofstream(dir + "/manifest.json") << engine::Format(
        R"({{"api": 3, "kind": "content", "id": "{0}", "files": [{1}], "item": {{"id": "item", "name": "Item",
          "description": "An item.", "icon": "icon.png", "rarity": "Common", "inPool": true,
          "bonuses": [{{"stat": "Armor", "mode": "Flat", "amount": 1}}], "hooks": ["tick"]}}}})",
        id, files);
    (void)(*prefs)->edit().putBoolean(id, true).commit();
  }
  return root;
}

void BM_LoaderPass(benchmark::State& state) {
  const std::string root = MakeDataFolder(static_cast<int>(state.range(0)));
  engine::PlatformBridge::Instance().Reset();
  for (auto _ : state) {
    state.PauseTiming();
    AndroidContentMods::Reset();
    AndroidContentMods::Install();
    DataManager data;
    state.ResumeTiming();
    benchmark::DoNotOptimize(data.Load());
    state.PauseTiming();
    if (data.itemData.size() != kPackages) state.SkipWithError("a package did not load");
    state.ResumeTiming();
  }
  AndroidContentMods::Reset();
  engine::PlatformBridge::Instance().Reset();
  fs::remove_all(root);
}
BENCHMARK(BM_LoaderPass)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_InstallArchive(benchmark::State& state) {
  const std::string script = "function tick(args) return 1 end\n";
  std::string big(64 * 1024 * 1024 - 1024, 'b');
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  const std::string manifest =
      engine::Format(R"({{"api": 3, "kind": "content", "id": "big", "files": [{0}, {1}]}})",
                     Decl("main.lua", script), Decl("data/big.bin", big));
  engine::MemoryInputStream stream(
      testsupport::WriteZip({{"manifest.json", manifest},
                             {"main.lua", script},
                             {"data/big.bin", big, testsupport::ZipEntrySpec::Kind::File, false}}));
  big.clear();
  big.shrink_to_fit();
  const std::string root = fs::temp_directory_path() / "quillrun-content-bench-install";
  long growth = -1;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    const long before = PeakKib();
    state.ResumeTiming();
    auto installed = VantreloContentArchive::Install(&stream, root);
    state.PauseTiming();
    if (growth < 0) growth = PeakKib() - before;
    if (!installed) state.SkipWithError(installed.error().message.c_str());
    state.ResumeTiming();
  }
  state.counters["rss_growth_kib"] = static_cast<double>(growth);
  fs::remove_all(root);
}
BENCHMARK(BM_InstallArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
