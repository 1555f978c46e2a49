// Hand-damaged data folders, each started twice with the real program: the player's gold, kills
// and volume must come through both starts as they were before the damage.
#include <gtest/gtest.h>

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
#include "progression/saves/progression_save_file.h"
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
      EXPECT_EQ(now.volume, before.volume);
      // Nothing written holds a number the next start would refuse.
      for (const auto& entry : fs::recursive_directory_iterator(Saves()))
        if (entry.is_regular_file()) EXPECT_EQ(ReadFile(entry.path()).find("Infinity"), std::string::npos) << entry.path();
    }
    // No second, empty account appeared beside the player's.
    if (row.account != "0") EXPECT_FALSE(fs::exists(Stats("0"))) << "a new account 0 was started";
  }
}

}  // namespace
