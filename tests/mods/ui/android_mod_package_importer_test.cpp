// The stat-mod importer: one archive per refusal, in the order the checks run, each leaving the mods
// folder untouched; the two layouts that install; and a failing rename that leaves nothing behind.
#include "mods/ui/android_mod_package_importer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/io.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::StoredZipEntry;
using testsupport::ZipEntrySpec;
using File = ZipEntrySpec;

// Feeds zip archives built in memory to AndroidModPackageImporter::Install and compares both its
// answer and the mods folder on disk. The fixture plants one installed mod in a temporary folder,
// and Tree turns that folder into a sorted list that can be compared before and after a call.
// Faults are injected by swapping the engine's file system for the length of a scope, while the
// checks read the disk through std::filesystem and so are not hit by them. The last test tries
// ValidId on plain strings, with no folder involved.
const std::string kManifest = R"({"id": "mymod", "api": 1, "enabled": true, "hook": "damage_multiplier"})";
const std::string kScript = "return 1.5\n";

// The id is pasted in without JSON escaping, so callers must pass text free of quotes and
// backslashes. Unlike kManifest the result has no "enabled" key; the importer accepts both forms.
std::string Manifest(const std::string& id, int api = 1) {
  return "{\"id\": \"" + id + "\", \"api\": " + std::to_string(api) + ", \"hook\": \"damage_multiplier\"}";
}

// Every file under the folder, with its bytes (what "nothing written" compares).
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> out;
  // A missing folder gives the same empty list as an empty one, so Tree alone cannot tell the two
  // apart.
  if (!fs::exists(folder)) return out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string line = fs::relative(e.path(), folder).generic_string();
    // Directories are listed by path alone and files as path=bytes, so even an empty folder left
    // behind changes the list.
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      line += "=" + s.str();
    }
    out.push_back(line);
  }
  // Directory iteration has no specified order; without the sort, two equal trees could compare as
  // different.
  std::sort(out.begin(), out.end());
  return out;
}

class ImporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An installed mod beside which every import runs.
    fs::create_directories(mods() + "/other");
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a test takes its first look.
    std::ofstream(mods() + "/other/manifest.json") << Manifest("other");
    std::ofstream(mods() + "/other/main.lua") << kScript;
  }
  std::string mods() const { return dir / "Mods"; }
  // The stream lives on this frame and the importer gets a pointer to it, so it is valid just for
  // the length of the call. On success the result holds the name of the installed folder.
  engine::Result<std::string> Install(const std::string& archive) {
    engine::MemoryInputStream stream(archive);
    return AndroidModPackageImporter::Install(&stream, mods());
  }

  // GoogleTest builds a new fixture for each test, so no test sees mods that another one
  // installed.
  testsupport::TempFolder dir;
};

TEST_F(ImporterTest, EachRefusalInTheOrderTheChecksRunWritesNothing) {
  // A main.lua whose CRC lies: reading it fails, so a row that refuses before reading never sees it.
  StoredZipEntry unreadable{.name = "mymod/main.lua", .data = kScript, .crc = 1};
  // The header declares 100 bytes while the entry holds over 70000. The row that uses it passes
  // only if the limit is applied to what is really read, not just to the declared size.
  StoredZipEntry lyingSize{.name = "mymod/manifest.json", .data = kManifest + std::string(70000, ' ')};
  lyingSize.declaredSize = 100;
  // Spaces after the closing brace are still valid JSON, so padding changes the size and nothing
  // else. This one is exactly 65536 bytes and must install; with one more space it is 65537 and
  // must be refused.
  const std::string manifestAtLimit = kManifest + std::string(65536 - kManifest.size(), ' ');
  const std::string manifestOverLimit = manifestAtLimit + " ";
  // The first field labels a failure, and the last is a piece of the expected message, not
  // necessarily the whole of it.
  struct Row {
    const char* what;
    std::string archive;
    const char* message;
  };
  // Order matters: an archive may break several rules, and its message shows which check came
  // first. The four-entry row also holds a bad CRC and a readme.txt, yet must fail on the entry
  // count. Three entries are still allowed, since a directory with its two files installs. In the
  // last rows, \xc3 opens a two-byte UTF-8 sequence that "(" cannot finish, and the explicit
  // length 9 keeps the NUL that a plain literal would lose.
  const std::vector<Row> rows = {
      {"over 1 MiB", std::string(1048577, 'x'), "ZIP must be readable and no larger than 1 MiB"},
      {"not an archive", std::string(100, 'x'), "Not a zip archive"},
      {"a fourth entry, before any is read",
       testsupport::WriteStoredZip({{.name = "mymod/manifest.json", .data = kManifest},
                                    unreadable,
                                    {.name = "readme.txt", .data = "hi"},
                                    {.name = "mymod/", .data = ""}}),
       "Unexpected files in package"},
      {"three parts",
       testsupport::WriteZip({{"mymod/lua/main.lua", kScript}, {"mymod/manifest.json", kManifest}}),
       "Invalid archive path"},
      {"a backslash",
       testsupport::WriteZip({{"mymod\\main.lua", kScript}, {"mymod/manifest.json", kManifest}}),
       "Invalid archive path"},
      {"absolute", testsupport::WriteZip({{"/abs/main.lua", kScript}, {"/abs/manifest.json", kManifest}}),
       "Invalid archive path"},
      {"a parent folder", testsupport::WriteZip({{"../main.lua", kScript}, {"../manifest.json", kManifest}}),
       "Invalid archive path"},
      {"a link",
       testsupport::WriteZip(
           {{"mymod/manifest.json", kManifest}, {"mymod/main.lua", "/etc/passwd", File::Kind::Link}}),
       "Invalid archive path"},
      {"a FIFO",
       testsupport::WriteZip({{"mymod/manifest.json", kManifest}, {"mymod/main.lua", "", File::Kind::Fifo}}),
       "Invalid archive path"},
      {"a directory that is no id",
       testsupport::WriteZip({{"-mymod/", "", File::Kind::Directory}, {"mymod/manifest.json", kManifest}}),
       "Invalid package directory"},
      {"two directories",
       testsupport::WriteZip({{"mymod/", "", File::Kind::Directory}, {"more/", "", File::Kind::Directory}}),
       "Invalid package directory"},
      {"two folders", testsupport::WriteZip({{"a/manifest.json", kManifest}, {"b/main.lua", kScript}}),
       "Files must share one package directory"},
      {"a read-me",
       testsupport::WriteZip({{"manifest.json", kManifest}, {"README.md", "hi"}, {"main.lua", kScript}}),
       "Unexpected or duplicate file in package"},
      {"only a manifest", testsupport::WriteZip({{"mymod/manifest.json", kManifest}}),
       "Package requires manifest.json and main.lua"},
      {"a directory for another folder",
       testsupport::WriteZip({{"other-dir/", "", File::Kind::Directory},
                              {"mymod/manifest.json", kManifest},
                              {"mymod/main.lua", kScript}}),
       "Unexpected package directory"},
      {"a directory with files at the root",
       testsupport::WriteZip(
           {{"mymod/", "", File::Kind::Directory}, {"manifest.json", kManifest}, {"main.lua", kScript}}),
       "Unexpected package directory"},
      {"a manifest one byte over",
       testsupport::WriteZip({{"mymod/manifest.json", manifestOverLimit}, {"mymod/main.lua", kScript}}),
       "Package file is too large"},
      {"a header that lies about the size",
       testsupport::WriteStoredZip({lyingSize, {.name = "mymod/main.lua", .data = kScript}}),
       "Package file is too large"},
      {"a CRC that lies",
       testsupport::WriteStoredZip({{.name = "mymod/manifest.json", .data = kManifest}, unreadable}),
       "CRC error"},
      {"api 3",
       testsupport::WriteZip({{"mymod/manifest.json", Manifest("mymod", 3)}, {"mymod/main.lua", kScript}}),
       "Unsupported manifest or package ID"},
      {"folder is not the id",
       testsupport::WriteZip({{"mymod/manifest.json", Manifest("other-id")}, {"mymod/main.lua", kScript}}),
       "Unsupported manifest or package ID"},
      {"an id of 65",
       testsupport::WriteZip({{"manifest.json", Manifest(std::string(65, 'a'))}, {"main.lua", kScript}}),
       "Unsupported manifest or package ID"},
      {"an id starting with -",
       testsupport::WriteZip({{"manifest.json", Manifest("-mod")}, {"main.lua", kScript}}),
       "Unsupported manifest or package ID"},
      {"an id with a space",
       testsupport::WriteZip({{"manifest.json", Manifest("my mod")}, {"main.lua", kScript}}),
       "Unsupported manifest or package ID"},
      {"no hook",
       testsupport::WriteZip({{"manifest.json", R"({"id": "mymod", "api": 1})"}, {"main.lua", kScript}}),
       "Unsupported manifest or package ID"},
      {"a manifest of bad UTF-8",
       testsupport::WriteZip({{"manifest.json", "{\"id\": \"my\xff\"}"}, {"main.lua", kScript}}),
       "Invalid manifest"},
      {"a manifest that is no JSON",
       testsupport::WriteZip({{"manifest.json", "{id: mymod"}, {"main.lua", kScript}}), "Invalid manifest"},
      {"a script of bad UTF-8",
       testsupport::WriteZip({{"manifest.json", kManifest}, {"main.lua", "return 1 -- \xc3("}}), "UTF-8"},
      {"a NUL in the script",
       testsupport::WriteZip({{"manifest.json", kManifest}, {"main.lua", std::string("return 1\0", 9)}}),
       "NUL in script"},
      {"an installed id",
       testsupport::WriteZip({{"manifest.json", Manifest("other")}, {"main.lua", kScript}}),
       "A mod with this ID is already installed"},
  };
  // Taken once, before the loop, so a row is compared with the state before any import and not
  // with what the previous row left.
  const auto before = Tree(mods());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto got = Install(r.archive);
    // ASSERT ends the test here, since an archive that did install would make the tree differ for
    // the rows after it. The streamed *got is evaluated just when the assertion fails, that is
    // when there is a value to read.
    ASSERT_FALSE(got) << "installed " << *got;
    EXPECT_NE(got.message().find(r.message), std::string::npos) << got.message();
    EXPECT_EQ(Tree(mods()), before) << "something was written";
  }
  // A null stream must come back as an error and not be dereferenced.
  EXPECT_FALSE(AndroidModPackageImporter::Install(nullptr, mods()));
  // The limit itself passes.
  auto atLimit =
      Install(testsupport::WriteZip({{"mymod/manifest.json", manifestAtLimit}, {"mymod/main.lua", kScript}}));
  EXPECT_TRUE(atLimit) << atLimit.message();
}

TEST_F(ImporterTest, BothLayoutsInstallByteForByteUnderTheId) {
  auto folder = Install(testsupport::WriteZip({{"mymod/", "", File::Kind::Directory},
                                               {"mymod/manifest.json", kManifest},
                                               {"mymod/main.lua", kScript}}));
  ASSERT_TRUE(folder) << folder.message();
  EXPECT_EQ(*folder, "mymod");
  // The manifest is stored as it came, still with "enabled": true; the importer does not rewrite
  // it.
  EXPECT_EQ(Tree(mods() + "/mymod"),
            (std::vector<std::string>{"main.lua=" + kScript, "manifest.json=" + kManifest}));
  // At the root, the manifest's id names the folder.
  auto root =
      Install(testsupport::WriteZip({{"main.lua", kScript}, {"manifest.json", Manifest("Root.Mod_2")}}));
  ASSERT_TRUE(root) << root.message();
  EXPECT_EQ(*root, "Root.Mod_2");
  EXPECT_TRUE(fs::exists(mods() + "/Root.Mod_2/main.lua"));
  // Staging folders carry the prefix .import-, and since an id cannot start with a dot, none can
  // be mistaken for a mod. Two installs have run by now and neither may leave one.
  for (const auto& e : fs::directory_iterator(mods()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".import-")) << e.path();
  // A missing mods folder is made.
  fs::remove_all(mods());
  // Removing the folder also removed the mymod installed above, which would otherwise have this
  // archive refused as already installed.
  EXPECT_TRUE(Install(testsupport::WriteZip({{"main.lua", kScript}, {"manifest.json", kManifest}})));
  EXPECT_TRUE(fs::exists(mods() + "/mymod/manifest.json"));
}

TEST_F(ImporterTest, AModsFolderThatIsALinkOrAFileIsRefused) {
  const std::string archive = testsupport::WriteZip({{"main.lua", kScript}, {"manifest.json", kManifest}});
  fs::create_directories(dir / "elsewhere");
  fs::remove_all(mods());
  // The link leads to a real, empty directory, so an importer that followed it would succeed and
  // its files would turn up in "elsewhere".
  fs::create_directory_symlink(dir / "elsewhere", mods());
  auto linked = Install(archive);
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.message().find("symbolic link"), std::string::npos) << linked.message();
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  // Removes the link itself and not its target, which frees the path for the plain file of the
  // second case.
  fs::remove(mods());
  std::ofstream(mods()) << "a file";
  auto file = Install(archive);
  ASSERT_FALSE(file);
  // The message must name the path; the rest of its wording is left open here.
  EXPECT_NE(file.message().find(mods()), std::string::npos) << file.message();
}

TEST_F(ImporterTest, AFailedStepLeavesNeitherTheModNorItsStagingFolder) {
  const std::string archive =
      testsupport::WriteZip({{"mymod/manifest.json", kManifest}, {"mymod/main.lua", kScript}});
  engine::PosixFileSystem real;
  // The two faults hit different steps: creating a file and renaming a directory. In both cases
  // the half-made work has to be cleared away.
  for (engine::FsOp op : {engine::FsOp::RenameDirectory, engine::FsOp::CreateExclusive}) {
    SCOPED_TRACE(engine::EnumName(op));
    // A new wrapper for each round, so that the fault set for the rename is not still armed when
    // file creation is tested.
    engine::FaultyFileSystem faulty(real);
    faulty.FailKind(op, EIO);
    engine::ScopedFileSystem use(faulty);
    auto got = Install(archive);
    ASSERT_FALSE(got);
    // The marker proves that the import reached the injected fault and was not turned down earlier
    // by one of the package checks.
    EXPECT_NE(got.message().find("(injected)"), std::string::npos) << got.message();
    EXPECT_FALSE(fs::exists(mods() + "/mymod"));
    // The planted "other" mod keeps this folder present, so the iterator has something to open
    // even after a failed import.
    for (const auto& e : fs::directory_iterator(mods()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".import-")) << e.path();
  }
}

// An id becomes a folder name, so the table pins what may appear in one: 1 to 64 characters, a
// letter or digit first, and then also dot, dash and underscore.
TEST(ValidId, Table) {
  struct Row {
    std::string id;
    bool valid;
  };
  // The lengths 64 and 65 sit on both sides of the limit. The accented row is valid UTF-8 and
  // still refused, and ".." falls to the same rule as ".mod", its first character.
  const Row rows[] = {{"a", true},
                      {"9lives", true},
                      {"my-mod.v2_final", true},
                      {std::string(64, 'z'), true},
                      {std::string(65, 'z'), false},
                      {"", false},
                      {"-mod", false},
                      {".mod", false},
                      {"_mod", false},
                      {"my mod", false},
                      {"caf\xc3\xa9", false},
                      {"a/b", false},
                      {"a:b", false},
                      {"..", false}};
  for (const auto& r : rows) EXPECT_EQ(AndroidModPackageImporter::ValidId(r.id), r.valid) << r.id;
}

}  // namespace
