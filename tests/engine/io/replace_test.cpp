// Atomic replace: the backup rules, injected failures at every operation and at every step, and
// crashes (with and without a power loss that undoes unsynced renames) at every operation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/io/io.h"
#include "support/temp_folder.h"

namespace {

using engine::FaultyFileSystem;
using engine::FsOp;
using engine::PosixFileSystem;
using engine::ReplaceAtomically;
using engine::ReplaceStep;
using testsupport::TempFolder;

std::string Read(const std::string& path) {
  PosixFileSystem fs;
  auto r = fs.ReadAll(path);
  return r ? *r : std::string("<missing>");
}

bool Exists(const std::string& path) {
  PosixFileSystem fs;
  return fs.Exists(path);
}

void Put(const std::string& path, const std::string& bytes) {
  PosixFileSystem fs;
  ASSERT_TRUE(fs.WriteAll(path, bytes));
  ASSERT_TRUE(fs.Fsync(path));
}

struct BackupCase {
  const char* name;
  bool mainBefore;
  bool bakBefore;
  bool keepBackup;
  const char* mainAfter;
  const char* bakAfter;  // nullptr: no .bak
};

TEST(ReplaceAtomically, BackupRules) {
  const BackupCase cases[] = {
      {"first write, backup wanted", false, false, true, "new", nullptr},
      {"first write keeps an older backup", false, true, true, "new", "older"},
      {"backup taken from the main file", true, false, true, "new", "old"},
      {"backup replaced by the main file", true, true, true, "new", "old"},
      {"no backup wanted leaves the old one", true, true, false, "new", "older"},
      {"no backup wanted makes none", true, false, false, "new", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string main = dir / "save.json";
    if (c.mainBefore) Put(main, "old");
    if (c.bakBefore) Put(main + ".bak", "older");
    PosixFileSystem fs;
    ReplaceStep step = ReplaceStep::Commit;
    ASSERT_TRUE(ReplaceAtomically(fs, main, "new", c.keepBackup, &step));
    EXPECT_EQ(step, ReplaceStep::None);
    EXPECT_EQ(Read(main), c.mainAfter);
    if (c.bakAfter) EXPECT_EQ(Read(main + ".bak"), c.bakAfter);
    else EXPECT_FALSE(Exists(main + ".bak"));
    EXPECT_FALSE(Exists(main + ".tmp"));
    EXPECT_FALSE(Exists(main + ".bak.tmp"));
  }
}

TEST(ReplaceAtomically, LeftoversOfAnInterruptedReplaceDoNotLeak) {
  TempFolder dir;
  const std::string main = dir / "save.json";
  Put(main, "old");
  Put(main + ".tmp", "half-written garbage that is longer than the new text");
  Put(main + ".bak.tmp", "stale");
  PosixFileSystem fs;
  ASSERT_TRUE(ReplaceAtomically(fs, main, "new", true));
  EXPECT_EQ(Read(main), "new");
  EXPECT_EQ(Read(main + ".bak"), "old");
  EXPECT_FALSE(Exists(main + ".tmp"));
  EXPECT_FALSE(Exists(main + ".bak.tmp"));
}

TEST(ReplaceAtomically, BackupIsCopiedAndSyncedWhereLinksFail) {
  TempFolder dir;
  const std::string main = dir / "save.json";
  Put(main, "old");
  PosixFileSystem real;
  FaultyFileSystem fs(real);
  fs.FailKind(FsOp::Link, EPERM);
  ASSERT_TRUE(ReplaceAtomically(fs, main, "new", true));
  EXPECT_EQ(Read(main), "new");
  EXPECT_EQ(Read(main + ".bak"), "old");
  bool synced = false;
  for (const auto& line : fs.journal()) synced = synced || line == "Fsync " + main + ".bak.tmp";
  EXPECT_TRUE(synced) << "the copied backup must be made durable before it is renamed";
}

// The main name must only ever be reached by one rename from a complete, synced file.
TEST(ReplaceAtomically, MainFileIsReplacedByOneRenameOfASyncedFile) {
  TempFolder dir;
  const std::string main = dir / "save.json";
  Put(main, "old");
  PosixFileSystem real;
  FaultyFileSystem fs(real);
  ASSERT_TRUE(ReplaceAtomically(fs, main, "new", true));
  int touchingMain = 0;
  int syncOfTmp = -1, commit = -1, folderSync = -1;
  const auto& j = fs.journal();
  for (int i = 0; i < static_cast<int>(j.size()); ++i) {
    const std::string& line = j[static_cast<std::size_t>(i)];
    if (line == "Fsync " + main + ".tmp") syncOfTmp = i;
    if (line == "Rename " + main + ".tmp -> " + main) commit = i;
    if (line == "FsyncDirectory " + dir.path()) folderSync = i;
    const bool writesMain = line == "WriteAll " + main || line == "Delete " + main ||
                            (line.starts_with("Rename ") && line.ends_with(" -> " + main));
    if (writesMain) ++touchingMain;
  }
  EXPECT_EQ(touchingMain, 1);
  ASSERT_GE(syncOfTmp, 0);
  ASSERT_GT(commit, syncOfTmp);
  EXPECT_GT(folderSync, commit);
}

// Every single operation failing in turn: a failure names its step and errno and leaves the main
// file and its backup as they were (only a failing folder sync comes after the commit).
TEST(ReplaceAtomically, FailureAtEveryOperationLeavesMainAndBackupUntouched) {
  int total = 0;
  {
    TempFolder dir;
    Put(dir / "save.json", "old");
    PosixFileSystem real;
    FaultyFileSystem probe(real);
    ASSERT_TRUE(ReplaceAtomically(probe, dir / "save.json", "new", true));
    total = probe.operationCount();
  }
  ASSERT_GT(total, 5);
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    TempFolder dir;
    const std::string main = dir / "save.json";
    Put(main, "old");
    Put(main + ".bak", "older");
    PosixFileSystem real;
    FaultyFileSystem fs(real);
    fs.FailAt(k, ENOSPC);
    ReplaceStep step = ReplaceStep::None;
    auto s = ReplaceAtomically(fs, main, "new", true, &step);
    if (s) {
      // Only the probing and clean-up calls may fail without failing the replace.
      EXPECT_EQ(Read(main), "new");
      continue;
    }
    EXPECT_EQ(s.error().code, ENOSPC);
    EXPECT_NE(step, ReplaceStep::None);
    EXPECT_NE(s.message().find(std::string(engine::EnumName(step))), std::string::npos) << s.message();
    if (step == ReplaceStep::SyncFolder) {
      EXPECT_EQ(Read(main), "new");
      EXPECT_EQ(Read(main + ".bak"), "old");
      continue;
    }
    EXPECT_EQ(Read(main), "old") << "failed at " << engine::EnumName(step);
    EXPECT_EQ(Read(main + ".bak"), "older") << "failed at " << engine::EnumName(step);
    EXPECT_FALSE(Exists(main + ".tmp"));
    EXPECT_FALSE(Exists(main + ".bak.tmp"));
  }
}

// A journal line with the folder's own path taken out ("Rename save.json.tmp -> save.json").
std::string Relative(std::string line, const std::string& folder) {
  for (std::size_t at; (at = line.find(folder + "/")) != std::string::npos;) line.erase(at, folder.size() + 1);
  for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), ".");
  return line;
}

struct StepCase {
  ReplaceStep step;
  const char* operation;  // the journal line of the step's operation, relative to the folder
  bool linksFail;         // the folder refuses hard links, so the backup is copied
};

// Step by step: a refusal at a step leaves the main file and its backup byte for byte as they
// were (a refused link only falls back to a copy; a refused folder sync finds everything in place),
// and a crash at that step followed by a power loss leaves the old or the new main file and a
// backup that reads.
TEST(ReplaceAtomically, EveryStepRefusedOrCrashedLeavesMainAndBackupSound) {
  const StepCase cases[] = {
      {ReplaceStep::WriteTemp, "WriteAll save.json.tmp", false},
      {ReplaceStep::SyncTemp, "Fsync save.json.tmp", false},
      {ReplaceStep::LinkBackup, "Link save.json -> save.json.bak.tmp", false},
      {ReplaceStep::CopyBackup, "WriteAll save.json.bak.tmp", true},
      {ReplaceStep::CopyBackup, "Fsync save.json.bak.tmp", true},
      {ReplaceStep::Commit, "Rename save.json.tmp -> save.json", false},
      {ReplaceStep::RenameBackup, "Rename save.json.bak.tmp -> save.json.bak", false},
      {ReplaceStep::SyncFolder, "FsyncDirectory .", false},
  };
  const std::string oldText = "the old main file, long enough to tell apart";
  const std::string olderText = "the older backup";
  const std::string newText(3000, 'n');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    for (bool crash : {false, true}) {
      SCOPED_TRACE(crash ? "crash and power loss" : "refused");
      TempFolder dir;
      const std::string main = dir / "save.json";
      Put(main, oldText);
      Put(main + ".bak", olderText);
      // The operation's number, from a clean run over a folder like this one.
      int k = 0;
      {
        TempFolder probeDir;
        Put(probeDir / "save.json", oldText);
        Put(probeDir / "save.json.bak", olderText);
        PosixFileSystem real;
        FaultyFileSystem probe(real);
        if (c.linksFail) probe.FailKind(FsOp::Link, EPERM);
        ASSERT_TRUE(ReplaceAtomically(probe, probeDir / "save.json", newText, true));
        for (std::size_t i = 0; i < probe.journal().size(); ++i)
          if (Relative(probe.journal()[i], probeDir.path()) == c.operation) k = static_cast<int>(i) + 1;
      }
      ASSERT_GT(k, 0) << "no operation " << c.operation;

      PosixFileSystem real;
      FaultyFileSystem fs(real);
      if (c.linksFail) fs.FailKind(FsOp::Link, EPERM);
      if (crash) fs.CrashAt(k);
      else fs.FailAt(k, EIO);
      ReplaceStep step = ReplaceStep::None;
      auto s = ReplaceAtomically(fs, main, newText, true, &step);
      if (crash) {
        fs.PowerLoss();
        const std::string now = Read(main);
        EXPECT_TRUE(now == oldText || now == newText) << "main is \"" << now.substr(0, 40) << "\"";
        const std::string bak = Read(main + ".bak");
        EXPECT_TRUE(bak == olderText || bak == oldText) << "backup is \"" << bak << "\"";
        continue;
      }
      if (c.step == ReplaceStep::LinkBackup) {
        ASSERT_TRUE(s) << s.message();
        EXPECT_EQ(Read(main), newText);
        EXPECT_EQ(Read(main + ".bak"), oldText) << "the refused link falls back to a copy";
        continue;
      }
      ASSERT_FALSE(s);
      EXPECT_EQ(step, c.step);
      EXPECT_EQ(s.error().code, EIO);
      if (c.step == ReplaceStep::SyncFolder) {
        EXPECT_EQ(Read(main), newText);
        EXPECT_EQ(Read(main + ".bak"), oldText);
        continue;
      }
      EXPECT_EQ(Read(main), oldText);
      EXPECT_EQ(Read(main + ".bak"), olderText);
      EXPECT_FALSE(Exists(main + ".tmp"));
      EXPECT_FALSE(Exists(main + ".bak.tmp"));
    }
  }
}

struct CrashCase {
  const char* name;
  bool mainBefore;
  bool keepBackup;
  bool powerLoss;
};

// A stop at operation k, for every k, optionally followed by a power loss: the main file must read
// back as the old or the new text, never as neither (missing, empty or cut short).
TEST(ReplaceAtomically, CrashAtEveryOperationLeavesOldOrNewFile) {
  const CrashCase cases[] = {
      {"replace with backup", true, true, false},
      {"replace with backup, power lost", true, true, true},
      {"replace without backup", true, false, false},
      {"replace without backup, power lost", true, false, true},
      {"first write, power lost", false, true, true},
  };
  const std::string oldText = "old contents of the main file";
  const std::string newText(5000, 'n');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int total = 0;
    for (int k = 1;; ++k) {
      SCOPED_TRACE(k);
      TempFolder dir;
      const std::string main = dir / "save.json";
      if (c.mainBefore) Put(main, oldText);
      Put(main + ".bak", "older");
      PosixFileSystem real;
      FaultyFileSystem fs(real);
      fs.CrashAt(k);
      const bool ok = static_cast<bool>(ReplaceAtomically(fs, main, newText, c.keepBackup));
      const bool crashed = fs.crashed();
      if (c.powerLoss) fs.PowerLoss();
      const std::string now = Read(main);
      if (c.mainBefore) EXPECT_TRUE(now == oldText || now == newText) << "main is \"" << now.substr(0, 40) << "\"";
      else EXPECT_TRUE(now == "<missing>" || now == newText) << "main is \"" << now.substr(0, 40) << "\"";
      const std::string bak = Read(main + ".bak");
      EXPECT_TRUE(bak == "older" || (c.mainBefore && bak == oldText)) << "backup is \"" << bak << "\"";
      if (!crashed) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(now, newText);
        total = k;
        break;
      }
      ASSERT_LT(k, 100) << "the replace never finishes";
    }
    EXPECT_GT(total, 4);
  }
}

TEST(ReplaceAtomically, UsesTheCurrentFileSystem) {
  TempFolder dir;
  PosixFileSystem real;
  FaultyFileSystem fs(real);
  {
    engine::ScopedFileSystem scope(fs);
    fs.FailKind(FsOp::Rename, EACCES);
    auto s = ReplaceAtomically(dir / "a.json", "x", false);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, EACCES);
  }
  EXPECT_GT(fs.operationCount(), 0);
  EXPECT_FALSE(Exists(dir / "a.json"));
  EXPECT_TRUE(ReplaceAtomically(dir / "a.json", "x", false)) << "the real file system is back";
}

}  // namespace

// Bytes equal to the main file's cost no write and keep the backup one change behind; any
// difference (longer, shorter, same length) replaces and rotates.
TEST(ReplaceAtomically, UnchangedBytesWriteNothingAndKeepTheBackup) {
  struct Case {
    const char* bytes;
    const char* mainAfter;
    const char* bakAfter;
  };
  const Case cases[] = {
      {"same", "same", "older"},
      {"samf", "samf", "same"},
      {"sam", "sam", "same"},
      {"same and more", "same and more", "same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TempFolder dir;
    const std::string main = dir / "save.json";
    Put(main, "same");
    Put(main + ".bak", "older");
    PosixFileSystem real;
    FaultyFileSystem fs(real);
    ReplaceStep step = ReplaceStep::Commit;
    ASSERT_TRUE(ReplaceAtomically(fs, main, c.bytes, true, &step));
    EXPECT_EQ(step, ReplaceStep::None);
    EXPECT_EQ(Read(main), c.mainAfter);
    EXPECT_EQ(Read(main + ".bak"), c.bakAfter);
    bool wrote = false;
    for (const std::string& line : fs.journal())
      wrote = wrote || line.starts_with("WriteAll") || line.starts_with("Rename");
    EXPECT_EQ(wrote, std::string(c.bytes) != "same");
  }
}

// A folder, a link or a FIFO at a scratch name is moved aside once, and the save goes through.
TEST(ReplaceAtomically, StuckScratchNamesAreMovedAside) {
  struct Case {
    const char* scratch;
    const char* kind;
  };
  const Case cases[] = {
      {".tmp", "folder"},     {".tmp", "link"},     {".tmp", "fifo"},
      {".bak.tmp", "folder"}, {".bak.tmp", "link"}, {".bak.tmp", "fifo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scratch) + " " + c.kind);
    TempFolder dir;
    const std::string main = dir / "save.json";
    const std::string outside = dir / "outside";
    Put(main, "old");
    const std::string stuck = main + c.scratch;
    if (std::string(c.kind) == "folder") {
      ASSERT_EQ(::mkdir(stuck.c_str(), 0700), 0);
      Put(stuck + "/inside", "kept");
    } else if (std::string(c.kind) == "link") {
      ASSERT_EQ(::symlink(outside.c_str(), stuck.c_str()), 0);
    } else {
      ASSERT_EQ(::mkfifo(stuck.c_str(), 0600), 0);
    }
    for (const char* bytes : {"new", "newer"}) {
      ReplaceStep step = ReplaceStep::Commit;
      auto s = ReplaceAtomically(main, bytes, true, &step);
      ASSERT_TRUE(s) << s.message();
      EXPECT_EQ(Read(main), bytes);
    }
    EXPECT_EQ(Read(main + ".bak"), "new");
    EXPECT_FALSE(Exists(outside)) << "a write followed the link";
    EXPECT_FALSE(Exists(main + ".tmp"));
    // The stuck entry is kept, once, under its aside name.
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename().string().starts_with(std::string("save.json") + c.scratch + ".stuck-"))
        ++aside;
    EXPECT_EQ(aside, 1);
  }
}
