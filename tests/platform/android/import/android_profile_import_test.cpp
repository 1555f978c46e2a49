// The launcher's queued profile archive: what a bad archive or account folder is told, what a good
// one leaves behind, the queue files' housekeeping, the repair of a cut-short swap, and a stop or a
// failure at every file operation of an import.
#include "platform/android/import/android_profile_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/text/text.h"
#include "platform/android/import/android_profile_archive.h"
#include "progression/saves/saves_fixture.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using savetest::ReadFile;
using savetest::Snapshot;
using savetest::StoredProgression;
using savetest::StoredStats;
using savetest::WriteFile;
using testsupport::StoredZipEntry;
using testsupport::ZipEntrySpec;

// The two amounts differ, so the silver read back from a file or from the save manager tells which
// of the two profiles is in place.
constexpr int32_t kOldSilver = 11;
constexpr int32_t kNewSilver = 222;

// The stored (encrypted) form of a progression document edited as JSON.
std::string StoredProgressionWith(const std::function<void(engine::json::Value&)>& edit) {
  ProgressionSaveFile p;
  engine::json::Value doc = p.ToJson();
  edit(doc);
  return savetest::Encrypted(engine::json::WriteSave(doc));
}

// Runs the import on real files under the test's temp folder, while the platform bridge singleton
// records what the launcher is told. A test usually writes a queue file, calls Prepare, then
// compares three things: the files on disk, the logged lines and the list of launcher calls.
class ProfileImportTest : public savetest::SavesTest {
 protected:
  // The base class goes first, because the folders handed to the bridge are built from paths it
  // sets up. The package name has to be the importer's own, or Prepare leaves the queue alone.
  void SetUp() override {
    SavesTest::SetUp();
    bridge().Reset();
    bridge().SetPackageName(AndroidProfileImport::Package);
    bridge().SetFolders(Files(), CacheDir());
    fs::create_directories(CacheDir());
    // The listener captures this fixture, so it must be removed before the fixture goes away;
    // TearDown does that as its first step.
    infoListener = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
      if (level == engine::LogLevel::Info) infos.emplace_back(message);
    });
  }
  void TearDown() override {
    engine::Log::RemoveListener(infoListener);
    // The bridge is one instance for the whole process, so a package name, a planned failure or a
    // recorded call left here would reach the next test.
    bridge().Reset();
    SavesTest::TearDown();
  }

  static engine::PlatformBridge& bridge() { return engine::PlatformBridge::Instance(); }
  std::string CacheDir() const { return temp.path() + "/cache"; }
  std::string Pending() const { return Files() + "/" + AndroidProfileImport::PendingName; }
  std::string Working() const { return Files() + "/" + AndroidProfileImport::WorkingName; }
  std::string CachePending() const { return CacheDir() + "/" + AndroidProfileImport::PendingName; }
  std::string CacheWorking() const { return CacheDir() + "/" + AndroidProfileImport::WorkingName; }

  // The player's account "0" as an earlier start left it: a profile, its backups, a file of its own
  // and a subfolder.
  void MakeOldAccount() {
    WriteFile(ProgressionPath(), StoredProgression(kOldSilver));
    WriteFile(ProgressionPath() + ".bak", StoredProgression(kOldSilver));
    WriteFile(StatsPath(), StoredStats(1));
    WriteFile(StatsPath() + ".bak", StoredStats(1));
    WriteFile(Account() + "/controller_config.json", "{\"pad\": 1}");
    WriteFile(Account() + "/notes/today.txt", "kept");
  }

  engine::Status Prepare(bool allowImport = true, const std::string& account = "0") {
    return AndroidProfileImport::Prepare(Cloud(), account, allowImport);
  }

  // Names directly inside the cloud folder that start with the prefix, in no fixed order. A
  // missing folder gives an empty list, as the directory iterator would throw on it.
  std::vector<std::string> Entries(const std::string& prefix) const {
    std::vector<std::string> names;
    if (!fs::exists(Cloud())) return names;
    for (const auto& e : fs::directory_iterator(Cloud()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
    return names;
  }

  // The account folder's files relative to it, to compare folders at different places.
  static std::map<std::string, std::string> Relative(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& [path, bytes] : Snapshot(folder)) out[fs::relative(path, folder).string()] = bytes;
    return out;
  }

  // Matches a whole logged line, not a part of it, so the wording after the colon of a failure
  // message is checked too.
  bool Said(const std::vector<std::string>& lines, const std::string& text) const {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }

  // The silver the save manager loads from the account folder now, in a new process's way.
  int32_t LoadedSilver() {
    manager.reset();
    SaveManager::loaded = false;
    NewManager();
    std::string r, p;
    EXPECT_TRUE(manager->Load(0, false, r, p)) << r;
    const int32_t silver = manager->progression ? manager->progression->silver : -1;
    // Cleared again afterwards, so a second call or a later Prepare in the same test does not run
    // beside a manager holding the old state.
    manager.reset();
    SaveManager::loaded = false;
    return silver;
  }

  std::vector<std::string> infos;
  engine::Log::ListenerId infoListener = 0;
};

// One refused archive and the text its warning must end with. When `expected` is set it wins over
// `message` and gets the same bytes the import will see. The bytes come from a function, so each
// archive is built only when its row is reached.
struct BadArchive {
  const char* what;
  std::function<std::string()> bytes;
  std::string message;  // empty: the reader's or decoder's own, from `expected`
  std::function<std::string(const std::string& bytes)> expected = {};
};

// Valid stored content chosen by name: a name containing "progression" gets the new progression,
// and anything else gets stats.
std::string Good(const std::string& name) {
  return name.find("progression") != std::string::npos ? StoredProgression(kNewSilver) : StoredStats(2);
}

TEST_F(ProfileImportTest, ABadArchiveLeavesTheAccountAsItWasAndIsReportedFailed) {
  const std::string mib8 = std::string(8 << 20, 'a');
  const std::vector<BadArchive> rows = {
      {"a stream of 16 MiB + 1",
       [] {
         // Begins as a good archive and is padded with zero bytes to one byte past the limit, so
         // the refusal is about the size of the stream.
         std::string zip = savetest::ProfileZip(kNewSilver);
         zip.resize(AndroidProfileArchive::ZipLimit + 1, '\0');
         return zip;
       },
       "Invalid profile ZIP"},
      {"129 entries, folders counted",
       [] {
         std::vector<ZipEntrySpec> e = {{"progression.json", Good("progression")},
                                        {"stats.json", Good("stats")}};
         // The folder entry is what tips the count: 2 profile files + 1 folder + 126 extras = 129.
         // If folders were not counted this would be 128, which the end of the test shows to be
         // accepted.
         e.push_back({"extra/", "", ZipEntrySpec::Kind::Directory});
         for (int i = 0; i < 126; ++i) e.push_back({engine::Format("extra/{0}.txt", i), "x"});
         return testsupport::WriteZip(e);
       },
       "Too many archive entries"},
      {"not a ZIP", [] { return std::string("this is not an archive at all, only text"); }, "",
       [](const std::string& bytes) {
         // Asks the ZIP reader itself for the message, so a change in its wording does not break
         // the row. If the reader ever accepted these bytes, the word "opened" would be looked for
         // in the warning and the row would fail.
         engine::MemoryInputStream in(bytes);
         auto r = engine::ZipReader::Open(in);
         return r ? std::string("opened") : r.message();
       }},
      {"a ZIP cut short",
       [] {
         std::string zip = savetest::ProfileZip(kNewSilver);
         // A ZIP is found through the end record at its tail, which is 22 bytes long without a
         // comment. Cutting 30 bytes removes that record and some of the directory before it.
         return zip.substr(0, zip.size() - 30);
       },
       "",
       [](const std::string& bytes) {
         engine::MemoryInputStream in(bytes);
         auto r = engine::ZipReader::Open(in);
         return r ? std::string("opened") : r.message();
       }},
      {"files in different folders",
       [] {
         // Each file is good and present once; only their parents differ, "a" and "b". The pair
         // has to come from one folder, so that two halves of different profiles are not joined.
         return testsupport::WriteZip(
             {{"a/progression.json", Good("progression")}, {"b/stats.json", Good("stats")}});
       },
       "Profile files are from different folders"},
      {"two progression.json",
       [] {
         return testsupport::WriteStoredZip({{"progression.json", Good("progression")},
                                             {"progression.json", Good("progression")},
                                             {"stats.json", Good("stats")}});
       },
       "Duplicate progression"},
      {"two stats.json",
       [] {
         // The two stats entries stand on either side of the progression, so the duplicate is not
         // simply the entry that follows the first one.
         return testsupport::WriteStoredZip({{"stats.json", Good("stats")},
                                             {"progression.json", Good("progression")},
                                             {"stats.json", Good("stats")}});
       },
       "Duplicate stats"},
      {"no stats.json",
       [] {
         return testsupport::WriteZip({{"progression.json", Good("progression")}});
       },
       "Profile ZIP needs progression.json and stats.json"},
      {"an empty progression.json",
       [] {
         // The lower end of the size check: a file that is present but has no bytes gets the same
         // message as one that is too big.
         return testsupport::WriteZip({{"progression.json", ""}, {"stats.json", Good("stats")}});
       },
       "Invalid profile file size"},
      {"a declared size of 8 MiB + 1",
       [] {
         // Only the declared size is over the limit; the data is a small, good progression. The
         // refusal therefore rests on the header and comes without 8 MiB having to be read.
         return testsupport::WriteStoredZip(
             {{"progression.json", Good("progression"), AndroidProfileArchive::FileLimit + 1},
              {"stats.json", Good("stats")}});
       },
       "Invalid profile file size"},
      {"a declared size above the data",
       [] {
         const std::string p = Good("progression");
         // The header promises 100 bytes more than the entry holds. The expected text comes from
         // ReadArchive on the same bytes, so this row checks that its message reaches the warning
         // unchanged and that the account stays as it was, not the wording.
         return testsupport::WriteStoredZip(
             {{"progression.json", p, static_cast<uint32_t>(p.size() + 100)}, {"stats.json", Good("stats")}});
       },
       "",
       // Ours ("Truncated profile file") or the reader's, which finds the lie first.
       [](const std::string& bytes) {
         engine::MemoryInputStream in(bytes);
         auto r = AndroidProfileArchive::ReadArchive(&in);
         return r ? std::string("read") : r.message();
       }},
      {"bad UTF-8",
       [] {
         // The bytes 0xFF and 0xFE never occur in valid UTF-8. The strict decoder is asked for its
         // message on the same four bytes, which ties the row to the decoder and not to a copied
         // text.
         return testsupport::WriteZip({{"progression.json", "ab\xff\xfe"}, {"stats.json", Good("stats")}});
       },
       "", [](const std::string&) { return engine::DecodeUtf8Strict("ab\xff\xfe").message(); }},
      {"plain JSON",
       [] {
         ProgressionSaveFile p;
         // The JSON is a valid default progression, but it was never encrypted, so it fails at
         // decoding, before its fields are looked at.
         return testsupport::WriteZip(
             {{"progression.json", engine::json::WriteSave(p.ToJson())}, {"stats.json", Good("stats")}});
       },
       "Profile could not be decoded"},
      {"no silver",
       [] {
         return testsupport::WriteZip({{"progression.json", StoredProgressionWith([](engine::json::Value& d) {
                                          // Copies every member but silver into a new object and
                                          // assigns it back only after the loop, since the members
                                          // of the old object are being walked until then.
                                          engine::json::Value out = engine::json::Value::Object();
                                          for (const auto& [k, v] : d.Members())
                                            if (k != "silver") out.Set(k, v);
                                          d = out;
                                        })},
                                       {"stats.json", Good("stats")}});
       },
       "Missing required profile fields"},
      {"silver 1.5",
       [] {
         return testsupport::WriteZip({{"progression.json", StoredProgressionWith([](engine::json::Value& d) {
                                          // The field is there and is a number, but not a whole
                                          // one. It gets the same message as a missing field, so
                                          // it is not rounded to 1 or 2.
                                          d.Set("silver", engine::json::Value::Double(1.5));
                                        })},
                                       {"stats.json", Good("stats")}});
       },
       "Missing required profile fields"},
      {"achievements an object",
       [] {
         return testsupport::WriteZip({{"progression.json", StoredProgressionWith([](engine::json::Value& d) {
                                          // An object where another type is required also counts
                                          // as a missing field: the check looks at the type of the
                                          // value, not just at the key.
                                          d.Set("achievements", engine::json::Value::Object());
                                        })},
                                       {"stats.json", Good("stats")}});
       },
       "Missing required profile fields"},
      {"shopItems null",
       [] {
         return testsupport::WriteZip({{"progression.json", StoredProgressionWith([](engine::json::Value& d) {
                                          // A null here is told as a bad structure, unlike the
                                          // rows above, whose message speaks of missing fields.
                                          d.Set("shopItems", engine::json::Value::Null());
                                        })},
                                       {"stats.json", Good("stats")}});
       },
       "Invalid profile structure"},
  };
  std::vector<BadArchive> all = rows;
  // The names try a parent step, an absolute path, a backslash, a drive-like colon and a dot
  // segment. The entries around them form a complete profile, so one bad name has to spoil the
  // whole archive and not just be skipped. The lambda copies the name because it runs after the
  // loop variable is gone.
  for (std::string unsafe : {"../x", "/x", "a\\b", "c:x", "a/./b"})
    all.push_back({"an unsafe name beside good entries",
                   [unsafe] {
                     return testsupport::WriteStoredZip({{"progression.json", Good("progression")},
                                                         {unsafe, "x"},
                                                         {"stats.json", Good("stats")}});
                   },
                   "Unsafe archive path"});
  MakeOldAccount();
  // Taken from the cloud folder and not the account alone, so a stage or backup folder with files
  // left beside the account would show up as a difference.
  const auto before = Snapshot(Cloud());
  for (const BadArchive& row : all) {
    SCOPED_TRACE(row.what);
    const std::string bytes = row.bytes();
    const std::string message = row.expected ? row.expected(bytes) : row.message;
    // Guards the table itself: a reference function that returned no text would leave nothing
    // definite to compare the warning with.
    ASSERT_FALSE(message.empty());
    WriteFile(Pending(), bytes);
    warnings.clear();
    // Starts the record of launcher calls afresh for each row, so the exact comparison below
    // proves one failure notice per archive. Name and folders are set again after each reset.
    bridge().Reset();
    bridge().SetPackageName(AndroidProfileImport::Package);
    bridge().SetFolders(Files(), CacheDir());
    ASSERT_TRUE(Prepare()) << "a bad archive does not fail the load";
    EXPECT_TRUE(Said(warnings, "Launcher profile import failed: " + message))
        << (warnings.empty() ? "no warning" : warnings.back());
    EXPECT_EQ(Snapshot(Cloud()), before);
    EXPECT_FALSE(savetest::Exists(Working()));
    EXPECT_FALSE(savetest::Exists(Pending()));
    EXPECT_EQ(bridge().launcherCalls(), std::vector<std::string>{"showProfileImportResult(failed)"});
  }
  // 128 entries pass.
  std::vector<ZipEntrySpec> e = {{"progression.json", Good("progression")}, {"stats.json", Good("stats")}};
  // Adds 126 entries to the two profile files, which makes exactly 128, the largest count
  // accepted.
  for (int i = 0; i < 126; ++i) e.push_back({engine::Format("extra{0}.txt", i), "x"});
  WriteFile(Pending(), testsupport::WriteZip(e));
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(bridge().launcherCalls().back(), "showProfileImportResult(success)");
}

// Reads through a stream that counts what the reader took.
class CountingStream final : public engine::InputStream {
 public:
  explicit CountingStream(std::string bytes) : inner_(std::move(bytes)) {}
  // Counts the bytes really delivered, not the size asked for, and adds nothing when a read fails.
  engine::Result<std::size_t> Read(void* buffer, std::size_t size) override {
    auto n = inner_.Read(buffer, size);
    if (n) read += *n;
    return n;
  }
  // Seeking leaves the counter as it is, so bytes read twice count twice. The total measures the
  // reading done, not how far into the stream the reader got.
  engine::Status Seek(uint64_t position) override { return inner_.Seek(position); }
  uint64_t Position() const override { return inner_.Position(); }
  engine::Result<uint64_t> Length() override { return inner_.Length(); }
  uint64_t read = 0;

 private:
  engine::MemoryInputStream inner_;
};

TEST_F(ProfileImportTest, LyingLengthsNeverMakeTheReaderTakeMoreThanTheLimit) {
  const uint64_t limit = AndroidProfileArchive::FileLimit;
  // Holds three read buffers more than the file limit, so a reader that went by the data alone
  // would go past the limit.
  const std::string big(limit + 3 * AndroidProfileArchive::ReadBuffer, 'a');
  struct Row {
    const char* what;
    std::string data;
    uint32_t declared;
  };
  // The first row declares exactly the limit, which the check of the declared size lets through;
  // the excess can only be found while reading. The others lie by a wide margin or by 1000 bytes,
  // once in each direction.
  const Row rows[] = {
      {"declared 8 MiB, holding more", big, static_cast<uint32_t>(limit)},
      {"declared small, holding 8 MiB and more", big, 100},
      {"declared above what it holds", std::string(5000, 'b'), 6000},
      {"declared below what it holds", std::string(5000, 'b'), 4000},
  };
  const std::vector<std::string> allowed = {"Truncated profile file", "Profile file too large"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CountingStream in(
        testsupport::WriteStoredZip({{"progression.json", row.data, row.declared}, {"stats.json", "x"}}));
    auto texts = AndroidProfileArchive::ReadArchive(&in);
    ASSERT_FALSE(texts);
    const bool ours = std::find(allowed.begin(), allowed.end(), texts.message()) != allowed.end();
    // The reader may find the lie first: a CRC that does not match, or sizes that disagree.
    const bool readers = texts.message().find("CRC") != std::string::npos ||
                         texts.message().find("inconsistent") != std::string::npos;
    // Either side may refuse first, so both kinds of message count. What must hold in each row is
    // that the read fails and that the amount taken stays bounded.
    EXPECT_TRUE(ours || readers) << texts.message();
    // The directory and headers are read too: a few more small reads than the entry's own.
    EXPECT_LE(in.read, limit + AndroidProfileArchive::ReadBuffer + 4 * 65536) << texts.message();
  }
}

TEST_F(ProfileImportTest, AGoodArchiveReplacesTheProfileAndKeepsTheRestOfTheAccount) {
  MakeOldAccount();
  // Recorded before the import, as this is what the backup folder has to hold afterwards.
  const auto old = Relative(Account());
  const std::string progression = StoredProgression(kNewSilver), stats = StoredStats(5);
  // Beside unrelated entries, both in one subfolder.
  WriteFile(Pending(), testsupport::WriteZip({{"readme.txt", "hello"},
                                              {"profile/", "", ZipEntrySpec::Kind::Directory},
                                              {"profile/progression.json", progression},
                                              {"profile/stats.json", stats}}));
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(ReadFile(ProgressionPath()), progression);
  // The .bak files get the new bytes as well. If the old ones stayed, a later load from backups
  // would bring back silver 11 beside the imported profile.
  EXPECT_EQ(ReadFile(ProgressionPath() + ".bak"), progression);
  EXPECT_EQ(ReadFile(StatsPath()), stats);
  EXPECT_EQ(ReadFile(StatsPath() + ".bak"), stats);
  EXPECT_EQ(ReadFile(Account() + "/controller_config.json"), "{\"pad\": 1}");
  EXPECT_EQ(ReadFile(Account() + "/notes/today.txt"), "kept");
  const auto backups = Entries(".profile-backup-");
  // An ASSERT, because the next lines index the first element and an empty list would be read out
  // of bounds.
  ASSERT_EQ(backups.size(), 1u);
  // The name is built from a leading dot, the account ID and 32 lowercase hex digits, which lets
  // several backups of one account stand side by side.
  EXPECT_TRUE(std::regex_match(backups[0], std::regex(R"(\.profile-backup-0-[0-9a-f]{32})"))) << backups[0];
  // The backup is the complete old account, with its .bak files and the notes subfolder, not only
  // the two files that were replaced.
  EXPECT_EQ(Relative(Cloud() + "/" + backups[0]), old);
  // Neither the stage folder nor the set-aside account may outlive a successful import; a leftover
  // `previous` folder would be taken for a cut-short swap at the next start.
  EXPECT_TRUE(Entries(".profile-stage-").empty());
  EXPECT_TRUE(Entries(".profile-previous-").empty());
  EXPECT_FALSE(savetest::Exists(Pending()));
  EXPECT_FALSE(savetest::Exists(Working()));
  EXPECT_TRUE(Said(infos, "Launcher profile import succeeded"));
  EXPECT_EQ(bridge().launcherCalls(), std::vector<std::string>{"showProfileImportResult(success)"});
  // The save manager reads the imported profile, and so does the next start.
  EXPECT_EQ(LoadedSilver(), kNewSilver);
  EXPECT_EQ(LoadedSilver(), kNewSilver);
}

TEST_F(ProfileImportTest, WithoutAnAccountFolderTheImportMakesOneAndArchivesNothing) {
  engine::MemoryInputStream in(savetest::ProfileZip(kNewSilver));
  auto result = AndroidProfileArchive::Import(&in, Cloud(), "0");
  ASSERT_TRUE(result) << result.message();
  // The call succeeds and its value is an optional. Empty means that there was no old account to
  // archive, so callers must check it before use.
  EXPECT_FALSE(result->has_value());
  EXPECT_EQ(ReadFile(ProgressionPath()), StoredProgression(kNewSilver));
  EXPECT_TRUE(Entries(".profile-backup-").empty());
  EXPECT_EQ(LoadedSilver(), kNewSilver);
}

// Each row builds an account the import must refuse to copy, next to a good queued archive. The
// account then has to stay as it is, with no stage folder left, and the refusal is a warning while
// Prepare itself still succeeds.
TEST_F(ProfileImportTest, AnAccountFolderItCannotCopySafelyIsRefused) {
  struct Row {
    const char* what;
    std::function<void(const std::string& account)> make;
    std::string message;
  };
  const Row rows[] = {
      {"the folder a link",
       [this](const std::string& account) {
         // The link leads to a proper profile, so nothing but the link can be the reason for the
         // refusal.
         WriteFile(temp.path() + "/elsewhere/progression.json", StoredProgression(kOldSilver));
         fs::create_directory_symlink(temp.path() + "/elsewhere", account);
       },
       "Links in account directory are unsupported"},
      {"a link to a file inside",
       [this](const std::string& account) {
         WriteFile(account + "/progression.json", StoredProgression(kOldSilver));
         WriteFile(temp.path() + "/secret.txt", "s");
         fs::create_symlink(temp.path() + "/secret.txt", account + "/secret.txt");
       },
       "Account directory too large or contains a link"},
      {"a link to a folder inside",
       [this](const std::string& account) {
         WriteFile(account + "/progression.json", StoredProgression(kOldSilver));
         fs::create_directories(temp.path() + "/other");
         fs::create_directory_symlink(temp.path() + "/other", account + "/other");
       },
       "Links in account directory are unsupported"},
      {"a FIFO inside",
       [](const std::string& account) {
         fs::create_directories(account);
         // Opening a FIFO for reading normally blocks until a writer comes, so it has to be
         // recognised by its type before a copy tries to open it. The ASSERT leaves only this
         // lambda, not the test.
         ASSERT_EQ(::mkfifo((account + "/pipe").c_str(), 0644), 0);
       },
       "Account directory too large or contains a link"},
      {"513 items",
       [](const std::string& account) {
         // 500 files and 13 folders make 513 items, one over the limit, and only when folders are
         // counted along with files.
         for (int i = 0; i < 500; ++i) WriteFile(account + engine::Format("/f{0}", i), "x");
         for (int i = 0; i < 13; ++i) fs::create_directories(account + engine::Format("/d{0}", i));
       },
       "Account directory too large"},
      {"64 MiB + 1",
       [](const std::string& account) {
         WriteFile(account + "/a.bin", "x");
         WriteFile(account + "/b.bin", "y");
         // This file alone is exactly at the limit, and the one byte in a.bin takes the sum over
         // it. The row therefore tests the total and not the size of a single file.
         fs::resize_file(account + "/b.bin",
                         AndroidProfileArchive::ExistingLimit);  // sparse: nothing written
       },
       "Account directory too large or contains a link"},
      {"17 levels",
       [](const std::string& account) {
         std::string deep = account;
         // Seventeen nested folders below the account, one more than the depth that passes at the
         // end of this test.
         for (int i = 0; i < 17; ++i) deep += "/d";
         WriteFile(deep + "/f.txt", "deep");
       },
       "Account directory too deep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(Cloud());
    // Removing the cloud folder deletes a link but not what it points to, so the target outside
    // has to be cleared separately.
    fs::remove_all(temp.path() + "/elsewhere");
    // Only the parent is made. The account itself must not exist yet, because the first row puts a
    // link in its place.
    fs::create_directories(Cloud());
    row.make(Account());
    const auto before = Snapshot(Cloud());
    WriteFile(Pending(), savetest::ProfileZip(kNewSilver));
    warnings.clear();
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(Said(warnings, "Launcher profile import failed: " + row.message))
        << (warnings.empty() ? "no warning" : warnings.back());
    EXPECT_EQ(Snapshot(Cloud()), before);
    EXPECT_TRUE(Entries(".profile-stage-").empty());
    EXPECT_FALSE(savetest::Exists(Working()));
  }
  // 16 levels and 512 items are fine.
  fs::remove_all(Cloud());
  std::string deep = Account();
  for (int i = 0; i < 16; ++i) deep += "/d";
  WriteFile(deep + "/f.txt", "deep");
  // Meets both limits at once: 16 folders + 1 deep file + 495 files = 512 items, at a depth of 16.
  for (int i = 0; i < 495; ++i) WriteFile(Account() + engine::Format("/f{0}", i), "x");
  WriteFile(Pending(), savetest::ProfileZip(kNewSilver));
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(bridge().launcherCalls().back(), "showProfileImportResult(success)");
  // The deepest file is still there after the swap, so the copy went all the way down.
  EXPECT_EQ(ReadFile(deep + "/f.txt"), "deep");
}

// The steps build on each other: the account and queue files left by one are the start of the
// next. The archives carry different silver amounts, so the loaded value names the one that was
// imported.
TEST_F(ProfileImportTest, TheQueueFilesAreKeptInOrder) {
  // A cache pending file moves to the files folder and is imported.
  WriteFile(CachePending(), savetest::ProfileZip(kNewSilver));
  ASSERT_TRUE(Prepare());
  EXPECT_FALSE(savetest::Exists(CachePending()));
  EXPECT_EQ(bridge().launcherCalls(), std::vector<std::string>{"showProfileImportResult(success)"});
  EXPECT_EQ(LoadedSilver(), kNewSilver);

  // Pending in both folders: neither is taken.
  bridge().Reset();
  bridge().SetPackageName(AndroidProfileImport::Package);
  bridge().SetFolders(Files(), CacheDir());
  // With two candidates there is no telling which one the player meant, so neither may be used or
  // deleted, and the launcher is told of a failure.
  WriteFile(CachePending(), savetest::ProfileZip(1));
  WriteFile(Pending(), savetest::ProfileZip(2));
  ASSERT_TRUE(Prepare());
  EXPECT_TRUE(Said(warnings, "Conflicting queued profile ZIPs need launcher recovery"));
  EXPECT_EQ(bridge().launcherCalls(), std::vector<std::string>{"showProfileImportResult(failed)"});
  EXPECT_TRUE(savetest::Exists(CachePending()));
  EXPECT_TRUE(savetest::Exists(Pending()));
  // Ends the conflict by hand. The archive with silver 2 stays in the files folder and is the one
  // the next step imports.
  fs::remove(CachePending());

  // Working files in both: both reported interrupted and cleared, then the pending one imports.
  bridge().Reset();
  bridge().SetPackageName(AndroidProfileImport::Package);
  bridge().SetFolders(Files(), CacheDir());
  WriteFile(CacheWorking(), savetest::ProfileZip(3));
  WriteFile(Working(), savetest::ProfileZip(4));
  ASSERT_TRUE(Prepare());
  // The order matters: leftovers of an earlier process are reported first, one notice for each
  // file, and only then does the waiting archive get its turn.
  EXPECT_EQ(bridge().launcherCalls(), (std::vector<std::string>{"showProfileImportResult(interrupted)",
                                                                "showProfileImportResult(interrupted)",
                                                                "showProfileImportResult(success)"}));
  EXPECT_FALSE(savetest::Exists(CacheWorking()));
  EXPECT_FALSE(savetest::Exists(Working()));
  // Silver 2 comes from the pending file. A 3 or 4 would mean that a leftover working file had
  // been imported again.
  EXPECT_EQ(LoadedSilver(), 2);

  // Loading backups: the pending file waits.
  bridge().Reset();
  bridge().SetPackageName(AndroidProfileImport::Package);
  bridge().SetFolders(Files(), CacheDir());
  // Stays queued through this step and the next, so silver 5 must not appear in the final load.
  WriteFile(Pending(), savetest::ProfileZip(5));
  ASSERT_TRUE(Prepare(false));
  EXPECT_TRUE(savetest::Exists(Pending()));
  EXPECT_TRUE(bridge().launcherCalls().empty());

  // A working file that cannot be cleared (a folder in its place) holds the queue back.
  fs::create_directories(Working() + "/inside");
  warnings.clear();
  ASSERT_TRUE(Prepare());
  EXPECT_TRUE(Said(warnings, "Launcher profile import failed: Previous profile import needs attention"));
  EXPECT_EQ(bridge().launcherCalls(), (std::vector<std::string>{"showProfileImportResult(interrupted)",
                                                                "showProfileImportResult(failed)"}));
  EXPECT_TRUE(savetest::Exists(Pending()));
  EXPECT_EQ(LoadedSilver(), 2);
}

TEST_F(ProfileImportTest, AnotherPackageTouchesNoFileAndTellsNobody) {
  WriteFile(Pending(), savetest::ProfileZip(kNewSilver));
  bridge().SetPackageName("com.quillrun.nativeport");
  engine::PosixFileSystem disk;
  // No fault is set here; the wrapper serves only for its journal of file operations, which has to
  // stay empty for a foreign package.
  engine::FaultyFileSystem faulty(disk);
  {
    // Replaces the file system only while Prepare runs, so the test's own checks afterwards do not
    // go through it.
    engine::ScopedFileSystem scoped(faulty);
    ASSERT_TRUE(Prepare());
  }
  EXPECT_TRUE(faulty.journal().empty());
  EXPECT_TRUE(bridge().launcherCalls().empty());
  EXPECT_TRUE(savetest::Exists(Pending()));
}

TEST_F(ProfileImportTest, TheBridgeFailingIsTheLoadsFailureButANoticeIsOnlyAWarning) {
  // These calls tell Prepare whether it should act and where the queue lies. Without an answer it
  // cannot go on, so the bridge's message is returned as the status, unlike a bad archive, which
  // is only logged.
  for (engine::BridgeCall call : {engine::BridgeCall::GetPackageName, engine::BridgeCall::GetFilesDir,
                                  engine::BridgeCall::GetCacheDir}) {
    SCOPED_TRACE(engine::EnumName(call));
    bridge().FailCall(call, "bridge down");
    engine::Status s = Prepare();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(), "bridge down");
    // Takes the failure back, so the next round meets only its own failing call.
    bridge().ClearFailures();
  }
  // The notice fails when the import is already done. The result is a warning, and the new profile
  // stays in place.
  bridge().FailCall(engine::BridgeCall::CallLauncher, "launcher gone");
  WriteFile(Pending(), savetest::ProfileZip(kNewSilver));
  ASSERT_TRUE(Prepare());
  EXPECT_TRUE(Said(warnings, "Could not show profile result: launcher gone"));
  EXPECT_EQ(ReadFile(ProgressionPath()), StoredProgression(kNewSilver));
}

// Forwards to the disk, and runs `plant` once before the call that opens the working archive, so a
// test can leave a folder where a stopped earlier process would have.
class PlantingFileSystem final : public engine::FileSystem {
 public:
  std::function<void()> beforeOpen;
  engine::Result<std::string> ReadAll(const std::string& p) override { return d.ReadAll(p); }
  engine::Result<std::string> ReadAllAtMost(const std::string& p, uint64_t m) override {
    return d.ReadAllAtMost(p, m);
  }
  engine::Status WriteAll(const std::string& p, std::string_view b) override { return d.WriteAll(p, b); }
  bool Exists(const std::string& p) override { return d.Exists(p); }
  bool IsDirectory(const std::string& p) override { return d.IsDirectory(p); }
  bool IsSymlink(const std::string& p) override { return d.IsSymlink(p); }
  bool IsRegularFile(const std::string& p) override { return d.IsRegularFile(p); }
  engine::Result<uint64_t> FileSize(const std::string& p) override { return d.FileSize(p); }
  engine::Status CreateDirectories(const std::string& p, uint32_t m) override {
    return d.CreateDirectories(p, m);
  }
  engine::Status CreateExclusive(const std::string& p, std::string_view b) override {
    return d.CreateExclusive(p, b);
  }
  engine::Result<std::unique_ptr<engine::OutputStream>> CreateExclusiveStream(const std::string& p) override {
    return d.CreateExclusiveStream(p);
  }
  engine::Status Delete(const std::string& p) override { return d.Delete(p); }
  engine::Status DeleteRecursive(const std::string& p) override { return d.DeleteRecursive(p); }
  engine::Status Rename(const std::string& a, const std::string& b) override { return d.Rename(a, b); }
  engine::Status RenameDirectory(const std::string& a, const std::string& b) override {
    return d.RenameDirectory(a, b);
  }
  engine::Status Link(const std::string& a, const std::string& b) override { return d.Link(a, b); }
  engine::Result<std::vector<std::string>> ListDirectories(const std::string& p) override {
    return d.ListDirectories(p);
  }
  engine::Result<std::vector<std::string>> ListFiles(const std::string& p) override { return d.ListFiles(p); }
  engine::Status Fsync(const std::string& p) override { return d.Fsync(p); }
  engine::Status FsyncDirectory(const std::string& p) override { return d.FsyncDirectory(p); }
  engine::Result<std::unique_ptr<engine::InputStream>> OpenUnder(const std::string& r,
                                                                 std::string_view rel) override {
    // The function is taken out of the member before it is called, so it runs for the first open
    // only, even if it should open something itself. It runs ahead of the forwarded call, so the
    // open already meets the changed folders.
    if (beforeOpen) std::exchange(beforeOpen, nullptr)();
    return d.OpenUnder(r, rel);
  }

 private:
  engine::PosixFileSystem d;
};

TEST_F(ProfileImportTest, ACutShortSwapIsRepairedWhereverItIsFound) {
  // This name holds the account ID but no random part, unlike a backup's, so a later start can
  // find the folder again.
  const std::string previous = Cloud() + "/.profile-previous-0";
  auto plantPrevious = [&](int32_t silver) {
    WriteFile(previous + "/progression.json", StoredProgression(silver));
    WriteFile(previous + "/stats.json", StoredStats());
  };
  // At the start of Prepare: without an account folder it moves back...
  plantPrevious(kOldSilver);
  ASSERT_TRUE(Prepare());
  EXPECT_FALSE(savetest::Exists(previous));
  EXPECT_EQ(ReadFile(ProgressionPath()), StoredProgression(kOldSilver));
  EXPECT_TRUE(Entries(".profile-backup-").empty());
  // ... beside one it is archived.
  plantPrevious(1);
  ASSERT_TRUE(Prepare());
  EXPECT_FALSE(savetest::Exists(previous));
  EXPECT_EQ(Entries(".profile-backup-").size(), 1u);
  EXPECT_EQ(ReadFile(ProgressionPath()), StoredProgression(kOldSilver));

  // At the start of Import.
  plantPrevious(2);
  engine::MemoryInputStream in(savetest::ProfileZip(kNewSilver));
  ASSERT_TRUE(AndroidProfileArchive::Import(&in, Cloud(), "0"));
  EXPECT_FALSE(savetest::Exists(previous));
  EXPECT_EQ(Entries(".profile-backup-").size(), 3u);  // the planted one and the old account folder

  // After a failed import: planted while the archive was being opened.
  PlantingFileSystem planting;
  // The repair at the start of Prepare is over by the time the archive is opened, so only a repair
  // made after the failure can bring this account back. The archive is no ZIP, which makes that
  // failure certain.
  planting.beforeOpen = [&] {
    fs::rename(Account(), previous);  // the swap was cut short after its first move
  };
  WriteFile(Pending(), "not a zip");
  {
    engine::ScopedFileSystem scoped(planting);
    ASSERT_TRUE(Prepare());
  }
  EXPECT_FALSE(savetest::Exists(previous));
  // The silver is that of the previous step's import, which was the account's content when it was
  // moved away.
  EXPECT_EQ(ReadFile(ProgressionPath()), StoredProgression(kNewSilver));
  EXPECT_EQ(bridge().launcherCalls().back(), "showProfileImportResult(failed)");

  // Account "0" is valid; one with a letter is not, and fails before anything is touched.
  EXPECT_TRUE(AndroidProfileArchive::ValidateAccount("0"));
  // Twenty digits are the longest ID accepted; the list below has one with 21, along with a
  // letter, an empty text, a sign and a leading space.
  EXPECT_TRUE(AndroidProfileArchive::ValidateAccount("12345678901234567890"));
  for (const char* bad : {"12a", "", "123456789012345678901", "-1", " 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(AndroidProfileArchive::ValidateAccount(bad).message(), "Invalid account ID");
  }
  plantPrevious(3);
  // A bad account ID fails the whole call, whereas a bad archive only logs a warning and lets
  // loading go on.
  engine::Status s = Prepare(true, "12a");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "Invalid account ID");
}

// A stop or a failure at any file operation of an import leaves the old or the new profile, whole.
class ProfileImportFaultTest : public ProfileImportTest {
 protected:
  // Rebuilds the same starting state for each run: the old account with silver 11 and stats 1, and
  // an archive with silver 222 and stats 9. The same start is what makes operation k the same step
  // as in the counting run; leftovers of an earlier run would shift the numbers.
  void Queue() {
    fs::remove_all(Files());
    fs::remove_all(CacheDir());
    fs::create_directories(CacheDir());
    MakeOldAccount();
    WriteFile(Pending(), savetest::ProfileZip(kNewSilver, 9));
    bridge().Reset();
    bridge().SetPackageName(AndroidProfileImport::Package);
    bridge().SetFolders(Files(), CacheDir());
  }

  // Old or new, each whole: both profile files of one generation and the account's own files.
  void ExpectOldOrNew(const std::string& what) {
    SCOPED_TRACE(what);
    // The raw files are read before the save manager is started below, so nothing it does while
    // loading can affect this comparison.
    const std::string p = ReadFile(ProgressionPath()), s = ReadFile(StatsPath());
    // Both files must belong to one generation. New progression with old stats, 222 beside 1,
    // makes both flags false and fails, even though each file is whole by itself.
    const bool old = p == StoredProgression(kOldSilver) && s == StoredStats(1);
    const bool fresh = p == StoredProgression(kNewSilver) && s == StoredStats(9);
    EXPECT_TRUE(old || fresh) << "progression " << p.size() << " bytes, stats " << s.size() << " bytes";
    EXPECT_EQ(ReadFile(Account() + "/controller_config.json"), "{\"pad\": 1}");
    EXPECT_EQ(ReadFile(Account() + "/notes/today.txt"), "kept");
    const int32_t silver = LoadedSilver();
    EXPECT_TRUE(silver == kOldSilver || silver == kNewSilver) << silver;
    EXPECT_TRUE(Entries(".profile-previous-").empty());
    const auto& calls = bridge().launcherCalls();
    // The bridge is not reset between the two starts, so the notice may come from the interrupted
    // run or from the next one. One of them has to have told the player something.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
      return c == "showProfileImportResult(failed)" || c == "showProfileImportResult(interrupted)" ||
             c == "showProfileImportResult(success)";
    }));
  }

  // The next process, on a sound disk.
  void SecondStart() { EXPECT_TRUE(Prepare()); }
};

TEST_F(ProfileImportFaultTest, NothingIsLostWhereverTheImportStops) {
  engine::PosixFileSystem disk;
  Queue();
  int operations = 0;
  {
    // A run without faults, made only to learn how many file operations a whole import takes; the
    // loop below then goes through each of them.
    engine::FaultyFileSystem counting(disk);
    engine::ScopedFileSystem scoped(counting);
    ASSERT_TRUE(Prepare());
    operations = counting.operationCount();
  }
  ASSERT_EQ(ReadFile(ProgressionPath()), StoredProgression(kNewSilver));
  // Keeps the loop from passing with nothing tested, as it would if the count came out as zero or
  // tiny.
  ASSERT_GT(operations, 20);
  for (int k = 1; k <= operations; ++k) {
    Queue();
    {
      engine::FaultyFileSystem faulty(disk);
      // Operation k reports an I/O error but the process lives on, so this run also exercises the
      // import's own handling of failures. The outcome of Prepare is ignored, since only the state
      // after the second start counts.
      faulty.FailAt(k, EIO);
      engine::ScopedFileSystem scoped(faulty);
      (void)Prepare();
    }
    SecondStart();
    ExpectOldOrNew(engine::Format("operation {0} failed", k));

    Queue();
    {
      engine::FaultyFileSystem faulty(disk);
      // Here the run is stopped at operation k, so putting things right is left to the next start.
      faulty.CrashAt(k);
      engine::ScopedFileSystem scoped(faulty);
      (void)Prepare();
    }
    SecondStart();
    ExpectOldOrNew(engine::Format("stopped at operation {0}", k));

    Queue();
    {
      engine::FaultyFileSystem faulty(disk);
      // Stopping one operation later makes k the last one carried out before the power goes. For
      // the last k the stopping point lies beyond the counted operations, which covers a power
      // loss just after a complete import.
      faulty.CrashAt(k + 1);
      engine::ScopedFileSystem scoped(faulty);
      (void)Prepare();
      faulty.PowerLoss();
    }
    SecondStart();
    ExpectOldOrNew(engine::Format("power lost after operation {0}", k));
    // The checks in the helper do not end the loop by themselves. Leaving at the first bad k keeps
    // the report to the operation that matters and saves the remaining runs.
    if (HasFailure()) break;
  }
}

}  // namespace
