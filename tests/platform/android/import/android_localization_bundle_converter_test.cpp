// The bundle converter: one refusal per lie in the writer, the LZ4 decoder's edges, and a good
// bundle from the reference edition converted and opened by the device's bundle loader.
#include "platform/android/import/android_localization_bundle_converter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/assets/assets.h"
#include "engine/io/io.h"
#include "platform/android/import/android_original_localization_store.h"
#include "support/desktop_edition_writer.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace {

using C = AndroidLocalizationBundleConverter;
using testsupport::DesktopBundle;
using testsupport::DesktopBundleBlock;
using testsupport::SerializedTables;

// One table with two entries is the smallest useful content. The loader test further down lists
// the name Menu_en and also damages it, so a rename here has to be followed there.
SerializedTables SmallTables() {
  SerializedTables f;
  f.tables.push_back({"Menu_en", "Menu", "en", "Menu", {{1, "Play"}, {2, "Quit ~~~~~~~~~~~~"}}});
  return f;
}

// The fields not set here keep the writer's defaults, which make a bundle the converter accepts. A
// lie can therefore change a single thing and be refused for that alone.
DesktopBundle SmallBundle() {
  DesktopBundle b;
  b.serialized = testsupport::WriteSerializedTables(SmallTables());
  return b;
}

// Turns the outcome into a text. A bundle that converts gives "converted", which no lie expects,
// so a missed refusal shows up as a plain mismatch. An exception of another type is not caught and
// fails the test.
std::string ErrorOf(const std::string& bundle) {
  try {
    (void)C::Convert(bundle);
  } catch (const AndroidInvalidDataError& e) {
    return e.what();
  }
  return "converted";
}

// A lie is told in the description before writing (change) or in the finished bytes (after).
// Either may be empty. The message is compared whole, so a refusal by the wrong check fails as
// well.
struct Lie {
  const char* what;
  std::function<void(DesktopBundle&)> change;
  std::function<void(std::string&)> after;  // edits the written bytes
  const char* message;
};

// GoogleTest finds this function by the argument's type and prints the label for a failing case;
// without it the parameter would appear as a dump of its bytes.
void PrintTo(const Lie& lie, std::ostream* os) {
  *os << lie.what;
}

class BundleLieTest : public ::testing::TestWithParam<Lie> {};

TEST_P(BundleLieTest, IsRefusedWithItsMessage) {
  const Lie& lie = GetParam();
  DesktopBundle b = SmallBundle();
  // Calling an empty std::function throws, so both steps are tested before use.
  if (lie.change) lie.change(b);
  std::string bytes = testsupport::WriteDesktopBundle(b);
  if (lie.after) lie.after(bytes);
  EXPECT_EQ(ErrorOf(bytes), lie.message) << lie.what;
}

// Rewrites the total as eight big-endian bytes at offset 37; each text before it is counted with
// its closing zero byte. For a bundle of 60 bytes the first seven become 0 and the last, shifted
// by 56 - 56 = 0, becomes 0x3c.
void SetTotal(std::string& bytes) {
  // The total-size field sits after the signature, the format and the two version texts.
  const std::size_t at = 15 + 4 + 6 + 12;
  for (int i = 0; i < 8; ++i)
    bytes[at + i] = static_cast<char>((static_cast<uint64_t>(bytes.size()) >> (56 - 8 * i)) & 0xff);
}

// The messages also pin the order of the checks. The bundle padded to exactly 8388608 bytes gets
// past the size check and fails much later, at the serialized file, while 8388609 bytes stop at
// the size limit.
const Lie kLies[] = {
    {"an input of exactly 8 MiB passes the size check",
     [](DesktopBundle& b) { b.padTo = 8388608; },
     {},
     "unsupported serialized file"},
    {"one byte more", [](DesktopBundle& b) { b.padTo = 8388609; }, {}, "bundle size limit"},
    {"another signature",
     [](DesktopBundle& b) { b.signature = "QuillrunBundlf"; },
     {},
     "unsupported bundle signature"},
    {"format version 7", [](DesktopBundle& b) { b.formatVersion = 7; }, {}, "unsupported bundle signature"},
    {"another engine text",
     [](DesktopBundle& b) { b.engine = "2023.2.21f1"; },
     {},
     "unsupported engine version"},
    {"another generator text",
     [](DesktopBundle& b) { b.generator = "5.x.y"; },
     {},
     "unsupported engine version"},
    {"a total that is not the length",
     [](DesktopBundle& b) { b.totalSize = 1000; },
     {},
     "bundle size mismatch"},
    {"flags 0x40, an already converted layout",
     [](DesktopBundle& b) { b.flags = 0x40; },
     {},
     "unsupported bundle layout"},
    {"a block info above 8 MiB",
     [](DesktopBundle& b) { b.infoSize = 8388609; },
     {},
     "unsupported bundle layout"},
    {"no blocks", [](DesktopBundle& b) { b.blockCount = 0; }, {}, "bad block count"},
    {"129 blocks", [](DesktopBundle& b) { b.blockCount = 129; }, {}, "bad block count"},
    {"blocks that unpack to more than 8 MiB",
     [](DesktopBundle& b) {
       // The block list is spelled out here so that the first block can claim 8388609 unpacked
       // bytes, one above the limit, while the stored data stays small.
       b.blocks = testsupport::DefaultBlocks(b.serialized.size());
       b.blocks[0].size = 8388609;
     },
     {},
     "block size limit"},
    {"two directory nodes", [](DesktopBundle& b) { b.nodeCount = 2; }, {}, "unsupported directory"},
    {"a node not at offset 0", [](DesktopBundle& b) { b.nodeOffset = 1; }, {}, "unsupported directory"},
    {"a path without the CAB- prefix",
     [](DesktopBundle& b) { b.nodePath = "BAC-5f0c"; },
     {},
     "invalid serialized entry"},
    {"a byte after the node path",
     [](DesktopBundle& b) { b.infoTrailing = "x"; },
     {},
     "invalid serialized entry"},
    {"a trailing byte after the blocks",
     [](DesktopBundle& b) { b.trailing = "x"; },
     {},
     "unsupported serialized file"},
    {"a serialized file of 67 bytes",
     [](DesktopBundle& b) {
       // Without tables the serialized file is 68 bytes long, the shortest the converter takes;
       // dropping the last byte gives the 67 of the label.
       b.serialized = testsupport::WriteSerializedTables(SerializedTables{});
       b.serialized.pop_back();
     },
     {},
     "unsupported serialized file"},
    {"serialized format 21",
     [](DesktopBundle& b) {
       SerializedTables f = SmallTables();
       f.format = 21;
       b.serialized = testsupport::WriteSerializedTables(f);
     },
     {},
     "unsupported serialized file"},
    {"a file already for the device",
     [](DesktopBundle& b) {
       SerializedTables f = SmallTables();
       // 13 is the target the converter itself writes, so its own output wrapped again as a
       // desktop bundle is refused instead of being converted twice.
       f.target = 13;
       b.serialized = testsupport::WriteSerializedTables(f);
     },
     {},
     "unsupported serialized target"},
    {"no zero byte in bytes 48 to 79",
     [](DesktopBundle& b) {
       SerializedTables f = SmallTables();
       // The engine text begins at byte 48 and its end is looked for within 32 bytes. With no zero
       // byte there, the position of the target that follows it cannot be known.
       f.engineTerminated = false;
       b.serialized = testsupport::WriteSerializedTables(f);
     },
     {},
     "unsupported serialized target"},
    {"a big-endian serialized file",
     [](DesktopBundle& b) {
       SerializedTables f = SmallTables();
       f.endianness = 1;
       b.serialized = testsupport::WriteSerializedTables(f);
     },
     {},
     "unsupported serialized target"},
    {"a serialized file of another engine",
     [](DesktopBundle& b) {
       SerializedTables f = SmallTables();
       // The bundle header still carries the accepted engine text, so it is the second copy,
       // inside the serialized file, that is refused.
       f.engine = "2023.2.22f2";
       b.serialized = testsupport::WriteSerializedTables(f);
     },
     {},
     "unsupported serialized target"},
    {"compression code 4",
     [](DesktopBundle& b) {
       b.blocks = {{DesktopBundleBlock::Kind::Stored, 0, 4}};
     },
     {},
     "unsupported compression"},
    {"a stored block whose sizes differ",
     [](DesktopBundle& b) {
       b.blocks = {{DesktopBundleBlock::Kind::Stored, 0, 0}};
       // Code 0 means the bytes are copied as they are, so the stored and the unpacked size have
       // to agree. The stored size is put one below the file's length to break that.
       b.blocks[0].stored = static_cast<uint32_t>(b.serialized.size() - 1);
       b.trailing = "x";  // the byte the short block leaves
     },
     {},
     "block length mismatch"},
    {"a 257-character text",
     [](DesktopBundle& b) { b.generator = std::string(257, 'g'); },
     {},
     "invalid string"},
    {"a u32 with its top bit",
     [](DesktopBundle& b) { b.formatVersion = 0x80000008u; },
     {},
     "integer too large"},
    {"a bundle cut short",
     {},
     [](std::string& bytes) {
       // The cut leaves the total field whole, as it ends at byte 45. The total is then set to 60,
       // because otherwise the bundle would be refused for its size mismatch before the reader ran
       // out of bytes.
       bytes.resize(60);
       SetTotal(bytes);
     },
     "truncated bundle"},
};

// The cases are numbered by their place in the table, so a row put in the middle shifts the test
// names after it; the label in the output is the steadier guide.
INSTANTIATE_TEST_SUITE_P(Lies, BundleLieTest, ::testing::ValuesIn(kLies));

// ---- LZ4 ------------------------------------------------------------------------------------------
struct Block {
  // The length is the unpacked size the caller claims, not the size of the input. Several rows use
  // the same input with a different length to get another outcome.
  const char* what;
  std::string input;
  int64_t length;
  const char* result;  // the message, or the decoded text
};
void PrintTo(const Block& b, std::ostream* os) {
  *os << b.what;
}

// Takes ints so that values above 0x7f can stand in braces without a narrowing error, and keeps
// zero bytes, at which a string built from a plain literal would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

class Lz4BlockTest : public ::testing::TestWithParam<Block> {};

// The decoded bytes and the error text land in the same variable, so one comparison serves both
// kinds of row, and a block that decodes when it should fail shows its output.
TEST_P(Lz4BlockTest, DecodesOrNamesTheFault) {
  const Block& b = GetParam();
  std::string got;
  try {
    got = C::Decompress(b.input, b.length, 3);
  } catch (const AndroidInvalidDataError& e) {
    got = e.what();
  }
  EXPECT_EQ(got, b.result) << b.what;
}

// The first byte holds the literal count in its upper four bits and the match length minus 4 in
// its lower four; 15 means that more length bytes follow. The offset is two bytes, low byte first.
// So 0x10 'a' 1 0 is one literal and a match of 4, "aaaaa". In 0x1F 'b' 1 0 21 the match is 15 +
// 21 + 4 = 40 bytes, 41 with the literal. The last row shows that the claimed length is checked
// before decoding: its input would otherwise be an incomplete block.
const Block kBlocks[] = {
    {"a literal run of 15 cut off", Bytes({0xF0}), 20, "bad LZ4 literals"},
    {"literals past the input", Bytes({0x30, 'a'}), 3, "bad LZ4 literal length"},
    {"literals past the output", Bytes({0x30, 'a', 'b', 'c'}), 2, "bad LZ4 literal length"},
    {"one byte left for an offset", Bytes({0x10, 'a', 0x01}), 10, "bad LZ4 offset"},
    {"offset 0", Bytes({0x10, 'a', 0, 0}), 10, "bad LZ4 back reference"},
    {"an offset before the start", Bytes({0x10, 'a', 2, 0}), 10, "bad LZ4 back reference"},
    {"a match run of 15 cut off", Bytes({0x1F, 'a', 1, 0}), 50, "bad LZ4 match"},
    {"a match past the output", Bytes({0x10, 'a', 1, 0}), 3, "bad LZ4 match length"},
    {"output left short", Bytes({0x10, 'a'}), 5, "incomplete LZ4 block"},
    {"a block ending right after a match at the exact length", Bytes({0x10, 'a', 1, 0}), 5, "aaaaa"},
    {"offset 1 over 40 bytes repeats the byte", Bytes({0x1F, 'b', 1, 0, 21}), 41,
     "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {"literals only", Bytes({0x20, 'o', 'k'}), 2, "ok"},
    {"a length above 8 MiB", Bytes({0x10, 'a'}), 8388609, "decompressed size limit"},
};

INSTANTIATE_TEST_SUITE_P(Blocks, Lz4BlockTest, ::testing::ValuesIn(kBlocks));

TEST(Lz4DecoderTest, LibraryBlocksDecodeToTheSameBytes) {
  std::string text;
  // The text is over 100000 bytes, more than the 65535 an LZ4 offset can reach, so the block has
  // matches that refer to the middle of the output and not just to its start. The largest product,
  // 19999 * 7919, still fits an int.
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 1000) + (i % 3 ? " quill " : " run\n");
  const std::string packed = testsupport::Lz4Compress(text);
  // A block of literals alone would be longer than its text, so a smaller one is sure to contain
  // matches.
  ASSERT_LT(packed.size(), text.size());
  // Codes 2 and 3 go through the same decoding and must give equal results.
  EXPECT_EQ(C::Decompress(packed, static_cast<int64_t>(text.size()), 2), text);
  EXPECT_EQ(C::Decompress(packed, static_cast<int64_t>(text.size()), 3), text);
}

// Code 0 returns the input, provided its length is the claimed one. Code 1 is refused even though
// the lengths agree, so the code itself is the reason.
TEST(Lz4DecoderTest, OtherCodesAreStoredOrRefused) {
  EXPECT_EQ(C::Decompress("abc", 3, 0), "abc");
  EXPECT_THROW(C::Decompress("abc", 4, 0), AndroidInvalidDataError);
  EXPECT_THROW(C::Decompress("abc", 3, 1), AndroidInvalidDataError);
}

// ---- a good bundle ---------------------------------------------------------------------------------
uint64_t Be(const std::string& s, std::size_t at, int bytes) {
  uint64_t v = 0;
  // The cast to an unsigned byte matters: where char is signed, a byte such as 0xff would
  // otherwise be extended with ones and spoil the bytes read before it. The bytes 01 00 give 256.
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

class ConvertedBundleTest : public testsupport::EngineTest {};

// Checks the output byte by byte against the layout the device needs: a header, one uncompressed
// block info, then the serialized file as a single stored block.
TEST_F(ConvertedBundleTest, KeepsTheSerializedFileAndRetargetsIt) {
  // The inputs for these two languages carry different targets, 24 and 19, and both have to end up
  // as 13.
  for (const char* code : {"en", "es-419"}) {
    SCOPED_TRACE(code);
    const AndroidOriginalLocalizationCatalog::Language* l = AndroidOriginalLocalizationCatalog::Find(code);
    testsupport::DesktopEditionFiles files = testsupport::MakeDesktopEdition({.atlasData = false});
    std::string input;
    // The bundle is found by the end of its entry name, so the folders in front of it do not
    // matter.
    for (const auto& [name, bytes] : files.files)
      if (name.ends_with(l->Bundle)) input = bytes;
    ASSERT_FALSE(input.empty());
    const std::string out = C::Convert(input);

    // Header: the texts as they were, then the total, both block-info sizes and the flags.
    const std::size_t at = 15 + 4 + 6 + 12;
    EXPECT_EQ(out.substr(0, at), input.substr(0, at));
    EXPECT_EQ(Be(out, at, 8), out.size());
    // The block info is not compressed, so its packed and unpacked sizes are the same number n.
    const uint64_t n = Be(out, at + 8, 4);
    EXPECT_EQ(Be(out, at + 12, 4), n);
    // These are the flags the table of lies refuses on input: the converter does not take its own
    // output.
    EXPECT_EQ(Be(out, at + 16, 4), 0x40u);
    // The fields end at 37 + 8 + 4 + 4 + 4 = 57, and the next multiple of 16 is 64.
    const std::size_t info = 64;  // the header padded to 16
    EXPECT_EQ(out.substr(info, 16), std::string(16, '\0'));
    // After 16 zero bytes come one block, its two equal sizes and its flags 0, meaning stored,
    // then one node at offset 0 that spans the whole block.
    EXPECT_EQ(Be(out, info + 16, 4), 1u);
    const uint64_t s = Be(out, info + 20, 4);
    EXPECT_EQ(Be(out, info + 24, 4), s);
    EXPECT_EQ(Be(out, info + 28, 2), 0u);
    EXPECT_EQ(Be(out, info + 30, 4), 1u);
    EXPECT_EQ(Be(out, info + 34, 8), 0u);
    EXPECT_EQ(Be(out, info + 42, 8), s);
    EXPECT_EQ(Be(out, info + 50, 4), 4u);  // node flags copied
    // The fixed part of the block info takes 54 bytes, and the rest is the path with its closing
    // zero: 16 + 1 = 17 bytes, so n is 71.
    EXPECT_EQ(out.substr(info + 54, n - 54), std::string("CAB-5f0c1e2d3a4b") + '\0');
    // The data follows the block info at once, with no padding between them, and nothing comes
    // after it.
    EXPECT_EQ(info + n + s, out.size());

    // The serialized file differs from the input's only at the target byte.
    const std::string file = out.substr(info + n);
    std::size_t differing = 0, where = 0;
    // Keeps the index 60 used below inside the file.
    ASSERT_GE(file.size(), 68u);
    // The engine text starts at byte 48 and takes 11 characters and a zero byte; the target comes
    // right behind it, low byte first.
    const std::size_t target = 48 + 12;
    EXPECT_EQ(static_cast<uint8_t>(file[target]), 13);
    std::string back = file;
    // Puts back the target the input had, so that the converter accepts the file again.
    back[target] = static_cast<char>(std::string(code) == "es-419" ? 19 : 24);
    // Converting a bundle made of the restored file gives the same result again.
    DesktopBundle again;
    // Everything but the serialized file comes from the writer's defaults, so the comparison holds
    // as long as these give the same header texts and node path as the reference edition.
    again.serialized = back;
    EXPECT_EQ(C::Convert(testsupport::WriteDesktopBundle(again)), out);
    for (std::size_t i = 0; i < file.size(); ++i)
      if (file[i] != back[i]) ++differing, where = i;
    EXPECT_EQ(differing, 1u);
    EXPECT_EQ(where, target);
  }
}

TEST_F(ConvertedBundleTest, TheLoaderListsTheLanguagesFiftyOneTables) {
  testsupport::TempFolder dir;
  testsupport::DesktopEditionFiles files = testsupport::MakeDesktopEdition({.atlasData = false});
  std::string strings, shared;
  for (const auto& [name, bytes] : files.files) {
    if (name.ends_with(AndroidOriginalLocalizationCatalog::Find("de")->Bundle)) strings = C::Convert(bytes);
    if (name.ends_with(AndroidOriginalLocalizationZip::Shared)) shared = C::Convert(bytes);
  }
  ASSERT_TRUE(engine::FileSystem::Current().WriteAll(dir / "shared.bundle", shared));
  ASSERT_TRUE(engine::FileSystem::Current().WriteAll(dir / "strings-de.bundle", strings));
  // The shared bundle is loaded first so that the German tables can be joined to their shared
  // data; the last test shows a table without it.
  engine::AssetBundle* s = engine::AssetBundle::LoadFromFile(dir / "shared.bundle", "shared");
  ASSERT_NE(s, nullptr);
  engine::AssetBundle* de = engine::AssetBundle::LoadFromFile(dir / "strings-de.bundle", "de");
  ASSERT_NE(de, nullptr);
  const std::vector<std::string> names = de->GetAllAssetNames();
  ASSERT_EQ(names.size(), 51u);
  // An asset is named after its table and locale, joined by an underscore, and the listing starts
  // with the edition's first table.
  EXPECT_EQ(names.front(), testsupport::EditionTables().front().name + "_de");
  // The tables are assets of the bundle like any other kind.
  const engine::BundleAsset* asset =
      engine::AssetBundle::FindAsset(engine::AssetKind::StringTable, "de/" + names.front());
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->storedStringTable->locale, "de");
  // The kind is part of the lookup: the same path asked for as another kind finds nothing.
  EXPECT_EQ(engine::AssetBundle::FindAsset(engine::AssetKind::SharedTableData, "de/" + names.front()),
            nullptr);
  engine::StringTable* t = de->LoadStringTable(names.front());
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->sharedData, nullptr);
  EXPECT_EQ(t->localeCode, "de");
  const auto& [id, key] = testsupport::EditionTables().front().keys.front();
  // The id stored with a key is computed from the key's text, so the converted tables and the
  // engine agree on it without a list of their own.
  EXPECT_EQ(id, engine::LocalizationKeyId(key));
  ASSERT_NE(t->Find(key), nullptr);
  EXPECT_EQ(*t->Find(key), testsupport::EditionText("de", t->tableName, key));

  // A second load of a loaded file gives none, under any key; once unloaded it loads again.
  {
    testsupport::LogCapture log;
    EXPECT_EQ(engine::AssetBundle::LoadFromFile(dir / "strings-de.bundle", "other"), nullptr);
    EXPECT_TRUE(log.Contains("strings-de.bundle is loaded already"));
    // The same file spelled with "/./" in its path is recognised too, so the check is not a plain
    // comparison of path texts.
    EXPECT_EQ(engine::AssetBundle::LoadFromFile(dir.path() + "/./strings-de.bundle", "de2"), nullptr);
  }
  // Unloading with true takes the loaded objects along, so the table t is not used from here on.
  de->Unload(true);
  // Both the file and the key "de" are free again after the unload.
  de = engine::AssetBundle::LoadFromFile(dir / "strings-de.bundle", "de");
  ASSERT_NE(de, nullptr);
  // Unloaded without its objects, a table handed out stays whole.
  engine::StringTable* kept = de->LoadStringTable(names.front());
  ASSERT_NE(kept, nullptr);
  de->Unload(false);
  EXPECT_EQ(kept->localeCode, "de");
  ASSERT_NE(kept->Find(key), nullptr);
  s->Unload(true);
  // The list of loaded bundles is shared by the whole process, so both are unloaded and the list
  // is checked to be empty before another test loads its own.
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(ConvertedBundleTest, TheLoaderRefusesWhatIsNotTheDeviceLayout) {
  testsupport::TempFolder dir;
  DesktopBundle b = SmallBundle();
  const std::string desktop = testsupport::WriteDesktopBundle(b);
  const std::string device = C::Convert(desktop);
  struct Row {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // The header still states the old total, one more than the bytes that are left.
  std::string cut = device.substr(0, device.size() - 1);
  std::string longCount = device;
  // The asset count right after the target: claims more assets than the bytes could hold.
  const std::size_t countAt = device.size() - b.serialized.size() + 48 + 12 + 4;
  // The converted file ends with the serialized data at its old length, which is how the count's
  // place is worked out from the end. The number is little-endian, so byte 3 is its highest: 0x7f
  // makes it at least 2130706432, and still positive if read as signed.
  longCount[countAt + 3] = '\x7f';
  std::string badUtf8 = device;
  // The byte 0xff occurs nowhere in valid UTF-8. It replaces one letter, so all lengths and sizes
  // still agree and the text itself is the reason for the refusal.
  badUtf8[device.find("Menu_en")] = '\xff';
  const Row rows[] = {
      {"the desktop layout", desktop, "not an uncompressed bundle"},
      {"a file cut short", cut, "the total size differs"},
      {"an asset count beyond the bytes left", longCount, "exceeds the bytes left"},
      {"a name that is not UTF-8", badUtf8, "not valid UTF-8"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // All rows use the same path. That works because a refused file is not counted as loaded; the
    // good bundle written there at the end loads as well.
    ASSERT_TRUE(engine::FileSystem::Current().WriteAll(dir / "b.bundle", row.bytes));
    testsupport::LogCapture log;
    EXPECT_EQ(engine::AssetBundle::LoadFromFile(dir / "b.bundle", "b"), nullptr);
    // The message guards against an empty log, since back() on an empty vector is undefined.
    EXPECT_TRUE(log.Contains(row.reason)) << (log.lines.empty() ? "" : log.lines.back());
  }
  ASSERT_TRUE(engine::FileSystem::Current().WriteAll(dir / "b.bundle", device));
  engine::AssetBundle* good = engine::AssetBundle::LoadFromFile(dir / "b.bundle", "b");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->GetAllAssetNames(), std::vector<std::string>{"Menu_en"});
  // Its shared data is not loaded: the table comes without.
  ASSERT_NE(good->LoadStringTable("Menu_en"), nullptr);
  EXPECT_EQ(good->LoadStringTable("Menu_en")->sharedData, nullptr);
  good->Unload(true);
}

}  // namespace
