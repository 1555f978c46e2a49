/*
 * Loads a temporary copy of the shipped content after damaging one data file, and checks what the
 * refusal says. SetUp resets the static services and copies the data folder; a test then swaps in
 * a fixture, writes inline text or edits the shipped text, and LoadError loads the copy with a new
 * registry and hands back the message. Tests that walk a table of faults call Fresh before each
 * row, so one row's damage cannot cause the next row's error. Tests that expect a load to succeed
 * hold their own registry, so they can look at its contents afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/progression_data.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(QUILLRUN_SOURCE_DIR) / "content";
const fs::path kFixtures = fs::path(QUILLRUN_SOURCE_DIR) / "tests/core/data/fixtures";

// A copy of the shipped content with one data file swapped for a broken fixture.
class BrokenContent : public ::testing::Test {
 protected:
  void SetUp() override {
    DataServices::Reset();
    Fresh();
  }
  // Removes the whole folder first, because fs::copy_file without options reports an error when
  // the target exists, and a file damaged earlier has to go as well.
  void Fresh() {
    fs::remove_all(root() / "data");
    fs::create_directories(root() / "data");
    for (const auto& entry : fs::directory_iterator(kContent / "data"))
      fs::copy_file(entry.path(), root() / "data" / entry.path().filename());
  }
  fs::path root() const { return fs::path(folder.path()); }
  // The data file is already there from Fresh, so the copy would throw without overwrite_existing.
  void Use(const std::string& fixture, const std::string& dataFile) {
    fs::copy_file(kFixtures / fixture, root() / "data" / dataFile, fs::copy_options::overwrite_existing);
  }
  void Write(const std::string& dataFile, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the next load opens the file.
    std::ofstream(root() / "data" / dataFile, std::ios::binary | std::ios::trunc) << text;
  }
  // Uses EXPECT, not ASSERT, because a fatal assertion needs a function that returns void. If the
  // load succeeds against expectation the result is an empty string, so the caller's comparison
  // fails too.
  std::string LoadError() {
    DataManager registry;
    const auto status = registry.Load(root());
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(registry.externalRegistrationReady);
    return status.ok() ? std::string() : status.message();
  }

  // GoogleTest makes a new fixture object for each test, and with it a new folder, so damage stays
  // within one test.
  testsupport::TempFolder folder;
};

// The baseline for the other tests: if the unchanged copy were refused, a refusal elsewhere would
// prove nothing about the damage.
TEST_F(BrokenContent, TheCopyLoads) {
  DataManager registry;
  const auto status = registry.Load(root());
  ASSERT_TRUE(status.ok()) << status.message();
}

TEST_F(BrokenContent, ErrorsNameFileRecordAndField) {
  struct Row {
    const char* fixture;
    const char* file;
    const char* message;
  };
  // Messages are compared whole: the path from the content root, the record by its id, then the
  // field, with list positions counted from 0, as in statModifiers[1]. Text that does not parse
  // has no record to name, so the truncated maps file is reported by line and column instead, 3:1.
  const Row rows[] = {
      {"weapons_duplicate_id.json", "weapons.json",
       "data/weapons.json: record 'FireStaff': field 'id': duplicate id, already used by record #0"},
      {"characters_unknown_stat.json", "characters.json",
       "data/characters.json: record 'Fox': field 'statModifiers[1].stat': unknown EStat 'Speed'"},
      {"characters_unknown_weapon.json", "characters.json",
       "data/characters.json: record 'Fox': field 'weapon': unknown EWeapon 'Lasergun'"},
      {"tomes_misspelt_field.json", "tomes.json", "data/tomes.json: record 'Damage': field 'prize': unknown field"},
      {"items_wrong_type.json", "items.json",
       "data/items.json: record 'Key': field 'maxAmount': expected a whole number, found a text"},
      {"maps_truncated.json", "maps.json", "data/maps.json:3:1: unexpected end of text, expected a value"},
  };
  for (const auto& row : rows) {
    // Undoes the previous row; otherwise weapons.json would still hold its duplicate id while
    // characters.json is being tested.
    Fresh();
    Use(row.fixture, row.file);
    EXPECT_EQ(LoadError(), row.message) << row.fixture;
  }
}

TEST_F(BrokenContent, MoreFaults) {
  struct Row {
    const char* file;
    const char* text;
    const char* message;
  };
  // Each text replaces one whole file, while the other files stay as shipped. An entry without an
  // id is named by its position: in ["a", 3] the number comes second and is reported as #1. A
  // wrong top-level type or an empty item list belongs to no record, so those messages name the
  // file only.
  const Row rows[] = {
      {"hats.json", R"([{"id": "Glasses", "orientations": [{"character": "Vlad"}]}])",
       "data/hats.json: record 'Glasses': field 'orientations': needs an entry for Fox (content characters "
       "wear "
       "hats as Fox does)"},
      {"enemies.json",
       R"([{"id": "Skeleton", "hp": 5, "damage": 1, "speed": 1, "xp": 1, "maps": ["Forest", "Moon"]}])",
       "data/enemies.json: record 'Skeleton': field 'maps[1]': unknown EMap 'Moon'"},
      {"skins.json", R"([{"id": "Plain", "character": "Fox", "skinType": "Default", "unlock": "a_nothing"}])",
       "data/skins.json: record 'Plain': field 'unlock': unknown achievement 'a_nothing'"},
      {"achievements.json", R"([{"id": "quest"}])",
       "data/achievements.json: record 'quest': field 'id': achievement names begin with \"a_\""},
      {"achievements.json",
       R"([{"id": "a_q", "localizationKeys": [{"key": "who", "value": "Characters/Fox"}, {"key": "who", "value": "Maps/Forest"}]}])",
       "data/achievements.json: record 'a_q': field 'localizationKeys[1].key': 'who' is given twice"},
      {"achievements.json",
       R"([{"id": "a_q", "targetValue": 3, "localizationKeys": [{"key": "value", "value": "Maps/Forest"}]}])",
       "data/achievements.json: record 'a_q': field 'localizationKeys[0].key': 'value' is the target's own "
       "argument"},
      {"achievements.json", R"([{"id": "a_q", "statName": "kills"}])",
       "data/achievements.json: record 'a_q': field 'targetValue': a quest that tracks a statistic needs a target "
       "above 0"},
      {"achievements.json", R"([{"id": "a_q", "localizationKeys": [{"key": "who"}]}])",
       "data/achievements.json: record 'a_q': field 'localizationKeys[0].value': missing"},
      {"tomes.json", R"({"id": "Damage"})", "data/tomes.json: expected a list of records, found an object"},
      {"weapons.json", R"([{"id": "Bow", "damage": 1, "endCooldown": 0, "upgrades": []}])",
       "data/weapons.json: record 'Bow': field 'endCooldown': must be positive"},
      {"passives.json", R"([{"id": "Zap"}, {"id": "Zap"}])",
       "data/passives.json: record 'Zap': field 'id': duplicate id, already used by record #0"},
      {"music.json", R"(["a", 3])", "data/music.json: record #1: expected a track name"},
      {"items.json", "[]", "data/items.json: no items: chests need at least one item to give"},
  };
  for (const auto& row : rows) {
    Fresh();
    Write(row.file, row.text);
    EXPECT_EQ(LoadError(), row.message) << row.file;
  }
}

// Fields with no sensible default are required, and an enemy needs hp to be killed at all.
TEST_F(BrokenContent, RequiredFieldsAndPositiveHp) {
  struct Row {
    const char* file;
    const char* find;
    const char* replace;
    const char* message;
  };
  // Each row edits the shipped text in place, so find must match its spacing and line breaks
  // exactly, and just the first match is replaced. A content change, such as a Skeleton hp other
  // than 16, needs the same change here. The maps messages are fragments, as they leave open which
  // record holds the first match.
  const Row rows[] = {
      {"maps.json", "\"type\": \"EAddEnemyCard\",\n", "", "events[0].type': missing"},
      {"maps.json", "\"timeMinutes\": 1.5,\n", "", "events[0].timeMinutes': missing"},
      {"maps.json", ",\n              \"enemies\": []", "", "events[0].enemies': missing"},
      {"maps.json", "\"grassPerChunk\": 500,", "\"grassPerChunk\": -5,",
       "grassPerChunk': expected a number of 0 or more"},
      {"characters.json", "{\"category\": \"Offensive\", \"value\": 1}", "{\"value\": 1}",
       "data/characters.json: record 'Fox': field 'StatCategoryRatios[0].category': missing"},
      {"enemies.json", "\"id\": \"Skeleton\", \"hp\": 16,", "\"id\": \"Skeleton\", \"hp\": 0,",
       "data/enemies.json: record 'Skeleton': field 'hp': must be above 0"},
      {"enemies.json", "\"id\": \"Skeleton\", \"hp\": 16,", "\"id\": \"Skeleton\", \"hp\": -3,",
       "data/enemies.json: record 'Skeleton': field 'hp': must be above 0"},
      {"enemies.json", "\"id\": \"Skeleton\", \"hp\": 16,", "\"id\": \"Skeleton\",",
       "data/enemies.json: record 'Skeleton': field 'hp': missing"},
      {"enemies.json", "\"creditCost\": 1, \"maps\": [\"Forest\", \"Graveyard\"]", "\"creditCost\": 0, \"maps\": [\"Forest\", \"Graveyard\"]",
       "data/enemies.json: record 'Skeleton': field 'creditCost': must be positive"},
      {"enemies.json", "\"creditCost\": 1, \"maps\": [\"Forest\", \"Graveyard\"]", "\"creditCost\": -2, \"maps\": [\"Forest\", \"Graveyard\"]",
       "data/enemies.json: record 'Skeleton': field 'creditCost': must be positive"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    Fresh();
    // Binary mode reads the bytes as stored, so a \n in a find string matches a plain line feed.
    std::ifstream in(root() / "data" / row.file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find(row.find);
    // Stops the test when the text is not found, since replace at npos would throw.
    ASSERT_NE(at, std::string::npos) << row.find;
    text.replace(at, std::string_view(row.find).size(), row.replace);
    Write(row.file, text);
    const std::string error = LoadError();
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
}

TEST_F(BrokenContent, AnAchievementsAuthoredArgumentsLoadInTheirOrder) {
  std::ifstream in(root() / "data" / "achievements.json", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t open = text.find('[');
  ASSERT_NE(open, std::string::npos);
  // Goes in right after the opening bracket, ahead of the shipped records, which stay because
  // other content may name them. The inserted text ends with a comma and so relies on a record
  // following it.
  text.insert(open + 1,
              R"({"id": "a_argued", "localizationKeys": [{"key": "where", "value": "Maps/Forest_NAME"},
    {"key": "value", "value": "Other/SILVER"}]},)");
  Write("achievements.json", text);
  DataManager registry;
  const auto status = registry.Load(root());
  ASSERT_TRUE(status.ok()) << status.message();
  const auto argued = registry.GetAchievement("a_argued");
  ASSERT_NE(argued, nullptr);
  ASSERT_EQ(argued->serializedLocalizationKeys.size(), 2u);
  EXPECT_EQ(argued->serializedLocalizationKeys[0].key, "where");
  EXPECT_EQ(argued->serializedLocalizationKeys[0].localizedValue.table, "Maps");
  EXPECT_EQ(argued->serializedLocalizationKeys[1].key, "value")
      << "without a target, \"value\" is free to use";
  // The authored text splits at the slash into table and key. With the services as SetUp left
  // them, the key itself comes back as the text, so Maps/Forest_NAME gives Forest_NAME.
  EXPECT_EQ(argued->GetKeys(), (NamedArguments{{"where", "Forest_NAME"}, {"value", "SILVER"}}));
}

TEST_F(BrokenContent, MissingFileIsNamed) {
  fs::remove(root() / "data" / "tomes.json");
  const std::string message = LoadError();
  // rfind with position 0 can match only at the start, which makes this a prefix test; what
  // follows the prefix is left open.
  EXPECT_EQ(message.rfind("data/tomes.json: cannot read the file: ", 0), 0u) << message;
}

TEST_F(BrokenContent, AFailedLoadKeepsThePreviousLists) {
  DataManager registry;
  ASSERT_TRUE(registry.LoadContent(root()).ok());
  const auto weapons = registry.unsortedWeapons;
  Use("weapons_duplicate_id.json", "weapons.json");
  EXPECT_FALSE(registry.LoadContent(root()).ok());
  // Both loads use the same registry. The entries are pointers, so equality means the very same
  // records are still in place, not new ones with equal values.
  EXPECT_EQ(registry.unsortedWeapons, weapons);
}

}  // namespace
