// The real file system's rules that game code leans on: escapes refused, links never followed where
// that would reach outside a tree, ordinal listings, BOM-aware text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/io/io.h"
#include "support/temp_folder.h"

namespace {

using engine::FileSystem;
using engine::PosixFileSystem;
using testsupport::TempFolder;

// Checks the path, text, listing, delete, write and rename rules of the real file system.
// JoinUnder is tested on strings alone, while the other tests build files and links in a temporary
// folder of their own, so they do not depend on each other's order. Links are made with direct
// system calls, and afterwards the tests look at both the link and its target to see which one was
// touched. Failures are compared by errno, and in places also by the path or wording in the
// message.
TEST(JoinUnder, RefusesEveryEscape) {
  struct Row {
    const char* relative;
    const char* expected;  // nullptr: refused
  };
  // Empty and "." parts are dropped, while a ".." part refuses the whole path, even in "a/..",
  // which would end at the root itself. Dots inside a name are harmless, as in "a..b". A path with
  // nothing left after dropping parts is refused too, so a result names something below the root.
  const Row rows[] = {
      {"a.json", "/data/a.json"},
      {"Mods/rogue/manifest.json", "/data/Mods/rogue/manifest.json"},
      {"Mods/./rogue//x", "/data/Mods/rogue/x"},
      {"dir/", "/data/dir"},
      {"a..b/..c", "/data/a..b/..c"},
      {"c:", nullptr},
      {"C:/Windows", nullptr},
      {"..", nullptr},
      {"../evil.txt", nullptr},
      {"a/../../evil.txt", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
      {"a\\..\\evil", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"./", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.relative);
    // The root is passed with its slash, and the expected paths show that no second one is added.
    auto got = FileSystem::JoinUnder("/data/", r.relative);
    if (r.expected) {
      ASSERT_TRUE(got) << got.message();
      EXPECT_EQ(*got, r.expected);
    } else {
      ASSERT_FALSE(got) << *got;
      EXPECT_NE(got.message().find("Unsafe path"), std::string::npos);
    }
  }
  // The explicit length keeps the NUL inside the view. System calls would end the name there and
  // see only "a", a different path from the one that was checked.
  EXPECT_FALSE(FileSystem::JoinUnder("/data", std::string_view("a\0b", 3)));
}

TEST(FileSystem, ReadTextHonoursByteOrderMarks) {
  struct Row {
    const char* name;
    // Rows with NUL bytes give their length, because a plain literal would be cut at the first
    // one.
    std::string bytes;
    std::string text;
  };
  // The UTF-32 LE mark starts with the same two bytes as the UTF-16 LE mark, so the longer one has
  // to be tried first; otherwise that row would yield NUL characters around the "h". Broken input
  // does not fail the read: a lone surrogate or an odd last byte becomes one U+FFFD, and the "!"
  // after the surrogate is kept.
  const Row rows[] = {
      {"no BOM", "h\xC3\xA9", "h\xC3\xA9"},
      {"UTF-8 BOM", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
      {"UTF-16 LE", std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
      {"UTF-16 BE", std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
      {"UTF-16 LE surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"UTF-16 LE lone surrogate", std::string("\xFF\xFE\x3D\xD8!\0", 6), "\xEF\xBF\xBD!"},
      {"UTF-16 odd trailing byte", std::string("\xFF\xFEh\0x", 5), "h\xEF\xBF\xBD"},
      {"UTF-32 LE", std::string("\xFF\xFE\0\0h\0\0\0", 8), "h"},
      {"UTF-32 BE", std::string("\0\0\xFE\xFF\0\x01\xF6\x00", 8), "\xF0\x9F\x98\x80"},
      {"BOM only", "\xEF\xBB\xBF", ""},
  };
  TempFolder dir;
  PosixFileSystem fs;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The same file is reused, so a write must also shorten it: the last row's 3 bytes follow a
    // row of 8.
    ASSERT_TRUE(fs.WriteAll(dir / "t.txt", r.bytes));
    auto text = fs.ReadText(dir / "t.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, r.text);
  }
  auto missing = fs.ReadText(dir / "nope.txt");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_NE(missing.message().find(dir / "nope.txt"), std::string::npos);
}

TEST(FileSystem, ListingsAreOrdinalAndSplitByKind) {
  TempFolder dir;
  PosixFileSystem fs;
  // U+1F600 is a surrogate pair in UTF-16 and sorts before U+FF01, unlike in byte order.
  for (const char* d : {"b", "B", "a", "\xEF\xBC\x81", "\xF0\x9F\x98\x80", "_"})
    ASSERT_TRUE(fs.CreateDirectories(dir / d));
  for (const char* f : {"z.txt", "Z.txt", "10.txt", "9.txt"}) ASSERT_TRUE(fs.WriteAll(dir / f, "x"));
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "link-to-dir").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "z.txt").c_str(), (dir / "link-to-file").c_str()), 0);
  // The target is never created, so this link leads nowhere.
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);

  auto dirs = fs.ListDirectories(dir.path());
  ASSERT_TRUE(dirs);
  // Names compare by UTF-16 unit: "B" is 0x42, "_" is 0x5F and "a" is 0x61, then the pair's first
  // unit 0xD83D comes before 0xFF01. A link to a folder is listed as a folder.
  const std::vector<std::string> wantDirs = {"B", "_", "a", "b", "link-to-dir", "\xF0\x9F\x98\x80", "\xEF\xBC\x81"};
  EXPECT_EQ(*dirs, wantDirs);
  auto files = fs.ListFiles(dir.path());
  ASSERT_TRUE(files);
  // "10.txt" comes before "9.txt" because characters are compared, not numbers. The dangling link
  // is listed here as well, so a listed file may still fail to open.
  const std::vector<std::string> wantFiles = {"10.txt", "9.txt", "Z.txt", "dangling", "link-to-file", "z.txt"};
  EXPECT_EQ(*files, wantFiles);
  EXPECT_TRUE(fs.IsSymlink(dir / "link-to-file"));
  EXPECT_TRUE(fs.IsSymlink(dir / "dangling"));
  EXPECT_FALSE(fs.IsSymlink(dir / "z.txt"));
  // A missing folder is an error and not an empty list, so callers can tell the two apart.
  EXPECT_FALSE(fs.ListFiles(dir / "nope"));
}

TEST(FileSystem, DeleteRecursiveNeverFollowsLinks) {
  TempFolder dir;
  PosixFileSystem fs;
  const std::string outside = dir / "outside";
  ASSERT_TRUE(fs.CreateDirectories(outside + "/keep"));
  ASSERT_TRUE(fs.WriteAll(outside + "/keep/precious.txt", "x"));
  const std::string tree = dir / "tree";
  ASSERT_TRUE(fs.CreateDirectories(tree + "/a/b/c"));
  ASSERT_TRUE(fs.WriteAll(tree + "/a/b/c/f.txt", "x"));
  ASSERT_TRUE(fs.WriteAll(tree + "/top.txt", "x"));
  // One link to a folder and one to a file, at different depths, so the walk meets both kinds
  // below the top level.
  ASSERT_EQ(::symlink(outside.c_str(), (tree + "/a/dirlink").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/keep/precious.txt").c_str(), (tree + "/a/b/filelink").c_str()), 0);

  ASSERT_TRUE(fs.DeleteRecursive(tree));
  EXPECT_FALSE(fs.Exists(tree));
  EXPECT_EQ(*fs.ReadAll(outside + "/keep/precious.txt"), "x");

  // A link given as the root is removed itself, not its target.
  ASSERT_EQ(::symlink(outside.c_str(), (dir / "rootlink").c_str()), 0);
  ASSERT_TRUE(fs.DeleteRecursive(dir / "rootlink"));
  EXPECT_FALSE(fs.IsSymlink(dir / "rootlink"));
  EXPECT_TRUE(fs.Exists(outside + "/keep/precious.txt"));
  // A missing root counts as success, so a clean-up can be repeated.
  EXPECT_TRUE(fs.DeleteRecursive(dir / "never-existed"));
}

TEST(FileSystem, WritesDoNotGoThroughLinks) {
  TempFolder dir;
  PosixFileSystem fs;
  ASSERT_TRUE(fs.WriteAll(dir / "target.txt", "original"));
  ASSERT_EQ(::symlink((dir / "target.txt").c_str(), (dir / "link.txt").c_str()), 0);
  // If a create followed this link, the missing target would come into being, which the check
  // below would notice.
  ASSERT_EQ(::symlink((dir / "created-through-link").c_str(), (dir / "dangling").c_str()), 0);

  auto w = fs.WriteAll(dir / "link.txt", "hijacked");
  EXPECT_FALSE(w);
  EXPECT_EQ(*fs.ReadAll(dir / "target.txt"), "original");

  // An exclusive create counts the link itself as the existing entry, hence EEXIST even though its
  // target is missing.
  auto e1 = fs.CreateExclusive(dir / "dangling", "x");
  ASSERT_FALSE(e1);
  EXPECT_EQ(e1.error().code, EEXIST);
  EXPECT_FALSE(fs.Exists(dir / "created-through-link"));

  ASSERT_TRUE(fs.CreateExclusive(dir / "new.txt", "first"));
  auto e2 = fs.CreateExclusive(dir / "new.txt", "second");
  ASSERT_FALSE(e2);
  EXPECT_EQ(e2.error().code, EEXIST);
  EXPECT_EQ(*fs.ReadAll(dir / "new.txt"), "first");
}

TEST(FileSystem, RenameDirectoryNeverReplaces) {
  TempFolder dir;
  PosixFileSystem fs;
  ASSERT_TRUE(fs.CreateDirectories(dir / "stage/sub"));
  ASSERT_TRUE(fs.WriteAll(dir / "stage/sub/f", "x"));
  // Left empty on purpose: a plain POSIX rename may replace an empty folder, so only a call that
  // refuses any existing target gives EEXIST here.
  ASSERT_TRUE(fs.CreateDirectories(dir / "taken"));

  auto clash = fs.RenameDirectory(dir / "stage", dir / "taken");
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().code, EEXIST);
  // The refused rename must leave the source tree whole, so the caller can try another name.
  EXPECT_TRUE(fs.Exists(dir / "stage/sub/f"));

  ASSERT_TRUE(fs.RenameDirectory(dir / "stage", dir / "final"));
  EXPECT_TRUE(fs.Exists(dir / "final/sub/f"));
  EXPECT_FALSE(fs.Exists(dir / "stage"));

  ASSERT_TRUE(fs.WriteAll(dir / "plain", "x"));
  // The target name is free, so the refusal comes only from the source not being a folder.
  auto notDir = fs.RenameDirectory(dir / "plain", dir / "moved");
  ASSERT_FALSE(notDir);
  EXPECT_EQ(notDir.error().code, ENOTDIR);
}

TEST(FileSystem, SmallerCallsReportErrnoAndPath) {
  TempFolder dir;
  PosixFileSystem fs;
  ASSERT_TRUE(fs.WriteAll(dir / "file", "12345"));
  EXPECT_EQ(*fs.FileSize(dir / "file"), 5u);
  EXPECT_EQ(fs.FileSize(dir / "none").error().code, ENOENT);
  EXPECT_TRUE(fs.Delete(dir / "none")) << "deleting what is not there is not an error";
  // On Linux a folder can be opened for reading and only the read itself fails, so that later
  // error has to be reported as well.
  EXPECT_EQ(fs.ReadAll(dir.path()).error().code, EISDIR);
  auto underFile = fs.CreateDirectories(dir / "file/sub");
  ASSERT_FALSE(underFile);
  EXPECT_EQ(underFile.error().code, ENOTDIR);
  EXPECT_TRUE(fs.CreateDirectories(dir / "x/y/z"));
  EXPECT_TRUE(fs.CreateDirectories(dir / "x/y/z")) << "an existing folder is fine";
  ASSERT_TRUE(fs.Link(dir / "file", dir / "hard"));
  EXPECT_EQ(*fs.ReadAll(dir / "hard"), "12345");
  EXPECT_TRUE(fs.Fsync(dir / "file"));
  EXPECT_TRUE(fs.FsyncDirectory(dir.path()));
  EXPECT_EQ(fs.Fsync(dir / "none").error().code, ENOENT);
  // The result is always usable as a folder path: with no slash it is ".", and for an entry
  // directly under the root it is "/" and not an empty string.
  EXPECT_EQ(engine::ParentPath("a/b/c.json"), "a/b");
  EXPECT_EQ(engine::ParentPath("c.json"), ".");
  EXPECT_EQ(engine::ParentPath("/c.json"), "/");
}

}  // namespace
