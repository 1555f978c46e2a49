// The content archive installer: one archive per refusal, in the order the checks run, each leaving
// the mods root as it was with no staging folder; what installs and how; and a failure injected at
// every create, write and rename.
#include "mods/content/vantrelo_content_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/text/text.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::StoredZipEntry;
using testsupport::ZipEntrySpec;
using File = ZipEntrySpec;

// 35 bytes long. Size rows lean on that: "data longer than recorded" stores 41 bytes against a
// recorded 35, "data shorter than recorded" stores 31.
const std::string kScript = "function tick(args)\n  return 1\nend\n";
// Holds a byte that is not valid UTF-8, a CR LF pair and a lone LF, so a copy that treated the
// file as text would change it and fail the byte-for-byte comparison.
const std::string kIcon = "\x89PNG\r\n\x1a\n-icon-bytes";

// Size and digest are worked out from the bytes given, so a declaration is true unless a test
// passes other bytes than it archives. The path goes into the JSON unescaped and must need no
// escaping. Doubled braces in the format string come out as single ones.
std::string Decl(const std::string& path, const std::string& bytes) {
  return engine::Format(R"({{"path": "{0}", "size": {1}, "sha256": "{2}"}})", path, bytes.size(),
                        engine::Sha256::HexOf(bytes));
}

// Builds the manifest text around ready-made declarations. An empty list gives "files": [], which
// the "no files" row needs. The extra text lands straight after the closing bracket of the array,
// so it has to bring its own leading comma.
std::string Manifest(const std::string& id, const std::vector<std::string>& decls,
                     const std::string& extra = {}) {
  std::string files;
  for (const auto& d : decls) files += (files.empty() ? "" : ", ") + d;
  return engine::Format(
      R"({{"api": 3, "kind": "content", "id": "{0}", "files": [{1}]{2}, "item": {{"id": "x"}}}})", id, files,
      extra);
}

// A good package: manifest, script and icon.
std::vector<ZipEntrySpec> Good(const std::string& id = "charm") {
  // Three entries, a number the 128-entry row counts on. The manifest stays first because the
  // byte-for-byte test reads it back as Good()[0].
  return {{"manifest.json", Manifest(id, {Decl("main.lua", kScript), Decl("icons/icon.png", kIcon)})},
          {"main.lua", kScript},
          {"icons/icon.png", kIcon}};
}

// Turns a folder into a comparable snapshot: a directory gives its relative path, a regular file
// gives path=contents. Empty directories therefore show up too, and a staging folder left behind
// changes the result even with nothing in it.
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> out;
  // A missing folder compares as an empty one; the iterator would throw on it.
  if (!fs::exists(folder)) return out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string line = fs::relative(e.path(), folder).generic_string();
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      line += "=" + s.str();
    }
    out.push_back(line);
  }
  // Directory iteration has no specified order, so two snapshots of equal folders could differ
  // without the sort.
  std::sort(out.begin(), out.end());
  return out;
}

// Googletest builds a new fixture object for each test, so each starts with its own temporary
// folder and nothing installed by one test is seen by another.
class ContentArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "other" folder is what the "installed already" row collides with. It also makes the
    // starting snapshot non-empty, so an installer that wiped the root on refusal would be caught.
    fs::create_directories(root() + "/other");
    std::ofstream(root() + "/other/manifest.json") << "{}";
  }
  std::string root() const { return dir / "Mods"; }
  // Runs the installer on an archive held in memory. On success the result carries the id the
  // package was installed under, on failure an error with a code and a message.
  engine::Result<std::string> Install(const std::string& archive) {
    engine::MemoryInputStream stream(archive);
    return VantreloContentArchive::Install(&stream, root());
  }
  testsupport::TempFolder dir;
};

TEST_F(ContentArchiveTest, EachRefusalInStepOrderLeavesTheRootAsItWas) {
  const std::string manifestOk = Manifest("charm", {Decl("main.lua", kScript)});
  std::vector<ZipEntrySpec> entries128 = Good();
  // The 3 entries of Good() plus 125 directories make exactly 128, the largest count accepted;
  // entries129 adds one more. The directories are absent from the manifest, so they also show that
  // undeclared directories do not block an install.
  for (int i = 0; i < 125; ++i)
    entries128.push_back({"d" + std::to_string(i) + "/", "", File::Kind::Directory});
  std::vector<ZipEntrySpec> entries129 = entries128;
  entries129.push_back({"d-last/", "", File::Kind::Directory});
  // The recorded size of 100 gets past the check on the manifest's size, while the data runs to
  // more than 70000 bytes. Only counting the bytes as they are read can refuse it.
  StoredZipEntry lyingManifest{.name = "manifest.json", .data = manifestOk + std::string(70000, ' ')};
  lyingManifest.declaredSize = 100;
  // The recorded length is right, the data longer or shorter.
  StoredZipEntry longer{.name = "main.lua", .data = kScript + "--more"};
  // Both headers must agree with each other and with the 35 bytes the manifest declares. Otherwise
  // the archive would be refused before any data is read, and the check on the bytes written would
  // go untested.
  longer.declaredSize = static_cast<uint32_t>(kScript.size());
  longer.localDeclaredSize = static_cast<uint32_t>(kScript.size());
  // Drops the last 4 bytes, "end" and its newline, leaving 31 where 35 are recorded.
  StoredZipEntry shorter{.name = "main.lua", .data = kScript.substr(0, kScript.size() - 4)};
  shorter.declaredSize = static_cast<uint32_t>(kScript.size());
  shorter.localDeclaredSize = static_cast<uint32_t>(kScript.size());
  // 67108864 bytes is 64 MiB. With the 35-byte script, big, big2 and the single byte of big3, the
  // declared total is 134217764, which is 36 over 128 MiB. The archive itself stays tiny, since
  // its entries only claim these sizes, and the digests need only be well formed because the total
  // is refused before any are compared.
  const std::string big =
      "{\"path\": \"big.bin\", \"size\": 67108864, \"sha256\": \"" + std::string(64, 'a') + "\"}";
  // The size is right and the digest has the proper form but belongs to other bytes, so the
  // declaration passes and the refusal comes from hashing the data.
  const std::string wrongDigest = engine::Format(R"({{"path": "main.lua", "size": {0}, "sha256": "{1}"}})",
                                                 kScript.size(), std::string(64, '0'));
  const std::string big2 =
      "{\"path\": \"big2.bin\", \"size\": 67108864, \"sha256\": \"" + std::string(64, 'a') + "\"}";
  const std::string big3 =
      "{\"path\": \"big3.bin\", \"size\": 1, \"sha256\": \"" + std::string(64, 'a') + "\"}";
  // The explicit length of 10 keeps the final NUL; built from the literal alone, the string would
  // end before it.
  const std::string nulScript = std::string("return 1\n\0", 10);
  const std::string goodArchive = testsupport::WriteZip(Good());
  // Stored entries whose data is plain but marked encrypted, and a local header naming another
  // file than the central directory does.
  const StoredZipEntry storedManifest{.name = "manifest.json", .data = manifestOk};
  StoredZipEntry encryptedScript{.name = "main.lua", .data = kScript};
  encryptedScript.encrypted = true;
  StoredZipEntry encryptedManifest = storedManifest;
  encryptedManifest.encrypted = true;
  StoredZipEntry misnamedScript{.name = "main.lua", .data = kScript};
  // Only the local header is renamed. The central directory still says main.lua, the name the
  // manifest declares.
  misnamedScript.localName = "main.lub";
  struct Row {
    const char* what;
    std::string archive;
    // Looked for as a part of the error message, so a row may give the stable part of a longer
    // text.
    std::string message;
  };
  auto zip = [](std::vector<ZipEntrySpec> e) { return testsupport::WriteZip(e); };
  // Takes the entries by value and appends the new one last, so the package ahead of it is
  // complete and valid.
  auto with = [](std::vector<ZipEntrySpec> e, ZipEntrySpec add) {
    e.push_back(std::move(add));
    return testsupport::WriteZip(e);
  };
  // Checks run in sequence and the first to fail names the error, so a row must satisfy those
  // before its own. For instance, .hidden present in the archive is refused as a path, but .hidden
  // only declared gets as far as the declaration check. Sizes sit one past a limit: 65537 is 64
  // KiB plus 1. Positions count the manifest text: in the bad UTF-8 row the byte C3 has offset 8,
  // counted from 0, and the repeated "id" starts at column 13, counted from 1.
  const std::vector<Row> rows = {
      {"empty", "", "Invalid archive size"},
      {"not an archive", std::string(100, 'x'), "Not a zip archive"},
      // The reader's own messages: a cut archive has lost its directory, and a local header that
      // names another file than the directory is refused at once.
      {"a truncated archive", goodArchive.substr(0, goodArchive.size() - 30), "Not a zip archive"},
      {"headers that disagree", testsupport::WriteStoredZip({storedManifest, misnamedScript}),
       "Zip archive inconsistent"},
      {"an encrypted manifest",
       testsupport::WriteStoredZip({encryptedManifest, {.name = "main.lua", .data = kScript}}),
       "Invalid manifest: No password provided"},
      {"129 entries", zip(entries129), "Too many archive entries"},
      {"a parent directory", with(Good(), {"../", "", File::Kind::Directory}), "Invalid directory"},
      {"a name twice by case", with(Good(), {"Main.lua", kScript}), "Invalid or duplicate path"},
      {"a parent", with(Good(), {"../x", "x"}), "Invalid or duplicate path"},
      {"absolute", with(Good(), {"/x", "x"}), "Invalid or duplicate path"},
      {"a backslash", with(Good(), {"a\\x", "x"}), "Invalid or duplicate path"},
      {"a drive", with(Good(), {"C:x", "x"}), "Invalid or duplicate path"},
      {"a dot segment", with(Good(), {"a/./b", "x"}), "Invalid or duplicate path"},
      {"a link", with(Good(), {"icons/link.png", "/etc/passwd", File::Kind::Link}),
       "Invalid or duplicate path"},
      {"a FIFO", with(Good(), {"icons/pipe", "", File::Kind::Fifo}), "Invalid or duplicate path"},
      {"Manifest.json", zip({{"Manifest.json", manifestOk}, {"main.lua", kScript}}), "Missing manifest"},
      {"a manifest over 64 KiB",
       zip({{"manifest.json", manifestOk + std::string(65537 - manifestOk.size(), ' ')},
            {"main.lua", kScript}}),
       "Invalid manifest size"},
      {"a header that lies about the manifest",
       testsupport::WriteStoredZip({lyingManifest, {.name = "main.lua", .data = kScript}}),
       "Manifest too large"},
      {"bad UTF-8", zip({{"manifest.json", "{\"id\": \"\xC3\x28\"}"}, {"main.lua", kScript}}),
       "Invalid manifest: invalid UTF-8 at byte 8"},
      {"a repeated member", zip({{"manifest.json", "{\"id\": \"a\", \"id\": \"b\"}"}, {"main.lua", kScript}}),
       "Invalid manifest: manifest.json:1:13: duplicate key \"id\""},
      {"api 2",
       zip({{"manifest.json", "{\"api\": 2, \"kind\": \"content\", \"id\": \"charm\", \"files\": []}"}}),
       "Invalid content manifest"},
      {"no files", zip({{"manifest.json", Manifest("charm", {})}, {"main.lua", kScript}}),
       "Invalid content manifest"},
      {"a bad id",
       zip({{"manifest.json", Manifest("-charm", {Decl("main.lua", kScript)})}, {"main.lua", kScript}}),
       "Invalid content manifest"},
      {"a hidden file",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", kScript), Decl(".hidden", "x")})},
            {"main.lua", kScript},
            {".hidden", "x"}}),
       "Invalid or duplicate path"},
      {"a declared hidden file",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", kScript), Decl(".hidden", "x")})},
            {"main.lua", kScript}}),
       "Invalid file declaration"},
      {"the manifest declared",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", kScript), Decl("MANIFEST.json", "x")})},
            {"main.lua", kScript}}),
       "Invalid file declaration"},
      {"a path declared twice",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", kScript), Decl("Main.lua", kScript)})},
            {"main.lua", kScript}}),
       "Invalid file declaration"},
      {"a short digest",
       zip({{"manifest.json",
             Manifest("charm", {"{\"path\": \"main.lua\", \"size\": 1, \"sha256\": \"ab\"}"})},
            {"main.lua", kScript}}),
       "Invalid file declaration"},
      {"a declared path of another case",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", kScript), Decl("Icon.png", kIcon)})},
            {"main.lua", kScript},
            {"icon.png", kIcon}}),
       "Missing file or size mismatch"},
      {"a recorded length that differs",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", kScript + " ")})}, {"main.lua", kScript}}),
       "Missing file or size mismatch"},
      {"declared sizes over 128 MiB",
       testsupport::WriteStoredZip({{.name = "manifest.json",
                                     .data = Manifest("charm", {Decl("main.lua", kScript), big, big2, big3})},
                                    {.name = "main.lua", .data = kScript},
                                    {.name = "big.bin", .data = "x", .declaredSize = 67108864},
                                    {.name = "big2.bin", .data = "x", .declaredSize = 67108864},
                                    {.name = "big3.bin", .data = "x"}}),
       "Content too large"},
      {"an undeclared file", with(Good(), {"readme.txt", "hi"}), "Missing script or unexpected file"},
      {"no script",
       zip({{"manifest.json", Manifest("charm", {Decl("icon.png", kIcon)})}, {"icon.png", kIcon}}),
       "Missing script or unexpected file"},
      {"installed already", zip(Good("other")), "Mod ID already installed"},
      // An encrypted entry is refused when it is opened, once the staging folder is made.
      {"an encrypted script", testsupport::WriteStoredZip({storedManifest, encryptedScript}),
       "No password provided"},
      {"data longer than recorded",
       testsupport::WriteStoredZip(
           {{.name = "manifest.json", .data = Manifest("charm", {Decl("main.lua", kScript)})}, longer}),
       "File exceeds declared size"},
      // The reader itself refuses a stored entry shorter than its recorded length.
      {"data shorter than recorded",
       testsupport::WriteStoredZip(
           {{.name = "manifest.json", .data = Manifest("charm", {Decl("main.lua", kScript)})}, shorter}),
       "Zip archive inconsistent"},
      {"a wrong digest", zip({{"manifest.json", Manifest("charm", {wrongDigest})}, {"main.lua", kScript}}),
       "Content hash mismatch"},
      {"a script over 64 KiB",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", std::string(65537, '-'))})},
            {"main.lua", std::string(65537, '-')}}),
       "Invalid script"},
      {"a NUL in the script",
       zip({{"manifest.json", Manifest("charm", {Decl("main.lua", nulScript)})}, {"main.lua", nulScript}}),
       "Invalid script"},
  };
  // One snapshot serves the whole table, because a row that changed the root would fail its own
  // comparison.
  const auto before = Tree(root());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto result = Install(row.archive);
    // Stops the test at once: a wrongly accepted archive has no error to read, and its installed
    // folder would upset the rows after it.
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find(row.message), std::string::npos) << result.error().message;
    // Matters most for the last rows, which fail after the staging folder exists and so test its
    // removal.
    EXPECT_EQ(Tree(root()), before);
  }
  // 128 entries, directories counted, install.
  auto installed = Install(zip(entries128));
  // Succeeds only if the refused archives, many of which also use the id charm, left no folder of
  // that name.
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(*installed, "charm");
}

TEST_F(ContentArchiveTest, ThePackageLandsByteForByteUnderItsIdAndNeverTwice) {
  const auto archive = testsupport::WriteZip(Good());
  auto first = Install(archive);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, "charm");
  const auto tree = Tree(root() + "/charm");
  // The list is written in sorted order to match Tree. The manifest is kept beside the files
  // exactly as archived, although it does not declare itself.
  EXPECT_EQ(tree, (std::vector<std::string>{"icons", "icons/icon.png=" + kIcon, "main.lua=" + kScript,
                                            "manifest.json=" + Good()[0].data}));
  auto again = Install(archive);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "Mod ID already installed");
  // The refused second install must not touch the files of the first.
  EXPECT_EQ(Tree(root() + "/charm"), tree);

  // An upper-case id installs (the loader refuses it later); a missing root is made.
  fs::remove_all(root());
  auto upper = Install(testsupport::WriteZip(Good("Charm")));
  ASSERT_TRUE(upper) << upper.error().message;
  EXPECT_EQ(*upper, "Charm");
  EXPECT_TRUE(fs::is_regular_file(root() + "/Charm/main.lua"));
  // The staging folder sits directly under the root, so looking at the top level is enough. rfind
  // with position 0 tests for a prefix, and 0 would mean the name starts with .import-.
  for (const auto& e : fs::directory_iterator(root()))
    EXPECT_NE(e.path().filename().string().rfind(".import-", 0), 0u);
}

// Installing needs a real directory as its root: a link is not followed, and a plain file is not
// replaced.
TEST_F(ContentArchiveTest, ARootThatIsALinkOrAFileIsRefused) {
  testsupport::TempFolder elsewhere;
  // SetUp has already made the root a directory, and a link cannot be created over it.
  fs::remove_all(root());
  fs::create_directory_symlink(elsewhere.path(), root());
  auto linked = Install(testsupport::WriteZip(Good()));
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().code, ELOOP);
  // The link's target must stay empty, which shows the refusal came before anything was written
  // through the link.
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  // Removes the link itself, not the folder it points to.
  fs::remove(root());
  std::ofstream(root()) << "a file";
  auto file = Install(testsupport::WriteZip(Good()));
  ASSERT_FALSE(file);
  EXPECT_NE(file.error().message.find(root()), std::string::npos) << file.error().message;
}

// Repeats one install with the fault moved a step further each time, so each pass fails at a
// different file system operation. Passes that fail at a create, write or rename must leave the
// root unchanged.
TEST_F(ContentArchiveTest, AFailureAtEveryCreateWriteAndRenameLeavesNoHalfPackage) {
  const auto archive = testsupport::WriteZip(Good());
  const auto before = Tree(root());
  engine::PosixFileSystem posix;
  int failures = 0;
  // The loop has no bound of its own. It ends when an install succeeds with k beyond the number of
  // operations it performed.
  for (int k = 1;; ++k) {
    // Built anew on each pass, so the operation count starts over and k means the same step of the
    // install each time.
    engine::FaultyFileSystem faulty(posix);
    faulty.FailAt(k, ENOSPC);
    // Declared outside the inner block so the result outlives it; only the install runs with the
    // faulty file system in place.
    std::optional<engine::Result<std::string>> installed;
    {
      engine::ScopedFileSystem scoped(faulty);
      installed = Install(archive);
    }
    const engine::Result<std::string>& result = *installed;
    // k counts from 1 and the journal from 0. The empty string covers a pass with fewer than k
    // entries; the conditional then yields a temporary, which the const reference keeps alive to
    // the end of the pass.
    const std::string& op =
        faulty.journal().size() >= static_cast<std::size_t>(k) ? faulty.journal()[k - 1] : "";
    if (result) {
      EXPECT_TRUE(fs::is_directory(root() + "/charm"));
      // Past the last operation the fault never hit; before it, it hit a query that only answered
      // differently.
      if (k > faulty.operationCount()) break;
      // Without this the next pass would be refused because the id is installed already, and would
      // never reach its own fault.
      fs::remove_all(root() + "/charm");
      continue;
    }
    const bool counted = op.rfind("CreateDirectories", 0) == 0 || op.rfind("CreateExclusive", 0) == 0 ||
                         op.rfind("StreamWrite", 0) == 0 || op.rfind("RenameDirectory", 0) == 0;
    // A refusal caused by some other kind of operation is passed over, with neither its message
    // nor the root checked.
    if (!counted) continue;
    ++failures;
    SCOPED_TRACE(op);
    // Ties the refusal to the fault, so an install failing for some unrelated reason does not
    // count as covered.
    EXPECT_NE(result.error().message.find("injected"), std::string::npos) << result.error().message;
    EXPECT_EQ(Tree(root()), before);
  }
  // Guards against an empty success: if the journal names changed and no prefix matched, the loop
  // would check nothing and still pass.
  EXPECT_GE(failures, 6);
}

// The archives the program's own check installs are the fixture folders, file for file.
TEST_F(ContentArchiveTest, TheShippedFixtureArchivesInstallAsTheirFolders) {
  const std::string fixtures = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/";
  // All five go into the same root in turn, so their ids must differ from each other and from
  // "other".
  for (const char* name : {"charm", "grove", "hero", "sparks", "walker"}) {
    SCOPED_TRACE(name);
    // A file that cannot be opened gives empty bytes, which the installer refuses for their size,
    // so a missing fixture fails the test.
    std::ifstream in(fixtures + "content-archives/" + name + ".zip", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto installed = Install(bytes.str());
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_EQ(*installed, name);
    // Compares names and contents both ways, so a fixture folder changed without rebuilding its
    // archive, or the reverse, fails here.
    EXPECT_EQ(Tree(root() + "/" + name), Tree(fixtures + "content/" + name));
  }
}

// Calls the rules directly, without a disk or an archive, to pin down limits the refusal table
// only touches.
TEST(ContentArchiveRules, IdsPathsAndDigests) {
  // A letter or digit must come first; dots, hyphens and underscores are accepted after it.
  for (const char* id : {"a", "Charm", "9-x.y_z"}) EXPECT_TRUE(VantreloContentArchive::ValidId(id)) << id;
  EXPECT_TRUE(VantreloContentArchive::ValidId(std::string(64, 'a')));
  for (const char* id : {"", "-a", ".a", "_a", "a b", "a/b", "é"})
    EXPECT_FALSE(VantreloContentArchive::ValidId(id)) << id;
  // 64 characters is the longest id accepted, 65 is refused.
  EXPECT_FALSE(VantreloContentArchive::ValidId(std::string(65, 'a')));
  // The last path has eight segments, the deepest accepted; the one ending in /i below has nine
  // and is refused.
  for (const char* p : {"main.lua", "a/B/c.png", "a/b/c/d/e/f/g/h"})
    EXPECT_TRUE(VantreloContentArchive::ValidPath(p)) << p;
  for (const char* p :
       {"", "/a", "a\\b", "a//b", "a/./b", "../a", ".hidden", "a/b/c/d/e/f/g/h/i", "C:x", "a/"})
    EXPECT_FALSE(VantreloContentArchive::ValidPath(p)) << p;
  // Hex digits of either case are accepted, even mixed in one digest of 64.
  EXPECT_TRUE(VantreloContentArchive::ValidHash(std::string(32, 'a') + std::string(32, 'F')));
  EXPECT_FALSE(VantreloContentArchive::ValidHash(std::string(63, 'a')));
  // The length is right at 64, so only the letter g, which is no hex digit, can cause the refusal.
  EXPECT_FALSE(VantreloContentArchive::ValidHash(std::string(63, 'a') + "g"));
}

}  // namespace
