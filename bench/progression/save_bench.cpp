// Saving a late-game profile: serialise, encrypt, write the temporary file, sync it, keep the
// backup, rename over the main file and sync the folder, for progression.json and stats.json; and
// a save with unchanged bytes, which costs a read and no write.
// The files go to a fresh folder under $TMPDIR (else the working folder) on the real disk, so the
// figures include the device's sync cost.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/enums/enemy.h"
#include "core/enums/map.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/text/text.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"

namespace {

class Profile {
 public:
  Profile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : ".") + "/quillrun-bench-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    root_ = buf.data();
    engine::AppFolders folders;
    folders.root = root_;
    folders.files = root_ + "/files";
    std::filesystem::create_directories(folders.files);
    engine::SetAppFolders(folders);
    auto keys = engine::LoadKeyFile(std::string(QUILLRUN_SOURCE_DIR) + "/content/keys/save.key");
    if (!keys) std::abort();
    SimpleEncryptor::UseKeys(std::move(keys.value()));

    manager = std::make_unique<SaveManager>();
    manager->Init();
    std::string reason, path;
    if (!manager->Load(0, false, reason, path)) std::abort();
    Fill();
    // One save first, so every measured save also keeps a ".bak".
    manager->SaveProgression();
    manager->SaveStats();
  }

  ~Profile() {
    manager.reset();
    engine::SetAppFolders({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::unique_ptr<SaveManager> manager;

 private:
  // Hundreds of completed and claimed quests, everything bought, every character played, four maps
  // with ten tiers each, and the run-time kill counters of every enemy, weapon and character.
  void Fill() {
    ProgressionSaveFile& p = *manager->progression;
    p.silver = 184230;
    for (auto& e : engine::EnumEntries<EShopItem>()) p.shopItems.Set(e.value, 5);
    for (int i = 0; i < 320; ++i) {
      const std::string name = engine::Format("a_quest_{0}_{1}", i % 40, i);
      p.achievements.Add(name);
      if (i % 8) p.claimedAchievements.Add(name);
    }
    for (int i = 0; i < 180; ++i) p.purchases.Add(engine::Format("unlockable_{0}", i));
    for (int i = 0; i < 12; ++i) p.inactivated.Add(engine::Format("unlockable_{0}", i * 7));
    for (auto& e : engine::EnumEntries<ECharacter>()) {
      CharacterProgression& c = p.GetCharacterProgression(e.value);
      c.xp = 25000 + static_cast<int>(e.value) * 913;
      c.numRuns = 40 + static_cast<int>(e.value);
    }
    for (EMap map : {EMap::Forest, EMap::Desert, EMap::Hell, EMap::Graveyard}) {
      MapProgress& m = p.menuMeta.GetMapProgress(map);
      for (int tier = 0; tier < 10; ++tier) {
        m.lastSelectTier = tier;
        for (auto& e : engine::EnumEntries<ECharacter>()) m.OnRunFinished(e.value, (static_cast<int>(e.value) + tier) % 3 == 0, tier);
        m.SetCompletedTime(900.0f - static_cast<float>(tier) * 31.7f);
        m.SetKills(12000 + tier * 1337);
      }
    }
    StatsSaveFile& s = *manager->stats;
    float v = 1.5f;
    s.stats.ForEach([&](const std::string&, MyStat& stat) { stat.value = (v *= 1.37f); });
    for (auto& e : engine::EnumEntries<EEnemy>()) {
      std::string name(e.name);
      name[0] = static_cast<char>(name[0] | 0x20);
      name += "Kills";
      s.stats.Set(name, MyStat(name, 4321.0f + static_cast<float>(e.value)));
      s.enemyLogs.Set(e.value, EnemyLog{static_cast<int32_t>(e.value) * 97, static_cast<int32_t>(e.value) % 4});
    }
    for (int i = 0; i < 90; ++i) {
      const std::string name = engine::Format("source{0}Kills", i);
      s.stats.Set(name, MyStat(name, static_cast<float>(i) * 211.25f));
    }
  }

  std::string root_;
};

// Bytes the saves below wrote: every file written through the journal's WriteAll calls.
uint64_t BytesWritten(const engine::FaultyFileSystem& fs) {
  uint64_t bytes = 0;
  engine::PosixFileSystem real;
  for (const std::string& line : fs.journal()) {
    if (!line.starts_with("WriteAll ")) continue;
    const std::string path = line.substr(9);
    // The temporary file is renamed over the main one by the save; the main one has its bytes.
    const std::string written = path.ends_with(".tmp") ? path.substr(0, path.size() - 4) : path;
    if (auto size = real.FileSize(written)) bytes += *size;
  }
  return bytes;
}

void BM_SaveProgression(benchmark::State& state) {
  Profile profile;
  engine::PosixFileSystem real;
  engine::FaultyFileSystem counting(real);
  engine::ScopedFileSystem scoped(counting);
  for (auto _ : state) {
    profile.manager->progression->silver += 1;
    if (!profile.manager->SaveProgression()) state.SkipWithError("save failed");
  }
  state.counters["bytes_written_per_save"] =
      static_cast<double>(BytesWritten(counting)) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SaveProgression)->Unit(benchmark::kMicrosecond);

// A save with nothing changed since the last one (the menu's arrival, then quit): read and
// compared, never written, so the backup keeps the previous version.
void BM_SaveProgressionUnchanged(benchmark::State& state) {
  Profile profile;
  profile.manager->SaveProgression();
  engine::PosixFileSystem real;
  engine::FaultyFileSystem counting(real);
  engine::ScopedFileSystem scoped(counting);
  for (auto _ : state) {
    if (!profile.manager->SaveProgression()) state.SkipWithError("save failed");
  }
  state.counters["bytes_written_per_save"] =
      static_cast<double>(BytesWritten(counting)) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SaveProgressionUnchanged)->Unit(benchmark::kMicrosecond);

void BM_SaveStats(benchmark::State& state) {
  Profile profile;
  for (auto _ : state) {
    profile.manager->stats->stats["kills"].value += 1;
    if (!profile.manager->SaveStats()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveStats)->Unit(benchmark::kMicrosecond);

// The same work without the disk: what a save costs on the main thread before any I/O.
void BM_SerialiseAndEncryptBoth(benchmark::State& state) {
  Profile profile;
  size_t bytes = 0;
  for (auto _ : state) {
    auto a = SimpleEncryptor::Encrypt(engine::json::WriteSave(profile.manager->progression->ToJson()));
    auto b = SimpleEncryptor::Encrypt(engine::json::WriteSave(profile.manager->stats->ToJson()));
    bytes = a->size() + b->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["stored_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerialiseAndEncryptBoth)->Unit(benchmark::kMicrosecond);

}  // namespace
