// Opening files under a root without following links, and the two streams readers take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "engine/io/io.h"
#include "support/temp_folder.h"

namespace {

using engine::FileSystem;
using engine::InputStream;
using engine::PosixFileSystem;
using testsupport::TempFolder;

// Opens files below a root and reads them through the stream interface, from disk, from memory and
// from a stream that never ends, then checks how the fault layer counts opens and stream writes.
// ReadRest drains a stream from its current position, up to 1 MiB; on an error it records a test
// failure and returns an empty string, so the calling test carries on. The tests build links and a
// FIFO with direct system calls, and expect a refusal to come back as an errno with a message.
std::string ReadRest(InputStream& s) {
  auto all = engine::ReadToEnd(s, 1 << 20, "stream");
  EXPECT_TRUE(all) << all.message();
  return all ? *all : std::string();
}

TEST(OpenUnder, TakesOnlyRegularFilesReachedWithoutLinks) {
  TempFolder dir;
  PosixFileSystem fs;
  const std::string root = dir / "files";
  ASSERT_TRUE(fs.CreateDirectories(root + "/Mods/good"));
  ASSERT_TRUE(fs.WriteAll(root + "/Mods/good/main.lua", "return 1"));
  // Each file returns a different number, so a read that reached the wrong one would show in the
  // text and not just in the status.
  ASSERT_TRUE(fs.WriteAll(dir / "outside.lua", "return 2"));
  ASSERT_TRUE(fs.CreateDirectories(dir / "elsewhere"));
  ASSERT_TRUE(fs.WriteAll(dir / "elsewhere/main.lua", "return 3"));
  ASSERT_EQ(::symlink((dir / "outside.lua").c_str(), (root + "/Mods/good/link.lua").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (root + "/Mods/good/devzero").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (root + "/Mods/linked").c_str()), 0);
  ASSERT_EQ(::mkfifo((root + "/Mods/good/fifo").c_str(), 0600), 0);
  ASSERT_TRUE(fs.CreateDirectories(root + "/Mods/good/folder"));
  // The root itself may be reached through a link: it is the caller's own folder.
  ASSERT_EQ(::symlink(root.c_str(), (dir / "root-link").c_str()), 0);

  struct Row {
    std::string root;
    const char* relative;
    int error;  // 0: opens and reads "return 1"
  };
  // The errno tells where the walk stopped. A link as the last part gives ELOOP, while a link or a
  // plain file where a folder is needed gives ENOTDIR. A FIFO or a folder as the last part is
  // EINVAL because it is not a regular file, and ".." or an absolute path gets the same code.
  const Row rows[] = {
      {root, "Mods/good/main.lua", 0},
      {root, "Mods/./good//main.lua", 0},
      {dir / "root-link", "Mods/good/main.lua", 0},
      {root, "Mods/good/link.lua", ELOOP},
      {root, "Mods/good/devzero", ELOOP},
      {root, "Mods/linked/main.lua", ENOTDIR},
      {root, "Mods/good/main.lua/x", ENOTDIR},
      {root, "Mods/good/fifo", EINVAL},
      {root, "Mods/good/folder", EINVAL},
      {root, "Mods/good/missing.lua", ENOENT},
      {root, "Mods/../outside.lua", EINVAL},
      {root, "/etc/passwd", EINVAL},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.relative);
    // The steady clock keeps a change of the system time from upsetting the measurement.
    const auto started = std::chrono::steady_clock::now();
    auto opened = fs.OpenUnder(r.root, r.relative);
    // A FIFO without a writer must not hold the caller up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    if (r.error == 0) {
      ASSERT_TRUE(opened) << opened.message();
      // The first star takes the value out of the result, the second reaches the stream it points
      // to.
      EXPECT_EQ(ReadRest(**opened), "return 1");
    } else {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error().code, r.error) << opened.message();
      // Either the escape is refused by name, or the message names the file it could not open.
      const std::string& m = opened.message();
      EXPECT_TRUE(m.find("Unsafe path") != std::string::npos || m.find("/Mods/") != std::string::npos) << m;
    }
  }
}

TEST(OpenUnder, FileStreamsSeekAndMeasure) {
  TempFolder dir;
  PosixFileSystem fs;
  ASSERT_TRUE(fs.WriteAll(dir / "data.bin", "0123456789"));
  auto opened = fs.OpenUnder(dir.path(), "data.bin");
  ASSERT_TRUE(opened) << opened.message();
  InputStream& s = **opened;
  // Asking for the length must not move the position: the read below still starts at "0".
  EXPECT_EQ(*s.Length(), 10u);
  char four[4];
  ASSERT_EQ(*s.Read(four, 4), 4u);
  EXPECT_EQ(std::string(four, 4), "0123");
  EXPECT_EQ(s.Position(), 4u);
  // Offsets count from the start of the file, not from the current position 4, so three bytes are
  // left.
  ASSERT_TRUE(s.Seek(7));
  EXPECT_EQ(ReadRest(s), "789");
  // Seeking past the end is allowed. The read then returns 0 bytes, which means end of stream and
  // not an error.
  ASSERT_TRUE(s.Seek(20));
  EXPECT_EQ(*s.Read(four, 4), 0u);
}

TEST(ReadToEnd, StopsOneBytePastTheLimit) {
  // A stream that counts what it was asked for, longer than it claims.
  class Endless final : public InputStream {
   public:
    // Fills each request completely and never reports an end, so the total delivered equals the
    // total asked for.
    engine::Result<std::size_t> Read(void* buffer, std::size_t size) override {
      std::memset(buffer, 'x', size);
      delivered += size;
      return size;
    }
    engine::Status Seek(uint64_t) override { return {}; }
    uint64_t Position() const override { return delivered; }
    // Claims far less than it delivers, so a reader that relied on the length to enforce its limit
    // would be caught.
    engine::Result<uint64_t> Length() override { return uint64_t{10}; }
    uint64_t delivered = 0;
  };
  struct Row {
    std::string bytes;
    uint64_t limit;
    bool fits;
  };
  // The limit is inclusive: 65536 bytes fit a limit of 65536 and 65537 do not. To tell these apart
  // the reader has to ask for one byte more than the limit, also when the limit is 0.
  const Row rows[] = {
      {std::string(65536, 'a'), 65536, true},
      {std::string(65537, 'a'), 65536, false},
      {"", 0, true},
      {"a", 0, false},
      {std::string(200000, 'b'), 199999, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bytes.size());
    engine::MemoryInputStream s(r.bytes);
    auto got = engine::ReadToEnd(s, r.limit, "the package file");
    if (r.fits) {
      ASSERT_TRUE(got) << got.message();
      EXPECT_EQ(*got, r.bytes);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().code, EFBIG);
      EXPECT_NE(got.message().find("the package file"), std::string::npos);
      // Too much input must be noticed early and not after reading it all; for 200000 bytes with a
      // limit of 199999, the position may reach 200000 at most.
      EXPECT_LE(s.Position(), r.limit + 1);
    }
  }
  Endless endless;
  EXPECT_FALSE(engine::ReadToEnd(endless, 65536, "endless"));
  // Exactly 65536 + 1 bytes were requested, despite the claimed length of 10.
  EXPECT_EQ(endless.delivered, 65537u);
}

TEST(OpenUnder, IsOneCountedOperationOfTheFaultLayer) {
  TempFolder dir;
  PosixFileSystem real;
  engine::FaultyFileSystem faulty(real);
  // Written through the real file system, so the fault layer's journal holds only the two opens.
  ASSERT_TRUE(real.WriteAll(dir / "a.txt", "abc"));
  auto first = faulty.OpenUnder(dir.path(), "a.txt");
  ASSERT_TRUE(first);
  faulty.FailKind(engine::FsOp::OpenUnder, EACCES);
  auto refused = faulty.OpenUnder(dir.path(), "a.txt");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, EACCES);
  // The refused open is in the journal as well: an operation is recorded whether or not it
  // succeeds.
  ASSERT_EQ(faulty.journal().size(), 2u);
  EXPECT_EQ(faulty.journal()[0], "OpenUnder " + (dir / "a.txt"));
}

TEST(CreateExclusiveStream, WritesInPiecesNeverOverAnEntryAndCountsEachWrite) {
  testsupport::TempFolder dir;
  engine::PosixFileSystem posix;
  const std::string path = dir / "out.bin";
  {
    // The stream lives in its own block, so it is closed and destroyed before the file is read
    // back.
    auto out = posix.CreateExclusiveStream(path);
    ASSERT_TRUE(out) << out.message();
    ASSERT_TRUE((*out)->Write("abc"));
    ASSERT_TRUE((*out)->Write("def"));
    // Closing is checked on its own, since a destructor could not return an error.
    ASSERT_TRUE((*out)->Close());
  }
  EXPECT_EQ(*posix.ReadAll(path), "abcdef");
  // An existing file, or a link even to nowhere, is never written through.
  auto again = posix.CreateExclusiveStream(path);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, EEXIST);
  // The link's target does not exist, so a create that followed the link would make "nowhere".
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "link").c_str()), 0);
  auto linked = posix.CreateExclusiveStream(dir / "link");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().code, EEXIST);
  EXPECT_FALSE(posix.Exists(dir / "nowhere"));

  engine::FaultyFileSystem faulty(posix);
  // Creating the stream is operation 1, writing "one" is 2 and writing "two" is 3, so the fault
  // hits the second piece.
  faulty.FailAt(3, ENOSPC);
  auto out = faulty.CreateExclusiveStream(dir / "faulty.bin");
  ASSERT_TRUE(out);
  EXPECT_TRUE((*out)->Write("one"));
  auto failed = (*out)->Write("two");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, ENOSPC);
  // Closing still works after a failed write and is not counted, so the total below stays at 3.
  EXPECT_TRUE((*out)->Close());
  EXPECT_EQ(faulty.operationCount(), 3);
  EXPECT_EQ(faulty.journal()[0], "CreateExclusiveStream " + (dir / "faulty.bin"));
  EXPECT_EQ(faulty.journal()[2], "StreamWrite " + (dir / "faulty.bin"));
  // The failed write added nothing, but the earlier piece stays on disk. A caller that stops here
  // is left with a partial file under the final name.
  EXPECT_EQ(*posix.ReadAll(dir / "faulty.bin"), "one");
}

}  // namespace
