// What the launcher hands the real program at start-up: its touch-controls choice (an extra) and a
// queued profile archive (a file in the data folder), each taken over once, told back to the
// launcher and kept by the next start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/json/json.h"
#include "progression/saves/saves_fixture.h"
#include "support/program_start.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;


struct Start {
  // Stays -1 until StartProgram stores what the run returned, so a Start that was never filled
  // can't pass a check for 0.
  int code = -1;
  std::string output;  // stdout and stderr
};

// Runs the program for three frames with a fixed seed and collects what it printed. The output
// file sits beside the data folder and takes its name, so .../data1 gives .../data1-out.txt and
// the capture never mixes with the files under test. Reusing the same `data` in a later call is
// how a test plays the next start.
Start StartProgram(const fs::path& data, std::vector<std::string> extra) {
  const fs::path out = data.parent_path() / (data.filename().string() + "-out.txt");
  std::vector<std::string> args = {"--headless", "--frames",    "3",    "--seed",
                                   "1",          "--log-level", "info", "--data-dir", data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  Start s;
  s.code = testsupport::StartProgram(args, out);
  s.output = savetest::ReadFile(out.string());
  return s;
}

// Counts occurrences, not lines: a fragment found twice in one line counts as 2. An empty fragment
// would match at every position, so callers must pass some text.
int Lines(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

// The silver of a stored (encrypted) progression file; -1 when it does not read.
int64_t StoredSilver(const fs::path& path) {
  // Decryption relies on the keys given to SimpleEncryptor::UseKeys, so a test has to set them
  // before calling this.
  auto plain = SimpleEncryptor::Decrypt(savetest::ReadFile(path.string()));
  if (!plain) return -1;
  auto json = engine::json::Parse(*plain);
  const auto* silver = json ? json->Find("silver") : nullptr;
  return silver ? silver->AsInt() : -1;
}

// Unlike the progression file, the config is parsed without decrypting. -100 marks a missing file,
// section or value, which keeps it apart from a stored 0.
int StoredTouch(const fs::path& data) {
  auto json = engine::json::Parse(savetest::ReadFile((data / "files/Saves/LocalDir/config.json").string()));
  if (!json) return -100;
  const auto* section = json->Find("cfControlSettings");
  const auto* touch = section ? section->Find("touch_controls") : nullptr;
  return touch ? static_cast<int>(touch->AsInt()) : -100;
}

TEST(LauncherHandoverTest, TheControlChoiceIsAppliedOnceAndKeptByTheNextStart) {
  testsupport::TempFolder temp;
  struct Row {
    const char* what;
    std::vector<std::string> args;
    int touch;
    std::string line;  // "" for none
    int acks;
  };
  // The order matters: each row's position names its data folder, and the steps after the loop
  // reuse the folder of the second row.
  const Row rows[] = {
      {"no extra", {}, 0, "", 0},
      {"an extra of 2", {"--ei", "quillrun_launcher_touch_mode", "2"}, 0, "", 0},
      {"1",
       {"--ei", "quillrun_launcher_touch_mode", "1"},
       1,
       "Launcher control choice applied: touch=1, acknowledged=True",
       1},
      {"1, refused",
       {"--ei", "quillrun_launcher_touch_mode", "1", "--launcher", "refusing"},
       1,
       "Launcher control choice applied: touch=1, acknowledged=False",
       1},
      {"1, no launcher",
       {"--ei", "quillrun_launcher_touch_mode", "1", "--launcher", "absent"},
       1,
       "Launcher control choice could not be acknowledged: Class not found: "
       "com.quillrun.launcher.SplitDataLauncher",
       0},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path data = temp.path() + "/data" + std::to_string(n++);
    const Start s = StartProgram(data, row.args);
    ASSERT_EQ(s.code, 0) << s.output;
    EXPECT_EQ(StoredTouch(data), row.touch);
    // The short fragment is shared by the applied and the could-not-be-acknowledged messages, so
    // this also catches a second message of the other kind; the full text is checked next.
    EXPECT_EQ(Lines(s.output, "Launcher control choice"), row.line.empty() ? 0 : 1) << s.output;
    if (!row.line.empty()) {
      EXPECT_EQ(Lines(s.output, row.line), 1) << s.output;
    }
    // Expected whenever 1 was stored, with a refusing or absent launcher too: the line shows that
    // the call was tried, not that it was answered.
    EXPECT_EQ(Lines(s.output, "Launcher call: acknowledgeControlChoice(1)"), row.touch == 1 ? 1 : 0)
        << s.output;
    // The next start without the extra keeps what was stored.
    const Start again = StartProgram(data, {});
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(StoredTouch(data), row.touch);
    EXPECT_EQ(Lines(again.output, "Launcher call:"), 0) << again.output;
  }
  // 0 replaces a stored 1.
  const fs::path data = temp.path() + "/data1";
  // This is the folder of the "an extra of 2" row, which left 0. Storing 1 first makes the final 0
  // a real change and not just the default.
  ASSERT_EQ(StoredTouch(data), 0);
  ASSERT_EQ(StartProgram(data, {"--ei", "quillrun_launcher_touch_mode", "1"}).code, 0);
  ASSERT_EQ(StoredTouch(data), 1);
  const Start off = StartProgram(data, {"--ei", "quillrun_launcher_touch_mode", "0"});
  EXPECT_EQ(StoredTouch(data), 0);
  EXPECT_EQ(Lines(off.output, "Launcher control choice applied: touch=0, acknowledged=True"), 1)
      << off.output;
}

TEST(LauncherHandoverTest, AQueuedProfileIsImportedByTheSplitTestPackageOnly) {
  testsupport::TempFolder temp;
  // Must come before the first StoredSilver, which decrypts with these keys.
  SimpleEncryptor::UseKeys(savetest::GameKeys());
  const fs::path data = temp.path() + "/data";
  const fs::path pending = data / "files/quillrun-profile.pending.zip";
  savetest::WriteFile(pending.string(), savetest::ProfileZip(4321));
  // Another package leaves the queue alone.
  Start s = StartProgram(data, {});
  ASSERT_EQ(s.code, 0) << s.output;
  // The archive has to survive this start, because the next one imports it from the same folder.
  EXPECT_TRUE(fs::exists(pending));
  EXPECT_EQ(Lines(s.output, "Launcher profile import"), 0) << s.output;

  s = StartProgram(data, {"--package", "com.quillrun.nativeport.splittest"});
  ASSERT_EQ(s.code, 0) << s.output;
  // With the queue file gone, the following start has nothing to import again.
  EXPECT_FALSE(fs::exists(pending));
  EXPECT_EQ(Lines(s.output, "Launcher profile import succeeded"), 1) << s.output;
  EXPECT_EQ(Lines(s.output, "Launcher call: showProfileImportResult(success)"), 1) << s.output;
  const fs::path account = data / "files/Saves/CloudDir/0";
  EXPECT_EQ(StoredSilver(account / "progression.json"), 4321);

  // The next start reads it and reports nothing.
  s = StartProgram(data, {"--package", "com.quillrun.nativeport.splittest"});
  ASSERT_EQ(s.code, 0) << s.output;
  // The bare prefix matches a call of any name, so this start must not contact the launcher at
  // all.
  EXPECT_EQ(Lines(s.output, "Launcher call:"), 0) << s.output;
  EXPECT_EQ(Lines(s.output, "Failed to recover profile"), 0) << s.output;
  EXPECT_EQ(StoredSilver(account / "progression.json"), 4321);

  // A damaged archive is reported failed and the profile stays.
  savetest::WriteFile(pending.string(), "damaged");
  s = StartProgram(data, {"--package", "com.quillrun.nativeport.splittest"});
  ASSERT_EQ(s.code, 0) << s.output;
  EXPECT_EQ(Lines(s.output, "Launcher profile import failed: "), 1) << s.output;
  EXPECT_EQ(Lines(s.output, "Launcher call: showProfileImportResult(failed)"), 1) << s.output;
  // A failed archive leaves the queue as well, so it isn't tried again at each start.
  EXPECT_FALSE(fs::exists(pending));
  // Still the 4321 of the first import; -1 here would mean the stored file no longer reads.
  EXPECT_EQ(StoredSilver(account / "progression.json"), 4321);
}

}  // namespace
