// Hand-damaged data folders, each started twice with the real program: the player's gold, kills
// and volume must come through both starts as they were before the damage.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/json_overlay.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/saves/stats_save_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the player owns, read from the folder's files (main file, else its backup) as raw JSON, so
// a damaged neighbouring value cannot hide them.
struct Owned {
  double gold = -1, kills = -1, volume = -1;
};

const engine::json::Value* At(const engine::json::Value& v, std::initializer_list<const char*> path) {
  const engine::json::Value* at = &v;
  for (const char* key : path) {
    if (!at || at->type() != engine::json::Value::Type::Object) return nullptr;
    at = at->Find(key);
  }
  return at;
}

class DamagedDataFolder : public ::testing::Test {
 public:
  void SetUp() override {
    auto keys = engine::LoadKeyFile(std::string(QUILLRUN_SOURCE_DIR) + "/content/keys/save.key");
    ASSERT_TRUE(keys.ok());
    SimpleEncryptor::UseKeys(std::move(keys.value()));
    program = engine::ExecutableFolder() + "/../quillrun";
    ASSERT_TRUE(fs::exists(program)) << program;
  }

  fs::path Saves() const { return fs::path(dir.path()) / "files/Saves"; }
  fs::path Config() const { return Saves() / "LocalDir/config.json"; }
  fs::path Stats(const std::string& account) const { return Saves() / "CloudDir" / account / "stats.json"; }
  fs::path Progression(const std::string& account) const { return Saves() / "CloudDir" / account / "progression.json"; }

  // A played folder: gold 12345, 77 kills, master volume 0.25, in `account`, each file with a
  // backup one generation older (gold 12000, 70 kills, volume 0.3) and the account stored.
  void Played(const std::string& account) {
    auto write = [&](int gold, float kills, float volume, const std::string& suffix) {
      ConfigSaveFile config;
      config.cfAudioSettings.master_volume = volume;
      WriteFile(Config().string() + suffix, engine::json::WriteSave(config.ToJson()));
      StatsSaveFile stats;
      stats.Init();
      stats.stats["kills"].value = kills;
      WriteFile(Stats(account).string() + suffix, *SimpleEncryptor::Encrypt(engine::json::WriteSave(stats.ToJson())));
      ProgressionSaveFile progression;
      progression.gold = gold;
      progression.silver = gold;
      WriteFile(Progression(account).string() + suffix,
                *SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson())));
    };
    write(12000, 70, 0.3f, ".bak");
    write(12345, 77, 0.25f, "");
    WriteFile(fs::path(dir.path()) / "files/prefs.json",
              R"({"strings": {"saves_last_steamid": ")" + account + R"("}})");
  }

  Owned Read(const std::string& account) {
    Owned o;
    auto load = [](const fs::path& main, bool encrypted) -> engine::json::Value {
      for (const std::string& path : {main.string(), main.string() + ".bak"}) {
        if (!fs::exists(path)) continue;
        std::string text = ReadFile(path);
        if (encrypted) {
          auto plain = SimpleEncryptor::Decrypt(text);
          if (!plain) continue;
          text = *plain;
        }
        auto doc = engine::json::Parse(text);
        if (doc) return std::move(*doc);
      }
      return {};
    };
    const auto config = load(Config(), false);
    const auto stats = load(Stats(account), true);
    const auto progression = load(Progression(account), true);
    if (auto* v = At(config, {"cfAudioSettings", "master_volume"}); v && v->IsNumber()) o.volume = v->AsDouble();
    if (auto* v = At(stats, {"stats", "kills", "value"}); v && v->IsNumber()) o.kills = v->AsDouble();
    if (auto* v = At(progression, {"gold"}); v && v->IsNumber()) o.gold = v->AsDouble();
    return o;
  }

  int Start() {
    const std::string command = "ALSOFT_DRIVERS=null '" + program + "' --headless --frames 30 --data-dir '" +
                                dir.path() + "' >'" + dir.path() + "/out.txt' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testsupport::TempFolder dir;
  std::string program;
};

TEST_F(DamagedDataFolder, EachDamageStartedTwiceKeepsGoldKillsAndVolume) {
  struct Row {
    const char* what;
    std::string account;
    std::function<void(DamagedDataFolder&)> damage;
  };
  auto replaceIn = [](const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadFile(path);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteFile(path, text);
  };
  const Row rows[] = {
      {"main files missing beside good backups", "0",
       [](DamagedDataFolder& t) {
         fs::remove(t.Config());
         fs::remove(t.Stats("0"));
         fs::remove(t.Progression("0"));
       }},
      {"a stored 1e400", "0",
       [&](DamagedDataFolder& t) { replaceIn(t.Config(), "\"music\": ", "\"music\": 1e400, \"x\": "); }},
      {"preferences damaged, saves in account 777", "777",
       [](DamagedDataFolder& t) { WriteFile(fs::path(t.dir.path()) / "files/prefs.json", "{\"strings\": {"); }},
      {"preferences missing, saves in account 777", "777",
       [](DamagedDataFolder& t) { fs::remove(fs::path(t.dir.path()) / "files/prefs.json"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    Played(row.account);
    ASSERT_EQ(Read(row.account).gold, 12345);
    row.damage(*this);
    // What the player still has after the damage (a missing main file leaves its backup).
    const Owned before = Read(row.account);
    ASSERT_GT(before.gold, 0);
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE(start);
      EXPECT_EQ(Start(), 0) << ReadFile(fs::path(dir.path()) / "out.txt");
      const Owned now = Read(row.account);
      EXPECT_EQ(now.gold, before.gold);
      EXPECT_EQ(now.kills, before.kills);
      // A damaged settings file gives the default settings; the file is kept aside, its backup stays.
      if (std::string(row.what) == "a stored 1e400") {
        EXPECT_FLOAT_EQ(now.volume, ConfigSaveFile().cfAudioSettings.master_volume);
        auto bak = engine::json::Parse(ReadFile(Config().string() + ".bak"));
        ASSERT_TRUE(bak);
        const engine::json::Value* kept = At(*bak, {"cfAudioSettings", "master_volume"});
        ASSERT_NE(kept, nullptr);
        EXPECT_FLOAT_EQ(static_cast<float>(kept->AsDouble()), 0.3f);
        bool aside = false;
        for (const auto& entry : fs::directory_iterator(Config().parent_path()))
          aside = aside || entry.path().filename().string().starts_with("config.json.damaged-");
        EXPECT_TRUE(aside);
      } else {
        EXPECT_EQ(now.volume, before.volume);
      }
      // Nothing written holds a number the next start would refuse.
      for (const auto& entry : fs::recursive_directory_iterator(Saves()))
        if (entry.is_regular_file()) EXPECT_EQ(ReadFile(entry.path()).find("Infinity"), std::string::npos) << entry.path();
    }
    // No second, empty account appeared beside the player's.
    if (row.account != "0") EXPECT_FALSE(fs::exists(Stats("0"))) << "a new account 0 was started";
  }
}

// ---- Damaged files over two starts, a test run first -----------------------------------------

// What the folder holds for one file: the newest copy that loads as the game loads it (main, else
// its backup), decoded.
struct LastGood {
  bool found = false;
  bool inMain = false;
  int silver = -1;
  float kills = -1;
};

LastGood ProgressionOnDisk(const fs::path& main) {
  LastGood g;
  for (const std::string& path : {main.string(), main.string() + ".bak"}) {
    if (!fs::is_regular_file(path) || !SaveManager::CheckSaveFile(path)) continue;
    ProgressionSaveFile model;
    bool isNull = false;
    if (!saves::ReadDocument(*SimpleEncryptor::Decrypt(ReadFile(path)), model, isNull)) continue;
    g = {true, path == main.string(), model.silver, -1};
    return g;
  }
  return g;
}

LastGood StatsOnDisk(const fs::path& main) {
  LastGood g;
  for (const std::string& path : {main.string(), main.string() + ".bak"}) {
    if (!fs::is_regular_file(path) || !SaveManager::CheckSaveFile(path)) continue;
    StatsSaveFile model;
    bool isNull = false;
    if (!saves::ReadDocument(*SimpleEncryptor::Decrypt(ReadFile(path)), model, isNull)) continue;
    g = {true, path == main.string(), -1, model.stats["kills"].value};
    return g;
  }
  return g;
}

struct DamageRow {
  const char* name;
  std::function<void(DamagedDataFolder&)> damage;
  bool progressionSound;  // the main progression file still loads after the damage
  bool statsSound;
};

std::string EncryptedJson(const std::string& json) {
  return *SimpleEncryptor::Encrypt(json);
}

const DamageRow kDamageRows[] = {
    {"nothing damaged", [](DamagedDataFolder&) {}, true, true},
    {"progression an encrypted empty object",
     [](DamagedDataFolder& t) { WriteFile(t.Progression("0"), EncryptedJson("{}")); }, false, true},
    {"progression silver -5",
     [](DamagedDataFolder& t) {
       WriteFile(t.Progression("0"), EncryptedJson("{\"silver\": -5, \"gold\": 1}"));
     },
     false, true},
    {"stats kills -1e30",
     [](DamagedDataFolder& t) {
       WriteFile(t.Stats("0"),
                 EncryptedJson("{\"stats\": {\"kills\": {\"name\": \"kills\", \"value\": -1e30}}}"));
     },
     true, false},
    {"config 30 MB of blanks then an empty object",
     [](DamagedDataFolder& t) { WriteFile(t.Config(), std::string(30u << 20, ' ') + "{}"); }, true, true},
    {"config truncated",
     [](DamagedDataFolder& t) {
       const std::string text = ReadFile(t.Config());
       WriteFile(t.Config(), text.substr(0, text.size() / 2));
     },
     true, true},
    {"progression truncated",
     [](DamagedDataFolder& t) {
       const std::string text = ReadFile(t.Progression("0"));
       WriteFile(t.Progression("0"), text.substr(0, text.size() / 2));
     },
     false, true},
    {"progression garbage", [](DamagedDataFolder& t) { WriteFile(t.Progression("0"), "%%% not a save %%%"); },
     false, true},
    {"progression under another key",
     [](DamagedDataFolder& t) {
       engine::KeyPair other;
       other.key = engine::SecretBytes(std::vector<uint8_t>(32, 7));
       other.iv = engine::SecretBytes(std::vector<uint8_t>(16, 9));
       WriteFile(t.Progression("0"), *engine::EncryptText(other, "{\"silver\": 1}"));
     },
     false, true},
    {"progression empty", [](DamagedDataFolder& t) { WriteFile(t.Progression("0"), ""); }, false, true},
    {"a folder in place of progression",
     [](DamagedDataFolder& t) {
       fs::remove(t.Progression("0"));
       fs::create_directories(t.Progression("0").string() + "/inside");
     },
     false, true},
    {"a folder in place of the progression backup",
     [](DamagedDataFolder& t) {
       fs::remove(t.Progression("0").string() + ".bak");
       fs::create_directories(t.Progression("0").string() + ".bak/inside");
     },
     true, true},
    {"a folder in place of the progression temporary file",
     [](DamagedDataFolder& t) { fs::create_directories(t.Progression("0").string() + ".tmp/inside"); }, true,
     true},
};

class DamagedFolderRuns : public DamagedDataFolder, public ::testing::WithParamInterface<std::size_t> {
 public:
  // A seeded test run that fights for a while, then quits (the quit save runs).
  int StartRun() {
    const std::string command = "ALSOFT_DRIVERS=null '" + program +
                                "' --headless --frames 1500 --seed 77 --test-run Forest --data-dir '" +
                                dir.path() + "' >'" + dir.path() + "/out.txt' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Every damaged folder through a test run and a plain start: the last good version of each file
// is never lost, and a sound progression (and sound statistics) take the run's silver and kills.
// The first row, undamaged, is the run's own measure of what it earns.
TEST_P(DamagedFolderRuns, NoGoodCopyIsLostAndARunsEarningsAreSaved) {
  const DamageRow& row = kDamageRows[GetParam()];
  SCOPED_TRACE(row.name);
  Played("0");
  row.damage(*this);
  const LastGood progressionBefore = ProgressionOnDisk(Progression("0"));
  const LastGood statsBefore = StatsOnDisk(Stats("0"));
  ASSERT_TRUE(progressionBefore.found);
  ASSERT_TRUE(statsBefore.found);

  auto bytes = [](const fs::path& path) {
    return fs::is_regular_file(path) ? ReadFile(path) : std::string("<none>");
  };
  const fs::path progressionBak = Progression("0").string() + ".bak";
  const fs::path statsBak = Stats("0").string() + ".bak";
  const std::string statsMainBefore = bytes(Stats("0"));
  ASSERT_EQ(StartRun(), 0) << ReadFile(fs::path(dir.path()) / "out.txt");
  const std::string progressionAfterRunBytes = bytes(Progression("0"));
  const std::string progressionBakAfterRun = bytes(progressionBak);
  const std::string statsBakAfterRun = bytes(statsBak);
  const std::string runOutput = ReadFile(fs::path(dir.path()) / "out.txt");
  const LastGood progressionAfterRun = ProgressionOnDisk(Progression("0"));
  const LastGood statsAfterRun = StatsOnDisk(Stats("0"));
  ASSERT_EQ(Start(), 0) << ReadFile(fs::path(dir.path()) / "out.txt");
  const LastGood progressionAfter = ProgressionOnDisk(Progression("0"));
  const LastGood statsAfter = StatsOnDisk(Stats("0"));

  // Nothing good is lost: the last good version is still there, or a newer one.
  ASSERT_TRUE(progressionAfter.found);
  ASSERT_TRUE(statsAfter.found);
  EXPECT_GE(progressionAfter.silver, progressionBefore.silver);
  EXPECT_GE(statsAfter.kills, statsBefore.kills);
  // The plain start after the run changes nothing the run saved.
  EXPECT_EQ(progressionAfter.silver, progressionAfterRun.silver);
  EXPECT_EQ(statsAfter.kills, statsAfterRun.kills);

  // A start that changes nothing writes nothing: each backup still holds the version before the
  // last change, never a copy of its main file.
  EXPECT_EQ(bytes(Progression("0")), progressionAfterRunBytes);
  EXPECT_EQ(bytes(progressionBak), progressionBakAfterRun);
  EXPECT_EQ(bytes(statsBak), statsBakAfterRun);
  if (row.progressionSound && fs::is_regular_file(progressionBak)) {
    EXPECT_NE(bytes(progressionBak), bytes(Progression("0")));
    EXPECT_TRUE(SaveManager::CheckSaveFile(progressionBak.string()));
  }
  if (row.statsSound) {
    ASSERT_NE(bytes(Stats("0")), statsMainBefore);
    EXPECT_NE(bytes(statsBak), bytes(Stats("0")));
    EXPECT_TRUE(statsAfterRun.inMain);
    EXPECT_GT(statsAfterRun.kills, statsBefore.kills) << "the run's kills were not saved\n" << runOutput;
  } else {
    EXPECT_EQ(statsAfterRun.kills, statsBefore.kills);
    EXPECT_NE(runOutput.find("saving is off for this run: " + Stats("0").string() + ": "), std::string::npos)
        << runOutput;
  }
  if (row.progressionSound) {
    EXPECT_TRUE(progressionAfterRun.inMain);
    EXPECT_GE(progressionAfterRun.silver, progressionBefore.silver);
  } else {
    // Saving is off for the damaged file, said at the start and again at quit.
    const std::string line = "saving is off for this run: " + Progression("0").string() + ": ";
    const std::size_t first = runOutput.find(line);
    ASSERT_NE(first, std::string::npos) << runOutput;
    EXPECT_NE(runOutput.find(line, first + 1), std::string::npos) << "not said again at quit\n" << runOutput;
    EXPECT_EQ(progressionAfterRun.silver, progressionBefore.silver);
  }
  // Nothing unexpected beside the saves: only the kept-aside and stuck names the damage explains.
  for (const auto& entry : fs::recursive_directory_iterator(Saves())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".damaged-") != std::string::npos)
      EXPECT_TRUE(name.starts_with("config.json.damaged-")) << name;
    if (name.find(".stuck-") != std::string::npos)
      EXPECT_TRUE(name.starts_with("progression.json.tmp.stuck-")) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedFolderRuns, ::testing::Range<std::size_t>(0, std::size(kDamageRows)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = kDamageRows[info.param].name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
