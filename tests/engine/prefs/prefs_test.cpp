/*
 * Exercises saved preferences end to end on real files in temporary folders, through PrefsStore,
 * PlayerPrefs and SharedPreferences. Persistence is proved by saving and then reading through a
 * second store, or after Reset or ResetAll has dropped what was held in memory. App folders, the
 * installed file system and log listeners are shared by the whole process, so tests that swap them
 * put the earlier state back. Defaults passed to getters are mostly chosen to differ from the
 * stored value, so a lost key shows up as a wrong result.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/io.h"
#include "engine/log/log.h"
#include "support/temp_folder.h"

namespace {

using engine::PosixFileSystem;
using engine::PrefsStore;
using engine::SharedPreferences;
using testsupport::TempFolder;

// Collects warnings for one test.
class Warnings {
 public:
  // The listener captures this, so the object must stay at one address while registered. The
  // destructor body unregisters it before lines is destroyed, so no callback can reach a dead
  // vector.
  Warnings() {
    id_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view m) {
      if (level == engine::LogLevel::Warning) lines.emplace_back(m);
    });
  }
  ~Warnings() { engine::Log::RemoveListener(id_); }
  std::vector<std::string> lines;

 private:
  engine::Log::ListenerId id_;
};

// Any read error gives "<missing>", which keeps an unreadable or absent file distinct from an
// empty one.
std::string Read(const std::string& path) {
  PosixFileSystem fs;
  auto r = fs.ReadAll(path);
  return r ? *r : "<missing>";
}

TEST(Prefs, RoundTripKeepsTypesAndExactValues) {
  TempFolder dir;
  const std::string path = dir / "files/prefs.json";
  {
    // The inner scope ends this store before the second one opens, so the values checked below
    // come from disk.
    PrefsStore s;
    s.Open(path);
    s.SetInt("zero", 0);
    s.SetInt("min", std::numeric_limits<int32_t>::min());
    s.SetInt("max", std::numeric_limits<int32_t>::max());
    s.SetFloat("tenth", 0.1f);
    s.SetFloat("tiny", 1e-5f);
    s.SetFloat("two", 2.0f);
    // JSON has no number literal for NaN or infinity, so both need a special form in the file. The
    // string "NaN" stored below checks that this form is not confused with ordinary text.
    s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("-inf", -std::numeric_limits<float>::infinity());
    s.SetString("empty", "");
    s.SetString("NaN text", "NaN");
    s.SetString("tricky \"key\"\n", "line\nbreak \\ \"quote\" ñ \xF0\x9F\x98\x80");
    s.SetString("number text", "12");
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(s.dirty());
  }
  PrefsStore s;
  s.Open(path);
  // The default 9 differs from the stored 0, so a dropped zero would be noticed.
  EXPECT_EQ(s.GetInt("zero", 9), 0);
  EXPECT_EQ(s.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s.GetInt("max"), std::numeric_limits<int32_t>::max());
  // Compared exactly, not within a tolerance: the written text must carry enough digits to give
  // back the same float.
  EXPECT_EQ(s.GetFloat("tenth"), 0.1f);
  EXPECT_EQ(s.GetFloat("tiny"), 1e-5f);
  EXPECT_EQ(s.GetFloat("two"), 2.0f);
  EXPECT_EQ(s.GetInt("two", -1), -1) << "a float that looks whole stays a float";
  // NaN never equals itself, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
  EXPECT_EQ(s.GetFloat("-inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(s.HasKey("empty"));
  EXPECT_EQ(s.GetString("empty", "dflt"), "");
  EXPECT_EQ(s.GetString("NaN text"), "NaN");
  EXPECT_EQ(s.GetFloat("NaN text", 3.0f), 3.0f) << "the text \"NaN\" is not a float";
  EXPECT_EQ(s.GetString("tricky \"key\"\n"), "line\nbreak \\ \"quote\" ñ \xF0\x9F\x98\x80");
  EXPECT_EQ(s.GetInt("number text", -1), -1);
  EXPECT_FALSE(s.dirty()) << "loading is not a change";
}

TEST(Prefs, AbsentOrOtherTypeGivesTheDefault) {
  // No Open call: set, get and delete work in memory without a file behind them.
  PrefsStore s;
  s.SetInt("i", 5);
  s.SetFloat("f", 1.5f);
  s.SetString("s", "text");
  struct Row {
    const char* key;
    int32_t asInt;
    float asFloat;
    const char* asString;
  };
  // A type mismatch acts like a missing key, with no conversion. Key "f" holds 1.5f, so GetInt
  // returns the default -1, not 1.
  const Row rows[] = {
      {"i", 5, -1.0f, "dflt"},
      {"f", -1, 1.5f, "dflt"},
      {"s", -1, -1.0f, "text"},
      {"missing", -1, -1.0f, "dflt"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(s.GetInt(r.key, -1), r.asInt);
    EXPECT_EQ(s.GetFloat(r.key, -1.0f), r.asFloat);
    EXPECT_EQ(s.GetString(r.key, "dflt"), r.asString);
  }
  EXPECT_EQ(s.GetInt("missing"), 0);
  EXPECT_EQ(s.GetString("missing"), "");
  s.SetString("i", "now text");
  EXPECT_EQ(s.GetInt("i", -1), -1) << "setting another type replaces the value";
  s.DeleteKey("i");
  EXPECT_FALSE(s.HasKey("i"));
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("f"));
}

TEST(Prefs, WritesOnlyWhenChangedAndSurvivesFailedSaves) {
  TempFolder dir;
  const std::string path = dir / "prefs.json";
  Warnings warnings;
  PrefsStore s;
  s.Open(path);
  // Flushing with nothing to write counts as success.
  ASSERT_TRUE(s.FlushIfDirty());
  EXPECT_EQ(Read(path), "<missing>") << "nothing changed, nothing written";

  s.SetInt("volume", 3);
  ASSERT_TRUE(s.FlushIfDirty());
  const std::string saved = Read(path);
  EXPECT_NE(saved.find("\"volume\": 3"), std::string::npos) << saved;

  s.SetInt("volume", 4);
  // The injected failure lasts until FailSaves(0) below, covering every attempt in between.
  s.FailSaves(-1);
  EXPECT_FALSE(s.FlushIfDirty());
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(Read(path), saved) << "a failed save leaves the file as it was";
  // False here means the change is still unsaved, not that another write was tried.
  EXPECT_FALSE(s.FlushIfDirty()) << "no retry every frame";
  EXPECT_FALSE(s.Save());
  s.SetInt("volume", 5);
  EXPECT_FALSE(s.FlushIfDirty()) << "a change tries again";
  EXPECT_EQ(warnings.lines.size(), 1u) << "one warning per failing streak";

  s.FailSaves(0);
  ASSERT_TRUE(s.Save());
  EXPECT_FALSE(s.dirty());
  PrefsStore again;
  again.Open(path);
  EXPECT_EQ(again.GetInt("volume"), 5);

  // A failure from the file system itself is handled the same way.
  engine::PosixFileSystem real;
  // Locals are destroyed in reverse order, so the scope ends before the two file systems it relies
  // on. Read builds its own PosixFileSystem and is not touched by the injected fault.
  engine::FaultyFileSystem faulty(real);
  engine::ScopedFileSystem scope(faulty);
  faulty.FailKind(engine::FsOp::Rename, ENOSPC);
  s.SetInt("volume", 6);
  auto failed = s.Save();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, ENOSPC);
  // The rename is what replaces the old file, so when it fails disk keeps 5 while 6 exists only in
  // memory. The temporary file must be gone too.
  EXPECT_NE(Read(path).find("\"volume\": 5"), std::string::npos);
  EXPECT_FALSE(real.Exists(path + ".tmp"));
}

TEST(Prefs, DamagedFileIsLoggedAndTreatedAsEmpty) {
  // Each text is bad in its own way: wrong syntax, root, section or value type, a repeated
  // section, a cut-off or empty file. 99999999999 is a whole number but exceeds the int32_t
  // maximum of 2147483647.
  const char* files[] = {
      "not json at all",
      "[1, 2]",
      "{\"ints\": {\"a\": 1.5}}",
      "{\"ints\": {\"a\": 99999999999}}",
      "{\"floats\": {\"a\": \"abc\"}}",
      "{\"strings\": {\"a\": 3}}",
      "{\"ints\": [1]}",
      "{\"ints\": {\"a\": 1}, \"ints\": {\"b\": 2}}",
      "{\"ints\": {\"a\": 1",
      "",
      "null",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    PosixFileSystem fs;
    ASSERT_TRUE(fs.WriteAll(path, text));
    Warnings warnings;
    PrefsStore s;
    s.Open(path);
    // Loading is all or nothing. With the repeated "ints" section, neither "a" from the first nor
    // "b" from the second is kept.
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_FALSE(s.HasKey("b"));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find(path), std::string::npos) << warnings.lines[0];
    s.SetInt("a", 1);
    ASSERT_TRUE(s.Save()) << "a damaged file is replaced by the next save";
    PrefsStore again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("a"), 1);
  }
  // Unknown sections are not damage: a newer build may add one.
  TempFolder dir;
  PosixFileSystem fs;
  // The leading bytes EF BB BF are the UTF-8 byte order mark, which loading must skip.
  ASSERT_TRUE(fs.WriteAll(dir / "prefs.json", "\xEF\xBB\xBF{\"ints\": {\"a\": 7}, \"longs\": {\"x\": 1}}"));
  Warnings warnings;
  PrefsStore s;
  s.Open(dir / "prefs.json");
  EXPECT_EQ(s.GetInt("a"), 7);
  EXPECT_TRUE(warnings.lines.empty());
}

TEST(Prefs, PlayerPrefsLivesInTheFilesFolder) {
  TempFolder dir;
  auto folders = engine::PrepareAppFolders(dir / "data");
  ASSERT_TRUE(folders);
  const auto saved = engine::CurrentAppFolders();
  engine::SetAppFolders(*folders);
  // Reset follows the folder switch so that values held from earlier folders are not carried into
  // the new one.
  engine::PlayerPrefs::Reset();
  engine::PlayerPrefs::SetString("quillrun.android.gamepad.Jump", "ButtonSouth");
  ASSERT_TRUE(engine::PlayerPrefs::FlushIfDirty());
  EXPECT_NE(Read(folders->files + "/prefs.json").find("ButtonSouth"), std::string::npos);
  engine::PlayerPrefs::Reset();
  EXPECT_EQ(engine::PlayerPrefs::GetString("quillrun.android.gamepad.Jump"), "ButtonSouth");
  engine::PlayerPrefs::Reset();
  engine::SetAppFolders(saved);
}

class SharedPrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::CurrentAppFolders();
    auto f = engine::PrepareAppFolders(dir_ / "data");
    ASSERT_TRUE(f);
    folders_ = *f;
    engine::SetAppFolders(folders_);
    // Objects are kept per name, so any opened under the previous folders must be dropped before a
    // test asks for the same name.
    SharedPreferences::ResetAll();
  }
  void TearDown() override {
    SharedPreferences::ResetAll();
    engine::SetAppFolders(saved_);
  }
  // The reference outlives the local result because the object is kept elsewhere. Tests call this
  // again after ResetAll instead of reusing an old reference.
  SharedPreferences& Store(std::string_view name = "quillrun_mod_state") {
    auto s = SharedPreferences::Open(name);
    EXPECT_TRUE(s) << s.message();
    return **s;
  }
  TempFolder dir_;
  engine::AppFolders folders_, saved_;
};

TEST_F(SharedPrefsTest, CommitPersistsUnderSharedPrefs) {
  SharedPreferences& s = Store();
  // Asking with both defaults proves the key is absent: a stored value would give the same answer
  // twice.
  EXPECT_FALSE(s.getBoolean("rogue", false));
  EXPECT_TRUE(s.getBoolean("rogue", true));
  EXPECT_TRUE(s.edit().putBoolean("rogue", true).putBoolean("knight", false).commit());
  EXPECT_EQ(s.path(), folders_.files + "/shared_prefs/quillrun_mod_state.json");
  EXPECT_EQ(&Store(), &s) << "one object per name";

  SharedPreferences::ResetAll();
  SharedPreferences& again = Store();
  EXPECT_TRUE(again.getBoolean("rogue", false));
  EXPECT_TRUE(again.contains("knight"));
  EXPECT_FALSE(again.getBoolean("knight", true));
  EXPECT_TRUE(again.edit().remove("rogue").commit());
  EXPECT_FALSE(again.contains("rogue"));
  EXPECT_TRUE(again.edit().putBoolean("x", true).clear().commit());
  EXPECT_TRUE(again.getBoolean("x", false)) << "clear runs before the puts of the same edit";
  EXPECT_FALSE(again.contains("knight"));
}

TEST_F(SharedPrefsTest, InjectedFalseCommit) {
  SharedPreferences& s = Store();
  ASSERT_TRUE(s.edit().putBoolean("rogue", true).commit());
  const std::string before = Read(s.path());
  s.FailCommits(1);
  EXPECT_FALSE(s.edit().putBoolean("rogue", false).commit());
  EXPECT_FALSE(s.getBoolean("rogue", true)) << "memory holds the edit, as on the platform";
  EXPECT_EQ(Read(s.path()), before);
  // This edit touches only "other", yet it also writes the earlier rogue=false that was left in
  // memory. The reload below therefore finds false, although the failed commit left true on disk.
  EXPECT_TRUE(s.edit().putBoolean("other", true).commit()) << "only one commit was made to fail";
  SharedPreferences::ResetAll();
  EXPECT_FALSE(Store().getBoolean("rogue", true));
}

TEST_F(SharedPrefsTest, NamesAndDamagedFiles) {
  for (const char* bad : {"", "a/b", "..", "../x", "."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(SharedPreferences::Open(bad));
  }
  PosixFileSystem fs;
  ASSERT_TRUE(fs.CreateDirectories(folders_.files + "/shared_prefs"));
  ASSERT_TRUE(fs.WriteAll(folders_.files + "/shared_prefs/broken.json", "{\"a\": tru"));
  // Here only the bad entry is dropped: "a" loads while the number under "b" is skipped.
  // PrefsStore, by contrast, rejects the whole file.
  ASSERT_TRUE(fs.WriteAll(folders_.files + "/shared_prefs/mixed.json", "{\"a\": true, \"b\": 1}"));
  Warnings warnings;
  EXPECT_FALSE(Store("broken").contains("a"));
  EXPECT_TRUE(Store("mixed").getBoolean("a", false));
  EXPECT_FALSE(Store("mixed").contains("b"));
  // One warning comes from each file. "mixed" is requested twice, but the second request gets the
  // object already loaded and does not parse again.
  EXPECT_EQ(warnings.lines.size(), 2u);
}

}  // namespace
