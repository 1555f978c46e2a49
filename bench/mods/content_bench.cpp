// Content package costs:
//   build/<dir>/bench/bench_mods_content_bench
// - the loader's pass at boot over 16 enabled item packages whose read files (script and a
//   picture of noise, decoded) total about 64 MiB, and the same with 60 more declared files per
//   package that no rule reads;
// - a three-stage map build over the shipped Forest, with ground and wall textures, and its
//   disposal (under 5 ms);
// - installing a 64 MiB archive ("rss_growth_kib": how much the process's peak memory grew over
//   the first install, which should stay near the 64 KiB copy buffer and the manifest);
// - registering the hero fixture's character from a 4 MiB model bundle (a picture of noise beside
//   the model) in the loader's pass;
// - one frame of a content model's clip sampler (under 5 us).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/time/my_time.h"
#include "engine/assets/assets.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "mods/content/android_content_mods.h"
#include "mods/content/vantrelo_content_archive.h"
#include "mods/content/vantrelo_content_ids.h"
#include "mods/content/vantrelo_external_animator.h"
#include "mods/content/vantrelo_map_builds.h"
#include "support/bundle_writer.h"
#include "support/image_writer.h"
#include "support/zip_writer.h"
#include "world/stage_assets.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPackages = 16;
// MakeDataFolder pads the script to this many bytes. The script text is 33 characters ending in a
// newline, so 31 dashes follow on a line of their own, which Lua reads as a comment. A value under
// 33 would cut the function off, and 34 would leave a lone dash that does not parse.
constexpr std::size_t kScript = 64;
// The raw picture is 1000 * 1000 * 4 = 4,000,000 bytes against 4,194,304 in 4 MiB. A side of 1024
// would reach the limit before any PNG framing is added.
constexpr int kIconSide = 1000;  // RGBA noise: about 4 MB of PNG per package, under the 4 MiB limit

// Builds one entry of a manifest's "files" list. Size and digest come from the same bytes, so a
// declaration matches its file as long as the caller writes exactly those bytes. The path goes in
// verbatim, without JSON escaping, so it must not hold quotes or backslashes.
std::string Decl(const std::string& path, const std::string& bytes) {
  return engine::Format(R"({{"path": "{0}", "size": {1}, "sha256": "{2}"}})", path, bytes.size(),
                        engine::Sha256::HexOf(bytes));
}

// A data folder with 16 enabled item packages; `unread` more declared files each.
std::string MakeDataFolder(int unread) {
  // The count is part of the folder name, so the runs with 0 and 60 extra files never share a
  // folder. Removing it first clears what an interrupted run left behind.
  const std::string root = fs::temp_directory_path() / engine::Format("quillrun-content-bench-{0}", unread);
  fs::remove_all(root);
  engine::AppFolders folders{root, root + "/files", root + "/cache", root + "/cache/tmp"};
  fs::create_directories(folders.files);
  engine::SetAppFolders(folders);
  engine::SharedPreferences::ResetAll();
  auto prefs = engine::SharedPreferences::Open("quillrun_mod_state");
  std::string script = "function tick(args) return 1 end\n";
  script.resize(kScript, '-');
  std::vector<uint8_t> noise(static_cast<std::size_t>(kIconSide) * kIconSide * 4);
  // A fixed seed gives the same picture on every run, which keeps timings comparable. The unsigned
  // arithmetic wraps at 32 bits. The top byte is used because the low bits of such a generator
  // repeat quickly: the lowest one simply alternates, and a picture made from them would compress
  // well and shrink the file.
  uint32_t x = 12345;
  for (auto& b : noise) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  const std::string icon = testsupport::PngBytes(kIconSide, kIconSide, noise);
  for (int p = 0; p < kPackages; ++p) {
    const std::string id = engine::Format("pack{0}", p);
    const std::string dir = folders.files + "/Mods/" + id;
    fs::create_directories(dir);
    // Each temporary stream is flushed and closed at the end of its statement, so the file is
    // complete before anything reads it. Binary mode keeps the bytes equal to those Decl hashed.
    std::ofstream(dir + "/main.lua", std::ios::binary) << script;
    std::ofstream(dir + "/icon.png", std::ios::binary) << icon;
    std::string files = Decl("main.lua", script) + ", " + Decl("icon.png", icon);
    // These entries exist in the manifest alone: no extra file is written to disk. The item count
    // checked in BM_LoaderPass therefore also relies on the loader accepting a package whose
    // unread files are absent.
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

// Every iteration resets and reinstalls the mods and starts from a new DataManager while the clock
// is stopped, so Load has the whole pass to do again instead of meeting the previous iteration's
// results.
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
    // LoadContent is not called here, so the shipped items are not in the table and the count can
    // be compared exactly: 16 packages with one item each must give 16.
    if (data.itemData.size() != kPackages) state.SkipWithError("a package did not load");
    state.ResumeTiming();
  }
  AndroidContentMods::Reset();
  engine::PlatformBridge::Instance().Reset();
  fs::remove_all(root);
}
// The argument is the number of unread files per package: 2 declared files against 62, or 960 more
// entries over the 16 packages. The gap between the two results is the price of declarations
// alone.
BENCHMARK(BM_LoaderPass)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_ForestMapBuild(benchmark::State& state) {
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  (void)engine::Shader::LoadDirectory(content + "/shaders");
  DataManager data;
  // The order matters: StageAssets::Load is handed data.maps, so LoadContent has to run before it.
  // The short circuit stops at the first step that fails.
  if (!data.LoadContent(content) || !StageAssets::Load(content, data.maps) || !data.Load()) {
    state.SkipWithError("the shipped data did not load");
    return;
  }
  // Both textures are made once and lent to every build, so they must outlive the loop and are
  // destroyed only after the last Dispose.
  engine::Texture2D* ground = *engine::Texture2D::Create(64, 64, engine::TextureFormat::RGBA32, true);
  engine::Texture2D* wall = *engine::Texture2D::Create(64, 64, engine::TextureFormat::RGBA32, true);
  VantreloProceduralMapRecipe recipe;
  recipe.name = "Grove";
  recipe.description = "A quiet grove.";
  recipe.tileGridSize = 10;
  recipe.volatility = 1;
  recipe.stageDuration = 900;
  // Create gets a raw pointer to this map, and the shared pointer held here keeps it alive through
  // all iterations.
  const std::shared_ptr<MapData> forest = data.GetMap(EMap::Forest);
  for (auto _ : state) {
    auto build = VantreloProceduralMapBuild::Create(forest.get(), &recipe, "grove/icon.png", ground, wall);
    benchmark::DoNotOptimize(build->Map.get());
    // Disposal is part of the timed work, and doing it in each iteration also keeps builds from
    // piling up.
    build->Dispose();
  }
  engine::DestroyAsset(ground);
  engine::DestroyAsset(wall);
  StageAssets::Clear();
}
BENCHMARK(BM_ForestMapBuild)->Unit(benchmark::kMicrosecond);

// On Linux ru_maxrss is in KiB. It is a high-water mark that never falls, so a difference of two
// readings shows only growth beyond the earlier peak.
long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_InstallArchive(benchmark::State& state) {
  const std::string script = "function tick(args) return 1 end\n";
  // Stopping 1 KiB short of 64 MiB leaves room for the manifest and the script.
  std::string big(64 * 1024 * 1024 - 1024, 'b');
  // Marks the start of each 4 KiB block with its block number cut to one byte, so the data is not
  // one uniform run. The marks repeat after 256 blocks, or 1 MiB.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  const std::string manifest =
      engine::Format(R"({{"api": 3, "kind": "content", "id": "big", "files": [{0}, {1}]}})",
                     Decl("main.lua", script), Decl("data/big.bin", big));
  engine::MemoryInputStream stream(
      testsupport::WriteZip({{"manifest.json", manifest},
                             {"main.lua", script},
                             {"data/big.bin", big, testsupport::ZipEntrySpec::Kind::File, false}}));
  // The source copy is no longer needed once Decl and WriteZip have read it. Clearing alone would
  // keep the capacity, hence the request to shrink.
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
    // The peak cannot fall, so the first difference is zero or more and replaces the -1 for good.
    // Later installs are left out because they run under a peak the first one already raised.
    if (growth < 0) growth = PeakKib() - before;
    if (!installed) state.SkipWithError(installed.error().message.c_str());
    state.ResumeTiming();
  }
  state.counters["rss_growth_kib"] = static_cast<double>(growth);
  fs::remove_all(root);
}
// With a fixed count the library does not call the function repeatedly to find an iteration count,
// which would rebuild the large archive each time.
BENCHMARK(BM_InstallArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

// The hero fixture in a data folder, its bundle grown to 4 MiB by a picture of noise.
std::string MakeHeroFolder() {
  const std::string fixture = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/content/hero";
  const std::string root = fs::temp_directory_path() / "quillrun-content-bench-hero";
  fs::remove_all(root);
  engine::AppFolders folders{root, root + "/files", root + "/cache", root + "/cache/tmp"};
  fs::create_directories(folders.files + "/Mods");
  engine::SetAppFolders(folders);
  fs::copy(fixture, folders.files + "/Mods/hero", fs::copy_options::recursive);
  std::vector<uint8_t> noise(static_cast<std::size_t>(kIconSide) * kIconSide * 4);
  uint32_t x = 777;
  for (auto& b : noise) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  std::string bundle = testsupport::HeroBundle(
      {{engine::AssetKind::Image, "poster", testsupport::PngBytes(kIconSide, kIconSide, noise)}});
  // The bundle without the extra picture must be the one the fixture's manifest describes, because
  // its size and digest are the texts searched for below.
  const std::string old = testsupport::HeroBundle();
  std::ofstream(folders.files + "/Mods/hero/models/hero.bundle", std::ios::binary) << bundle;
  std::ifstream in(folders.files + "/Mods/hero/manifest.json");
  std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Replaces the first match only. If the text is not found, find returns npos and replace throws
  // std::out_of_range, so a fixture that has drifted from HeroBundle stops the run here.
  auto swap = [&](const std::string& from, const std::string& to) {
    manifest.replace(manifest.find(from), from.size(), to);
  };
  // The key is included in the search so that the same digits elsewhere, such as inside a digest,
  // are not hit. The fixture must have exactly one space after the colon.
  swap("\"size\": " + std::to_string(old.size()), "\"size\": " + std::to_string(bundle.size()));
  swap(engine::Sha256::HexOf(old), engine::Sha256::HexOf(bundle));
  std::ofstream(folders.files + "/Mods/hero/manifest.json", std::ios::trunc) << manifest;
  engine::SharedPreferences::ResetAll();
  auto prefs = engine::SharedPreferences::Open("quillrun_mod_state");
  (void)(*prefs)->edit().putBoolean("hero", true).commit();
  return root;
}

void BM_HeroRegistration(benchmark::State& state) {
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  (void)engine::Shader::LoadDirectory(content + "/shaders");
  const std::string root = MakeHeroFolder();
  engine::PlatformBridge::Instance().Reset();
  const auto heroId = static_cast<ECharacter>(VantreloContentIds::Character("hero", "hero"));
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AndroidContentMods::Reset();
    // Without this the bundle from the previous iteration would still be loaded, and the check
    // with Find below could pass on it.
    engine::AssetBundle::UnloadAllAssetBundles();
    AndroidContentMods::Install();
    DataManager data;
    if (!data.LoadContent(content)) {
      state.SkipWithError("the shipped data did not load");
      break;
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(data.Load());
    state.PauseTiming();
    std::shared_ptr<CharacterData> hero;
    if (!data.TryGetCharacterData(heroId, hero) || !engine::AssetBundle::Find("hero")) {
      state.SkipWithError("the hero did not register");
      break;
    }
    bytes = fs::file_size(root + "/files/Mods/hero/models/hero.bundle");
    state.ResumeTiming();
  }
  state.counters["bundle_bytes"] = static_cast<double>(bytes);
  AndroidContentMods::Reset();
  engine::AssetBundle::UnloadAllAssetBundles();
  engine::PlatformBridge::Instance().Reset();
  fs::remove_all(root);
}
BENCHMARK(BM_HeroRegistration)->Unit(benchmark::kMillisecond);

void BM_ExternalAnimatorFrame(benchmark::State& state) {
  engine::Engine::Reset();
  (void)engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders");
  if (!engine::AssetBundle::LoadFromMemory(testsupport::HeroBundle(), "hero", "bench")) {
    state.SkipWithError("the hero bundle did not load");
    return;
  }
  VantreloExternalCharacterData data;
  // The prefix is the name the bundle was loaded under above, so the two must change together.
  data.walkAnimation = "hero/walk";
  data.runAnimation = "hero/run";
  data.idleAnimation = "hero/idle";
  data.jumpAnimation = "hero/jump";
  data.surfAnimation = "hero/surf";
  data.surfboard = "Surfboard";
  const engine::BundleAsset* t =
      engine::AssetBundle::FindAsset(engine::AssetKind::Template, "hero/HeroModel");
  engine::GameObject* model = engine::Instantiate(*t->objectTemplate);
  auto* animator = model->AddComponent<engine::Animator>();
  auto* sampler = model->AddComponent<VantreloExternalAnimator>();
  sampler->Initialize(animator, data);
  MyTime::paused = false;
  int frame = 0;
  for (auto _ : state) {
    // Running, with a clip change every 64 frames.
    sampler->SetMoving(true);
    // Bit 64 of the counter flips the first argument: true for frames 1 to 63, false for 64 to
    // 127, true again from 128.
    sampler->SetMovementState((++frame & 64) == 0, false, false, 10, 1);
    sampler->Update();
  }
  engine::AssetBundle::UnloadAllAssetBundles();
  engine::Engine::Reset();
}
BENCHMARK(BM_ExternalAnimatorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
