// Content packages under "Mods", loaded inside the data registry's announcement: the silent
// passes, one failure message per broken package (each made from a good one by one change), the
// link-free file checks, the failure dialog and the item that registers and plays.
#include "mods/content/android_content_mods.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "engine/assets/assets.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "mods/content/vantrelo_content_ids.h"
#include "run/stage/stage_population.h"
#include "support/bundle_writer.h"
#include "support/image_writer.h"
#include "support/temp_folder.h"
#include "world/stage_assets.h"

namespace {

namespace fs = std::filesystem;

// The result has no trailing slash, and callers also pass file paths such as "charm/main.lua", so
// the name may reach below a package folder.
std::string FixtureDir(const std::string& name) {
  return std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/content/" + name;
}

// Reads in binary so that sizes and digests match the bytes on disk. A file that cannot be opened
// gives an empty string rather than an error, so a wrong path shows up later as a failed
// comparison or a manifest edit that finds no match.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first and replaces any earlier content. The stream is a temporary
// that closes at the end of the statement, so the bytes are written out before the function
// returns and the loader can read them at once.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Replaces the first `from` in `text`; a test edit that finds nothing is a broken test.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  // The assertion ends this helper alone. The caller goes on with the text unchanged while the
  // test is already marked as failed; without the check, replace would throw on npos.
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << "no " << from;
  text.replace(at, from.size(), to);
}

// The count is of copies, not bytes: 80 times "é" is 160 bytes of UTF-8 but 80 UTF-16 units, and
// 41 times "𝄞" is 164 bytes and 82 units. The text limit rows rest on that difference.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Gives each test its own application folder, registry and list of captured log lines. A test
// fills "Mods" with Copy and its edits, calls Boot, then compares Take with the exact lines it
// expects. Much of the state involved, such as the loader, the bridge, the preferences and the
// sprite and stage tables, is shared by the whole process, so both SetUp and TearDown clear it.
class ContentModsTest : public ::testing::Test {
 protected:
  // The folders are set and the shared state is cleared before Install, so the loader starts with
  // this test's paths and none of the switches, dialogs or loaded packages of the test before.
  void SetUp() override {
    engine::AppFolders folders;
    folders.root = data.path();
    folders.files = data / "files";
    folders.cache = data / "cache";
    folders.cacheTmp = data / "cache/tmp";
    // Creates "files" but not "Mods" below it. Copy makes that folder when needed, and the test
    // that puts a link or a plain file in its place relies on the name being free.
    fs::create_directories(folders.files);
    engine::SetAppFolders(folders);
    engine::SharedPreferences::ResetAll();
    engine::PlatformBridge::Instance().Reset();
    AndroidContentMods::Reset();
    AndroidContentMods::Install();
    // Keeps the lines about content mods and the failure dialog and drops the rest, so tests can
    // compare whole lists without being upset by other logging. Warnings get the prefix "W " and
    // every other level gets "I ". The callback captures this fixture, so it must be removed
    // before the fixture is destroyed.
    logToken = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
      if (line.find("Content mod") != std::string_view::npos ||
          line.find("mod loading error") != std::string_view::npos)
        lines.push_back(std::string(level == engine::LogLevel::Warning ? "W " : "I ") + std::string(line));
    });
  }
  // The listener goes first because it points into this object. The boot hook is a static member:
  // left set, it would change the templates in the next test's boot as well.
  void TearDown() override {
    engine::Log::RemoveListener(logToken);
    beforeAnnouncement = nullptr;
    AndroidContentMods::Reset();
    StageAssets::Clear();
    engine::AssetSprites::Clear();
    DataManager::makeContentId = nullptr;
    engine::SharedPreferences::ResetAll();
    engine::PlatformBridge::Instance().Reset();
    engine::SetAppFolders({});
  }

  std::string Mods() const { return data / "files/Mods"; }
  // A copy of a good package under another folder name (its id follows), switched on.
  void Copy(const std::string& fixture, const std::string& as, bool enable = true) {
    // Files already there are overwritten, so a package can be copied again over an earlier one.
    const std::string to = Mods() + "/" + as;
    fs::create_directories(to);
    fs::copy(FixtureDir(fixture), to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    // Changes the first match, which is the package's own id. The id inside the definition stays
    // as it was, which is why a charm copied as r12 is logged as "r12 item=charm". A copy under
    // the fixture's own name needs no edit.
    if (as != fixture) Edit(as, "\"id\": \"" + fixture + "\"", "\"id\": \"" + as + "\"");
    if (enable) Enable(as);
  }
  // The switch is a boolean stored under the package's folder name. A package without an entry
  // counts as off, as the folder "off" in the silent pass test shows. commit reports whether the
  // value was stored, so a lost switch fails here and not as a puzzling missing log line.
  void Enable(const std::string& id, bool on = true) {
    auto prefs = engine::SharedPreferences::Open("quillrun_mod_state");
    ASSERT_TRUE(prefs);
    ASSERT_TRUE((*prefs)->edit().putBoolean(id, on).commit());
  }
  // Works on the manifest as plain text, so it can also produce JSON that a parser refuses. The
  // searched text must match the fixture's spacing and line breaks exactly, and only the first
  // match changes.
  void Edit(const std::string& folder, const std::string& from, const std::string& to) {
    std::string text = ReadFile(Mods() + "/" + folder + "/manifest.json");
    ReplaceOnce(text, from, to);
    WriteFile(Mods() + "/" + folder + "/manifest.json", text);
  }
  // Rewrites a package file and its declared size and digest.
  void Rewrite(const std::string& folder, const std::string& path, const std::string& bytes) {
    // The old bytes are read before anything is written, because the manifest is searched for
    // their size and digest. Both are matched together, as a size alone could belong to several
    // files. This needs a file whose declaration is still correct and the fixture's layout of
    // "size" followed by "sha256" on the next line, indented by six spaces. A file that is not
    // declared yet has to be added with Edit and WriteFile instead.
    const std::string file = Mods() + "/" + folder + "/" + path;
    const std::string old = ReadFile(file);
    Edit(folder,
         engine::Format("\"size\": {0},\n      \"sha256\": \"{1}\"", old.size(), engine::Sha256::HexOf(old)),
         engine::Format("\"size\": {0},\n      \"sha256\": \"{1}\"", bytes.size(),
                        engine::Sha256::HexOf(bytes)));
    WriteFile(file, bytes);
  }
  // The registry reads the shipped data (the templates of content weapons and maps), the stage
  // data follows, and the registry announces; the loader runs inside.
  static void Boot(DataManager& data) {
    const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    // Shaders are kept for the whole process, so the folder is read by the first boot and skipped
    // by later ones.
    if (!engine::Shader::Find("Quillrun/Triplanar"))
      ASSERT_TRUE(engine::Shader::LoadDirectory(content + "/shaders"));
    ASSERT_TRUE(data.LoadContent(content));
    // Runs after the shipped data is read and before the announcement, the one point where a test
    // can change a template and have the loader see the change.
    if (beforeAnnouncement) beforeAnnouncement(data);
    // Needs the maps that LoadContent has just filled, and must come before Load, because map
    // packages are built from this stage data during the announcement.
    ASSERT_TRUE(StageAssets::Load(content, data.maps));
    ASSERT_TRUE(data.Load());
  }
  void Boot() { Boot(registry); }
  // Edits the shipped templates of the next boot before the announcement.
  static inline std::function<void(DataManager&)> beforeAnnouncement;
  // Hands over the captured lines and leaves the list empty, so a second call reports just what
  // was logged since the first.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  // The package's character is registered.
  bool HeroRegistered(const std::string& id) const {
    // The numeric character id is worked out from the package id and the definition id "hero",
    // which every copy of that fixture keeps. The lookup answers false for an unknown id, so
    // refused packages can be asked about as well.
    std::shared_ptr<CharacterData> out;
    return registry.TryGetCharacterData(static_cast<ECharacter>(VantreloContentIds::Character(id, "hero")),
                                        out);
  }

  // Declared first and so destroyed last: the folder outlives the registry that was loaded from
  // it.
  testsupport::TempFolder data;
  DataManager registry;
  std::vector<std::string> lines;
  uint64_t logToken = 0;
};

TEST_F(ContentModsTest, SilentPassesOpenNothingOfADisabledFolderAndLogNothing) {
  // Switched on but without a manifest: an empty folder is passed over, not reported.
  fs::create_directories(Mods() + "/empty");
  Enable("empty");
  Copy("charm", "big");
  // One byte more than 64 KiB (65536 + 1). Spaces alone are not valid JSON, so a loader that tried
  // to parse them would log an error; silence shows that the size is checked first.
  WriteFile(Mods() + "/big/manifest.json", std::string(65537, ' '));
  Copy("charm", "legacy1");
  // The fixtures declare api 3. Packages with api 1 or 2 are left alone without a message, and so
  // is another kind of package further down.
  Edit("legacy1", "\"api\": 3", "\"api\": 1");
  Copy("charm", "legacy2");
  Edit("legacy2", "\"api\": 3", "\"api\": 2");
  Copy("charm", "nothing");
  // The word null is valid JSON, so the parser accepts it, yet there is no object to read fields
  // from. This must end as a quiet pass and not as an error.
  WriteFile(Mods() + "/nothing/manifest.json", "null");
  Copy("charm", "other");
  Edit("other", "\"kind\": \"content\"", "\"kind\": \"stat\"");
  // Switched off: never read, even with a broken manifest.
  Copy("charm", "off", false);
  // If the loader opened this file it would have to log a parse error, so silence supports what
  // the file journal below proves directly.
  WriteFile(Mods() + "/off/manifest.json", "{ broken");
  Copy("charm", "off2");
  Enable("off2", false);
  WriteFile(Mods() + "/off2/manifest.json", "{ broken");

  engine::PosixFileSystem posix;
  // Used here for its record of file operations; no failure is set on it. It passes the calls on
  // to the real file system underneath.
  engine::FaultyFileSystem journal(posix);
  {
    // Active for the boot alone, so the journal holds what the loader and registry did and nothing
    // of the checks that follow.
    engine::ScopedFileSystem scoped(journal);
    Boot();
  }
  EXPECT_EQ(Take(), std::vector<std::string>{});
  EXPECT_TRUE(AndroidContentMods::Bundles.empty());
  // A queued UI task would mean that a failure dialog was on its way, so silence has to cover the
  // dialog as well as the log.
  EXPECT_EQ(engine::PlatformBridge::Instance().pendingUiTasks(), 0u);
  // The text "/off" matches the paths of both "off" and "off2", and no other folder here starts
  // that way.
  for (const std::string& entry : journal.journal())
    EXPECT_EQ(entry.find("/off"), std::string::npos) << entry;
}

// One broken package per row, each made from a good one by one change; all boot together and
// warn in folder order. An empty message means the package loads.
TEST_F(ContentModsTest, EachBrokenPackageFailsWithItsMessageAndTheOthersLoad) {
  // The edits are applied in order to the manifest of a fresh copy of the fixture. The message is
  // the part of the warning after the package id.
  struct Row {
    std::string fixture;
    std::vector<std::pair<std::string, std::string>> edits;
    std::string message;
  };
  const std::string ids = "Content IDs require lowercase ASCII letters, digits, dot, underscore or hyphen";
  const std::string charmFile = "\"path\": \"main.lua\"";
  const std::string hash = "\"sha256\": \"" + std::string(64, 'a') + "\"";
  // Goes with an editing trick used in several rows: replacing "files": [ by a new list followed
  // by "old": [ moves the original elements under a name the loader does not read, so the JSON
  // stays valid while the real list changes. The bonuses and perLevel rows empty their lists in
  // the same way.
  const std::string twoFiles =
      "{\"path\": \"main.lua\", \"size\": 1, " + hash + "}, {\"path\": \"y\", \"size\": 1, " + hash + "}";
  // The position of a row gives its package id, and the first row edits the text "r00" itself, so
  // it has to stay first. Each edit should break one rule and leave the earlier checks satisfied,
  // or another message appears. For example, 1e400 is well-formed JSON but larger than any double,
  // so it must be caught as a definition that is not finite; 10.5 is a proper number and fails on
  // the bonus range.
  const std::vector<Row> rows = {
      {"charm", {{"\"id\": \"r00\"", "\"id\": \"R00\""}}, "invalid manifest"},
      {"charm",
       {{"\"api\": 3,", "\"api\": 3, \"weapon\": {},"}},
       "mixed content definitions are not supported"},
      {"grove",
       {{"\"api\": 3,", "\"api\": 3, \"item\": {},"}},
       "mixed content definitions are not supported"},
      {"hero", {{"\"files\": [", "\"files\": [" + twoFiles + "], \"old\": ["}}, "invalid character manifest"},
      {"sparks", {{"\"api\": 3,", "\"api\": 3, \"passive\": {},"}}, "invalid character manifest"},
      {"hero", {{"\"effect\": \"lightning\"", "\"effect\": \"fireball\""}}, "invalid weapon appearance"},
      {"hero", {{"\"scale\": 1,\n    \"hat\"", "\"hat\""}}, "invalid content definition"},
      {"hero", {{"\"idle\": \"idle\"", "\"idle\": \" \""}}, "invalid movement definition"},
      {"hero", {{"\"offsetY\": 0.2", "\"offsetY\": 25"}}, "invalid hat anchor"},
      {"hero", {{"\"perLevel\": [", "\"perLevel\": [], \"old\": ["}}, "invalid passive definition"},
      {"hero", {{"\"stat\": \"Armor\"", "\"stat\": \"armor\""}}, "invalid per-level bonus"},
      {"hero", {{"\"stat\": \"Armor\"", "\"stat\": \"MaxHealth\""}}, "invalid per-level bonus"},
      {"hero", {{"\"stat\": \"Armor\"", "\"stat\": \"3\""}}, ""},
      {"sparks",
       {{"\"effect\"", "\"soundClip\": \"Zap\", \"effect\""}},
       "standalone weapon sound bundle unsupported"},
      {"sparks", {{"\"effect\": \"lightning\"", "\"effect\": \"Lightning\""}}, "invalid weapon definition"},
      {"sparks", {{"\"damage\": 12", "\"damage\": 1e400"}}, "invalid weapon definition"},
      {"charm", {{"\"rarity\": \"Common\"", "\"rarity\": \"common\""}}, "invalid item definition"},
      {"charm", {{"\"rarity\": \"Common\"", "\"rarity\": \"0\""}}, "invalid item definition"},
      {"charm", {{"\"name\": \"Lucky Charm\"", "\"name\": \"" + Repeat("é", 80) + "\""}}, ""},
      {"charm",
       {{"\"name\": \"Lucky Charm\"", "\"name\": \"" + Repeat("𝄞", 41) + "\""}},
       "invalid item definition"},
      {"charm", {{"\"name\": \"Lucky Charm\"", "\"name\": \"\u3000\u3000\""}}, "invalid item definition"},
      {"charm", {{"\"tick\"", Repeat("\"on_hit\", ", 8) + "\"tick\""}}, "too many item hooks"},
      {"charm", {{"\"tick\"", "\"tick\", \"tick\""}}, "invalid or duplicate item hook"},
      {"charm", {{"\"tick\"", "\"Tick\""}}, "invalid or duplicate item hook"},
      {"charm",
       {{"\"bonuses\": [", "\"bonuses\": [], \"old\": ["}, {"\"tick\"", "\"level_up\""}},
       "item needs bonuses or an active hook"},
      {"charm", {{"\"bonuses\": [", "\"bonuses\": [], \"old\": ["}}, ""},
      {"charm", {{"\"mode\": \"Flat\"", "\"mode\": \"Multiplication\""}}, "invalid item bonus"},
      {"charm", {{"\"mode\": \"Flat\"", "\"mode\": \"flat\""}}, "invalid item bonus"},
      {"charm", {{"\"mode\": \"Flat\"", "\"mode\": \"2\""}}, "invalid item bonus"},
      {"charm", {{"\"amount\": 2", "\"amount\": 10.5"}}, "invalid item bonus"},
      {"charm", {{"\"item\": {\n    \"id\": \"charm\"", "\"item\": {\n    \"id\": \"Charm\""}}, ids},
      {"grove", {{"\"base\": \"Forest\"", "\"base\": \"Hell\""}}, "unsupported map template"},
      {"grove", {{"\"stage_spawn_multiplier\"", "\"tick\""}}, "unsupported map hooks"},
      {"grove", {{"\"base\"", "\"bundle\": \"objects.bundle\", \"base\""}}, "invalid map objects"},
      {"charm", {{charmFile, "\"path\": \"../x\""}}, "invalid file declaration"},
      {"charm",
       {{"\"path\": \"icons/charm.png\"", "\"path\": \"icons//charm.png\""}},
       "invalid file declaration"},
      {"charm",
       {{"\"path\": \"icons/charm.png\"", "\"path\": \"icons/./charm.png\""}},
       "invalid file declaration"},
      {"charm",
       {{"\"path\": \"icons/charm.png\"", "\"path\": \"icons\\\\charm.png\""}},
       "invalid file declaration"},
      {"charm",
       {{"\"path\": \"icons/charm.png\"", "\"path\": \"/icons/charm.png\""}},
       "invalid file declaration"},
      {"charm",
       {{"\"path\": \"icons/charm.png\"", "\"path\": \"a/b/c/d/e/f/g/h/i\""}},
       "invalid file declaration"},
      {"charm", {{"\"sha256\": \"f", "\"sha256\": \"ff"}}, "invalid file declaration"},
      {"charm",
       {{"\"icon\": \"icons/charm.png\"", "\"icon\": \"icons/other.png\""}},
       "missing declared file"},
      {"charm", {{"\"size\": 79", "\"size\": 78"}}, "content size mismatch"},
      {"charm", {{"\"sha256\": \"f1", "\"sha256\": \"f2"}}, "content hash mismatch"},
      {"charm",
       {{"\"sha256\": \"f197bd0d34416dfe9c0d2e1939efb2b677d1dff2e9c9e18bed0fb906ff635105\"",
         "\"sha256\": \"F197BD0D34416DFE9C0D2E1939EFB2B677D1DFF2E9C9E18BED0FB906FF635105\""}},
       ""},
      // A declared file that no rule reads is never opened, so it need not exist.
      {"charm",
       {{"\"files\": [", "\"files\": [{\"path\": \"notes.txt\", \"size\": 9, \"sha256\": \"" +
                             std::string(64, '0') + "\"},"}},
       ""},
      {"sparks", {{"\"icon\": \"icon.png\",", ""}}, "missing declared file"},
      {"grove", {}, ""},
      {"sparks", {}, ""},
      {"hero", {}, ""},
  };
  // Built in the same pass that creates the packages, so the expected order is the row order.
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Two digits keep the text order equal to the row order: without the zero, "r10" would sort
    // before "r2" and the lists would not line up. This holds for up to 100 rows.
    const std::string id = engine::Format("r{0}", i < 10 ? "0" + std::to_string(i) : std::to_string(i));
    Copy(rows[i].fixture, id);
    // Copy has already changed the package id, so an edit must search for the new one, as the
    // first row does.
    for (const auto& [from, to] : rows[i].edits) Edit(id, from, to);
    // A loaded package is logged with the ids of its definitions, and a hero names its weapon as
    // well. Each fixture used with an empty message needs its line here, or the expected list
    // comes out short.
    if (rows[i].message.empty()) {
      if (rows[i].fixture == "charm") expected.push_back("I Content mod loaded: " + id + " item=charm");
      if (rows[i].fixture == "sparks") expected.push_back("I Content mod loaded: " + id + " weapon=sparks");
      if (rows[i].fixture == "grove") expected.push_back("I Content mod loaded: " + id + " map=grove");
      if (rows[i].fixture == "hero")
        expected.push_back("I Content mod loaded: " + id + " character=hero weapon=bolt");
    } else {
      expected.push_back("W Content mod skipped: " + id + ": " + rows[i].message);
    }
  }
  Boot();
  // Comparing the whole list also shows that a refused package does not stop the ones after it and
  // that nothing is logged twice.
  EXPECT_EQ(Take(), expected);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string id = engine::Format("r{0}", i < 10 ? "0" + std::to_string(i) : std::to_string(i));
    // Asks the registry as well as the log: a hero refused late, for instance for its passive,
    // must not have been registered along the way.
    if (rows[i].fixture == "hero") EXPECT_EQ(HeroRegistered(id), rows[i].message.empty()) << id;
  }
}

TEST_F(ContentModsTest, ScriptLimitsBadTextAndFilesThatAreNotPlainFiles) {
  Copy("charm", "a-fits");
  // The function line is 33 bytes with its line break, so 65536 - 33 dashes make a script of
  // exactly 64 KiB. The dashes form one long Lua comment, which keeps the script valid.
  Rewrite("a-fits", "main.lua", "function tick(args) return 1 end\n" + std::string(65536 - 33, '-'));
  Copy("charm", "b-long");
  // One byte over the script limit. Rewrite keeps the declared size and digest correct, so the
  // refusal can come from the limit alone; it is reported as a missing declared file.
  Rewrite("b-long", "main.lua", "function tick(args) return 1 end\n" + std::string(65537 - 33, '-'));
  Copy("charm", "c-nul");
  // The length 37 is given because a string built from a plain literal would stop at the NUL: 33
  // bytes for the first line, two dashes, the NUL and the line break.
  Rewrite("c-nul", "main.lua", std::string("function tick(args) return 1 end\n--\0\n", 37));
  Copy("charm", "d-bad-utf8");
  // The byte C3 opens a two-byte UTF-8 sequence and must be followed by a byte from 80 to BF. Here
  // 28 follows, an ordinary "(".
  Edit("d-bad-utf8", "\"Lucky Charm\"", "\"Lucky \xC3\x28 Charm\"");
  Copy("charm", "e-dupkey");
  // Both entries hold the same value, so the repeated key by itself is the error, not a conflict
  // between the two.
  Edit("e-dupkey", "\"api\": 3,", "\"api\": 3, \"id\": \"e-dupkey\",");
  Copy("charm", "f-files");
  // A string where a list belongs. The loader's message has to name the field, so an author can
  // find it.
  Edit("f-files", "\"files\": [", "\"files\": \"main.lua\", \"old\": [");
  Copy("charm", "g-wrong-int");
  // This number is 2^32 + 3. Cut down to 32 bits it would become 3, a believable amount, so the
  // value must be refused before it is narrowed.
  Edit("g-wrong-int", "\"maxAmount\": 10,", "\"maxAmount\": 4294967299,");
  // The script is a link to an outside file of the declared size and digest.
  Copy("charm", "h-linked");
  const std::string outside = data / "outside.lua";
  // Copied out before the original is removed. Size and digest would match if the link were
  // followed, so the refusal can only come from the file being a link.
  fs::copy_file(Mods() + "/h-linked/main.lua", outside);
  fs::remove(Mods() + "/h-linked/main.lua");
  fs::create_symlink(outside, Mods() + "/h-linked/main.lua");
  // The icon is a FIFO: refused without waiting for a writer.
  Copy("charm", "i-fifo");
  // mkfifo fails if the name is taken, so the icon is removed first. A plain blocking open of a
  // FIFO for reading waits until something opens it for writing, which would hang the boot here.
  fs::remove(Mods() + "/i-fifo/icons/charm.png");
  ASSERT_EQ(::mkfifo((Mods() + "/i-fifo/icons/charm.png").c_str(), 0600), 0);
  // A linked package folder and a linked manifest pass silently.
  fs::create_directory_symlink(FixtureDir("charm"), Mods() + "/j-linked-folder");
  // Switched on, so that the silence comes from the link and not from a package that is off.
  Enable("j-linked-folder");
  Copy("charm", "k-linked-manifest");
  // The manifest behind the link is still complete and correct; the link alone makes the loader
  // pass over the package.
  fs::rename(Mods() + "/k-linked-manifest/manifest.json", data / "manifest.json");
  fs::create_symlink(data / "manifest.json", Mods() + "/k-linked-manifest/manifest.json");
  // The installer takes an upper-case package id; content ids do not.
  Copy("charm", "l-Upper");

  Boot();
  const auto got = Take();
  // Twelve entries were set up, a to l, and the linked folder and linked manifest stay silent,
  // which leaves ten. A fatal check, because the indexes below need all ten lines.
  ASSERT_EQ(got.size(), 10u) << ::testing::PrintToString(got);
  EXPECT_EQ(got[0], "I Content mod loaded: a-fits item=charm");
  EXPECT_EQ(got[1], "W Content mod skipped: b-long: missing declared file");
  EXPECT_EQ(got[2], "W Content mod skipped: c-nul: invalid Lua source");
  // A search at position 0 tests for a prefix, since more detail may follow it. The next three
  // checks likewise look for the key or field name and leave the rest of the wording open.
  EXPECT_EQ(got[3].rfind("W Content mod skipped: d-bad-utf8: invalid UTF-8", 0), 0u) << got[3];
  EXPECT_NE(got[4].find("duplicate key \"id\""), std::string::npos) << got[4];
  EXPECT_NE(got[5].find("\"files\""), std::string::npos) << got[5];
  EXPECT_NE(got[6].find("\"item.maxAmount\""), std::string::npos) << got[6];
  EXPECT_EQ(got[7], "W Content mod skipped: h-linked: content size mismatch");
  EXPECT_EQ(got[8], "W Content mod skipped: i-fifo: content size mismatch");
  EXPECT_EQ(got[9],
            "W Content mod skipped: l-Upper: Content IDs require lowercase ASCII letters, digits, dot, "
            "underscore or "
            "hyphen");
}

TEST_F(ContentModsTest, FailedPackagesShareOneDialogInTheDeviceLanguage) {
  // The expected title and text for one device language. The package list in the text holds the
  // failed ids in name order.
  struct Row {
    std::string language;
    std::string title, text;
  };
  const std::vector<Row> rows = {
      {"en", "Some mods could not be loaded",
       "Mods: a, b\n\nReturn to the launcher to disable them or restore a previous version in Manage mods."},
      {"es", "No se pudieron cargar algunos mods",
       "Mods: a, b\n\nVolvé al launcher para desactivarlos o restaurar una versión anterior en Gestionar "
       "mods."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    // Each language starts from an empty "Mods" and a loader that has been reset; otherwise the
    // rule of one load per process would leave the second row without any output.
    fs::remove_all(Mods());
    AndroidContentMods::Reset();
    AndroidContentMods::Install();
    // Also drops the dialog of the row before, so the checks for none and then exactly one hold in
    // every round.
    engine::PlatformBridge::Instance().Reset();
    engine::PlatformBridge::Instance().SetLanguage(row.language);
    Copy("charm", "b");
    // The script is 79 bytes long, so 80 no longer fits the file. "b" is copied before "a" on
    // purpose: log and dialog must follow the name order and not the order of creation.
    Edit("b", "\"size\": 79", "\"size\": 80");
    Copy("charm", "a");
    Edit("a", "\"rarity\": \"Common\"", "\"rarity\": \"Mythic\"");
    Copy("charm", "c");
    // A new registry for each language, because "c" loads every time and the registry refuses a
    // content id it already holds.
    DataManager fresh;
    Boot(fresh);
    EXPECT_EQ(Take(), (std::vector<std::string>{"W Content mod skipped: a: invalid item definition",
                                                "W Content mod skipped: b: content size mismatch",
                                                "I Content mod loaded: c item=charm"}));
    // The dialog opens from the UI thread's queue, after the announcement.
    auto& bridge = engine::PlatformBridge::Instance();
    // Nothing may be shown during the announcement itself; the dialog waits as a queued task until
    // RunUiTasks carries it out.
    EXPECT_TRUE(bridge.dialogs().empty());
    bridge.RunUiTasks();
    ASSERT_EQ(bridge.dialogs().size(), 1u);
    EXPECT_EQ(bridge.dialogs()[0].title, row.title);
    EXPECT_EQ(bridge.dialogs()[0].message, row.text);
    EXPECT_EQ(bridge.dialogs()[0].button, "OK");
    // Once per process: a later announcement loads nothing.
    ASSERT_TRUE(fresh.Load());
    bridge.RunUiTasks();
    EXPECT_EQ(Take(), std::vector<std::string>{});
    EXPECT_EQ(bridge.dialogs().size(), 1u);
  }
}

TEST_F(ContentModsTest, PlatformFailuresAreLoggedAndTheGameGoesOn) {
  Copy("charm", "a");
  Edit("a", "\"size\": 79", "\"size\": 80");
  auto& bridge = engine::PlatformBridge::Instance();

  // Makes the named bridge call fail with this text, which must reappear in the warning. Boot
  // still has to succeed: a dialog that cannot be queued does not stop the registry from loading.
  bridge.FailCall(engine::BridgeCall::RunOnUiThread, "no UI thread");
  Boot();
  EXPECT_EQ(Take(), (std::vector<std::string>{"W Content mod skipped: a: content size mismatch",
                                              "W Could not schedule mod loading error: no UI thread"}));

  bridge.Reset();
  // Calling Install again lets the next boot load packages once more. Registering "a" cannot
  // collide, as it was refused in every earlier boot.
  AndroidContentMods::Install();
  bridge.FailCall(engine::BridgeCall::ShowAlertDialog, "no window");
  Boot();
  // This time the task is queued without trouble and the failure comes when it runs, so its
  // warning follows the one for the package.
  bridge.RunUiTasks();
  EXPECT_EQ(Take(), (std::vector<std::string>{"W Content mod skipped: a: content size mismatch",
                                              "W Could not show mod loading error: no window"}));
  EXPECT_TRUE(bridge.dialogs().empty());

  // Without the switches nothing loads, and that is said once.
  bridge.Reset();
  // A good package is added so that "nothing loads" means something. It is copied before the
  // failure is set, because Copy itself writes a switch to the preferences.
  Copy("charm", "good");
  AndroidContentMods::Install();
  bridge.FailCall(engine::BridgeCall::GetSharedPreferences, "no preferences");
  Boot();
  const auto got = Take();
  // One line for two packages: the failure is reported once, "good" is not loaded and "a" is not
  // reported either.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("no preferences"), std::string::npos) << got[0];
  // No single package is to blame here, so no dialog is queued.
  EXPECT_EQ(bridge.pendingUiTasks(), 0u);
}

TEST_F(ContentModsTest, AModsFolderThatIsALinkOrAFileLoadsNothing) {
  // Holds a complete good package that is switched on below, so the link in the place of "Mods" is
  // the one reason left for it not to load.
  testsupport::TempFolder elsewhere;
  fs::create_directories(elsewhere / "charm");
  fs::copy(FixtureDir("charm"), elsewhere / "charm", fs::copy_options::recursive);
  fs::create_directory_symlink(elsewhere.path(), Mods());
  Enable("charm");
  Boot();
  std::shared_ptr<ItemData> item;
  // Asks the registry directly, without depending on what is logged for such a folder.
  EXPECT_FALSE(registry.TryGetItem(static_cast<EItem>(VantreloContentIds::Item("charm", "charm")), item));
  // Removes the link and not its target, which frees the name for the plain file that follows.
  fs::remove(Mods());

  WriteFile(Mods(), "not a folder");
  // Needed again, since the first boot has used up the single load of the process.
  AndroidContentMods::Install();
  Boot();
  // Holds the lines of both boots. A message about the folder would be accepted; a loaded package
  // would not.
  const auto got = Take();
  EXPECT_TRUE(std::none_of(got.begin(), got.end(), [](const std::string& l) {
    return l.find("Content mod loaded") != std::string::npos;
  }));
}

TEST_F(ContentModsTest, TheItemRegistersWholeWithItsPackageRecord) {
  Copy("charm", "charm");
  Boot();
  EXPECT_EQ(Take(), std::vector<std::string>{"I Content mod loaded: charm item=charm"});
  std::shared_ptr<ItemData> found;
  ASSERT_TRUE(registry.TryGetItem(static_cast<EItem>(VantreloContentIds::Item("charm", "charm")), found));
  // The registry hands out the base type, while the script, the hook flags and the external id
  // belong to the derived record.
  auto item = std::dynamic_pointer_cast<VantreloItemData>(found);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->externalId, "charm:charm");
  EXPECT_EQ(item->GetName(), "Lucky Charm");
  EXPECT_EQ(item->GetDescription(), "Each charm adds 2 armor.");
  // A key into the sprite table, made of the package id and the declared path. It is not a path on
  // disk, and the package id keeps equal file names of two packages apart.
  EXPECT_EQ(item->icon, "charm/icons/charm.png");
  const engine::Sprite* icon = engine::AssetSprites::Find(item->icon);
  ASSERT_NE(icon, nullptr) << "the icon is a sprite of the decoded picture";
  EXPECT_EQ(icon->texture->width(), 16);
  EXPECT_FALSE(icon->texture->mipChain());
  EXPECT_EQ(item->rarity, EItemRarity::Common);
  EXPECT_TRUE(item->inItemPool);
  EXPECT_EQ(item->maxAmount, 10);
  ASSERT_TRUE(item->bonuses);
  ASSERT_EQ(item->bonuses->size(), 1u);
  EXPECT_EQ((*item->bonuses)[0].stat, EStat::Armor);
  EXPECT_EQ((*item->bonuses)[0].modifyType, EStatModifyType::Flat);
  // The manifest's "amount" of 2 becomes the bonus for each copy held, which agrees with the
  // description above.
  EXPECT_EQ((*item->bonuses)[0].perStack, 2);
  // The flags follow the manifest's hook list, which names "tick" and not "on_hit". The script
  // text is kept in the record as it stands in the file.
  EXPECT_TRUE(item->luaTick);
  EXPECT_FALSE(item->luaOnHit);
  EXPECT_EQ(item->luaSource, ReadFile(FixtureDir("charm/main.lua")));
  // The loader never writes into "Mods".
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(Mods()), fs::recursive_directory_iterator()), 5);
}

// The fixtures' model bundles are the writer's; a change to either shows here.
TEST(ContentFixtures, TheModelBundlesAreTheWritersBundles) {
  // Compares each checked-in bundle byte by byte with what the test writer produces now, so tests
  // that use the fixture and tests that call the writer work on the same model.
  for (const auto& [file, written] :
       {std::pair{std::string("hero/models/hero.bundle"), testsupport::HeroBundle()},
        std::pair{std::string("walker/models/walker.bundle"), testsupport::WalkerBundle()}}) {
    SCOPED_TRACE(file);
    // Any value turns this on, even "0", since just the presence of the variable is tested. It
    // writes into the source tree, and the comparison after it then passes. The hero or walker
    // package stays refused until its manifest carries the new size and digest.
    if (std::getenv("QUILLRUN_WRITE_FIXTURES")) WriteFile(FixtureDir(file), written);
    EXPECT_EQ(ReadFile(FixtureDir(file)), written)
        << "rewrite it with QUILLRUN_WRITE_FIXTURES=1 and update the manifest's size and digest";
  }
}

TEST_F(ContentModsTest, TheHeroRegistersWholeFromItsBundleWithTheFoxsLists) {
  Copy("hero", "hero");
  Boot();
  EXPECT_EQ(Take(), std::vector<std::string>{"I Content mod loaded: hero character=hero weapon=bolt"});
  // The character number comes from the package id and the definition id together, so both must be
  // passed to find it again.
  const auto cid = static_cast<ECharacter>(VantreloContentIds::Character("hero", "hero"));
  std::shared_ptr<CharacterData> found;
  ASSERT_TRUE(registry.TryGetCharacterData(cid, found));
  auto hero = std::dynamic_pointer_cast<VantreloExternalCharacterData>(found);
  ASSERT_TRUE(hero);
  EXPECT_TRUE(hero->isEnabled);
  EXPECT_EQ(hero->eCharacter, cid);
  EXPECT_EQ(hero->externalId, "hero:hero");
  EXPECT_EQ(hero->GetName(), "Hero");
  EXPECT_EQ(hero->GetDescription(), "A wandering hero.");
  EXPECT_EQ(hero->sortingPriority, -100);
  // The later "walk" of the bundle's two is the walk.
  EXPECT_EQ(hero->walkAnimation, "hero/walk");
  EXPECT_EQ(hero->idleAnimation, "hero/idle");
  EXPECT_EQ(hero->runAnimation, "hero/run");
  EXPECT_EQ(hero->jumpAnimation, "hero/jump");
  EXPECT_EQ(hero->surfAnimation, "hero/surf");
  // Looks the stored key up again, as a well-formed key that leads to no clip would leave the
  // character without its walk.
  const engine::BundleAsset* walk =
      engine::AssetBundle::FindAsset(engine::AssetKind::Clip, hero->walkAnimation);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->clip->name, "walk");
  EXPECT_EQ(hero->model, "hero/HeroModel");
  const engine::BundleAsset* model = engine::AssetBundle::FindAsset(engine::AssetKind::Template, hero->model);
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->objectTemplate->GetComponentInChildren<engine::SkinnedMeshRenderer>(true), nullptr);
  // The surfboard and the hat bone are names of children within the model, so unlike the clips and
  // the model they carry no package prefix.
  EXPECT_EQ(hero->surfboard, "Surfboard");
  EXPECT_FLOAT_EQ(hero->modelScale, 1);
  EXPECT_TRUE(hero->hasHatOverride);
  EXPECT_EQ(hero->hatBone, "Head");
  EXPECT_EQ(hero->hatOffset, engine::Vector3(0, 0.2f, 0));
  EXPECT_FLOAT_EQ(hero->hatScale, 1);
  EXPECT_EQ(hero->icon, "hero/portrait.png");
  ASSERT_NE(engine::AssetSprites::Find("hero/portrait.png"), nullptr);
  // From the Fox: the collider and new lists of its entries.
  const auto fox = registry.GetCharacterData(ECharacter::Fox);
  EXPECT_FLOAT_EQ(hero->colliderHeight, fox->colliderHeight);
  EXPECT_FLOAT_EQ(hero->colliderWidth, fox->colliderWidth);
  EXPECT_EQ(hero->statModifiers, fox->statModifiers);
  EXPECT_NE(&hero->statModifiers, &fox->statModifiers);
  // Both sides are pointers that are followed in the next line, so they are checked first.
  ASSERT_TRUE(hero->StatCategoryRatios && fox->StatCategoryRatios);
  EXPECT_EQ(hero->StatCategoryRatios->size(), fox->StatCategoryRatios->size());
  EXPECT_EQ(hero->achievementRequirement, nullptr);
  EXPECT_TRUE(hero->themeSong.empty());
  EXPECT_TRUE(hero->audioFootsteps.empty());

  // The weapon: tinted, sounding its bundle's clip, with the lightning staff's icon.
  auto bolt = std::dynamic_pointer_cast<VantreloLuaWeaponData>(hero->weapon);
  ASSERT_TRUE(bolt);
  EXPECT_EQ(bolt->eWeapon, static_cast<EWeapon>(VantreloContentIds::Weapon("hero", "bolt")));
  EXPECT_EQ(bolt->externalId, "hero:bolt");
  EXPECT_TRUE(bolt->hasLightningColor);
  // Each pair of hex digits is divided by 255: 33 is 51 and gives 0.2, CC is 204 and gives 0.8, FF
  // gives 1.
  EXPECT_NEAR(bolt->lightningColor.r, 0x33 / 255.0f, 1e-6);
  EXPECT_NEAR(bolt->lightningColor.g, 0xCC / 255.0f, 1e-6);
  EXPECT_NEAR(bolt->lightningColor.b, 1, 1e-6);
  EXPECT_EQ(bolt->lightningSound, "hero/Zap");
  ASSERT_NE(engine::AudioClip::Find("hero/Zap"), nullptr);
  // A character's weapon may leave out its icon and then shows the lightning staff's. A standalone
  // weapon may not: the row that removes the icon from "sparks" is refused.
  EXPECT_EQ(bolt->icon, registry.GetWeapon(EWeapon::LightningStaff)->icon);
  EXPECT_EQ(bolt->luaSource, ReadFile(FixtureDir("hero/main.lua")));

  // The passive shares the weapon's number.
  auto passive = std::dynamic_pointer_cast<VantreloLevelPassiveData>(hero->passive);
  ASSERT_TRUE(passive);
  // Passive and weapon are numbered in separate enumerations, so the same number can serve both.
  // Code that changes how weapon ids are made also changes the passive's.
  EXPECT_EQ(static_cast<int32_t>(passive->ePassive), VantreloContentIds::Weapon("hero", "bolt"));
  EXPECT_EQ(passive->GetName(), "Seasoned");
  EXPECT_EQ(passive->icon, "hero/portrait.png");
  // Two lists read side by side: entry 0 is Armor with 0.02 per level, entry 1 is MaxHealth with
  // 0.01. They must keep equal length and order.
  EXPECT_EQ(passive->stats, (std::vector<EStat>{EStat::Armor, EStat::MaxHealth}));
  EXPECT_EQ(passive->perLevel, (std::vector<float>{0.02f, 0.01f}));

  // The default skin: the Fox's first, free, with the portrait and the Fox's materials.
  const auto foxSkin = registry.GetSkin(ECharacter::Fox, 0);
  const auto skin = registry.GetSkin(cid, 0);
  ASSERT_TRUE(skin && foxSkin);
  // It has to be a new object. Giving the Fox's own skin a new character and portrait would change
  // the Fox for every player of the shipped game.
  EXPECT_NE(skin, foxSkin);
  EXPECT_EQ(skin->character, cid);
  EXPECT_EQ(skin->unlockRequirement, nullptr);
  EXPECT_EQ(skin->skinType, ESkinType::Default);
  EXPECT_EQ(skin->icon, "hero/portrait.png");
  EXPECT_EQ(skin->materials, foxSkin->materials);
  // The loader's list holds the same bundle object that a search by package id finds, and the
  // package loads just one.
  ASSERT_EQ(AndroidContentMods::Bundles.size(), 1u);
  EXPECT_EQ(AndroidContentMods::Bundles[0], engine::AssetBundle::Find("hero"));

  // The same package again: refused by the registry, its second bundle unloaded, nothing listed.
  const std::size_t characters = registry.unsortedCharacterData.size();
  const int sprites = engine::AssetSprites::Count();
  try {
    // Called directly, this goes past the rule of one load per process and throws the reason,
    // which the announcement would have turned into a warning.
    AndroidContentMods::LoadPackage(Mods(), "hero");
    ADD_FAILURE() << "loaded twice";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Content ID collision or object already registered");
  }
  EXPECT_EQ(registry.unsortedCharacterData.size(), characters);
  EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
  // Both attempts use the same keys, such as "hero/portrait.png". Undoing the second must
  // therefore remove its own objects and leave the entries of the first in place, which an equal
  // count alone would not show.
  EXPECT_EQ(engine::AssetSprites::Count(), sprites);
  EXPECT_NE(engine::AssetSprites::Find("hero/portrait.png"), nullptr);
  EXPECT_NE(engine::AudioClip::Find("hero/Zap"), nullptr);
}

// The walker names its walk alone: the other clips, the surfboard and the hat anchor stay empty.
TEST_F(ContentModsTest, TheWalkerRegistersWithItsWalkClipAlone) {
  Copy("walker", "walker");
  Boot();
  EXPECT_EQ(Take(), std::vector<std::string>{"I Content mod loaded: walker character=walker weapon=stride"});
  std::shared_ptr<CharacterData> found;
  ASSERT_TRUE(registry.TryGetCharacterData(
      static_cast<ECharacter>(VantreloContentIds::Character("walker", "walker")), found));
  auto walker = std::dynamic_pointer_cast<VantreloExternalCharacterData>(found);
  ASSERT_TRUE(walker);
  EXPECT_EQ(walker->externalId, "walker:walker");
  EXPECT_EQ(walker->model, "walker/WalkerModel");
  EXPECT_EQ(walker->walkAnimation, "walker/walk");
  ASSERT_NE(engine::AssetBundle::FindAsset(engine::AssetKind::Clip, walker->walkAnimation), nullptr);
  // Clips that the manifest leaves out stay empty; they are not replaced by the walk or by another
  // character's clips.
  for (const std::string* clip :
       {&walker->idleAnimation, &walker->runAnimation, &walker->jumpAnimation, &walker->surfAnimation})
    EXPECT_TRUE(clip->empty()) << *clip;
  EXPECT_TRUE(walker->surfboard.empty());
  EXPECT_FALSE(walker->hasHatOverride);
  // The passive is optional as well, and its absence is a null pointer, so code that uses a
  // character must expect one.
  EXPECT_EQ(walker->passive, nullptr);
  ASSERT_TRUE(walker->weapon);
  EXPECT_EQ(walker->weapon->eWeapon, static_cast<EWeapon>(VantreloContentIds::Weapon("walker", "stride")));
}

// A row per message of the character build, each from the good hero by one change: nothing of a
// refused package is registered, alive or listed.
TEST_F(ContentModsTest, ACharacterRefusedAnywhereInItsBuildLeavesNothingBehind) {
  using engine::AssetKind;
  using testsupport::BundleEntry;
  // Has both named children that the hero's manifest asks for, but no skinned mesh. Hat bone and
  // surfboard can be found, so the missing renderer is what gets the model refused.
  const std::string model = R"({"name": "HeroModel", "children": [{"name": "Head"}, {"name": "Surfboard"}]})";
  // Builds a bundle with a mesh, one walk clip and the given model. As it holds no other clip, the
  // row that uses it also takes idle, run, jump and surf out of the manifest; otherwise a missing
  // clip would be a second possible reason.
  auto bundleWith = [](const std::string& templateJson) {
    std::vector<BundleEntry> entries = {
        {AssetKind::Mesh, "Body", testsupport::MeshBytes(testsupport::CubeMesh())},
        {AssetKind::Clip, "walk", R"({"name": "walk", "length": 1})"},
        {AssetKind::Template, "HeroModel", templateJson},
    };
    return testsupport::WriteBundle(entries);
  };
  std::string foreign = testsupport::HeroBundle();
  struct Row {
    std::string id;
    std::vector<std::pair<std::string, std::string>> edits;
    // With a file given, its bytes replace the fixture's and the declaration is updated, so the
    // package passes the size and digest checks and fails later, in the build.
    std::string file, bytes;  // a file rewritten, when given
    std::string message;
  };
  testsupport::BundleLies count;
  // States 2,147,483,648 where the bundle written below holds a single entry. A reader that
  // reserved space from this number before comparing it with the data would run out of memory or
  // time.
  count.count = 1u << 31;
  const std::string boltIcon = testsupport::PngBytes(2, 2, testsupport::Solid(2, 2, 51, 204, 255));
  // The fixture has no bolt.png, so its declaration is made here from the real size and digest and
  // put in front of the existing file list.
  const std::string boltFile = "{\"path\": \"bolt.png\", \"size\": " + std::to_string(boltIcon.size()) +
                               ", \"sha256\": \"" + engine::Sha256::HexOf(boltIcon) + "\"}";
  // The leading letters keep the name order equal to the row order. The one good row, "i-icon",
  // sits between refused ones, which shows that cleaning up after a neighbour does not touch it.
  const std::vector<Row> rows = {
      {"a-model", {{"\"model\": \"HeroModel\"", "\"model\": \"Ghost\""}}, "", "", "model missing"},
      {"b-unskinned",
       {{"\"idle\": \"idle\",", ""},
        {"\"run\": \"run\",", ""},
        {"\"jump\": \"jump\",", ""},
        {"\"surf\": \"surf\",", ""}},
       "models/hero.bundle",
       bundleWith(model),
       "model missing"},
      {"c-hat", {{"\"bone\": \"Head\"", "\"bone\": \"Neck\""}}, "", "", "hat bone missing"},
      {"d-walk", {{"\"walk\": \"walk\"", "\"walk\": \"crawl\""}}, "", "", "movement clip missing"},
      {"e-run", {{"\"run\": \"run\"", "\"run\": \"sprint\""}}, "", "", "movement clip missing"},
      {"f-board", {{"\"surfboard\": \"Surfboard\"", "\"surfboard\": \"Raft\""}}, "", "", "surfboard missing"},
      {"g-portrait", {}, "portrait.png", testsupport::ClaimingPng(30000, 30000, 2048), "invalid portrait"},
      {"h-sound", {{"\"soundClip\": \"Zap\"", "\"soundClip\": \"Boom\""}}, "", "", "weapon sound missing"},
      {"i-icon",
       {{"\"effect\": \"lightning\",", "\"effect\": \"lightning\", \"icon\": \"bolt.png\","},
        {"\"files\": [", "\"files\": [" + boltFile + ","}},
       "bolt.png",
       boltIcon,
       ""},
      {"j-bundle", {}, "models/hero.bundle", "QRBUNDL1 and then nothing", "cannot load model bundle"},
      {"k-bomb",
       {},
       "models/hero.bundle",
       testsupport::WriteBundle({{AssetKind::Clip, "walk", "{}"}}, count),
       "cannot load model bundle"},
      {"l-color", {{"\"#33CCFF\"", "\"#3CF\""}}, "", "", "invalid lightning color"},
  };
  for (const Row& row : rows) {
    Copy("hero", row.id);
    for (const auto& [from, to] : row.edits) Edit(row.id, from, to);
    // Its declaration was added by the edits above and already carries the final size and digest.
    // Rewrite would search for those of an empty file, as none exists yet, and find no match.
    if (row.file == "bolt.png")
      WriteFile(Mods() + "/" + row.id + "/bolt.png", row.bytes);
    else if (!row.file.empty())
      Rewrite(row.id, row.file, row.bytes);
  }
  const auto start = std::chrono::steady_clock::now();
  Boot();
  // The false sizes must be turned down before memory is set aside for them: 30000 by 30000 pixels
  // at four bytes each would be 3.6 GB. The steady clock keeps changes of the system time out of
  // the measurement.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::vector<std::string> expected;
  for (const Row& row : rows)
    expected.push_back(row.message.empty() ? "I Content mod loaded: " + row.id + " character=hero weapon=bolt"
                                           : "W Content mod skipped: " + row.id + ": " + row.message);
  EXPECT_EQ(Take(), expected);
  // The character, bundle, portrait and sound must all be there for the loaded row and all be gone
  // for the others. A refusal late in the build, such as a missing sound, has to undo what earlier
  // steps created.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(HeroRegistered(row.id), row.message.empty());
    EXPECT_EQ(engine::AssetBundle::Find(row.id) != nullptr, row.message.empty());
    EXPECT_EQ(engine::AssetSprites::Find(row.id + "/portrait.png") != nullptr, row.message.empty());
    EXPECT_EQ(engine::AudioClip::Find(row.id + "/Zap") != nullptr, row.message.empty());
  }
  // Only a character's own weapon icon is point-filtered.
  auto bolt = registry.GetWeapon(static_cast<EWeapon>(VantreloContentIds::Weapon("i-icon", "bolt")));
  // From the package that brings its own weapon icon; the others would have taken the staff's.
  ASSERT_TRUE(bolt);
  EXPECT_EQ(bolt->icon, "i-icon/bolt.png");
  ASSERT_NE(engine::AssetSprites::Find("i-icon/bolt.png"), nullptr);
  EXPECT_EQ(engine::AssetSprites::Find("i-icon/bolt.png")->texture->filterMode(), engine::FilterMode::Point);
  EXPECT_EQ(engine::AssetSprites::Find("i-icon/portrait.png")->texture->filterMode(),
            engine::FilterMode::Bilinear);
  // Eleven of the twelve packages were refused, so a larger number would mean that a refused
  // bundle was still listed.
  EXPECT_EQ(AndroidContentMods::Bundles.size(), 1u);
}

// The record keeps an item of its own to describe itself; that item must not keep the record
// alive in turn, or every registry that ever loaded the package would live for the process.
TEST_F(ContentModsTest, AnItemRecordGoesWithItsRegistryOnceItHasDescribedItself) {
  Copy("charm", "charm");
  // Watches the record without keeping it alive, so it can tell afterwards whether anything else
  // does.
  std::weak_ptr<ItemData> record;
  {
    // The registry lives in this inner block. At its end the registry and the pointer "found" are
    // both gone, and nothing but the record itself could still hold it.
    DataManager local;
    Boot(local);
    std::shared_ptr<ItemData> found;
    ASSERT_TRUE(local.TryGetItem(static_cast<EItem>(VantreloContentIds::Item("charm", "charm")), found));
    EXPECT_EQ(found->GetDescription(), "Each charm adds 2 armor.");
    // Proves that the inner item was really made. Without it there would be no ring of pointers to
    // test for and the final check would pass for no reason.
    ASSERT_NE(found->GetDummyItem(), nullptr);
    record = found;
  }
  EXPECT_TRUE(record.expired());
}

template <class T>
std::shared_ptr<T> Registered(const DataManager& data, EWeapon id) {
  // The first weapon with the id decides. The result is null when there is none and also when it
  // is of another type than T, so callers assert before using it.
  for (const auto& w : data.unsortedWeapons)
    if (w && w->eWeapon == id) return std::dynamic_pointer_cast<T>(w);
  return nullptr;
}

std::shared_ptr<VantreloExternalMapData> RegisteredMap(const DataManager& data,
                                                       const std::string& externalId) {
  // Shipped maps fail the cast and are passed over. The external id has the form
  // package:definition, for example "grove:grove" or "m5:dunes".
  for (const auto& m : data.maps)
    if (auto c = std::dynamic_pointer_cast<VantreloExternalMapData>(m); c && c->externalId == externalId)
      return c;
  return nullptr;
}

TEST_F(ContentModsTest, WeaponsRegisterWithTheirTemplatesTintAndIcon) {
  Copy("ember", "ember");
  Copy("sparks", "sparks");
  Boot();
  EXPECT_EQ(Take(), (std::vector<std::string>{"I Content mod loaded: ember weapon=ember",
                                              "I Content mod loaded: sparks weapon=sparks"}));
  auto sparks = Registered<VantreloLuaWeaponData>(
      registry, static_cast<EWeapon>(VantreloContentIds::Weapon("sparks", "sparks")));
  ASSERT_TRUE(sparks);
  EXPECT_EQ(sparks->externalId, "sparks:sparks");
  EXPECT_EQ(sparks->GetName(), "Sparks");
  EXPECT_EQ(sparks->effect, "lightning");
  EXPECT_TRUE(sparks->hasLightningColor);
  // From "#66ccff" in the manifest: 66 is 102 and gives 0.4, cc is 204 and gives 0.8.
  EXPECT_NEAR(sparks->lightningColor.r, 0x66 / 255.0f, 1e-6);
  EXPECT_NEAR(sparks->lightningColor.g, 0xCC / 255.0f, 1e-6);
  EXPECT_NEAR(sparks->lightningColor.b, 1, 1e-6);
  EXPECT_FLOAT_EQ(sparks->damage, 12);
  EXPECT_FLOAT_EQ(sparks->endCooldown, 1.5f);
  EXPECT_FLOAT_EQ(sparks->spawnProjectileRange, 20);
  EXPECT_EQ(sparks->projectileBounces, 2);
  EXPECT_FLOAT_EQ(sparks->chainRange, 6);
  EXPECT_FLOAT_EQ(sparks->chainProcCoefficient, 0.5f);
  EXPECT_EQ(sparks->element, EElement::Lightning);
  EXPECT_EQ(sparks->projectiles, 1);
  EXPECT_EQ(sparks->luaSource, ReadFile(FixtureDir("sparks/main.lua")));
  EXPECT_EQ(sparks->icon, "sparks/icon.png");
  const engine::Sprite* icon = engine::AssetSprites::Find("sparks/icon.png");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->texture->filterMode(), engine::FilterMode::Bilinear)
      << "a standalone weapon's icon keeps its filter";
  // The lightning staff's upgrades it can use, shared.
  const auto staff = registry.GetWeapon(EWeapon::LightningStaff);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(sparks->upgradeData->upgradeModifiers.empty());
  // Every upgrade of the new weapon must be found among the staff's. The reverse is not required,
  // since the weapon takes just those it can use.
  for (const auto& m : sparks->upgradeData->upgradeModifiers)
    EXPECT_NE(std::find(staff->upgradeData->upgradeModifiers.begin(),
                        staff->upgradeData->upgradeModifiers.end(), m),
              staff->upgradeData->upgradeModifiers.end());

  // A fireball takes the fire staff's projectile and timing, and keeps its own numbers.
  auto ember = Registered<VantreloLuaWeaponData>(
      registry, static_cast<EWeapon>(VantreloContentIds::Weapon("ember", "ember")));
  ASSERT_TRUE(ember);
  const auto fire = registry.GetWeapon(EWeapon::FireStaff);
  EXPECT_FALSE(ember->hasLightningColor);
  EXPECT_EQ(ember->attack, fire->attack);
  // Two empty names would also be equal, so the line above proves little without this one.
  EXPECT_FALSE(ember->attack.empty());
  EXPECT_EQ(ember->element, fire->element);
  EXPECT_FLOAT_EQ(ember->projectileSpeed, fire->projectileSpeed);
  EXPECT_FLOAT_EQ(ember->attackDuration, fire->attackDuration);
  EXPECT_FLOAT_EQ(ember->knockback, fire->knockback);
  EXPECT_EQ(ember->spawnOffset, fire->spawnOffset);
  // From here on the values are the manifest's own. A template copied over them too late would
  // show up as the fire staff's numbers.
  EXPECT_FLOAT_EQ(ember->damage, 9);
  EXPECT_FLOAT_EQ(ember->endCooldown, 2);
  EXPECT_FLOAT_EQ(ember->spawnProjectileRange, 18);
  EXPECT_EQ(ember->projectileBounces, 1);
  EXPECT_EQ(ember->projectiles, 1);

  // The same package again: the registry refuses it and its first copy stays whole.
  const std::size_t weapons = registry.unsortedWeapons.size();
  try {
    AndroidContentMods::LoadPackage(Mods(), "sparks");
    ADD_FAILURE() << "loaded twice";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Content ID collision or object already registered");
  }
  EXPECT_EQ(registry.unsortedWeapons.size(), weapons);
  // The same object as before the second attempt, so the first package's icon was neither replaced
  // nor taken away in the clean-up.
  EXPECT_EQ(engine::AssetSprites::Find("sparks/icon.png"), icon);
  EXPECT_TRUE(icon->texture);
}

TEST_F(ContentModsTest, AWeaponsColourIsSevenCharactersOfHtmlAndOnlyForLightning) {
  struct Row {
    std::string fixture, from, to, message;
  };
  const std::string color = "\"lightningColor\": \"#66ccff\"";
  const std::string invalid = "invalid lightning color";
  // The row number is part of the package id, and the checks at the end name c0, c4 and c7, so new
  // rows belong at the end. One digit sorts correctly for up to ten rows. The refused colours are
  // 6 characters without the sign, 4 with it, and 7 with letters that are not hex digits.
  const std::vector<Row> rows = {
      {"sparks", color, "\"lightningColor\": \"#33CCFF\"", ""},
      {"sparks", color, "\"lightningColor\": \"33CCFF\"", invalid},
      {"sparks", color, "\"lightningColor\": \"#3CF\"", invalid},
      {"sparks", color, "\"lightningColor\": \"#GGGGGG\"", invalid},
      {"sparks", color, "\"lightningColor\": \"\"", ""},
      {"ember", "\"icon\"", "\"lightningColor\": \"#33CCFF\", \"icon\"", invalid},
      {"ember", "\"effect\": \"fireball\"", "\"effect\": \"arrow\", \"lightningColor\": \"#33CCFF\"",
       invalid},
      {"ember", "\"effect\": \"fireball\"", "\"effect\": \"arrow\"", ""},
  };
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string id = engine::Format("c{0}", i);
    Copy(rows[i].fixture, id);
    Edit(id, rows[i].from, rows[i].to);
    expected.push_back(rows[i].message.empty() ? "I Content mod loaded: " + id + " weapon=" + rows[i].fixture
                                               : "W Content mod skipped: " + id + ": " + rows[i].message);
  }
  Boot();
  EXPECT_EQ(Take(), expected);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string id = engine::Format("c{0}", i);
    const bool loaded = rows[i].message.empty();
    // The definition id equals the fixture's name in both packages, so it can be used for the
    // lookup.
    auto weapon = Registered<VantreloLuaWeaponData>(
        registry, static_cast<EWeapon>(VantreloContentIds::Weapon(id, rows[i].fixture)));
    EXPECT_EQ(weapon != nullptr, loaded);
    // The icon is the part of a package that could outlive a refusal, so it is checked next to the
    // weapon itself.
    EXPECT_EQ(engine::AssetSprites::Find(id + "/icon.png") != nullptr, loaded)
        << "a failed package's icon goes";
  }
  auto tinted = Registered<VantreloLuaWeaponData>(
      registry, static_cast<EWeapon>(VantreloContentIds::Weapon("c0", "sparks")));
  ASSERT_TRUE(tinted);
  EXPECT_NEAR(tinted->lightningColor.g, 0xCC / 255.0f, 1e-6);
  auto plain = Registered<VantreloLuaWeaponData>(
      registry, static_cast<EWeapon>(VantreloContentIds::Weapon("c4", "sparks")));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->hasLightningColor) << "an empty colour is none";
  auto arrow = Registered<VantreloLuaWeaponData>(
      registry, static_cast<EWeapon>(VantreloContentIds::Weapon("c7", "ember")));
  ASSERT_TRUE(arrow);
  // The effect word picks the template: "fireball" takes the fire staff's attack and "arrow" the
  // bow's.
  EXPECT_EQ(arrow->attack, registry.GetWeapon(EWeapon::Bow)->attack);
}

TEST_F(ContentModsTest, AProjectileWeaponWhoseTemplateHasNoAttackIsRefused) {
  // Set before Boot, which calls it between reading the shipped data and the announcement, so the
  // loader meets a fire staff without an attack. TearDown clears it again.
  beforeAnnouncement = [](DataManager& data) {
    for (auto& w : data.unsortedWeapons)
      if (w->eWeapon == EWeapon::FireStaff) w->attack.clear();
  };
  Copy("ember", "ember");
  Boot();
  EXPECT_EQ(Take(),
            std::vector<std::string>{"W Content mod skipped: ember: projectile template unavailable"});
  EXPECT_EQ(engine::AssetSprites::Find("ember/icon.png"), nullptr);
}

TEST_F(ContentModsTest, APictureThatDoesNotDecodeOrClaimsTooMuchFailsItsPackageAtOnce) {
  Copy("charm", "a-gif");
  // Starts with a GIF signature under a .png name. Rewrite has updated size and digest, so the
  // package gets as far as decoding and fails there.
  Rewrite("a-gif", "icons/charm.png", "GIF89a" + std::string(60, '\1'));
  Copy("charm", "b-bomb");
  // The file is small but claims 30000 by 30000 pixels, or 900 million. The claim has to be
  // refused before a picture of that size is created.
  Rewrite("b-bomb", "icons/charm.png", testsupport::ClaimingPng(30000, 30000, 2048));
  Copy("charm", "c-wide");
  // One pixel too wide, while the next package with 2048 loads, so 2048 is the last width
  // accepted.
  Rewrite("c-wide", "icons/charm.png", testsupport::PngBytes(2049, 1, testsupport::Solid(2049, 1, 1, 2, 3)));
  Copy("charm", "d-edge");
  Rewrite("d-edge", "icons/charm.png", testsupport::PngBytes(2048, 1, testsupport::Solid(2048, 1, 1, 2, 3)));
  Copy("sparks", "e-weapon");
  Rewrite("e-weapon", "icon.png", testsupport::ClaimingPng(30000, 30000, 2048));
  Copy("grove", "f-map");
  Rewrite("f-map", "ground.png", "not a picture");
  Copy("grove", "g-map");
  // Just 30,000 pixels in all, but 3000 of them in a row: each side is limited, not only the area.
  Rewrite("g-map", "icon.png", testsupport::ClaimingPng(3000, 10, 2048));
  const auto start = std::chrono::steady_clock::now();
  Boot();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(Take(), (std::vector<std::string>{"W Content mod skipped: a-gif: invalid item icon",
                                              "W Content mod skipped: b-bomb: invalid item icon",
                                              "W Content mod skipped: c-wide: invalid item icon",
                                              "I Content mod loaded: d-edge item=charm",
                                              "W Content mod skipped: e-weapon: invalid weapon icon",
                                              "W Content mod skipped: f-map: invalid ground texture",
                                              "W Content mod skipped: g-map: invalid map icon"}));
  EXPECT_EQ(engine::AssetSprites::Count(), 1) << "only the good package's icon is listed";
  // Both map packages fail on a picture, so no copied stage asset may be left from their builds.
  EXPECT_EQ(StageAssets::CopyCount(), 0);
}

TEST_F(ContentModsTest, MapsBuildFromTheirTemplatesAndRegister) {
  Copy("dunes", "dunes");
  Copy("grove", "grove");
  Boot();
  EXPECT_EQ(Take(), (std::vector<std::string>{"I Content mod loaded: dunes map=dunes",
                                              "I Content mod loaded: grove map=grove"}));
  auto grove = RegisteredMap(registry, "grove:grove");
  ASSERT_TRUE(grove);
  EXPECT_EQ(grove->eMap, static_cast<EMap>(VantreloContentIds::Map("grove", "grove")));
  EXPECT_EQ(grove->GetName(), "Grove");
  EXPECT_EQ(grove->icon, "grove/icon.png");
  EXPECT_NE(engine::AssetSprites::Find("grove/icon.png"), nullptr);
  EXPECT_EQ(grove->enemyPoolMap, EMap::Forest);
  EXPECT_FLOAT_EQ(grove->stageDuration, 900);
  EXPECT_TRUE(grove->luaStageSpawnMultiplier);
  EXPECT_FALSE(grove->luaEnemySpeedMultiplier);
  EXPECT_EQ(grove->luaSource, ReadFile(FixtureDir("grove/main.lua")));
  const StageData& stage = *(*grove->stages)[0];
  // The manifest's 900 seconds must reach the stage's timeline as well as the map record checked
  // above.
  EXPECT_FLOAT_EQ(stage.stageTimeline->stageTime, 900);
  // The magenta ground in every flat material, with mipmaps, repeating, point-filtered.
  ASSERT_FALSE(stage.flatMaterials.empty());
  // The material gives back a general texture, and pixels can be read from a Texture2D, hence the
  // cast. A null result means a missing texture or one of another type.
  auto* ground = dynamic_cast<engine::Texture2D*>(
      StageAssets::FindMaterial(stage.flatMaterials[0])->GetTexture("_MainTex"));
  ASSERT_NE(ground, nullptr);
  const engine::Color32 px = ground->GetPixel32(3, 3);
  EXPECT_EQ(px.r, 255);
  EXPECT_EQ(px.g, 0);
  EXPECT_EQ(px.b, 255);
  EXPECT_TRUE(ground->mipChain());
  EXPECT_EQ(ground->wrapMode(), engine::TextureWrapMode::Repeat);
  EXPECT_EQ(ground->filterMode(), engine::FilterMode::Point);
  auto* wall = StageAssets::FindMaterial(stage.m_fillMiddle)->GetTexture("_MainTex");
  ASSERT_NE(wall, nullptr);
  // Ground and wall have textures of their own; using one for both would otherwise go unnoticed.
  EXPECT_NE(wall, ground);
  // Maps built from tiles are kept in Maps and maps built on terrain in MeshMaps, so with one of
  // each loaded both lists have a single entry.
  ASSERT_EQ(AndroidContentMods::Maps.size(), 1u);
  EXPECT_EQ(AndroidContentMods::Maps[0]->Map, grove);

  auto dunes = RegisteredMap(registry, "dunes:dunes");
  ASSERT_TRUE(dunes);
  EXPECT_EQ(dunes->enemyPoolMap, EMap::Desert);
  // The lookup function must give the same answer as the stored field for a map that comes from a
  // package.
  EXPECT_EQ(VantreloExternalMapData::EnemyPoolMap(*dunes), EMap::Desert);
  EXPECT_TRUE(dunes->luaEnemySpeedMultiplier);
  ASSERT_EQ(AndroidContentMods::MeshMaps.size(), 1u);
  const StageData& sand = *(*dunes->stages)[0];
  EXPECT_NE(StageAssets::FindMaterial(sand.triplanarMaterial)->GetTexture("_MainTexSide"), nullptr);
}

// A map's decorations come from its own bundle: a good placement joins the stage it names after
// the stage's own objects and its template is found by name for the stage's population; a bad
// entry, a template the bundle lacks or a bundle that does not load refuses the map whole.
TEST_F(ContentModsTest, MapObjectsComeFromThePackagesBundle) {
  using engine::AssetKind;
  // A minimal decoration: one mesh and a template "Rock" that draws it. The template's name is
  // what a placement refers to.
  const std::string rock = testsupport::WriteBundle({
      {AssetKind::Mesh, "RockMesh", testsupport::MeshBytes(testsupport::CubeMesh())},
      {AssetKind::Template, "Rock",
       R"({"name": "Rock", "components": [{"type": "MeshFilter", "mesh": "RockMesh"}, {"type": "MeshRenderer"}]})"},
  });
  // Makes a grove with one placement. The prefab is passed as finished JSON with its quotes, and
  // the new file declaration ends in a comma because it goes in front of the existing entries.
  auto withObjects = [&](const std::string& id, const std::string& prefab, const std::string& bundle) {
    Copy("grove", id);
    const std::string file = "{\"path\": \"objects.bundle\", \"size\": " + std::to_string(bundle.size()) +
                             ", \"sha256\": \"" + engine::Sha256::HexOf(bundle) + "\"},";
    Edit(id, "\"files\": [", "\"files\": [" + file);
    Edit(id, "\"base\"",
         "\"bundle\": \"objects.bundle\", \"objects\": [{\"prefab\": " + prefab +
             ", \"amount\": 4, \"stages\": [1], \"scaleMin\": 1, \"scaleMax\": 2, \"checkRadius\": 1, "
             "\"maxSlopeAngle\": 30, \"upOffset\": 0}], \"base\"");
    // Written directly, since the edit above has already declared this bundle's size and digest.
    WriteFile(Mods() + "/" + id + "/objects.bundle", bundle);
  };
  withObjects("a-rocks", "\"Rock\"", rock);
  // The bundle is good and the placement is complete, but no template has this name, so the
  // failure comes when the two are matched.
  withObjects("b-boulder", "\"Boulder\"", rock);
  withObjects("c-blank", "\" \"", rock);
  withObjects("d-broken", "\"Rock\"", "QRBUNDL1");
  Boot();
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "I Content mod loaded: a-rocks map=grove",
                        "W Content mod skipped: b-boulder: Invalid map object placement",
                        "W Content mod skipped: c-blank: invalid map object",
                        "W Content mod skipped: d-broken: cannot load map object bundle",
                    }));
  auto map = RegisteredMap(registry, "a-rocks:grove");
  ASSERT_TRUE(map);
  const auto forest = registry.GetMap(EMap::Forest);
  // The list of the map this one is based on, which shows how many objects a stage has without the
  // package.
  const auto& own = *StageAssets::FindRandomObjects((*forest->stages)[0]->randomMapObjects);
  const auto& list = *StageAssets::FindRandomObjects((*map->stages)[0]->randomMapObjects);
  // One more than the forest's, with the new placement last at index own.size(). Stage 1 in the
  // manifest is index 0 here, as the second stage below keeps its old number.
  ASSERT_EQ(list.size(), own.size() + 1);
  EXPECT_EQ(list[own.size()].templates, std::vector<std::string>{"Rock"});
  EXPECT_EQ(StageAssets::FindRandomObjects((*map->stages)[1]->randomMapObjects)->size(),
            StageAssets::FindRandomObjects((*forest->stages)[1]->randomMapObjects)->size());
  // Finds the template by its bare name and must return the very object held in the package's
  // bundle, not a copy.
  EXPECT_EQ(PopulationTemplate("Rock"), engine::AssetBundle::Find("a-rocks")->LoadTemplate("Rock"));
  for (const char* id : {"b-boulder", "c-blank", "d-broken"})
    EXPECT_EQ(engine::AssetBundle::Find(id), nullptr) << id;
  EXPECT_EQ(AndroidContentMods::Bundles.size(), 1u);
}

TEST_F(ContentModsTest, AMapRefusedByItsBuildOrTheRegistryLeavesNothingBehind) {
  struct Row {
    std::string fixture, from, to, message;
  };
  // Values outside the range on either side, such as 59 and 1801 for the duration, must be
  // refused. The last row loads with 1800 and is used again below as "m5", so it has to keep its
  // place.
  const std::vector<Row> rows = {
      {"grove", "\"tileGridSize\": 10", "\"tileGridSize\": 6", "Invalid procedural map recipe"},
      {"grove", "\"tileGridSize\": 10", "\"tileGridSize\": 21", "Invalid procedural map recipe"},
      {"grove", "\"stageDuration\": 900", "\"stageDuration\": 59", "Invalid procedural map recipe"},
      {"grove", "\"stageDuration\": 900", "\"stageDuration\": 1801", "Invalid procedural map recipe"},
      {"dunes", "\"noiseScale\": 40", "\"noiseScale\": 24", "Invalid mesh map recipe"},
      {"dunes", "\"stageDuration\": 600", "\"stageDuration\": 1800", ""},
  };
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string id = engine::Format("m{0}", i);
    Copy(rows[i].fixture, id);
    Edit(id, rows[i].from, rows[i].to);
    expected.push_back(rows[i].message.empty() ? "I Content mod loaded: " + id + " map=" + rows[i].fixture
                                               : "W Content mod skipped: " + id + ": " + rows[i].message);
  }
  Boot();
  EXPECT_EQ(Take(), expected);
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RegisteredMap(registry, engine::Format("m{0}:{1}", i, rows[i].fixture)) != nullptr,
              rows[i].message.empty());
  // The assets that belong to the one loaded map. It must be above zero, or the comparison after
  // the second attempt would prove nothing.
  const int kept = StageAssets::CopyCount();
  EXPECT_GT(kept, 0);
  // The same map package again: refused by the registry, its build disposed, the first one whole.
  try {
    // The package itself is fine, so the map is built in full and refused only when it is
    // registered. That is the path where a finished build has to be taken apart again.
    AndroidContentMods::LoadPackage(Mods(), "m5");
    ADD_FAILURE() << "loaded twice";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Content ID collision or object already registered");
  }
  // Equal counts show that the second build's copies were released. The terrain check at the end
  // makes sure they were the second build's and not the first one's.
  EXPECT_EQ(StageAssets::CopyCount(), kept);
  EXPECT_EQ(AndroidContentMods::MeshMaps.size(), 1u);
  auto first = RegisteredMap(registry, "m5:dunes");
  ASSERT_TRUE(first);
  EXPECT_NE(StageAssets::FindTerrain((*first->stages)[0]->proceduralTerrainData), nullptr);
}

// Calls the small checks directly, without packages or a registry, to fix their exact limits. Text
// takes an optional string and a greatest length, Finite a value with its lowest and highest
// bound, and SafePath a declared path.
TEST(ContentRules, TextNumbersAndPaths) {
  EXPECT_TRUE(AndroidContentMods::Text(std::string("a"), 1));
  EXPECT_FALSE(AndroidContentMods::Text(std::nullopt, 10));
  EXPECT_FALSE(AndroidContentMods::Text(std::string(""), 10));
  // Blank means more than ASCII spaces: U+2028 is a line separator and U+00A0 a no-break space,
  // and text made of nothing else is refused.
  EXPECT_FALSE(AndroidContentMods::Text(std::string(" \t\u2028\u00a0"), 10));
  // The length 3 keeps the NUL inside the string; without it the string would be just "a" and
  // pass.
  EXPECT_FALSE(AndroidContentMods::Text(std::string("a\0b", 3), 10));
  EXPECT_TRUE(AndroidContentMods::Text(Repeat("é", 80), 80));
  // Each clef takes two UTF-16 units, so 41 make 82 and exceed the limit of 80, while the 40 in
  // the next line make exactly 80.
  EXPECT_FALSE(AndroidContentMods::Text(Repeat("𝄞", 41), 80));
  EXPECT_TRUE(AndroidContentMods::Text(Repeat("𝄞", 40), 80));
  // The bounds themselves are allowed, shown here at the lower one.
  EXPECT_TRUE(AndroidContentMods::Finite(0.01, 0.01, 10));
  EXPECT_FALSE(AndroidContentMods::Finite(std::nan(""), 0, 1));
  // Infinity lies within the bounds given here, so comparing with them would not be enough; the
  // value has to be finite as well.
  EXPECT_FALSE(AndroidContentMods::Finite(INFINITY, 0, INFINITY));
  EXPECT_FALSE(AndroidContentMods::Finite(10.0001, 0, 10));
  // Eight segments are the most accepted here, and a name may start with a dot as long as it is
  // not "." or "..".
  for (const char* good : {"a", ".hidden", "a/b/c/d/e/f/g/h", "x-y_z.9"})
    EXPECT_TRUE(AndroidContentMods::SafePath(std::string(good))) << good;
  // Nine segments are one too many. The others fail on an empty segment, a dot segment, a leading
  // slash or a character outside the permitted set, such as a backslash, space, colon or accented
  // letter.
  for (const char* bad : {"", "a//b", "./a", "a/..", "a\\b", "/x", "a/b/c/d/e/f/g/h/i", "a b", "é", "C:x"})
    EXPECT_FALSE(AndroidContentMods::SafePath(std::string(bad))) << bad;
  EXPECT_FALSE(AndroidContentMods::SafePath(std::string(241, 'a')));
  // The first path above has eight short segments and passes, while this one has a single segment
  // of 65 characters and does not, so the length of a segment is limited too.
  EXPECT_FALSE(AndroidContentMods::SafePath(std::string(65, 'a')));
}

}  // namespace
