// The store of desktop data: what an import of the reference edition leaves, each refusal leaving
// nothing behind, the preference's undo, power loss after the commit, and the active generation.
#include "platform/android/import/android_original_localization_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "desktop_edition_fixture.h"
#include "engine/prefs/prefs.h"
#include "support/zip_writer.h"

namespace {

using Store = AndroidOriginalLocalizationStore;
using Catalog = AndroidOriginalLocalizationCatalog;

// Imports in-memory archives into the store and then inspects what is left: the folders under the
// root, the preference in memory and on disk, and the loaded bundles. A successful import adds one
// generation folder and makes the preference name it; a refused one must leave all of these as
// they were. Failures are provoked by altered editions, a stream that changes between passes,
// failing saves and a faulty file system. The last tests cover how the active generation is looked
// up again for a language.
class StoreTest : public testsupport::DesktopEditionTest {
 protected:
  std::string Import(const std::string& archive) {
    engine::MemoryInputStream in(archive);
    return Store::Import(&in, Root());
  }
  // Gives "imported" on success, so tests that do not pin a message compare against that word.
  std::string ErrorOf(const std::string& archive) {
    try {
      (void)Import(archive);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "imported";
  }
  // Lists folders and plain files together, so a stray file counts as a leftover too. A listing
  // that fails adds nothing, so a root that was never created also reads as empty.
  std::vector<std::string> RootEntries() {
    engine::FileSystem& fs = engine::FileSystem::Current();
    std::vector<std::string> out;
    if (auto d = fs.ListDirectories(Root())) out = *d;
    if (auto f = fs.ListFiles(Root())) out.insert(out.end(), f->begin(), f->end());
    return out;
  }
};

TEST_F(StoreTest, TheReferenceEditionBecomesTheActiveGeneration) {
  const std::string dir = Import(testsupport::ReferenceDesktopEditionZip());
  const std::string name = dir.substr(dir.rfind('/') + 1);
  // Two characters for "g-" and 32 hexadecimal digits.
  EXPECT_EQ(name.size(), 34u);
  EXPECT_EQ(name.substr(0, 2), "g-");
  EXPECT_EQ(engine::PlayerPrefs::GetString(Store::Preference), name);
  // The generation is the sole entry, so no working folder is left beside it.
  EXPECT_EQ(RootEntries(), std::vector<std::string>{name});
  engine::FileSystem& fs = engine::FileSystem::Current();
  auto files = fs.ListFiles(dir);
  ASSERT_TRUE(files);
  // One shared bundle, 17 language bundles and 13 atlas files, 31 in all.
  EXPECT_EQ(files->size(), 1u + 17u + 13u);
  EXPECT_TRUE(fs.Exists(dir + "/strings.bundle"));
  EXPECT_TRUE(fs.Exists(dir + "/strings-es-419.bundle"));
  EXPECT_EQ(*fs.ReadAll(dir + "/ThinCircle.raw"), testsupport::EditionAtlasPixels("ThinCircle"));
  EXPECT_EQ(Store::ActiveDirectory(Root(), "de"), dir);
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
  // The preference was saved, not only set.
  engine::PrefsStore reread;
  // A second store reads the file from disk, so a value held only in memory would not be found.
  reread.Open(engine::CurrentAppFolders().files + "/prefs.json");
  EXPECT_EQ(reread.GetString(Store::Preference), name);

  // A second import activates a new generation and keeps the first folder.
  const std::string second = Import(testsupport::ReferenceDesktopEditionZip());
  EXPECT_NE(second, dir);
  // The lookup follows the preference, so the older folder may stay without being picked.
  EXPECT_EQ(Store::ActiveDirectory(Root(), "de"), second);
  EXPECT_TRUE(fs.IsDirectory(dir));
  EXPECT_EQ(RootEntries().size(), 2u);
}

TEST_F(StoreTest, TheBundlesAreFoundInEitherLayoutAtTheRootOrInTheDataFolder) {
  // Covers both bundle layouts, and a data folder that is absent, at the top or nested.
  for (const testsupport::DesktopEdition& e :
       {testsupport::DesktopEdition{.folder = "", .windowsLayout = false},
        testsupport::DesktopEdition{.folder = "Quillrun_Data/", .windowsLayout = true},
        testsupport::DesktopEdition{.folder = "deep/er/Quillrun_Data/", .windowsLayout = true}}) {
    SCOPED_TRACE(e.folder);
    EXPECT_NE(ErrorOf(testsupport::WriteDesktopEditionZip(e)).find("imported"), std::string::npos);
  }
}

// Each lie, a row: the message, and no generation, no partial folder, the preference as it was.
struct Lie {
  // Names the row in test output through PrintTo.
  const char* what;
  testsupport::DesktopEdition edition;
  const char* message;
};
// GoogleTest finds this overload by the argument's type; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const Lie& l, std::ostream* os) {
  *os << l.what;
}

class StoreLieTest : public StoreTest, public ::testing::WithParamInterface<Lie> {};

TEST_P(StoreLieTest, LeavesNothingBehind) {
  // A well-formed name that is saved first, so the test can tell a preference left alone from one
  // that was cleared or replaced. No such folder exists, hence the root must still be empty
  // afterwards.
  engine::PlayerPrefs::SetString(Store::Preference, "g-0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(engine::PlayerPrefs::Save());
  EXPECT_EQ(ErrorOf(testsupport::WriteDesktopEditionZip(GetParam().edition)), GetParam().message);
  EXPECT_TRUE(RootEntries().empty());
  EXPECT_EQ(engine::PlayerPrefs::GetString(Store::Preference), "g-0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

// Each row departs from the reference edition at one point and leaves the other fields at their
// defaults, so the message belongs to that one check. The last two rows have sound text bundles
// and fail on the texture data, which shows that the texts alone do not make a generation.
const Lie kLies[] = {
    {"both layouts", {.bothLayouts = true}, "Duplicate string bundle"},
    {"another folder name", {.folder = "Quillrun_Files/"}, "Required localization bundle missing"},
    {"a bundle declaring length 0",
     {.zeroDeclaredFor = "english(en)_assets_all.bundle"},
     "Invalid localization bundle size"},
    {"50 tables", {.dropTableFrom = "fr"}, "Unexpected table count"},
    {"another locale's table", {.foreignLocaleIn = "it"}, "Invalid localization table"},
    {"a dangling key", {.danglingKeyIn = "ko"}, "Invalid localization reference"},
    {"1126 of 1127 entries", {.shortEntryIn = "cs"}, "Unexpected translated entry count"},
    {"a flipped resource byte", {.flipResourceByte = 5}, "Unsupported original texture data hash"},
    {"no data files", {.atlasData = false}, "Unsupported original texture data"},
};

INSTANTIATE_TEST_SUITE_P(Lies, StoreLieTest, ::testing::ValuesIn(kLies));

// A stream whose archive changes after its first pass (each pass opens the archive, which asks
// for the length once): the second language meets another shared bundle.
class SwappingStream final : public engine::InputStream {
 public:
  SwappingStream(std::string first, std::string later) : first_(std::move(first)), later_(std::move(later)) {}
  engine::Result<std::size_t> Read(void* b, std::size_t n) override { return Current().Read(b, n); }
  engine::Status Seek(uint64_t p) override { return Current().Seek(p); }
  // Repeats the choice made in Current(), which is not const and cannot be called here.
  uint64_t Position() const override { return opens_ > 1 ? later_.Position() : first_.Position(); }
  engine::Result<uint64_t> Length() override {
    // The counter goes up before the stream is chosen. The first call gives 1 and stays on the
    // first archive; the second gives 2, moves the later archive to the same position and switches
    // to it for good. A reader that asked for the length twice in one pass would switch too early.
    if (++opens_ == 2) (void)later_.Seek(first_.Position());
    return Current().Length();
  }

 private:
  engine::MemoryInputStream& Current() { return opens_ > 1 ? later_ : first_; }
  engine::MemoryInputStream first_, later_;
  int opens_ = 0;
};

TEST_F(StoreTest, ADifferingSharedBundleIsAMismatch) {
  // Neither archive has data files, which would be an error of its own. Getting the mismatch
  // message shows that the shared bundles are compared before that is reported.
  testsupport::DesktopEditionFiles files = testsupport::MakeDesktopEdition({.atlasData = false});
  std::vector<testsupport::ZipEntrySpec> same, other;
  for (auto& [name, bytes] : files.files) {
    same.push_back({name, bytes});
    std::string changed = bytes;
    if (name.ends_with(AndroidOriginalLocalizationZip::Shared))
      changed = testsupport::WriteDesktopBundle([] {
        testsupport::DesktopBundle b;
        testsupport::SerializedTables f;
        f.shared.push_back({"Other Shared Data", "Other", {{1, "ONE"}}});
        b.serialized = testsupport::WriteSerializedTables(f);
        return b;
      }());
    other.push_back({name, changed});
  }
  SwappingStream in(testsupport::WriteZip(same), testsupport::WriteZip(other));
  try {
    (void)Store::Import(&in, Root());
    FAIL() << "imported";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Shared bundle mismatch");
  }
  EXPECT_TRUE(RootEntries().empty());
}

TEST_F(StoreTest, AFailingPreferenceSavePutsTheOldValueBackAndRemovesTheFolder) {
  engine::PlayerPrefs::SetString(Store::Preference, "g-11111111111111111111111111111111");
  ASSERT_TRUE(engine::PlayerPrefs::Save());
  // Set after the save above has succeeded, so the failure hits the save made by the import.
  engine::PlayerPrefs::Store().FailSaves(1);
  EXPECT_NE(ErrorOf(testsupport::ReferenceDesktopEditionZip()), "imported");
  // The undo is checked twice: here in memory, and below in the file as a new store reads it.
  EXPECT_EQ(engine::PlayerPrefs::GetString(Store::Preference), "g-11111111111111111111111111111111");
  EXPECT_TRUE(RootEntries().empty());
  engine::PrefsStore reread;
  reread.Open(engine::CurrentAppFolders().files + "/prefs.json");
  EXPECT_EQ(reread.GetString(Store::Preference), "g-11111111111111111111111111111111");

  // With no value before, none after.
  engine::PlayerPrefs::DeleteKey(Store::Preference);
  engine::PlayerPrefs::Store().FailSaves(1);
  EXPECT_NE(ErrorOf(testsupport::ReferenceDesktopEditionZip()), "imported");
  // The key must be gone, not set to an empty string: HasKey would be true for the latter.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(Store::Preference));
}

TEST_F(StoreTest, AFileSystemFailureWhileWritingLeavesNoFolder) {
  engine::FaultyFileSystem faulty(engine::FileSystem::Current());
  engine::ScopedFileSystem scoped(faulty);
  // Makes syncing fail while the generation is being written, before the import can report
  // success.
  faulty.FailKind(engine::FsOp::Fsync, EIO);
  EXPECT_NE(ErrorOf(testsupport::ReferenceDesktopEditionZip()), "imported");
  // The faulty file system stays current until the test ends, so the faults are cleared before it
  // is used to look at the root.
  faulty.ClearFaults();
  EXPECT_TRUE(RootEntries().empty());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(Store::Preference));
}

// The hand-over deletes the archive once the preference names the generation: after a power cut
// right then, the named generation must hold its whole files.
TEST_F(StoreTest, APowerCutAfterTheImportLeavesTheNamedGenerationWhole) {
  engine::FaultyFileSystem faulty(engine::FileSystem::Current());
  std::string dir;
  {
    engine::ScopedFileSystem scoped(faulty);
    dir = Import(testsupport::ReferenceDesktopEditionZip());
    // Comes straight after the import returns, with nothing in between that could still sync a
    // file. Whatever the import left unsynced is at stake here.
    faulty.PowerLoss();
    EXPECT_EQ(Store::ActiveDirectory(Root(), "es"), dir);
    EXPECT_NO_THROW(Store::Validate(dir));
  }
  // The scope has ended, so this reads the underlying file system directly and not the faulty
  // wrapper's view.
  EXPECT_EQ(*engine::FileSystem::Current().ReadAll(dir + "/atlas01.raw"),
            testsupport::EditionAtlasPixels("atlas01"));
}

TEST_F(StoreTest, TheActiveDirectoryNeedsAWholeNameAndTheLanguagesFiles) {
  const std::string dir = Import(testsupport::ReferenceDesktopEditionZip());
  const std::string name = dir.substr(dir.rfind('/') + 1);
  engine::FileSystem& fs = engine::FileSystem::Current();
  EXPECT_EQ(Store::ActiveDirectory(Root(), "es"), dir);
  EXPECT_EQ(Store::ActiveDirectory(Root(), "es-419"), dir);
  EXPECT_EQ(Store::ActiveDirectory(Root(), "xx"), std::nullopt);
  // The deletions add up, so the order of the checks matters. A language needs its own bundle and
  // the shared one: es-419 fails first, es still works until its file goes too, and de is
  // unaffected by both.
  ASSERT_TRUE(fs.Delete(dir + "/strings-es-419.bundle"));
  EXPECT_EQ(Store::ActiveDirectory(Root(), "es-419"), std::nullopt);
  EXPECT_EQ(Store::ActiveDirectory(Root(), "es"), dir);  // "strings.bundle"
  ASSERT_TRUE(fs.Delete(dir + "/strings.bundle"));
  EXPECT_EQ(Store::ActiveDirectory(Root(), "es"), std::nullopt);
  EXPECT_EQ(Store::ActiveDirectory(Root(), "de"), dir);
  engine::PlayerPrefs::SetString(Store::Preference, name.substr(0, 33));  // 31 hex digits
  EXPECT_EQ(Store::ActiveDirectory(Root(), "de"), std::nullopt);
  // The length is right again at 34, but the last character is not a hexadecimal digit, so length
  // alone is not enough.
  engine::PlayerPrefs::SetString(Store::Preference, name.substr(0, 33) + "z");
  EXPECT_EQ(Store::ActiveDirectory(Root(), "de"), std::nullopt);
  // A value of the wrong type must read as no generation and not raise an error.
  engine::PlayerPrefs::SetInt(Store::Preference, 7);  // a preference of another type
  EXPECT_EQ(Store::ActiveDirectory(Root(), "de"), std::nullopt);
  // The valid name is put back first, so that the last refusal can only come from the missing
  // shared bundle.
  engine::PlayerPrefs::SetString(Store::Preference, name);
  ASSERT_TRUE(fs.Delete(dir + "/shared.bundle"));
  EXPECT_EQ(Store::ActiveDirectory(Root(), "de"), std::nullopt);
  EXPECT_EQ(Catalog::Find("es")->StoredFile(), "strings.bundle");
  EXPECT_EQ(Catalog::Find("es-419")->StoredFile(), "strings-es-419.bundle");
}

TEST_F(StoreTest, TheArchiveIsTakenOnlyUnderItsRules) {
  EXPECT_EQ(ErrorOf("definitely not a zip").empty(), false);
  EXPECT_NE(ErrorOf("definitely not a zip"), "imported");
  std::vector<testsupport::StoredZipEntry> unsafe = {{"Quillrun_Data/../x", "a"}};
  EXPECT_EQ(ErrorOf(testsupport::WriteStoredZip(unsafe)), "Unsafe ZIP path");
  // The mode is that of an ordinary file, which leaves the encryption flag at the end as the
  // reason for refusal.
  std::vector<testsupport::StoredZipEntry> encrypted = {{"a", "b", {}, {}, {}, {}, 0100644, true}};
  EXPECT_NE(ErrorOf(testsupport::WriteStoredZip(encrypted)), "imported");
  const std::string good = testsupport::ReferenceDesktopEditionZip();
  // A ZIP keeps its central directory at the end, so half the archive has lost its list of
  // entries.
  EXPECT_NE(ErrorOf(good.substr(0, good.size() / 2)), "imported");
  try {
    (void)AndroidOriginalLocalizationZip::Convert(nullptr, "localization-string-tables-x_assets_all.bundle");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "A readable, seekable ZIP is required");
  }
  engine::MemoryInputStream in(good);
  // In turn: an empty name, one without the table prefix and locale, one with a slash inside the
  // locale, and one without the "_assets_all" ending. The archive is a good one, so the name is
  // what gets refused.
  for (const char* bad : {"", "strings_assets_all.bundle", "localization-string-tables-a/b_assets_all.bundle",
                          "localization-string-tables-x.bundle"}) {
    try {
      (void)AndroidOriginalLocalizationZip::Convert(&in, bad);
      FAIL() << bad;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Invalid localization bundle name") << bad;
    }
  }
}

}  // namespace
