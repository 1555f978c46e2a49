// The localization service over files and over the delayed source: locales, tables, missing
// entries, locale switches, broken files, asynchronous loads and smart formatting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/localization/localization.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Binary mode writes the bytes unchanged, which the invalid UTF-8 case needs. An existing file is
// replaced, so a test can swap a table for a broken one.
void Write(const std::string& path, std::string_view text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Gives each test a temporary folder with one table in three locales and installs a file source
// over it. Initialize is left to the tests, so they can replace the source or watch the start-up
// first.
class LocalizationTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = dir / "localization";
    std::filesystem::create_directories(root + "/PopupText");
    // French has no name, and its code is used as the name instead.
    Write(root + "/locales.json", R"({"locales": [{"code": "en", "name": "English"}, {"code": "es", "name": "Español"}, {"code": "fr"}]})");
    Write(root + "/PopupText/keys.json", R"({"keys": ["CANT_AFFORD", "EMPTY", "ONLY_EN"]})");
    // A null value differs from a missing key: EMPTY gets an entry without text, while a key that
    // is not there gets no entry at all.
    Write(root + "/PopupText/en.json", R"({"CANT_AFFORD": "Can't afford", "ONLY_EN": "Only English", "EMPTY": null})");
    Write(root + "/PopupText/es.json", R"({"CANT_AFFORD": "No alcanza"})");
    // Broken on purpose: the string and the object are never closed, so switching to French
    // exercises the fallback.
    Write(root + "/PopupText/fr.json", R"({"CANT_AFFORD": "broken)");
    Localization::SetSource(std::make_unique<FileTableSource>(root));
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the localization service is reset before the engine beneath
    // it is torn down.
    Localization::Reset();
    EngineTest::TearDown();
  }
  testsupport::TempFolder dir;
  std::string root;
};

TEST_F(LocalizationTest, EnglishByDefaultWithEntriesMissingAndValueless) {
  auto init = Localization::Initialize();
  // Initialize only starts the work; the operation finishes when a frame runs, even with files at
  // hand.
  EXPECT_FALSE(init->isDone());
  Engine::RunFrames(1);
  EXPECT_TRUE(init->isDone());
  ASSERT_NE(Localization::SelectedLocale(), nullptr);
  EXPECT_EQ(Localization::SelectedLocale()->code, "en");
  ASSERT_EQ(Localization::AvailableLocales().size(), 3u);
  EXPECT_EQ(Localization::GetLocale("fr")->name, "fr");
  const StringTable* t = Localization::GetTable("PopupText");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(*t->Find("CANT_AFFORD"), "Can't afford");
  EXPECT_EQ(t->Find("NOPE"), nullptr);
  ASSERT_NE(t->GetEntry("EMPTY"), nullptr);
  EXPECT_FALSE(t->GetEntry("EMPTY")->value.has_value());
  EXPECT_EQ(Localization::GetTable("NoSuchTable"), nullptr);
  // An edit goes into the loaded table itself, so a later GetTable sees the new text. The file on
  // disk plays no part.
  Localization::GetTableForEdit("PopupText")->SetEntry(LocalizationKeyId("CANT_AFFORD"), "Too poor");
  EXPECT_EQ(*Localization::GetTable("PopupText")->Find("CANT_AFFORD"), "Too poor");
}

TEST_F(LocalizationTest, SwitchingLocaleLoadsItsTablesThenAnnouncesInTheSameCall) {
  Localization::Initialize();
  Engine::RunFrames(1);
  ASSERT_NE(Localization::GetTable("PopupText"), nullptr);
  LocalizedString ref("PopupText", "CANT_AFFORD");
  std::vector<std::string> changes;
  ref.StringChanged.AddLambda([&](const std::string& s) { changes.push_back(s); });
  std::string seenInEvent;
  Localization::SelectedLocaleChanged.AddLambda([&](const Locale& l) {
    // The handler dereferences the lookup without a check, so the Spanish table must already be
    // loaded when the event fires. Announcing before loading would crash here.
    seenInEvent = l.code + ":" + *Localization::GetTable("PopupText")->Find("CANT_AFFORD");
  });
  ASSERT_TRUE(Localization::SetSelectedLocale("es"));
  EXPECT_EQ(seenInEvent, "es:No alcanza");
  // Exactly one entry: subscribing does not report the current English text, only the switch does.
  EXPECT_EQ(changes, std::vector<std::string>{"No alcanza"});
  // There is no fallback for single keys. The Spanish table loaded properly but lacks this key, so
  // the lookup gives null and not the English text.
  EXPECT_EQ(Localization::GetTable("PopupText")->Find("ONLY_EN"), nullptr);
  EXPECT_FALSE(Localization::SetSelectedLocale("xx"));
}

TEST_F(LocalizationTest, BrokenFilesNameThemselvesAndFallBackToEnglish) {
  Localization::Initialize();
  Engine::RunFrames(1);
  testsupport::LogCapture log;
  ASSERT_TRUE(Localization::SetSelectedLocale("fr"));
  const StringTable* t = Localization::GetTable("PopupText");
  ASSERT_NE(t, nullptr);
  // Here the whole table falls back to English, because the French file could not be parsed.
  EXPECT_EQ(*t->Find("CANT_AFFORD"), "Can't afford");
  EXPECT_TRUE(log.Contains("fr.json"));
  // Invalid UTF-8 is refused the same way.
  Write(root + "/PopupText/es.json", "{\"CANT_AFFORD\": \"\xff\xfe\"}");
  // Dropping the tables forces a new read from disk, so no table already in memory can hide the
  // rewritten file.
  Localization::DropLoadedTables();
  ASSERT_TRUE(Localization::SetSelectedLocale("es"));
  EXPECT_EQ(*Localization::GetTable("PopupText")->Find("CANT_AFFORD"), "Can't afford");
  EXPECT_GE(log.Errors(), 2);
}

TEST_F(LocalizationTest, DelayedSourceHoldsInitialisationAndLoads) {
  auto delayed = std::make_unique<DelayedTableSource>(std::make_unique<FileTableSource>(root));
  // The service takes ownership below, so this plain pointer is kept to inspect the source. It is
  // valid only while that source stays installed.
  DelayedTableSource* d = delayed.get();
  d->initFrames = 3;
  d->tableFrames["PopupText"] = 2;
  // A table with -1 never finishes loading; the hundred frames below confirm that it stays
  // pending.
  d->tableFrames["Stuck"] = -1;
  Localization::SetSource(std::move(delayed));
  auto init = Localization::Initialize();
  Engine::RunFrames(2);
  EXPECT_FALSE(Localization::isInitialized());
  Engine::RunFrames(1);
  EXPECT_TRUE(init->isDone());
  auto op = Localization::GetTableAsync("PopupText");
  auto stuck = Localization::GetTableAsync("Stuck");
  Engine::RunFrames(1);
  EXPECT_FALSE(op->isDone());
  Engine::RunFrames(1);
  ASSERT_TRUE(op->isDone());
  EXPECT_NE(op->result(), nullptr);
  Engine::RunFrames(100);
  EXPECT_FALSE(stuck->isDone());
  // Both names appear although Stuck never completed, so the list records loads being started, not
  // finished.
  EXPECT_EQ(d->loadOrder, (std::vector<std::string>{"PopupText", "Stuck"}));
}

TEST(SmartFormatTest, NamedFormattedPositionalAndMissingArguments) {
  struct Row {
    const char* text;
    const char* expected;
  } rows[] = {
      {"Max {maxAmount} of {itemName}", "Max 3 of Borgor"},
      {"{price:N0} gold", "1,235 gold"},
      {"{0} and {1}", "first and {1}"},
      {"{missing} stays", "{missing} stays"},
      {"open { brace", "open { brace"},
      {"{itemName:N0}", "Borgor"},
  };
  // Arguments are text, and a format applies only if the text is a number: 1234.5 with N0 is
  // rounded up and grouped to 1,235, while Borgor ignores N0. Just one positional argument is
  // passed, so {0} is filled and {1} stays as written, like an unknown name or an unclosed brace.
  SmartArguments args{{"maxAmount", "3"}, {"itemName", "Borgor"}, {"price", "1234.5"}};
  for (const Row& r : rows) EXPECT_EQ(SmartFormat(r.text, args, {"first"}), r.expected) << r.text;
}

}  // namespace
}  // namespace engine
