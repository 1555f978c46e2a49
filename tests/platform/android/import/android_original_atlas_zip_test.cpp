// Atlas extraction from the reference edition: where the data files may sit, which build's digest
// applies, refusals before and after hashing, pieces across chunks, and the stored-file checks.
#include "platform/android/import/android_original_atlas_zip.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_edition_fixture.h"
#include "engine/crypto/crypto.h"
#include "support/zip_writer.h"

namespace {

using Z = AndroidOriginalAtlasZip;

class AtlasZipTest : public testsupport::DesktopEditionTest {};

std::string ErrorOf(const std::string& archive) {
  engine::MemoryInputStream in(archive);
  try {
    (void)Z::ExtractAll(&in);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "extracted";
}

// Only the two data files, where `folder` puts them.
std::string DataFiles(const testsupport::DesktopEdition& e) {
  testsupport::DesktopEditionFiles files = testsupport::MakeDesktopEdition(e);
  std::vector<testsupport::ZipEntrySpec> entries;
  for (auto& [name, bytes] : files.files)
    if (name.ends_with(".assets") || name.ends_with(".resS")) entries.push_back({name, std::move(bytes)});
  return testsupport::WriteZip(entries);
}

TEST_F(AtlasZipTest, TheDataFilesAreFoundInAQuillrunDataFolderAtAnyDepth) {
  for (const char* folder : {"Quillrun_Data/", "x/Quillrun_Data/", ""}) {
    SCOPED_TRACE(folder);
    engine::MemoryInputStream in(DataFiles({.folder = folder}));
    const Z::Pieces pieces = Z::ExtractAll(&in);
    ASSERT_EQ(pieces.size(), 13u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].first, Z::Atlases()[i].Name);
      EXPECT_EQ(pieces[i].second, testsupport::EditionAtlasPixels(pieces[i].first));
    }
  }
  for (const char* folder : {"Data/", "Quillrun_Data_old/", "xQuillrun_Data/"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(ErrorOf(DataFiles({.folder = folder})), "Unsupported original texture data");
  }
}

TEST_F(AtlasZipTest, EachBuildIsCheckedAgainstItsOwnDigest) {
  engine::MemoryInputStream windows(DataFiles({.windowsAssets = true}));
  EXPECT_EQ(Z::ExtractAll(&windows).size(), 13u);
  // A Windows-length file holding the Linux build's bytes would only pass its own digest.
  EXPECT_EQ(ErrorOf(DataFiles({.windowsAssets = true, .flipAssetByte = 100})),
            "Unsupported original texture data hash");
  EXPECT_EQ(ErrorOf(DataFiles({.flipAssetByte = 100})), "Unsupported original texture data hash");
}

TEST_F(AtlasZipTest, AThirdLengthFailsBeforeAnyHashing) {
  testsupport::DesktopEditionFiles files = testsupport::MakeDesktopEdition({});
  std::vector<testsupport::StoredZipEntry> entries;
  for (auto& [name, bytes] : files.files) {
    if (name.ends_with(".assets")) entries.push_back({name, bytes + "x"});
    // A resource whose bytes would never hash right: a refusal after hashing would say "hash".
    if (name.ends_with(".resS")) entries.push_back({name, std::string(bytes.size(), 'z')});
  }
  EXPECT_EQ(ErrorOf(testsupport::WriteStoredZip(entries)), "Unsupported original texture data");
}

TEST_F(AtlasZipTest, OneFlippedResourceByteReturnsNothing) {
  // In a gap between atlases: every piece would still verify, only the file's digest fails.
  EXPECT_EQ(ErrorOf(DataFiles({.flipResourceByte = 5})), "Unsupported original texture data hash");
}

TEST_F(AtlasZipTest, APieceAcrossTwoChunksComesOutWhole) {
  // atlas01 does not start on a chunk boundary, so its 699052 bytes span several chunks with a
  // partial one at each end.
  const Z::Spec& atlas01 = Z::Atlases().front();
  ASSERT_NE(atlas01.Offset % static_cast<int64_t>(Z::Chunk), 0);
  engine::MemoryInputStream in(DataFiles({}));
  EXPECT_EQ(Z::Extract(&in), testsupport::EditionAtlasPixels("atlas01"));
}

TEST_F(AtlasZipTest, ArchiveNamesAndCountsAreChecked) {
  const std::string resource = testsupport::EditionAtlasPixels("atlas01");
  struct Row {
    const char* what;
    std::vector<testsupport::StoredZipEntry> entries;
    const char* message;
  };
  std::vector<testsupport::StoredZipEntry> many;
  for (int i = 0; i < 20001; ++i) many.push_back({"f" + std::to_string(i), ""});
  const Row rows[] = {
      {"two asset data files",
       {{"Quillrun_Data/sharedassets1.assets", "a"}, {"x/Quillrun_Data/sharedassets1.assets", "a"}},
       "Duplicate asset data"},
      {"two resource files",
       {{"sharedassets1.assets.resS", "a"}, {"Quillrun_Data/sharedassets1.assets.resS", "a"}},
       "Duplicate texture resource"},
      {"a parent segment", {{"Quillrun_Data/../sharedassets1.assets", "a"}}, "Unsafe ZIP path"},
      {"an absolute name", {{"/sharedassets1.assets", "a"}}, "Unsafe ZIP path"},
      {"a backslash", {{"a\\b", "a"}}, "Unsafe ZIP path"},
      {"a colon", {{"c:x", "a"}}, "Unsafe ZIP path"},
      {"a dot segment", {{"a/./b", "a"}}, "Unsafe ZIP path"},
      {"20001 entries", many, "Too many ZIP entries"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ErrorOf(testsupport::WriteStoredZip(row.entries)), row.message);
  }
  EXPECT_EQ(ErrorOf("not a zip"), ErrorOf("not a zip"));
  EXPECT_NE(ErrorOf("not a zip"), "extracted");
  EXPECT_EQ(
      [] {
        try {
          (void)Z::ExtractAll(nullptr);
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
        return std::string();
      }(),
      "A readable, seekable ZIP is required");
}

TEST_F(AtlasZipTest, StoredPixelsAreCheckedByLengthAndDigest) {
  std::string atlas01 = testsupport::EditionAtlasPixels("atlas01");
  EXPECT_NO_THROW(Z::VerifyRaw(&atlas01));
  std::string shorter = atlas01.substr(0, atlas01.size() - 1);
  std::string flipped = atlas01;
  flipped[1000] ^= 1;
  auto message = [](const std::string* bytes) {
    try {
      Z::VerifyRaw(bytes);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("verified");
  };
  EXPECT_EQ(message(&shorter), "Invalid atlas size: atlas01");
  EXPECT_EQ(message(nullptr), "Invalid atlas size: atlas01");
  EXPECT_EQ(message(&flipped), "Atlas hash mismatch: atlas01");
  EXPECT_EQ(Z::Hex(std::string("\x00\xab\x10", 3)), "00ab10");
}

// The shipped edition file holds exactly what our reference edition is made of. A deliberate change
// of the edition is written over it with QUILLRUN_BLESS_EDITION=1.
TEST_F(AtlasZipTest, TheShippedEditionFileMatchesTheReferenceEdition) {
  const testsupport::DesktopEditionConstants c = testsupport::ComputeDesktopEditionConstants();
  if (std::getenv("QUILLRUN_BLESS_EDITION"))
    ASSERT_TRUE(engine::FileSystem::Current().WriteAll(Z::editionFile, testsupport::DesktopEditionJson(c)));
  auto shipped = engine::FileSystem::Current().ReadAll(Z::editionFile);
  ASSERT_TRUE(shipped) << shipped.message();
  EXPECT_EQ(*shipped, testsupport::DesktopEditionJson(c));
  const Z::Edition& e = Z::Constants();
  EXPECT_EQ(e.ResourceLength, 100456436u);
  EXPECT_EQ(e.ResourceHash, c.resourceHash);
  EXPECT_EQ(e.WindowsAssetHash, c.windowsAssetHash);
  for (std::size_t i = 0; i < Z::Atlases().size(); ++i)
    EXPECT_EQ(Z::Atlases()[i].Hash, c.atlasHashes[i].second);
}

}  // namespace
