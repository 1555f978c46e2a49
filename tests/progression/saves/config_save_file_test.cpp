/*
 * Pins the text form of the config save and the rules for reading it back. A model becomes text
 * through ToJson and the save writer; text goes through saves::ReadDocument onto a model that
 * already holds defaults, so a document only overrides what it names. Two later steps are separate
 * calls: Init completes the per-character maps, and ApplyFixUps repairs unusable values. Whole
 * models are compared through their written text, which covers every written key at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/json/json.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/json_overlay.h"
#include "saves_fixture.h"

namespace {

std::string Write(const ConfigSaveFile& c) { return engine::json::WriteSave(c.ToJson()); }

// Reads a document onto a fresh model; fails the test on an error.
ConfigSaveFile Read(const std::string& text) {
  // Starts with the defaults, so keys missing from the text keep them. A null document fails here
  // too, so tests of null or refused documents call ReadDocument themselves.
  ConfigSaveFile c;
  bool isNull = false;
  engine::Status s = saves::ReadDocument(text, c, isNull);
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.message());
  EXPECT_FALSE(isNull);
  return c;
}

// Built from the source directory, so the test doesn't depend on where it is run.
std::string Golden() {
  return savetest::ReadFile(std::string(QUILLRUN_SOURCE_DIR) +
                            "/tests/progression/saves/fixtures/config_default.json");
}

TEST(ConfigSaveFile, DefaultModelIsWrittenExactlyAsTheReferenceFile) {
  // The reference lists every key in file order with its default, in the save writer's form
  // (2.0, 1.35, 144.0, 0.69, null), two-space indent and no trailing line break.
  const std::string golden = Golden();
  // Stops here on an empty reference, which would otherwise show up as a difference in the whole
  // text.
  ASSERT_FALSE(golden.empty());
  // Init isn't called, so the per-character maps are written empty.
  EXPECT_EQ(Write(ConfigSaveFile()), golden);
}

TEST(ConfigSaveFile, DefaultAfterInitRoundTripsByteForByte) {
  ConfigSaveFile c;
  c.Init();
  const std::string text = Write(c);
  ConfigSaveFile back = Read(text);
  // The maps read back are already full, so this second Init must neither add nor reorder entries,
  // or the text would differ.
  back.Init();
  EXPECT_EQ(Write(back), text);
  // Line breaks are a lone \n, and none follows the closing brace.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.back(), '\n');
}

TEST(ConfigSaveFile, PartialFileOverlaysOntoDefaults) {
  ConfigSaveFile c = Read(R"({"cfAudioSettings": {"music": 0.2}})");
  EXPECT_FLOAT_EQ(c.cfAudioSettings.music, 0.2f);
  // Everything else, including the audio section's other keys, is exactly the default.
  ConfigSaveFile expected;
  expected.cfAudioSettings.music = 0.2f;
  EXPECT_EQ(Write(c), Write(expected));
}

TEST(ConfigSaveFile, UnknownKeysAreIgnoredAndMapsMergeOntoInit) {
  ConfigSaveFile c = Read(R"({"noSuchKey": [1, 2], "cfGameSettings": {"bogus": true, "show_hud": 0},
      "preferences": {"characterHats": {"Ninja": 4}, "characterSkins": {"Vlad": 2}}})");
  // The known key beside the unknown one is still read, so skipping bogus doesn't end the section.
  EXPECT_EQ(c.cfGameSettings.show_hud, 0);
  c.Init();
  // A size equal to the member count shows that Ninja, already present from the file, wasn't added
  // a second time.
  EXPECT_EQ(c.preferences.characterHats.size(), engine::EnumCount<ECharacter>());
  EXPECT_EQ(c.preferences.characterSkins.size(), engine::EnumCount<ECharacter>());
  EXPECT_EQ(c.preferences.GetCharacterHat(ECharacter::Ninja), EHat::Crown);
  EXPECT_EQ(c.preferences.GetCharacterSkin(ECharacter::Vlad), 2);
  EXPECT_EQ(c.preferences.GetCharacterHat(ECharacter::Fox), EHat::None);
  // Entries from the file come first, the rest follow in member order.
  EXPECT_EQ(c.preferences.characterHats.Keys().front(), ECharacter::Ninja);
  // Fox is the first member, so it is the first one that Init appends after the file's Ninja.
  EXPECT_EQ(c.preferences.characterHats.Keys()[1], ECharacter::Fox);
}

// Member order is what keeps the written maps the same from one fresh save to the next.
TEST(ConfigSaveFile, InitFillsEveryCharacterInMemberOrder) {
  ConfigSaveFile c;
  c.Init();
  std::vector<ECharacter> expected;
  for (const auto& e : engine::EnumEntries<ECharacter>()) expected.push_back(e.value);
  EXPECT_EQ(c.preferences.characterSkins.Keys(), expected);
  EXPECT_EQ(c.preferences.characterHats.Keys(), expected);
  const std::string text = Write(c);
  EXPECT_NE(text.find("\"characterSkins\": {\n      \"Fox\": 0,"), std::string::npos) << text;
}

// The getters aren't pure reads: asking for a character without an entry stores the default for
// it, so a query can add a line to the next save.
TEST(ConfigSaveFile, MissingPreferenceEntriesAreStoredWhenRead) {
  Preferences p;
  EXPECT_EQ(p.GetCharacterSkin(ECharacter::Amog), 0);
  EXPECT_TRUE(p.characterSkins.Contains(ECharacter::Amog));
  EXPECT_EQ(p.GetCharacterHat(ECharacter::Lumen), EHat::None);
  EXPECT_TRUE(p.characterHats.Contains(ECharacter::Lumen));
  p.SetCharacterHat(ECharacter::Lumen, EHat::Halo);
  EXPECT_EQ(p.GetCharacterHat(ECharacter::Lumen), EHat::Halo);
}

// Hats are written by name on the key side and by number on the value side. Ninja and Crown are
// both 4, each in its own enum. Without Init the hat map holds just the one entry set here.
TEST(ConfigSaveFile, WrittenFormOfValues) {
  ConfigSaveFile c;
  c.preferences.selectedCharacter = ECharacter::Ninja;
  c.preferences.SetCharacterHat(ECharacter::Fox, EHat::Crown);
  c.otherSettings.lastSteamLanguage = "english";
  c.cfVideoSettings.fov = 90.5f;
  c.cfControlSettings.keyboard_jump = "Jump \"high\"";
  const std::string text = Write(c);
  EXPECT_NE(text.find("\"selectedCharacter\": 4,"), std::string::npos);  // enum values are numbers
  EXPECT_NE(text.find("\"characterHats\": {\n      \"Fox\": 4\n    }"), std::string::npos);  // keys are names
  EXPECT_NE(text.find("\"lastSteamLanguage\": \"english\""), std::string::npos);
  EXPECT_NE(text.find("\"fov\": 90.5,"), std::string::npos);
  EXPECT_NE(text.find("\"keyboard_jump\": \"Jump \\\"high\\\"\","), std::string::npos);
  ConfigSaveFile back = Read(text);
  EXPECT_EQ(Write(back), text);
}

TEST(ConfigSaveFile, FloatsReadBackToTheSameValue) {
  // Picks values that suffer from too few digits or a narrow range: 1/3 needs nine significant
  // digits to survive, 3.4028235e38 is the largest float, and 16777217 is already rounded to
  // 16777216 when the literal becomes a float.
  const float values[] = {0.1f, 1.0f / 3.0f, 16777217.0f, 1e-5f, 3.4028235e38f, -0.0f, 123456.789f};
  for (float v : values) {
    ConfigSaveFile c;
    c.cfControlSettings.sensitivity = v;
    ConfigSaveFile back = Read(Write(c));
    EXPECT_EQ(back.cfControlSettings.sensitivity, v) << v;
  }
  // Non-finite values are written as finite ones, so the file still loads.
  ConfigSaveFile c;
  // Comes back as 0, and the infinity below as the largest float. The writer has to replace them,
  // because the reader refuses both, as the next test shows.
  c.cfVideoSettings.fov = std::numeric_limits<float>::quiet_NaN();
  c.cfVideoSettings.camera_distance = std::numeric_limits<float>::infinity();
  const std::string text = Write(c);
  EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
  EXPECT_EQ(text.find("Infinity"), std::string::npos) << text;
  ConfigSaveFile back = Read(text);
  EXPECT_EQ(back.cfVideoSettings.fov, 0.0f);
  EXPECT_EQ(back.cfVideoSettings.camera_distance, std::numeric_limits<float>::max());
}

// 1e400 is beyond even a double and is reported as Infinity, while -1e39 fits a double but not a
// float, so its message still shows the number. The words NaN and Infinity given as text are
// refused for not being finite, not for being text.
TEST(ConfigSaveFile, NonFiniteNumbersAreRefusedWithTheirPath) {
  const char* rows[][2] = {
      {R"({"cfAudioSettings": {"music": 1e400}})", "cfAudioSettings.music: Infinity is not a finite number"},
      {R"({"cfAudioSettings": {"music": -1e39}})", "cfAudioSettings.music: -1E+39 is not a finite number"},
      {R"({"cfVideoSettings": {"fov": "NaN"}})", "cfVideoSettings.fov: NaN is not a finite number"},
      {R"({"cfVideoSettings": {"fov": "Infinity"}})", "cfVideoSettings.fov: Infinity is not a finite number"},
  };
  for (const auto& row : rows) {
    ConfigSaveFile model;
    bool isNull = false;
    engine::Status s = saves::ReadDocument(row[0], model, isNull);
    ASSERT_FALSE(s) << row[0];
    EXPECT_EQ(s.message(), row[1]);
  }
}

// The hud and minimap are repaired only when show_hud, camera_shake, minimap_size and input_delay
// are all zero; one other value keeps a zero as the player's choice. The field of view has to lie
// strictly between 0 and 180: 179.5 stays, while 0, 180 and NaN become 85.
TEST(ConfigSaveFile, FixUps) {
  struct Row {
    const char* what;
    int showHud, cameraShake;
    float minimap, inputDelay, fov;
    int wantShowHud;
    float wantMinimap, wantFov;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {"all four zero", 0, 0, 0.0f, 0.0f, 85.0f, 1, 1.35f, 85.0f},
      {"three zero only", 0, 1, 0.0f, 0.0f, 85.0f, 0, 0.0f, 85.0f},
      {"hud hidden on purpose", 0, 1, 1.35f, 2.0f, 85.0f, 0, 1.35f, 85.0f},
      {"fov 200", 1, 1, 1.35f, 2.0f, 200.0f, 1, 1.35f, 85.0f},
      {"fov -5", 1, 1, 1.35f, 2.0f, -5.0f, 1, 1.35f, 85.0f},
      {"fov 180", 1, 1, 1.35f, 2.0f, 180.0f, 1, 1.35f, 85.0f},
      {"fov 0", 1, 1, 1.35f, 2.0f, 0.0f, 1, 1.35f, 85.0f},
      {"fov NaN", 1, 1, 1.35f, 2.0f, nan, 1, 1.35f, 85.0f},
      {"fov 179.5 kept", 1, 1, 1.35f, 2.0f, 179.5f, 1, 1.35f, 179.5f},
      {"fov 60 kept", 1, 1, 1.35f, 2.0f, 60.0f, 1, 1.35f, 60.0f},
  };
  for (const Row& r : rows) {
    ConfigSaveFile c;
    c.cfGameSettings.show_hud = r.showHud;
    c.cfGameSettings.camera_shake = r.cameraShake;
    c.cfGameSettings.minimap_size = r.minimap;
    c.cfGameSettings.input_delay = r.inputDelay;
    c.cfVideoSettings.fov = r.fov;
    // Called directly on a model built in memory, so the rows don't depend on reading, which would
    // refuse the NaN.
    c.ApplyFixUps();
    EXPECT_EQ(c.cfGameSettings.show_hud, r.wantShowHud) << r.what;
    EXPECT_EQ(c.cfGameSettings.minimap_size, r.wantMinimap) << r.what;
    EXPECT_EQ(c.cfVideoSettings.fov, r.wantFov) << r.what;
  }
}

// The message leads with the dotted path to the value. Types aren't converted: true is no integer
// and 1 is no boolean. 4294967296 is 2^32, a whole number that is too large, and so gets another
// message than 1.5. Null is refused for keyboard_jump but allowed for lastSteamLanguage.
TEST(ConfigSaveFile, WrongTypesNameTheirPath) {
  struct Row {
    const char* json;
    const char* message;
  };
  const Row rows[] = {
      {R"({"cfAudioSettings": {"music": "loud"}})", "cfAudioSettings.music: expected a number, found text"},
      {R"({"cfGameSettings": {"show_hud": true}})", "cfGameSettings.show_hud: expected an integer, found a boolean"},
      {R"({"cfGameSettings": {"show_hud": 1.5}})", "cfGameSettings.show_hud: 1.5 is not a 32-bit integer"},
      {R"({"settingsVersion": 4294967296})", "settingsVersion: 4294967296 does not fit a 32-bit integer"},
      {R"({"hasSelectedLanguage": 1})", "hasSelectedLanguage: expected true or false, found a number"},
      {R"({"cfVideoSettings": [1]})", "cfVideoSettings: expected an object, found an array"},
      {R"({"cfControlSettings": {"keyboard_jump": null}})",
       "cfControlSettings.keyboard_jump: expected text, found null"},
      {R"({"otherSettings": {"lastSteamLanguage": 3}})",
       "otherSettings.lastSteamLanguage: expected text or null, found a number"},
      {R"({"preferences": {"characterHats": {"Fox": "Crown"}}})",
       "preferences.characterHats.Fox: expected an integer, found text"},
      {R"({"preferences": {"characterSkins": {"Foxx": 1}}})",
       "preferences.characterSkins.Foxx: \"Foxx\" is not a ECharacter name"},
      {R"({"cfAudioSettings": {"music": null}})", "cfAudioSettings.music: expected a number, found null"},
  };
  for (const Row& r : rows) {
    // A new model for each row, so a partly read one can't affect the next.
    ConfigSaveFile c;
    bool isNull = false;
    engine::Status s = saves::ReadDocument(r.json, c, isNull);
    ASSERT_FALSE(s.ok()) << r.json;
    EXPECT_EQ(s.message(), r.message) << r.json;
  }
}

// Null in place of a whole section or map means its defaults, whereas null for a single number is
// an error in the test above.
TEST(ConfigSaveFile, NullSectionsBecomeDefaultsAndEmptyDocumentsAreNull) {
  ConfigSaveFile c = Read(R"({"cfGameSettings": null, "preferences": {"characterSkins": null}})");
  EXPECT_EQ(Write(c), Write(ConfigSaveFile()));
  // An empty text, blanks, null, and null after a UTF-8 byte order mark all succeed with isNull
  // set, which tells the caller that there was no document.
  for (const char* text : {"", "  \n", "null", "\xEF\xBB\xBF null "}) {
    ConfigSaveFile m;
    bool isNull = false;
    EXPECT_TRUE(saves::ReadDocument(text, m, isNull).ok()) << text;
    EXPECT_TRUE(isNull) << text;
  }
  ConfigSaveFile m;
  bool isNull = false;
  // An array at the top is a real document of the wrong type, so it is an error, not null; with no
  // key to name, the path reads (document).
  engine::Status s = saves::ReadDocument("[]", m, isNull);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "(document): expected an object, found an array");
}

TEST(ConfigSaveFile, ContentCharactersWithoutANameRoundTripAsNumbers) {
  Preferences p;
  // 0x40000001 is 1073741825 and has no member name, so the key is written as that number. Reading
  // takes a numeric key back, unlike an unknown word such as Foxx.
  const auto modCharacter = static_cast<ECharacter>(0x40000001);
  p.characterSkins.Set(modCharacter, 3);
  ConfigSaveFile c;
  c.preferences = p;
  const std::string text = Write(c);
  EXPECT_NE(text.find("\"1073741825\": 3"), std::string::npos);
  EXPECT_EQ(Read(text).preferences.GetCharacterSkin(modCharacter), 3);
}

TEST(ConfigSaveFile, SectionsExposeHeadersAndFieldsByName) {
  ConfigSaveFile c;
  // The list holds pointers into c, in a fixed order that callers can index.
  const auto sections = c.Sections();
  ASSERT_EQ(sections.size(), 6u);
  EXPECT_EQ(sections[0]->Fields().size(), 32u);
  EXPECT_EQ(sections[3]->Fields().size(), 35u);
  // The last section has no fields, which is why the header check below compares with at least 1:
  // index 0 is then still allowed.
  EXPECT_TRUE(sections[5]->Fields().empty());
  // Each header index points into its section's field list.
  for (CFSettings* s : sections)
    for (const SettingHeader& h : s->GetHeaders()) EXPECT_LT(static_cast<size_t>(h.index), std::max<size_t>(s->Fields().size(), 1));
  // Headers refer to fields by position, so inserting a field shifts every later one and the
  // header indexes have to move with it.
  EXPECT_EQ(c.cfGameSettings.Fields()[25].name, "show_hud");
  EXPECT_EQ(c.cfGameSettings.GetHeaders()[3].header, "ADVANCED");
  EXPECT_EQ(c.cfControlSettings.Fields()[9].name, "keyboard_move_forward");
  EXPECT_EQ(c.cfControlSettings.Fields()[19].name, "controller");
  // The lookup returns the address of the member itself, so the write below changes the model
  // directly.
  ASSERT_NE(c.cfAudioSettings.FindFloat("music"), nullptr);
  *c.cfAudioSettings.FindFloat("music") = 0.25f;
  EXPECT_EQ(c.cfAudioSettings.music, 0.25f);
  // The lookup has to match the field's type as well as its name: music is a float, so asking for
  // an int gives null, just like an unknown name.
  EXPECT_EQ(c.cfAudioSettings.FindInt("music"), nullptr);
  EXPECT_EQ(c.cfControlSettings.FindText("map_overlay"), &c.cfControlSettings.map_overlay);
  EXPECT_EQ(c.cfGameSettings.FindInt("nope"), nullptr);
}

}  // namespace
