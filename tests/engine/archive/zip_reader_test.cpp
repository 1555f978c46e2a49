// The ZIP reader: what it lists, what it reads, and how lying or damaged archives come out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/io/io.h"
#include "support/zip_writer.h"

namespace {

using engine::MemoryInputStream;
using engine::ZipReader;
using testsupport::StoredZipEntry;
using testsupport::ZipEntrySpec;

// Reads one entry in small chunks, as importers do; stops past `limit` bytes.
engine::Result<std::string> ReadEntry(ZipReader& zip, std::size_t index, std::size_t limit = 1 << 20) {
  // An entry that cannot be opened and a read that fails part way both come back as the error, and
  // in the second case the bytes read so far are dropped.
  auto entry = zip.OpenEntry(index);
  if (!entry) return entry.error();
  std::string out;
  char chunk[4096];
  for (;;) {
    auto n = entry->Read(chunk, sizeof chunk);
    if (!n) return n.error();
    // Zero bytes mark the end of the entry. Some faults, such as a wrong CRC, only show up when
    // reading gets this far.
    if (*n == 0) return out;
    out.append(chunk, *n);
    // Going past the limit is a normal return, not an error. The result can be up to one chunk
    // longer than the limit, and the caller tells by its size.
    if (out.size() > limit) return out;
  }
}

// Names must come out byte for byte, including "..", a backslash and a byte that is not valid
// UTF-8. The reader reports them as they are, so whoever extracts files has to check them.
TEST(ZipReader, ListsEntriesInDirectoryOrderWithRawNamesSizesAndMarks) {
  const std::string big(100000, 'q');
  const std::string archive = testsupport::WriteZip({
      {"mymod/", "", ZipEntrySpec::Kind::Directory},
      {"mymod/manifest.json", "{\"id\":\"mymod\"}"},
      {"mymod/main.lua", big, ZipEntrySpec::Kind::File, false},
      {"evil", "/etc/passwd", ZipEntrySpec::Kind::Link},
      {"pipe", "", ZipEntrySpec::Kind::Fifo},
      {"../x\\y", "escape"},
      {"caf\xc3\xa9/\xff.lua", "odd"},
  });
  // Declared before the reader that uses it, so it is destroyed after it.
  MemoryInputStream stream(archive);
  auto zip = ZipReader::Open(stream);
  ASSERT_TRUE(zip) << zip.message();
  const auto& e = (*zip)->entries();
  ASSERT_EQ(e.size(), 7u);
  struct Row {
    const char* name;
    uint64_t size;
    bool directory, link, special;
  };
  // A link's size is the length of its target: "/etc/passwd" has 11 bytes. The pipe is neither
  // directory nor link, only special.
  const Row rows[] = {{"mymod/", 0, true, false, false},
                      {"mymod/manifest.json", 14, false, false, false},
                      {"mymod/main.lua", 100000, false, false, false},
                      {"evil", 11, false, true, false},
                      {"pipe", 0, false, false, true},
                      {"../x\\y", 6, false, false, false},
                      {"caf\xc3\xa9/\xff.lua", 3, false, false, false}};
  for (std::size_t i = 0; i < e.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(e[i].name, rows[i].name);
    EXPECT_EQ(e[i].size, rows[i].size);
    EXPECT_EQ(e[i].isDirectory, rows[i].directory);
    EXPECT_EQ(e[i].isLink, rows[i].link);
    EXPECT_EQ(e[i].isSpecial, rows[i].special);
  }
  EXPECT_EQ(e[2].compressedSize, 100000u);  // stored
  EXPECT_LT(e[1].compressedSize, 100000u);

  EXPECT_EQ(*ReadEntry(**zip, 2), big);
  EXPECT_EQ(*ReadEntry(**zip, 1), "{\"id\":\"mymod\"}");
  // Entries can be read again, in any order.
  EXPECT_EQ(*ReadEntry(**zip, 2), big);
  // Seven entries have indexes 0 to 6, so 7 is the first one out of range and must give an error.
  EXPECT_FALSE((*zip)->OpenEntry(7));
}

// Each row says at which stage a fault shows. With openError set, Open must fail and nothing is
// read; otherwise the entry count is checked and entry 0 is read to its end, where readError
// applies. The default limit of 1048576 bytes lies well above the 70000 bytes of data, so reading
// does get to the end.
TEST(ZipReader, LyingAndDamagedArchives) {
  const std::string data(70000, 'z');
  struct Row {
    const char* what;
    std::string archive;
    bool consistencyCheck;
    const char* openError;  // nullptr: opens
    const char* readError;  // nullptr: reading entry 0 to its end works
    std::size_t entries;
  };
  StoredZipEntry shortSize{.name = "main.lua", .data = data};
  shortSize.declaredSize = 100;
  StoredZipEntry badCrc{.name = "main.lua", .data = data};
  badCrc.crc = 12345;
  // The local header in front of the data names another file than the directory does, which the
  // consistency check at opening notices.
  StoredZipEntry otherLocalName{.name = "main.lua", .data = "x"};
  otherLocalName.localName = "evil.lua";
  StoredZipEntry encrypted{.name = "main.lua", .data = "return 1"};
  encrypted.encrypted = true;
  // Used for the truncated row. A ZIP ends with a record of at least 22 bytes that leads to the
  // directory, so losing the last 10 bytes damages that record.
  const std::string good = testsupport::WriteZip({{"a.txt", "hello"}});
  const std::vector<Row> rows = {
      // A declared size smaller than the data passes the listing; only the end of the data gives it
      // away, after more than was declared came out (below).
      {"declared size lies", testsupport::WriteStoredZip({shortSize}), true, nullptr, "inconsistent", 1},
      {"CRC lies", testsupport::WriteStoredZip({badCrc}), true, nullptr, "CRC error", 1},
      {"local header names another file", testsupport::WriteStoredZip({otherLocalName}), true, "inconsistent",
       nullptr, 1},
      {"a name stored twice",
       testsupport::WriteStoredZip({{.name = "a", .data = "1"}, {.name = "a", .data = "2"}}), true, "exists",
       nullptr, 2},
      {"a name stored twice, unchecked",
       testsupport::WriteStoredZip({{.name = "a", .data = "1"}, {.name = "a", .data = "2"}}), false, nullptr,
       nullptr, 2},
      {"encrypted", testsupport::WriteStoredZip({encrypted}), true, nullptr, "password", 1},
      {"not an archive", std::string(200, 'x'), true, "Not a zip archive", nullptr, 0},
      // An empty file reads as an archive with nothing in it.
      {"empty", std::string(), true, nullptr, nullptr, 0},
      {"cut short", good.substr(0, good.size() - 10), true, "Not a zip archive", nullptr, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    MemoryInputStream stream(r.archive);
    // The check is what rejects duplicate names: the same archive opens with both entries when it
    // is off.
    auto zip = ZipReader::Open(stream, {.checkConsistency = r.consistencyCheck});
    if (r.openError) {
      ASSERT_FALSE(zip);
      EXPECT_NE(zip.message().find(r.openError), std::string::npos) << zip.message();
      continue;
    }
    ASSERT_TRUE(zip) << zip.message();
    ASSERT_EQ((*zip)->entries().size(), r.entries);
    // An archive without entries has no entry 0 to read.
    if (r.entries == 0) continue;
    auto got = ReadEntry(**zip, 0);
    if (r.readError) {
      ASSERT_FALSE(got);
      EXPECT_NE(got.message().find(r.readError), std::string::npos) << got.message();
    } else {
      ASSERT_TRUE(got) << got.message();
    }
  }
  // The lying size in detail: declared 100, yet a reader that counts sees more than it was told.
  MemoryInputStream stream(testsupport::WriteStoredZip({shortSize}));
  auto zip = ZipReader::Open(stream);
  ASSERT_TRUE(zip);
  EXPECT_EQ((*zip)->entries()[0].size, 100u);
  // The limit ends the loop before the end of the data, where the error would appear. With full
  // chunks of 4096 bytes, 16 of them make exactly 65536, which is not yet over; the 17th makes
  // 69632, still short of 70000.
  auto counted = ReadEntry(**zip, 0, 65536);
  ASSERT_TRUE(counted);
  EXPECT_GT(counted->size(), 65536u);
}

TEST(ZipReader, FolderEntriesComeOutAsATestArchiveShouldLook) {
  // EntriesOfFolder feeds the importers' tests from fixture folders.
  const std::string dir = std::string(QUILLRUN_SOURCE_DIR) + "/tests/engine/archive";
  // Reads this test's own source folder, so the test needs the source tree at run time. The third
  // argument asks for folder entries too, which is why "pkg/" itself comes first.
  auto entries = testsupport::EntriesOfFolder(dir, "pkg/", true);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, "pkg/");
  EXPECT_EQ(entries[0].kind, ZipEntrySpec::Kind::Directory);
  bool found = false;
  // Searches by name, since the order and number of the other files in the folder are not fixed.
  for (const auto& e : entries) found |= e.name == "pkg/zip_reader_test.cpp";
  EXPECT_TRUE(found);
  MemoryInputStream stream(testsupport::WriteZip(entries));
  auto zip = ZipReader::Open(stream);
  ASSERT_TRUE(zip) << zip.message();
  EXPECT_EQ((*zip)->entries().size(), entries.size());
}

}  // namespace
