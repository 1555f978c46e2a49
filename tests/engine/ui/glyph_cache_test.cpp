// The glyph cache: glyphs read back from the file match FreeType's own renders, a bad file of
// every kind is refused for its reason and written again, a changed font file gets a cache of its
// own, and a write that fails (a full disk) is one warning while the fonts go on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Points into the source tree, so the tests need the checkout's content folder at run time.
const std::string kLocalization = std::string(QUILLRUN_SOURCE_DIR) + "/content/localization";

// Every character of the English and Spanish tables the game ships (Spanish may not be among them
// yet), and the letters and marks Spanish adds to English.
std::u32string TableCharacters() {
  // The set drops duplicates and sorts, so the result does not depend on the unspecified order of
  // the directory iterator.
  std::set<char32_t> all;
  std::string spanish = "áéíóúüñÁÉÍÓÚÜÑ¿¡«»";
  // There is no increment because DecodeUtf8Next moves i past the character it has read.
  for (std::size_t i = 0; i < spanish.size();) all.insert(static_cast<char32_t>(DecodeUtf8Next(spanish, i)));
  for (const auto& table : std::filesystem::directory_iterator(kLocalization)) {
    if (!table.is_directory()) continue;
    for (const char* locale : {"en.json", "es.json"}) {
      auto text = FileSystem::Current().ReadText((table.path() / locale).string());
      // A table that is missing or does not parse is skipped silently; the caller's minimum count
      // catches the case where too little was found.
      if (!text) continue;
      auto doc = json::Parse(*text, locale);
      if (!doc) continue;
      // Only strings directly under the root are read; nested objects are not entered.
      for (const auto& [key, value] : doc->Members())
        if (value.type() == json::Value::Type::String)
          for (std::size_t i = 0; i < value.AsString().size();)
            all.insert(static_cast<char32_t>(DecodeUtf8Next(value.AsString(), i)));
    }
  }
  return std::u32string(all.begin(), all.end());
}

std::string Font(const char* file) {
  return Fonts::FindSystemFont(file);
}

// The glyph cache and the app folders are static state, so each test points them at a temporary
// folder of its own and forgets what is in memory at both ends.
class GlyphCacheTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RenderOptions o;
    o.headless = true;
    RenderSystem::Initialize(o);
    UseFolder(temp.path());
    GlyphCache::Forget();
  }
  // The folders are emptied here because temp is a member and is deleted only after TearDown. The
  // render system goes last, after the base class has torn down, so this is not the plain reverse
  // of SetUp.
  void TearDown() override {
    GlyphCache::Forget();
    SetAppFolders({});
    EngineTest::TearDown();
    RenderSystem::Shutdown();
  }
  // Cache files then land in root/cache/fonts. Calling it again in the middle of a test redirects
  // later saves and lookups, which the bad-file test uses to build a second font's file.
  void UseFolder(const std::string& root) {
    AppFolders f;
    f.root = root;
    f.files = root + "/files";
    f.cache = root + "/cache";
    f.cacheTmp = root + "/cache/tmp";
    SetAppFolders(f);
  }
  // A new font of the game's main settings, as a start makes it.
  std::unique_ptr<FontAsset> Make(const std::string& path = Font("DejaVuSans.ttf")) {
    // The atlas width of 1024 is repeated in the pixel offsets of the first test; change both
    // together.
    auto font = FontAsset::CreateFontAsset(path, 64, 6, GlyphRenderMode::SDF, 1024, 1024);
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so a failure is recorded and the caller gets nullptr.
    EXPECT_TRUE(font) << font.message();
    return font ? std::move(*font) : nullptr;
  }
  // The cache file a start of `characters` leaves behind, as the next start finds it.
  std::string GoodFile(const std::u32string& characters) {
    // Runs one whole start: render, save, then forget the memory so that a later font has to go to
    // the file. The path is worked out from the font, so it can still be asked for after Forget.
    auto font = Make();
    font->TryAddCharacters(characters);
    GlyphCache::SaveAll();
    GlyphCache::Forget();
    auto bytes = FileSystem::Current().ReadAll(GlyphCache::PathFor(*font));
    EXPECT_TRUE(bytes) << bytes.message();
    return bytes ? *bytes : std::string();
  }

  // Made anew for each test, since gtest builds a fresh fixture object every time.
  testsupport::TempFolder temp;
};

TEST_F(GlyphCacheTest, GlyphsFromTheFileMatchFreshRendersOfEveryTableCharacter) {
  const std::u32string characters = TableCharacters();
  // Without this floor, missing tables would leave little to compare and the test would pass for
  // nothing.
  ASSERT_GT(characters.size(), 60u);
  auto fresh = Make();
  // The counter is a running total, so only differences between two readings mean anything.
  const int64_t before = GlyphCache::renderedGlyphs();
  fresh->TryAddCharacters(characters);
  EXPECT_GT(GlyphCache::renderedGlyphs(), before + 60) << "a start without a file renders";
  GlyphCache::SaveAll();
  const std::string path = GlyphCache::PathFor(*fresh);
  ASSERT_TRUE(FileSystem::Current().Exists(path)) << path;

  GlyphCache::Forget();  // as the next start
  auto cached = Make();
  const int64_t rendered = GlyphCache::renderedGlyphs();
  cached->TryAddCharacters(characters);
  EXPECT_EQ(GlyphCache::renderedGlyphs(), rendered) << "every glyph came from the file";
  ASSERT_EQ(cached->glyphCount(), fresh->glyphCount());

  int compared = 0;
  for (char32_t c : characters) {
    const GlyphInfo* a = fresh->GetGlyph(static_cast<uint32_t>(c));
    const GlyphInfo* b = cached->GetGlyph(static_cast<uint32_t>(c));
    // The font may lack a character; that is fine as long as both fonts lack it.
    ASSERT_EQ(a == nullptr, b == nullptr) << "U+" << std::hex << static_cast<uint32_t>(c);
    if (!a) continue;
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c));
    EXPECT_EQ(a->glyphIndex, b->glyphIndex);
    EXPECT_EQ(a->advance, b->advance);
    EXPECT_EQ(a->bearingX, b->bearingX);
    EXPECT_EQ(a->bearingY, b->bearingY);
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_EQ(a->atlasRect.width, b->atlasRect.width);
    EXPECT_EQ(a->atlasRect.height, b->atlasRect.height);
    // Only the size of the atlas rectangle has to agree, not its place, so each font's pixels are
    // addressed from its own rectangle. For a glyph at (10, 20), pixel (3, 2) is at 22 * 1024 + 13
    // = 22541.
    auto pa = fresh->atlasPixels(a->atlas), pb = cached->atlasPixels(b->atlas);
    // Collecting the result in a flag gives one failure per glyph instead of one per pixel.
    bool same = true;
    for (int y = 0; y < static_cast<int>(a->atlasRect.height); ++y)
      for (int x = 0; x < static_cast<int>(a->atlasRect.width); ++x) {
        auto at = [&](const GlyphInfo* g) {
          return static_cast<std::size_t>((static_cast<int>(g->atlasRect.y) + y) * 1024 +
                                          static_cast<int>(g->atlasRect.x) + x);
        };
        same = same && pa[at(a)] == pb[at(b)];
      }
    EXPECT_TRUE(same) << "the distance field's bytes";
    ++compared;
  }
  EXPECT_GT(compared, 60);
}

TEST_F(GlyphCacheTest, ABadFileIsRefusedForItsReasonAndWrittenAgain) {
  const std::u32string characters = U"Play Settings Ñandú";
  const std::string good = GoodFile(characters);
  // The file must be large enough that half of it gets past the "too short" check and fails on its
  // checksum.
  ASSERT_GT(good.size(), 1000u);
  auto probe = Make();
  // An empty string means the file is accepted; otherwise Check returns the reason for refusing
  // it. The probe font never gets characters and serves only for checks and the path.
  ASSERT_EQ(GlyphCache::Check(good, *probe), "");

  // A file of the bold face, under the regular face's name.
  std::string otherFont;
  {
    // The bold file is made in a separate folder under its own name; its bytes are later written
    // to the regular face's path, so only the content can give it away.
    testsupport::TempFolder other;
    UseFolder(other.path());
    auto bold = Make(Font("DejaVuSans-Bold.ttf"));
    ASSERT_TRUE(bold);
    bold->TryAddCharacters(characters);
    GlyphCache::SaveAll();
    GlyphCache::Forget();
    otherFont = *FileSystem::Current().ReadAll(GlyphCache::PathFor(*bold));
    UseFolder(temp.path());
  }
  std::string otherVersion = good;
  // The version is expected as the reason although the byte was changed after the checksum was
  // written, so Check has to judge the version first.
  otherVersion[8] = static_cast<char>(GlyphCache::kFormatVersion + 1);
  // One bit of a bitmap: the last glyph's last byte sits just before the 16-byte checksum.
  std::string flipped = good;
  // In a file of 2000 bytes the checksum takes 1984 to 1999 and this is byte 1983. The XOR flips a
  // single bit and leaves the length alone.
  flipped[flipped.size() - 17] = static_cast<char>(flipped[flipped.size() - 17] ^ 0x10);

  struct Row {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Row rows[] = {
      {"one byte", good.substr(0, 1), "too short"},
      {"half", good.substr(0, good.size() / 2), "checksum"},
      {"all but one byte", good.substr(0, good.size() - 1), "checksum"},
      {"a flipped bit in a bitmap", flipped, "checksum"},
      {"another font's file", otherFont, "another font"},
      {"another version", otherVersion, "version"},
      {"not a cache at all", std::string(200, 'x'), "not a glyph cache"},
  };
  const std::string path = GlyphCache::PathFor(*probe);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_NE(GlyphCache::Check(row.bytes, *probe).find(row.reason), std::string::npos)
        << GlyphCache::Check(row.bytes, *probe);
    ASSERT_TRUE(FileSystem::Current().WriteAll(path, row.bytes));
    // Without this the next font could be served from memory and the bad file would never be read.
    GlyphCache::Forget();
    // Capture starts before the font is made, so the warning is counted whether making the font or
    // adding characters logs it.
    testsupport::LogCapture log;
    auto font = Make();
    const int64_t rendered = GlyphCache::renderedGlyphs();
    font->TryAddCharacters(characters);
    EXPECT_GT(GlyphCache::renderedGlyphs(), rendered) << "the glyphs are rendered";
    int warnings = 0;
    // rfind from position 0 is a starts-with test, and its bool adds 0 or 1.
    for (const std::string& line : log.lines) warnings += line.rfind("W Glyph cache", 0) == 0;
    EXPECT_EQ(warnings, 1) << "one warning line";
    GlyphCache::SaveAll();
    auto after = FileSystem::Current().ReadAll(path);
    ASSERT_TRUE(after);
    EXPECT_EQ(GlyphCache::Check(*after, *probe), "") << "written again";
    // Byte equality means the file may depend only on the font and its glyphs; a time stamp in the
    // format would break this.
    EXPECT_EQ(*after, good) << "the same glyphs, the same file";
  }

  // A folder in the file's place is cleared away.
  ASSERT_TRUE(FileSystem::Current().Delete(path));
  // The inner folder makes the obstacle non-empty, so removing it takes more than deleting an
  // empty directory.
  ASSERT_TRUE(FileSystem::Current().CreateDirectories(path + "/inside"));
  GlyphCache::Forget();
  {
    testsupport::LogCapture log;
    // This font is gone at the end of the statement, before SaveAll, so the glyphs waiting to be
    // written must outlive their font.
    Make()->TryAddCharacters(characters);
    EXPECT_TRUE(log.Contains("it is a folder"));
    GlyphCache::SaveAll();
  }
  EXPECT_EQ(*FileSystem::Current().ReadAll(path), good);
}

TEST_F(GlyphCacheTest, AChangedFontFileGetsACacheOfItsOwn) {
  const std::string copy = temp / "Face.ttf";
  std::filesystem::copy_file(Font("DejaVuSans.ttf"), copy);
  std::string oldName;
  {
    auto font = Make(copy);
    // The path stays the same throughout the test, so the name can differ later only if it depends
    // on what the font file holds.
    oldName = GlyphCache::FileName(*font);
    font->TryAddCharacters(U"Quillrun");
    GlyphCache::SaveAll();
  }
  // The file now holds another face: the old cache is not asked.
  std::filesystem::copy_file(Font("DejaVuSans-Bold.ttf"), copy,
                             std::filesystem::copy_options::overwrite_existing);
  GlyphCache::Forget();
  auto font = Make(copy);
  EXPECT_NE(GlyphCache::FileName(*font), oldName);
  const int64_t rendered = GlyphCache::renderedGlyphs();
  font->TryAddCharacters(U"Quillrun");
  EXPECT_GT(GlyphCache::renderedGlyphs(), rendered);
  GlyphCache::SaveAll();
  // The old cache file is left in place beside the new one.
  EXPECT_TRUE(FileSystem::Current().Exists(temp.path() + "/cache/fonts/" + oldName));
  EXPECT_TRUE(FileSystem::Current().Exists(GlyphCache::PathFor(*font)));
}

TEST_F(GlyphCacheTest, AFailedWriteIsOneWarningAndTheFontsGoOn) {
  FaultyFileSystem faulty(FileSystem::Current());
  // Taken before the switch, because afterwards Current() is the faulty wrapper. It is put back
  // before the final Exists check and before the wrapper leaves scope.
  FileSystem* real = &FileSystem::Current();
  FileSystem::SetCurrent(&faulty);
  faulty.FailKind(FsOp::WriteAll, ENOSPC);
  testsupport::LogCapture log;
  auto font = Make();
  font->TryAddCharacters(U"Full disk");
  GlyphCache::SaveAll();
  // New glyphs give the second save something to write; otherwise its silence would prove nothing.
  font->TryAddCharacters(U"xyz");
  GlyphCache::SaveAll();  // not tried again
  FileSystem::SetCurrent(real);
  int warnings = 0;
  for (const std::string& line : log.lines)
    warnings += line.find("could not be written") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_NE(font->GetGlyph('F'), nullptr);
  EXPECT_FALSE(FileSystem::Current().Exists(GlyphCache::PathFor(*font)));
}

TEST_F(GlyphCacheTest, NothingIsKeptWithoutADataFolder) {
  // Undoes the folders from SetUp, leaving the cache without a place to write.
  SetAppFolders({});
  auto font = Make();
  font->TryAddCharacters(U"abc");
  GlyphCache::SaveAll();
  EXPECT_EQ(GlyphCache::PathFor(*font), "");
  // Looks at the temporary folder directly, since PathFor has no path to offer here.
  EXPECT_FALSE(std::filesystem::exists(temp.path() + "/cache/fonts"));
}

}  // namespace
}  // namespace engine
