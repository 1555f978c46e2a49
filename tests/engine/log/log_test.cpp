/*
 * Drives the static Log through its public calls and compares exact text in the places a line can
 * end up: the ring of recent lines, the log file, stderr and the listeners. Log's state is shared
 * by the whole process, so the fixture sets it to known values before a test and undoes it
 * afterwards. The frame number that starts a line comes from a variable here, which makes the
 * expected lines exact. File tests work in a temporary folder that is deleted at the end.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Tests assign this directly; Log reads it through the function pointer given to SetFrameSource.
int64_t g_frame = 0;
int64_t TestFrame() { return g_frame; }

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// that must tell them apart check for existence first. Binary mode keeps newlines as written.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// mkdtemp overwrites the trailing X characters in place, so it needs the string's own writable
// buffer. On failure the test is marked failed and an empty path comes back, which TearDown skips.
std::filesystem::path MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qr_log_XXXXXX";
  char* dir = mkdtemp(tmpl.data());
  EXPECT_NE(dir, nullptr);
  return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetFrameSource(&TestFrame);
    // Info, Warning and Error are levels 0, 1 and 2, so a threshold of 3 keeps all of them off
    // stderr.
    Log::SetStderrLevel(3);
    // The ring test leaves a capacity of 4 behind and TearDown does not restore it, so it is set
    // here for each test.
    Log::SetRingCapacity(512);
    Log::ClearRing();
    g_frame = 0;
  }
  void TearDown() override {
    // Listeners capture locals of the test body, which are gone by now, so they must go before
    // anything else can log. An id the test already removed is passed again here.
    for (auto id : listeners_) Log::RemoveListener(id);
    Log::CloseFile();
    Log::SetFrameSource(nullptr);
    Log::SetStderrLevel(1);
    Log::ClearRing();
    // The path may already have been deleted by the test; remove_all treats a missing path as
    // nothing to do.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Registers through the fixture so that TearDown can remove the listener; ids are kept in
  // registration order, which the removal test relies on when it reads listeners_[2].
  Log::ListenerId Listen(Log::Listener fn) {
    auto id = Log::AddListener(std::move(fn));
    listeners_.push_back(id);
    return id;
  }
  std::vector<Log::ListenerId> listeners_;
  std::filesystem::path dir_;
};

TEST_F(LogTest, LinesCarryFrameLevelAndEscapedMessage) {
  g_frame = 42;
  Log::Info("hello {0}", 7);
  g_frame = 43;
  // The space after \x01 matters: b and e are hex digits, so without it the compiler would read
  // them as part of the escape.
  Log::Warning("two\nlines\r\tand\x01 bell");
  Log::Error("{0} braces kept verbatim without arguments {1}");
  // 2.25 is exact in binary, so this is a true tie: the expected 2.3 pins rounding away from zero,
  // where half-to-even would give 2.2.
  Log::Error("{0:F1}", 2.25);
  EXPECT_EQ(Log::RecentLines(), (std::vector<std::string>{
                                    "42 I hello 7",
                                    "43 W two\\nlines\\r\\tand\\x01 bell",
                                    "43 E {0} braces kept verbatim without arguments {1}",
                                    "43 E 2.3",
                                }));
  EXPECT_EQ(Log::LineCount(), 4u);
}

TEST_F(LogTest, RingKeepsTheLastLines) {
  Log::SetRingCapacity(3);
  for (int i = 0; i < 5; ++i) Log::Info("line {0}", i);
  EXPECT_EQ(Log::RecentLines(), (std::vector<std::string>{"0 I line 2", "0 I line 3", "0 I line 4"}));
  Log::SetRingCapacity(2);  // shrinking keeps the newest
  EXPECT_EQ(Log::RecentLines(), (std::vector<std::string>{"0 I line 3", "0 I line 4"}));
  Log::SetRingCapacity(4);
  Log::Info("line 5");
  EXPECT_EQ(Log::RecentLines(), (std::vector<std::string>{"0 I line 3", "0 I line 4", "0 I line 5"}));
}

TEST_F(LogTest, FileKeepsThePreviousRun) {
  dir_ = MakeTempDir();
  auto folder = dir_ / "logs";
  ASSERT_TRUE(Log::OpenFile(folder.string()));  // creates the folder
  Log::Info("first run");
  Log::CloseFile();
  EXPECT_EQ(ReadFile(folder / "quillrun.log"), "0 I first run\n");

  ASSERT_TRUE(Log::OpenFile(folder.string()));
  g_frame = 9;
  Log::Error("second run");
  EXPECT_EQ(ReadFile(folder / "quillrun.log"), "9 E second run\n");  // flushed per line
  EXPECT_EQ(ReadFile(folder / "quillrun.log.1"), "0 I first run\n");

  // Opened while the second run's file is still open. That file becomes the .1 copy and replaces
  // the first run's, so one earlier run is kept.
  ASSERT_TRUE(Log::OpenFile(folder.string()));
  Log::Info("third run");
  Log::CloseFile();
  EXPECT_EQ(ReadFile(folder / "quillrun.log.1"), "9 E second run\n");
  EXPECT_EQ(ReadFile(folder / "quillrun.log"), "9 I third run\n");

  // A folder path that is a file cannot be opened.
  EXPECT_FALSE(Log::OpenFile((folder / "quillrun.log").string()));
  // After a failed open the line goes to no file, so the third run's log stays as it was.
  Log::Info("no file now");
  EXPECT_EQ(ReadFile(folder / "quillrun.log"), "9 I third run\n");
}

// Links at the log's places are replaced, never followed: nothing appears at or changes in their
// targets, and every log file is private to the user.
TEST_F(LogTest, FileStaysInsideItsFolderAndIsPrivate) {
  namespace fs = std::filesystem;
  // One layout to build before the log is opened; the text names the case in failure output.
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& outside)> arrange;
  };
  const Case cases[] = {
      {"a dangling link at the log",
       [](const fs::path& folder, const fs::path& outside) {
         fs::create_directories(folder);
         fs::create_symlink(outside / "target.log", folder / "quillrun.log");
       }},
      {"a link to an outside file at the log",
       [](const fs::path& folder, const fs::path& outside) {
         fs::create_directories(folder);
         std::ofstream(outside / "target.log") << "outside";
         fs::create_symlink(outside / "target.log", folder / "quillrun.log");
       }},
      {"a dangling link at the previous log",
       [](const fs::path& folder, const fs::path& outside) {
         fs::create_directories(folder);
         // An existing log makes OpenFile move it to the .1 name, which is where the link sits.
         std::ofstream(folder / "quillrun.log") << "older run\n";
         fs::create_symlink(outside / "target.log", folder / "quillrun.log.1");
       }},
      {"the log folder is a link outside",
       [](const fs::path& folder, const fs::path& outside) {
         // Creates just the parent, because the folder itself has to be the link.
         fs::create_directories(folder.parent_path());
         fs::create_symlink(outside, folder);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_ = MakeTempDir();
    const fs::path folder = dir_ / "data/logs";
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    c.arrange(folder, outside);
    // The marker separates a missing target from an empty one, so a file created through a
    // dangling link shows up as a change.
    const std::string before =
        fs::exists(outside / "target.log") ? ReadFile(outside / "target.log") : "<none>";
    ASSERT_TRUE(Log::OpenFile(folder.string()));
    Log::Info("inside");
    Log::CloseFile();
    EXPECT_FALSE(fs::is_symlink(folder));
    EXPECT_FALSE(fs::is_symlink(folder / "quillrun.log"));
    EXPECT_EQ(ReadFile(folder / "quillrun.log"), "0 I inside\n");
    EXPECT_EQ(fs::exists(outside / "target.log") ? ReadFile(outside / "target.log") : "<none>", before);
    // Comparing the full permission mask for equality also proves that group and others have no
    // access.
    EXPECT_EQ(fs::status(folder / "quillrun.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir_);
  }
}

TEST_F(LogTest, StderrFiltersByLevel) {
  dir_ = MakeTempDir();
  auto path = dir_ / "stderr.txt";
  // Empties the buffer while it still points at the real stderr; the flush before the descriptor
  // is restored does the same for the captured text.
  std::fflush(stderr);
  int saved = dup(fileno(stderr));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  dup2(fileno(f), fileno(stderr));
  Log::SetStderrLevel(1);
  Log::Info("hidden");
  Log::Warning("shown warning");
  Log::Error("shown error");
  Log::SetStderrLevel(3);
  Log::Error("silenced");
  Log::SetStderrLevel(0);
  Log::Info("now info shows");
  Log::SetStderrLevel(3);
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  std::fclose(f);
  EXPECT_EQ(ReadFile(path), "0 W shown warning\n0 E shown error\n0 I now info shows\n");
  EXPECT_EQ(Log::LineCount(), 5u);  // every line reaches the ring whatever the stderr level
}

TEST_F(LogTest, ListenersRunInOrderAndNestedLinesAreQueued) {
  std::vector<std::string> heard;
  Listen([&](LogLevel level, std::string_view m) {
    heard.push_back("A:" + std::string(1, "IWE"[static_cast<int>(level)]) + std::string(m));
    // Reacts to one exact message; the nested line reads "from listener 1", so it does not trigger
    // another.
    if (m == "outer") Log::Warning("from listener {0}", 1);
  });
  Listen([&](LogLevel, std::string_view m) { heard.push_back("B:" + std::string(m)); });
  Log::Info("outer");
  // B hears "outer" before A hears the nested warning: a line logged inside a listener waits until
  // the current one has reached all listeners.
  EXPECT_EQ(heard, (std::vector<std::string>{"A:Iouter", "B:outer", "A:Wfrom listener 1", "B:from listener 1"}));
  EXPECT_EQ(Log::RecentLines(), (std::vector<std::string>{"0 I outer", "0 W from listener 1"}));
}

TEST_F(LogTest, RemovalDuringALineAndThrowingListeners) {
  std::vector<std::string> heard;
  Log::ListenerId second = 0;
  Listen([&](LogLevel, std::string_view m) {
    heard.push_back("A:" + std::string(m));
    // B is removed while "one" is being delivered and still hears it, but misses "two". The second
    // call passes an id that is already gone.
    Log::RemoveListener(second);
  });
  second = Listen([&](LogLevel, std::string_view m) { heard.push_back("B:" + std::string(m)); });
  Listen([&](LogLevel, std::string_view m) {
    heard.push_back("C:" + std::string(m));
    throw std::runtime_error("bad\nlistener");
  });
  Log::Info("one");
  Log::Info("two");
  // The error lines about the throwing listener reach the ring but no listener; otherwise C would
  // throw again on its own report.
  EXPECT_EQ(heard, (std::vector<std::string>{"A:one", "B:one", "C:one", "A:two", "C:two"}));
  auto lines = Log::RecentLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "0 I one");
  EXPECT_EQ(lines[1], "0 E Log listener " + std::to_string(listeners_[2]) + " threw: bad\\nlistener");
  EXPECT_EQ(lines[2], "0 I two");
}

}  // namespace
