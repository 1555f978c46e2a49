// Lua stat mods on a real run inventory: the hook grammar, the value checks, what each folder
// under "Mods" does to the player's stats and the log, stages and level-ups, and the enable flags.
#include "mods/lua/android_lua_mods.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "mods/lua/android_mod_hooks.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "run/inventory/player_inventory.h"
#include "support/lua_library.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds the path from the source folder compiled into the test, so the fixtures are found
// whatever the working directory is.
std::string FixtureDir(const std::string& name) {
  return std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/stat/" + name;
}

// Opening the stream truncates, so writing a path again replaces the old script or manifest, which
// the stage test relies on. Binary mode keeps the byte count exact for the size-limit cases, and
// the temporary stream closes at the end of the statement, before a mod is read.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test its own data folder, a character to build inventories from and the captured log.
// A test puts folders under Mods(), raises the spawn or level-up event, then compares Take() and
// the moving stats with what it expects.
class StatModsTest : public testsupport::RunTest {
 protected:
  // The order matters: the folders are set before the stores and mods are used, and the services
  // are filled in before Install, because the events raised later go through them.
  void SetUp() override {
    RunTest::SetUp();
    registry = std::make_unique<testsupport::TestRegistry>();
    registry->AddWeapon(EWeapon::FireStaff);
    character = registry->AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
    engine::AppFolders folders;
    folders.root = data.path();
    folders.files = data / "files";
    folders.cache = data / "cache";
    folders.cacheTmp = data / "cache/tmp";
    fs::create_directories(folders.files);
    engine::SetAppFolders(folders);
    // Preferences, the bridge and the mods are process-wide, so they are cleared here and in
    // TearDown. Otherwise an enable flag or injected failure from one test would show up in the
    // next.
    engine::PlayerPrefs::Reset();
    engine::SharedPreferences::ResetAll();
    engine::PlatformBridge::Instance().Reset();
    testsupport::UseBuiltLuaLibrary();
    AndroidLuaMods::Reset();
    // The services hand out borrowed pointers; the inventory keeps ownership of its stats.
    AndroidLuaMods::services.statInventory = [](PlayerInventory& i) { return i.statInventory.get(); };
    AndroidLuaMods::services.playerStats = [](PlayerInventory& i) { return i.playerStats.get(); };
    AndroidLuaMods::services.level = [](PlayerInventory& i) -> std::optional<int> {
      return i.playerXp->level;
    };
    // Reads the member at each call, so a test that swaps `inventory` changes which player the
    // mods see without installing them again.
    AndroidLuaMods::services.playerInventory = [this] { return inventory.get(); };
    // From here on the tests never call the mods' evaluation directly: raising one of these two
    // events is what triggers it.
    AndroidLuaMods::Install(MyPlayer::A_PlayerInventoryInitialized, PlayerXp::A_LevelUp);
    // Keeps only lines containing "Lua mod", marked "W " for a warning and "I " for any other
    // level, so one string comparison checks severity and text together.
    logToken = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
      if (line.find("Lua mod") != std::string_view::npos)
        lines.push_back(std::string(level == engine::LogLevel::Warning ? "W " : "I ") + std::string(line));
    });
  }
  // The log listener and the inventory service both capture `this`, so both are dropped before the
  // fixture goes away. The inventory is released before the registry its character was registered
  // with.
  void TearDown() override {
    engine::Log::RemoveListener(logToken);
    AndroidLuaMods::Reset();
    AndroidLuaMods::services = {};
    inventory.reset();
    registry.reset();
    engine::SharedPreferences::ResetAll();
    engine::PlayerPrefs::Reset();
    engine::PlatformBridge::Instance().Reset();
    engine::SetAppFolders({});
    RunTest::TearDown();
  }

  std::string Mods() const { return data / "files/Mods"; }
  // Copies a fixture into "Mods", under its own name unless `as` gives another. Existing files are
  // overwritten, so copying a fixture again repairs one that a test has broken.
  void Copy(const std::string& fixture, const std::string& as = {}) {
    const std::string to = Mods() + "/" + (as.empty() ? fixture : as);
    fs::create_directories(to);
    fs::copy(FixtureDir(fixture), to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
  // With an empty script no main.lua is written, which leaves the name free for a link or a pipe.
  void Mod(const std::string& folder, const std::string& manifest, const std::string& script) {
    Write(Mods() + "/" + folder + "/manifest.json", manifest);
    if (!script.empty()) Write(Mods() + "/" + folder + "/main.lua", script);
  }
  // A new run's inventory, announced as the player's spawn announces it.
  PlayerInventory& NewRun() {
    // The new inventory is built before the old one is destroyed, and it is in place before Spawn
    // raises the event with its pointer.
    inventory = std::make_unique<PlayerInventory>(character, false);
    Spawn();
    return *inventory;
  }
  // A later stage of the same run.
  void Spawn() { MyPlayer::A_PlayerInventoryInitialized.Raise(inventory.get()); }
  // Returns a borrowed pointer, or nullptr when the key is absent. Evaluating the mods may replace
  // or remove the entry, so look it up again after each event instead of keeping the pointer.
  const StatModifier* Moving(const std::string& key) const {
    auto it = inventory->statInventory->movingStats.find(key);
    return it == inventory->statInventory->movingStats.end() ? nullptr : it->second.get();
  }
  // Hands over the lines and leaves the list empty, so each check covers only what was logged
  // since the previous call.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  // The moving stats the mods set (other parts of the inventory keep some of their own).
  std::vector<std::string> LuaKeys() const {
    // Filters by the "lua-mod/" prefix, which separates the mods' entries from those of the rest
    // of the inventory.
    std::vector<std::string> keys;
    for (const auto& [key, modifier] : inventory->statInventory->movingStats)
      if (key.starts_with("lua-mod/")) keys.push_back(key);
    return keys;
  }

  // Declared first and therefore destroyed last, after the members that may still refer to files
  // in it.
  testsupport::TempFolder data;
  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<CharacterData> character;
  std::unique_ptr<PlayerInventory> inventory;
  std::vector<std::string> lines;
  uint64_t logToken = 0;
};

// Calls the parser directly, without an inventory or files. An api 1 manifest names one hook in
// `hook`, an api 2 manifest a list in `hooks`; using the wrong member, or another api number, is
// rejected.
TEST(StatModHooks, GrammarTable) {
  struct Row {
    int api;
    std::optional<std::string> hook;
    std::optional<std::vector<std::string>> hooks;
    bool valid;
  };
  std::vector<std::string> all;
  // The range 0 to 56 holds 57 values; without Unused0 there are 56, and an add and a mul hook for
  // each makes 112.
  for (int s = 0; s <= 56; ++s) {
    if (static_cast<EStat>(s) == EStat::Unused0) continue;
    all.push_back("stat_add:" + std::string(engine::EnumName(static_cast<EStat>(s))));
    all.push_back("stat_mul:" + std::string(engine::EnumName(static_cast<EStat>(s))));
  }
  // Stops here if the enum changes size, since the largest valid list below depends on this count.
  ASSERT_EQ(all.size(), 112u);
  // One entry more than the full set. Every add and mul hook is already in the list, so an extra
  // name can only repeat one of them under its older spelling.
  std::vector<std::string> tooMany = all;
  tooMany.push_back("move_speed_multiplier");
  // Stat names must match exactly: wrong case, a number or a comma-joined pair fails. An older
  // name such as pickup_range_multiplier counts as the same hook as stat_mul:PickupRange, so
  // listing both is a duplicate. For api 2, an empty list fails just as a missing one does.
  const std::vector<Row> rows = {
      {2, {}, std::vector<std::string>{"stat_add:Luck", "stat_mul:Luck"}, true},
      {2, {}, std::vector<std::string>{"stat_add:Luck", "stat_add:Luck"}, false},
      {2, {}, std::vector<std::string>{"stat_add:luck"}, false},
      {2, {}, std::vector<std::string>{"stat_add:Unused0"}, false},
      {2, {}, std::vector<std::string>{"stat_add:30"}, false},
      {2, {}, std::vector<std::string>{"stat_add:Luck,Armor"}, false},
      {2, {}, std::vector<std::string>{"stat_mul:PickupRange", "pickup_range_multiplier"}, false},
      {2, {}, std::vector<std::string>{}, false},
      {2, {}, std::nullopt, false},
      {2, {}, all, true},
      {2, {}, tooMany, false},
      {1, "move_speed_multiplier", {}, true},
      {1, "stat_add:Armor", {}, true},
      {1, "speed", {}, false},
      {1, std::nullopt, std::vector<std::string>{"stat_add:Armor"}, false},
      {3, "stat_add:Armor", {}, false},
      {0, "stat_add:Armor", {}, false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A failure then names the index of the row, as the rows have no label of their own.
    SCOPED_TRACE(i);
    std::vector<EStat> stats;
    EXPECT_EQ(AndroidModHooks::TryGetStats(rows[i].api, rows[i].hook, rows[i].hooks, stats), rows[i].valid);
  }
  std::vector<EStat> stats;
  ASSERT_TRUE(AndroidModHooks::TryGetStats(
      2, {}, std::vector<std::string>{"gold_multiplier", "stat_add:Thorns"}, stats));
  // The stats come back in the order of the hook list, and older names may be mixed with the
  // stat_add form.
  EXPECT_EQ(stats, (std::vector<EStat>{EStat::GoldIncreaseMultiplier, EStat::Thorns}));
  // An api 1 mod may not refresh; an api 2 one only with "level_up".
  LuaModManifest m;
  m.api = 1;
  m.refresh = "level_up";
  EXPECT_FALSE(AndroidLuaMods::ValidRefresh(m));
  m.api = 2;
  EXPECT_TRUE(AndroidLuaMods::ValidRefresh(m));
  m.refresh = "stage";
  EXPECT_FALSE(AndroidLuaMods::ValidRefresh(m));
}

// The script's results are matched to the hooks by position. All of them must pass before one is
// set, so a mod never takes effect in part.
TEST_F(StatModsTest, ValuesAreCheckedBeforeAnyIsApplied) {
  struct Row {
    const char* values;  // the script's three results: Armor add, PickupRange mul, Luck add
    const char* error;   // nullptr: applied
  };
  // Both limits are inclusive: -1000 and 1000 pass for an addition, 0.1 and 4 for a multiplier.
  // 0/0 gives NaN, for which every ordered comparison is false, so a check written only as "below
  // the minimum or above the maximum" would let it through.
  const Row rows[] = {
      {"-1000, 0.1, 1000", nullptr},
      {"1000, 4, -1000", nullptr},
      {"0, 0, 0", "stat multiplier must be between 0.1 and 4"},
      {"1000.5, 1, 0", "stat addition must be between -1000 and 1000"},
      {"0, 0/0, 0", "stat multiplier must be between 0.1 and 4"},
      {"0, 1, math.huge", "stat addition must be between -1000 and 1000"},
      {"-math.huge, 1, 0", "stat addition must be between -1000 and 1000"},
      {"0, 4.0001, 0", "stat multiplier must be between 0.1 and 4"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.values);
    // Each row rewrites the same folder, and the new run after it evaluates the script afresh.
    Mod("range", R"({"id": "range", "api": 2, "enabled": true,
                     "hooks": ["stat_add:Armor", "stat_mul:PickupRange", "stat_add:Luck"]})",
        std::string("return ") + r.values);
    NewRun();
    const auto log = Take();
    if (r.error) {
      // A rejected mod logs one line in total, while an applied one logs a line per hook, three
      // here.
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0], std::string("W Lua mod skipped: range: ") + r.error);
      EXPECT_TRUE(LuaKeys().empty()) << "one bad value applies none";
    } else {
      EXPECT_EQ(log.size(), 3u);
      EXPECT_EQ(LuaKeys().size(), 3u);
    }
  }
}

TEST_F(StatModsTest, FastSetsItsModifierAndTheStatReadsItAtOnce) {
  Copy("fast");
  Mod("twohooks",
      R"({"id": "twohooks", "api": 2, "enabled": true, "hooks": ["stat_add:Armor", "xp_multiplier"]})",
      "return 3, 1.5");
  // Built without Spawn, so the stat can be read before a mod has touched it. NewRun would apply
  // the mods straight away.
  inventory = std::make_unique<PlayerInventory>(character, false);
  const float before = inventory->playerStats->GetStat(EStat::MoveSpeedMultiplier);
  Spawn();
  // The key of an api 1 mod is its id alone. An api 2 mod adds the hook name, so that each of its
  // hooks has its own entry.
  const StatModifier* m = Moving("lua-mod/fast");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->stat, EStat::MoveSpeedMultiplier);
  EXPECT_EQ(m->modifyType, EStatModifyType::Multiplication);
  // 1.25 is exact in binary floating point, so plain equality is enough here.
  EXPECT_EQ(m->modification, 1.25f);
  // Read at once, not a physics step later.
  EXPECT_FLOAT_EQ(inventory->playerStats->GetStat(EStat::MoveSpeedMultiplier), before * 1.25f);
  const StatModifier* armor = Moving("lua-mod/twohooks/stat_add:Armor");
  ASSERT_NE(armor, nullptr);
  EXPECT_EQ(armor->modifyType, EStatModifyType::Flat);
  EXPECT_EQ(armor->modification, 3);
  ASSERT_NE(Moving("lua-mod/twohooks/xp_multiplier"), nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"I Lua mod loaded: fast move_speed_multiplier=1.25",
                                              "I Lua mod loaded: twohooks stat_add:Armor=3",
                                              "I Lua mod loaded: twohooks xp_multiplier=1.5"}));
  // One key from fast and two from twohooks.
  EXPECT_EQ(AndroidLuaMods::activeKeys.size(), 3u);
}

// Puts many good and bad folders side by side and compares the complete log, which shows that one
// failing folder neither stops the others nor adds stray lines.
TEST_F(StatModsTest, EachFolderIsSkippedSilentlyOrLoggedOnceAndTheOthersApply) {
  // "Fast" and "fast" must be able to exist together, so this test needs a case-sensitive file
  // system.
  for (const char* f : {"Fast", "disabled", "fast", "nul", "package", "syntax", "zero"}) Copy(f);
  fs::create_directories(Mods() + "/empty");  // no manifest
  // Links and special files count as missing: silent for a manifest, named for a script.
  Mod("devzero", R"({"id": "devzero", "api": 1, "enabled": true, "hook": "damage_multiplier"})", "");
  // Reading this link to its end would never finish, so the loader has to refuse it instead of
  // reading until the size limit is noticed at the end.
  ASSERT_EQ(::symlink("/dev/zero", (Mods() + "/devzero/main.lua").c_str()), 0);
  Mod("fifo", R"({"id": "fifo", "api": 1, "enabled": true, "hook": "damage_multiplier"})", "");
  // Opening a pipe for reading normally blocks until a writer appears; a loader that simply opened
  // it would hang the test.
  ASSERT_EQ(::mkfifo((Mods() + "/fifo/main.lua").c_str(), 0600), 0);
  fs::create_directories(Mods() + "/linked-manifest");
  ASSERT_EQ(::symlink((FixtureDir("fast") + "/manifest.json").c_str(),
                      (Mods() + "/linked-manifest/manifest.json").c_str()),
            0);
  // Here the folder itself is the link, while linked-manifest is a real folder with a linked file.
  // Neither appears in the log or in the list.
  ASSERT_EQ(::symlink(FixtureDir("fast").c_str(), (Mods() + "/linked-folder").c_str()), 0);
  // Sizes: a manifest of exactly the limit loads, one byte more is skipped without a word.
  std::string manifest = R"({"id": "limit", "api": 1, "enabled": true, "hook": "gold_multiplier"})";
  // JSON allows trailing spaces, so padding changes the size and nothing else: 65536 bytes here,
  // 65537 for "over".
  Mod("limit", manifest + std::string(65536 - manifest.size(), ' '), "return 2");
  manifest = R"({"id": "over", "api": 1, "enabled": true, "hook": "gold_multiplier"})";
  Mod("over", manifest + std::string(65537 - manifest.size(), ' '), "return 2");
  // The script is 8 bytes of code plus 65529 spaces, one byte over the limit. Unlike an oversized
  // manifest, this is logged, because the manifest has already identified the mod.
  Mod("longscript", R"({"id": "longscript", "api": 1, "enabled": true, "hook": "gold_multiplier"})",
      "return 2" + std::string(65537 - 8, ' '));
  // Manifests of the wrong shape fail naming the member.
  Mod("m-type", R"({"id": "m-type", "api": "1", "enabled": true, "hook": "gold_multiplier"})", "return 2");
  // The number is 2^32 + 3. Cut to 32 bits it would quietly become 3, so the range must be checked
  // before the conversion.
  Mod("m-range", R"({"id": "m-range", "api": 4294967299, "enabled": true})", "return 2");
  Mod("m-twice",
      R"({"id": "m-twice", "id": "m-twice", "api": 1, "enabled": true, "hook": "gold_multiplier"})",
      "return 2");
  Mod("m-null", "null", "return 2");
  Mod("noid", R"({"api": 1, "enabled": true, "hook": "gold_multiplier"})", "return 2");

  NewRun();
  // Folders come in byte order, so the capital "Fast" is first. Those left out are skipped
  // silently: disabled, empty, linked-folder, linked-manifest, m-null, noid, over and package.
  const std::vector<std::string> expected = {
      "W Lua mod skipped: Fast: invalid id, API version, or hook",
      "W Lua mod skipped: devzero: missing or oversized main.lua",
      "I Lua mod loaded: fast move_speed_multiplier=1.25",
      "W Lua mod skipped: fifo: missing or oversized main.lua",
      "I Lua mod loaded: limit gold_multiplier=2",
      "W Lua mod skipped: longscript: missing or oversized main.lua",
      "W Lua mod skipped: m-range: manifest member \"api\" must be a 32-bit integer",
      "W Lua mod skipped: m-twice: manifest.json:1:19: duplicate key \"id\"",
      "W Lua mod skipped: m-type: manifest member \"api\" must be an integer",
      "W Lua mod skipped: nul: NUL in script",
      "W Lua mod skipped: syntax: script:3: unexpected symbol near <eof>",
      "W Lua mod skipped: zero: stat multiplier must be between 0.1 and 4",
  };
  EXPECT_EQ(Take(), expected);
  EXPECT_NE(Moving("lua-mod/fast"), nullptr);
  EXPECT_NE(Moving("lua-mod/limit"), nullptr);
  EXPECT_EQ(LuaKeys(), (std::vector<std::string>{"lua-mod/fast", "lua-mod/limit"}));

  // The list for the menu: every valid stat mod, folders in order, with its flag.
  std::vector<std::string> listed;
  // Listing looks at manifests and flags but does not run scripts, so nul, syntax and zero are
  // listed as on although they failed to load above.
  for (const auto& mod : AndroidLuaMods::ListMods())
    listed.push_back(mod.id + (mod.enabled ? " On" : " Off"));
  EXPECT_EQ(listed, (std::vector<std::string>{"devzero On", "disabled Off", "fast On", "fifo On", "limit On",
                                              "longscript On", "nul On", "syntax On", "zero On"}));
}

// Follows one run through four stages and then starts new runs. What decides whether old values
// can be kept is whether the spawn event brings the same inventory again.
TEST_F(StatModsTest, StagesEvaluateAgainAndRefreshModsKeepTheirValuesThroughAFailure) {
  Copy("fast");
  Copy("armor");
  NewRun();
  ASSERT_NE(Moving("lua-mod/armor/stat_add:Armor"), nullptr);
  EXPECT_EQ(Moving("lua-mod/armor/stat_add:Armor")->modification, 2);
  // Copied by value, because the entry is set anew at the next stage and the two draws are
  // compared then.
  const float range = Moving("lua-mod/armor/stat_mul:PickupRange")->modification;
  EXPECT_GE(range, 1.1f);
  EXPECT_LE(range, 1.2f);
  // The player's health listens to level-ups too; ours comes on top of it.
  const int others = PlayerXp::A_LevelUp.Count() - 1;

  // Stage 2 of the same run: the keys go, and the mods are evaluated again.
  inventory->statInventory->movingStats["someone-else"] =
      MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1);
  Take();
  Spawn();
  // One line for fast and two for armor, whose two hooks are logged separately.
  EXPECT_EQ(Take().size(), 3u);
  EXPECT_EQ(Moving("lua-mod/armor/stat_mul:PickupRange")->modification, range) << "a fresh state draws alike";
  EXPECT_NE(Moving("someone-else"), nullptr);
  EXPECT_EQ(PlayerXp::A_LevelUp.Count(), others + 1) << "subscribed once";
  PlayerXp::A_LevelUp.Raise(1);
  const auto levelUp = Take();
  // Two lines are armor's two hooks. A second subscription left over from the second spawn would
  // give four.
  ASSERT_EQ(levelUp.size(), 2u) << "one evaluation per level-up";
  EXPECT_EQ(levelUp[0], "I Lua mod loaded: armor stat_add:Armor=3");

  // Stage 3: both scripts broken. The refresh mod keeps its values, the other loses its effect.
  Write(Mods() + "/armor/main.lua", "error('broken armour')");
  Write(Mods() + "/fast/main.lua", "error('broken boots')");
  Spawn();
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "W Lua mod retained after stage refresh failure: armor: script:2: broken armour",
                        "W Lua mod skipped: fast: script:1: broken boots"}));
  ASSERT_NE(Moving("lua-mod/armor/stat_add:Armor"), nullptr);
  EXPECT_EQ(Moving("lua-mod/armor/stat_add:Armor")->modification, 3) << "the level-up's value";
  EXPECT_EQ(Moving("lua-mod/fast"), nullptr);
  // A failed refresh does not remove armor from the refresh mods, so a later level-up can try it
  // again.
  EXPECT_EQ(AndroidLuaMods::refreshMods.size(), 1u);

  // Stage 4: with another hook list the old values no longer fit, so nothing is kept.
  Write(Mods() + "/armor/manifest.json",
        R"({"id": "armor", "api": 2, "enabled": true, "refresh": "level_up", "hooks": ["stat_add:Armor"]})");
  Spawn();
  EXPECT_EQ(Take(), (std::vector<std::string>{"W Lua mod skipped: armor: script:2: broken armour",
                                              "W Lua mod skipped: fast: script:1: broken boots"}));
  EXPECT_TRUE(LuaKeys().empty());
  EXPECT_NE(Moving("someone-else"), nullptr);
  EXPECT_EQ(PlayerXp::A_LevelUp.Count(), others) << "no refresh mod, no subscription";

  // A new run starts from nothing: a failing refresh mod has no earlier values to keep.
  Copy("armor");
  NewRun();
  ASSERT_NE(Moving("lua-mod/armor/stat_add:Armor"), nullptr);
  Take();
  Write(Mods() + "/armor/main.lua", "error('broken armour')");
  // The same failure that was "retained" at stage 3 is "skipped" here, because this spawn brings a
  // new inventory.
  NewRun();
  EXPECT_EQ(Take(), (std::vector<std::string>{"W Lua mod skipped: armor: script:2: broken armour",
                                              "W Lua mod skipped: fast: script:1: broken boots"}));
  EXPECT_TRUE(LuaKeys().empty());
}

// The script returns ten times the level, so each value shows which evaluation set it; level 4 is
// the one that fails.
TEST_F(StatModsTest, LevelUpsEvaluateRefreshModsAgainAndAFailureKeepsTheLastValues) {
  Mod("climb",
      R"({"id": "climb", "api": 2, "enabled": true, "refresh": "level_up", "hooks": ["stat_add:Armor"]})",
      "if level == 4 then error('unlucky four') end\nreturn level * 10");
  Copy("fast");
  NewRun();
  // The run starts at level 0, so the first evaluation gives 0 * 10 = 0.
  EXPECT_EQ(Moving("lua-mod/climb/stat_add:Armor")->modification, 0);
  Take();
  PlayerXp::A_LevelUp.Raise(3);
  // The level passed with the event reaches the script: 3 * 10 = 30. The single log line below
  // shows that fast, which has no refresh, is not run again.
  EXPECT_EQ(Moving("lua-mod/climb/stat_add:Armor")->modification, 30);
  EXPECT_EQ(Take(), (std::vector<std::string>{"I Lua mod loaded: climb stat_add:Armor=30"}));
  PlayerXp::A_LevelUp.Raise(4);
  EXPECT_EQ(Take(), (std::vector<std::string>{"W Lua mod refresh skipped: climb: script:2: unlucky four"}));
  EXPECT_EQ(Moving("lua-mod/climb/stat_add:Armor")->modification, 30);
  // The failure at level 4 kept 30 and left the mod registered, so level 5 succeeds again with 50.
  PlayerXp::A_LevelUp.Raise(5);
  EXPECT_EQ(Moving("lua-mod/climb/stat_add:Armor")->modification, 50);
  EXPECT_EQ(AndroidLuaMods::activeKeys.size(), 2u) << "refreshes add no keys";
  // Another inventory (none or a different player object): nothing happens.
  auto other = std::make_unique<PlayerInventory>(character, false);
  // After the swap the service returns an inventory the mods were never applied to. The original
  // stays alive in `other`, so only the mismatch can stop the refresh.
  std::swap(other, inventory);
  Take();
  PlayerXp::A_LevelUp.Raise(6);
  EXPECT_TRUE(Take().empty());
}

// Checks the order of precedence: the stored flag first, then the legacy preference, then the
// manifest. Enabled returns a result that can also carry an error, hence the dereferences.
TEST_F(StatModsTest, EnableStateComesFromTheStoreTheLegacyKeyOrTheManifest) {
  Copy("fast");
  LuaModManifest m;
  m.id = "fast";
  m.enabled = true;
  // Nothing stored: the manifest decides.
  EXPECT_TRUE(*AndroidLuaMods::Enabled(m));
  m.enabled = false;
  EXPECT_FALSE(*AndroidLuaMods::Enabled(m));
  // A legacy flag is copied into the store and kept.
  const std::string legacy = AndroidLuaMods::PreferenceKey("fast");
  // Pins the exact key, since a flag saved under it earlier is found only if the same id still
  // gives the same text.
  EXPECT_EQ(legacy, "quillrun.lua.enabled.ZmFzdA==");
  // Any nonzero number counts as on. The manifest says off at this point, so the true below can
  // only come from the legacy flag.
  engine::PlayerPrefs::SetInt(legacy, 7);
  EXPECT_TRUE(*AndroidLuaMods::Enabled(m));
  EXPECT_TRUE((*AndroidLuaMods::ModPreferences())->contains("fast"));
  EXPECT_TRUE(engine::PlayerPrefs::HasKey(legacy));
  // The stored flag wins over both.
  engine::PlayerPrefs::SetInt(legacy, 0);
  m.enabled = false;
  EXPECT_TRUE(*AndroidLuaMods::Enabled(m));
  ASSERT_TRUE(AndroidLuaMods::SetEnabled("fast", false));
  EXPECT_FALSE(*AndroidLuaMods::Enabled(m));
  // The store is the file under the data folder, read again by a later process.
  engine::SharedPreferences::ResetAll();
  EXPECT_FALSE(*AndroidLuaMods::Enabled(m));
  NewRun();
  EXPECT_TRUE(Take().empty()) << "a disabled mod is skipped without a word";

  // A failed commit is reported; the store keeps the new value until the process ends.
  (*AndroidLuaMods::ModPreferences())->FailCommits(1);
  engine::Status failed = AndroidLuaMods::SetEnabled("fast", true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.message(), "Could not save mod choice");
  EXPECT_TRUE(*AndroidLuaMods::Enabled(m));

  // A failing bridge reaches the callers.
  engine::PlatformBridge::Instance().FailCall(engine::BridgeCall::GetSharedPreferences,
                                              "no preferences today");
  // The bridge's own message arrives unchanged. NewRun turns the same error into a skip warning,
  // and ListMods leaves the mod out.
  auto enabled = AndroidLuaMods::Enabled(m);
  ASSERT_FALSE(enabled);
  EXPECT_EQ(enabled.message(), "no preferences today");
  EXPECT_FALSE(AndroidLuaMods::SetEnabled("fast", true));
  NewRun();
  EXPECT_EQ(Take(), (std::vector<std::string>{"W Lua mod skipped: fast: no preferences today"}));
  EXPECT_TRUE(AndroidLuaMods::ListMods().empty());
}

TEST_F(StatModsTest, AnUnreadableModsFolderIsReportedByEachCaller) {
  Copy("fast");
  engine::PosixFileSystem real;
  engine::FaultyFileSystem faulty(real);
  // Routes file access through the faulty wrapper until the end of this test, so TearDown runs
  // with the previous file system again.
  engine::ScopedFileSystem use(faulty);
  // The fault stays until it is cleared, so both the new run and the listing meet it.
  faulty.FailKind(engine::FsOp::ListDirectories, EACCES);
  std::vector<std::string> warnings;
  // A separate listener, because the wording after "Lua mods:" tells the two callers apart. It
  // captures a local by reference and must be removed before the test returns.
  auto token = engine::Log::AddListener([&](engine::LogLevel, std::string_view line) {
    if (line.starts_with("Lua mods:")) warnings.emplace_back(line);
  });
  NewRun();
  EXPECT_TRUE(AndroidLuaMods::ListMods().empty());
  engine::Log::RemoveListener(token);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(warnings[0].starts_with("Lua mods: cannot read mod directory: Could not ListDirectories"))
      << warnings[0];
  EXPECT_TRUE(warnings[1].starts_with("Lua mods: cannot list packages: Could not ListDirectories"))
      << warnings[1];
  // An unreadable manifest is that folder's error only.
  faulty.ClearFaults();
  faulty.FailKind(engine::FsOp::OpenUnder, EIO);
  warnings.clear();
  // No filter this time: the count of one below also shows that nothing else was logged.
  token =
      engine::Log::AddListener([&](engine::LogLevel, std::string_view line) { warnings.emplace_back(line); });
  EXPECT_TRUE(AndroidLuaMods::ListMods().empty());
  engine::Log::RemoveListener(token);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Lua mods: cannot read manifest: Could not OpenUnder")) << warnings[0];
}

}  // namespace
