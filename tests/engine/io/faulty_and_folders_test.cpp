// The fault injector's own model (tests of atomic sequences are only as good as it is) and the app
// folder set-up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "engine/io/io.h"
#include "support/temp_folder.h"

namespace {

using engine::FaultyFileSystem;
using engine::FsOp;
using engine::PosixFileSystem;
using testsupport::TempFolder;

// Drives the fault-injecting layer over a real file system in a temporary folder, then checks how
// the app's data root is chosen and created. The fault tests mostly act through the layer and look
// through the real file system below it, so they see what is left on disk. The layer numbers its
// operations across a whole test, so a fault placed by number depends on the calls made before it.
// The folder tests call the engine directly and change process-wide state, the environment and in
// one case the user id, only for a scope or in a child process.
TEST(FaultyFileSystem, PowerLossKeepsOnlySyncedData) {
  TempFolder dir;
  PosixFileSystem real;
  FaultyFileSystem fs(real);
  ASSERT_TRUE(fs.WriteAll(dir / "synced", "durable"));
  ASSERT_TRUE(fs.Fsync(dir / "synced"));
  ASSERT_TRUE(fs.WriteAll(dir / "unsynced", "lost"));
  ASSERT_TRUE(fs.WriteAll(dir / "resynced", "first"));
  ASSERT_TRUE(fs.Fsync(dir / "resynced"));
  // Writing again takes back the durability that the earlier sync gave. The file comes back empty
  // rather than as "first", so code that overwrites a synced file in place gets no old text to
  // fall back on.
  ASSERT_TRUE(fs.WriteAll(dir / "resynced", "second, never synced"));
  // Unsynced data travels with the file through a rename and a link that a folder sync made
  // durable.
  ASSERT_TRUE(fs.CreateDirectories(dir / "kept"));
  ASSERT_TRUE(fs.WriteAll(dir / "kept/moved.tmp", "moved"));
  ASSERT_TRUE(fs.Rename(dir / "kept/moved.tmp", dir / "kept/moved"));
  ASSERT_TRUE(fs.Link(dir / "kept/moved", dir / "kept/moved-link"));
  // This makes the names durable but not the bytes behind them: after the power loss both names
  // exist and read empty, and moved.tmp stays gone.
  ASSERT_TRUE(fs.FsyncDirectory(dir / "kept"));
  fs.PowerLoss();
  EXPECT_EQ(*real.ReadAll(dir / "synced"), "durable");
  // The name is still there although its folder was never synced: the model empties a file whose
  // data was not synced, but does not remove an entry that a write created.
  EXPECT_EQ(*real.ReadAll(dir / "unsynced"), "");
  EXPECT_EQ(*real.ReadAll(dir / "resynced"), "");
  EXPECT_EQ(*real.ReadAll(dir / "kept/moved"), "");
  EXPECT_EQ(*real.ReadAll(dir / "kept/moved-link"), "");
  EXPECT_FALSE(real.Exists(dir / "kept/moved.tmp"));
}

// Renames and links that no folder sync made durable are undone, newest first; a file a rename
// replaced comes back with its bytes.
TEST(FaultyFileSystem, PowerLossUndoesEntriesNoFolderSyncMadeDurable) {
  TempFolder dir;
  PosixFileSystem real;
  FaultyFileSystem fs(real);
  ASSERT_TRUE(fs.WriteAll(dir / "main", "old"));
  ASSERT_TRUE(fs.Fsync(dir / "main"));
  ASSERT_TRUE(fs.WriteAll(dir / "main.tmp", "new"));
  ASSERT_TRUE(fs.Fsync(dir / "main.tmp"));
  // Sets the baseline. Both files now have durable bytes and names, so only the link and the two
  // renames below are left to undo.
  ASSERT_TRUE(fs.FsyncDirectory(dir.path()));
  ASSERT_TRUE(fs.Link(dir / "main", dir / "main.link"));
  ASSERT_TRUE(fs.Rename(dir / "main.tmp", dir / "main"));
  ASSERT_TRUE(fs.Rename(dir / "main.link", dir / "main.bak"));
  // Newest first matters here: main.bak goes back to main.link, main goes back to main.tmp with
  // "old" restored, and then main.link is removed. In the opposite order the link would be gone
  // first and undoing the last rename would bring it back.
  fs.PowerLoss();
  EXPECT_EQ(*real.ReadAll(dir / "main"), "old");
  EXPECT_EQ(*real.ReadAll(dir / "main.tmp"), "new");
  EXPECT_FALSE(real.Exists(dir / "main.link"));
  EXPECT_FALSE(real.Exists(dir / "main.bak"));

  // The same steps with the folder synced at the end all stay.
  ASSERT_TRUE(fs.Link(dir / "main", dir / "main.link"));
  ASSERT_TRUE(fs.Rename(dir / "main.tmp", dir / "main"));
  ASSERT_TRUE(fs.Rename(dir / "main.link", dir / "main.bak"));
  // One sync settles all three pending changes, so the next power loss has nothing to undo.
  // main.bak reads "old" because the link was taken before main was replaced.
  ASSERT_TRUE(fs.FsyncDirectory(dir.path()));
  fs.PowerLoss();
  EXPECT_EQ(*real.ReadAll(dir / "main"), "new");
  EXPECT_EQ(*real.ReadAll(dir / "main.bak"), "old");
  EXPECT_FALSE(real.Exists(dir / "main.tmp"));
}

TEST(FaultyFileSystem, FailAndCrashInjection) {
  TempFolder dir;
  PosixFileSystem real;
  FaultyFileSystem fs(real);
  // Operations count from 1, so the write of "a" is 1 and the write of "b" is 2.
  fs.FailAt(2, ENOSPC);
  EXPECT_TRUE(fs.WriteAll(dir / "a", "1"));
  auto second = fs.WriteAll(dir / "b", "2");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, ENOSPC);
  EXPECT_FALSE(real.Exists(dir / "b")) << "a failed operation does nothing";
  EXPECT_TRUE(fs.WriteAll(dir / "c", "3")) << "only operation 2 fails";

  // A fault by kind hits each rename until ClearFaults, unlike a fault by number. "a" keeps its
  // name through the refusal, which is why the later rename of it can succeed.
  fs.FailKind(FsOp::Rename, EXDEV);
  EXPECT_EQ(fs.Rename(dir / "a", dir / "a2").error().code, EXDEV);
  EXPECT_EQ(fs.Rename(dir / "c", dir / "c2").error().code, EXDEV);
  fs.ClearFaults();
  EXPECT_TRUE(fs.Rename(dir / "a", dir / "a2"));
  // Without this sync the power loss at the end would undo the rename, and the last check would
  // not find "a2".
  EXPECT_TRUE(fs.FsyncDirectory(dir.path()));

  // Exists counts as an operation too: it is the first of the two and still answers, and the write
  // of "d" is the second, which crashes without touching the disk.
  fs.CrashAt(fs.operationCount() + 2);
  EXPECT_TRUE(fs.Exists(dir / "a2"));
  EXPECT_FALSE(fs.WriteAll(dir / "d", "4"));
  EXPECT_TRUE(fs.crashed());
  EXPECT_FALSE(fs.Exists(dir / "a2")) << "after the crash nothing answers";
  EXPECT_FALSE(fs.ReadAll(dir / "a2"));
  EXPECT_FALSE(real.Exists(dir / "d"));
  fs.PowerLoss();
  EXPECT_FALSE(fs.crashed());
  EXPECT_TRUE(fs.Exists(dir / "a2"));
}

// Sets one environment variable for a scope and puts the earlier state back at the end. No value
// means unset, which is not the same as set to an empty string.
class Env {
 public:
  Env(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied before the change, because setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~Env() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppFolders, RootChoice) {
  struct Row {
    const char* name;
    const char* dataDir;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    const char* expected;  // nullptr: error
  };
  const Row rows[] = {
      {"--data-dir wins", "/d/x", "/xdg", "/home/p", "/d/x"},
      {"XDG_DATA_HOME", "", "/xdg", "/home/p", "/xdg/quillrun"},
      {"relative XDG_DATA_HOME is ignored", "", "rel/xdg", "/home/p", "/home/p/.local/share/quillrun"},
      {"empty XDG_DATA_HOME is ignored", "", "", "/home/p", "/home/p/.local/share/quillrun"},
      {"HOME", "", std::nullopt, "/home/p", "/home/p/.local/share/quillrun"},
      {"nothing to go on", "", std::nullopt, std::nullopt, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Both variables are set or cleared for each row, so the environment the tests are started
    // from cannot decide a result.
    Env xdg("XDG_DATA_HOME", r.xdg);
    Env home("HOME", r.home);
    auto root = engine::ResolveDataRoot(r.dataDir);
    if (r.expected) {
      ASSERT_TRUE(root) << root.message();
      EXPECT_EQ(*root, r.expected);
    } else {
      EXPECT_FALSE(root);
    }
  }
}

TEST(AppFolders, CreatesPrivateFolders) {
  TempFolder dir;
  // "nested" does not exist yet, so missing parents have to be created as well.
  const std::string root = dir / "nested/data";
  auto f = engine::PrepareAppFolders(root);
  ASSERT_TRUE(f) << f.message();
  EXPECT_EQ(f->root, root);
  EXPECT_EQ(f->files, root + "/files");
  EXPECT_EQ(f->cache, root + "/cache");
  EXPECT_EQ(f->cacheTmp, root + "/cache/tmp");
  for (const std::string& p : {f->root, f->files, f->cache, f->cacheTmp}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_TRUE(engine::PrepareAppFolders(root + "/")) << "an existing root is reused";
}

TEST(AppFolders, UnusableRootIsAClearError) {
  TempFolder dir;
  PosixFileSystem fs;
  ASSERT_TRUE(fs.WriteAll(dir / "a-file", "x"));
  auto notFolder = engine::PrepareAppFolders(dir / "a-file");
  ASSERT_FALSE(notFolder);
  EXPECT_NE(notFolder.message().find(dir / "a-file"), std::string::npos) << notFolder.message();

  // /proc refuses new entries even to root.
  auto refused = engine::PrepareAppFolders("/proc/quillrun-data");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.message().rfind("Cannot create data folder /proc/quillrun-data: ", 0), 0u) << refused.message();

  // A folder without write permission. Root writes anywhere, so under root (as on CI) the check
  // runs in a child process that gave up root's rights first.
  ASSERT_TRUE(fs.CreateDirectories(dir / "locked"));
  // The child that gave up root must still be able to pass through this folder, or it would fail
  // before it reached "locked".
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
  // Returns a code instead of using test macros, since a failure recorded in a forked child would
  // not reach the parent's results.
  auto check = [&]() -> int {
    auto locked = engine::PrepareAppFolders(dir / "locked");
    if (locked) return 10;
    if (locked.message().find("not writable") == std::string::npos) return 11;
    if (fs.Exists(dir / "locked/files")) return 12;
    return 0;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(check(), 0);
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves only through _exit; returning would run the rest of the test program a second
  // time. Groups are dropped before the user id, because after setuid the process may no longer
  // change them.
  if (child == 0) {
    // nobody/nogroup: no rights on a folder root made read-only.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
    if (::geteuid() == 0) ::_exit(21);
    ::_exit(check());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: accepted, 11: another message, 12: wrote into it, 2x: could not drop root";
}

}  // namespace
