// The stored-localization runtime over a game that has every table of the edition: when it is
// created, when it applies, what it replaces, and what it leaves alone.
#include "platform/android/import/android_original_localization_runtime.h"

#include <gtest/gtest.h>

#include "desktop_edition_fixture.h"
#include "engine/launch/launch.h"
#include "engine/localization/localization.h"
#include "platform/android/import/android_original_localization_store.h"
#include "progression/saves/save_manager.h"

namespace {

using Runtime = AndroidOriginalLocalizationRuntime;
using Store = AndroidOriginalLocalizationStore;

// Puts the stored-localization runtime on top of a small file-backed game and watches it through
// the log and the game's own tables. SetUp writes and loads the game's tables, a test then imports
// an edition if it needs one, and StartAtMenu installs the runtime and opens the menu. Nothing
// shows until frames are run, so each check follows a RunFrames call. The package name, launch
// extras, locale tables and the saves flag are process-wide state, which is why SetUp sets them
// anew for each test.
class LocalizationRuntimeTest : public testsupport::DesktopEditionTest {
 protected:
  void SetUp() override {
    DesktopEditionTest::SetUp();
    testsupport::WriteGameLocalizationWithEditionTables(data / "localization", {"de", "fr", "xx"});
    // The tables must be on disk before the source is set and Initialize runs. The locale xx is
    // among them on purpose: the game knows it, the import catalog does not.
    engine::Localization::SetSource(std::make_unique<engine::FileTableSource>(data / "localization"));
    engine::Localization::Initialize();
    engine::PlatformBridge::Instance().Reset();
    engine::PlatformBridge::Instance().SetPackageName(std::string(Runtime::SplitPackage));
    engine::LaunchExtras::Instance().Clear();
    engine::SceneManager::Register(std::string(Runtime::MainMenuScene),
                                   [] { engine::GameObject::Create("Menu"); });
    // Stands in for a finished save load, one of the conditions the runtime waits for.
    SaveManager::loaded = true;
  }
  // The loaded flag is static and outlives the fixture, so a value left at true would let a later
  // test pass its wait too early.
  void TearDown() override {
    SaveManager::loaded = false;
    engine::PlatformBridge::Instance().Reset();
    engine::Localization::Reset();
    DesktopEditionTest::TearDown();
  }
  // Only shortEntryIn and extraTableIn select a freshly written archive. An edition altered in
  // some other field alone still imports the reference archive, so a test that needs another field
  // has to extend this condition.
  void ImportEdition(const testsupport::DesktopEdition& e = {}) {
    engine::MemoryInputStream in(e.shortEntryIn.empty() && e.extraTableIn.empty()
                                     ? testsupport::ReferenceDesktopEditionZip()
                                     : testsupport::WriteDesktopEditionZip(e));
    (void)Store::Import(&in, Root());
  }
  // Installs the runtime and opens the menu the way the first scene leaves for it.
  void StartAtMenu() {
    Runtime::Install();
    ASSERT_TRUE(engine::SceneManager::LoadScene(Runtime::MainMenuScene));
  }
  // A missing table and a missing key both give "<missing>", so a failed lookup shows up as a text
  // mismatch and not as a null dereference.
  std::string GameText(const std::string& table, const std::string& key) {
    const engine::StringTable* t = engine::Localization::GetTable(table);
    const std::string* v = t ? t->Find(key) : nullptr;
    return v ? *v : "<missing>";
  }
  static std::string FirstKey(const std::string& table) {
    for (const testsupport::EditionTable& t : testsupport::EditionTables())
      if (t.name == table) return t.keys.front().second;
    return {};
  }
  // Entries both editions have: the game tables' keys the edition keeps, less SettingsControls.
  static int SharedEntries() {
    int n = 0;
    // SettingsControls is left out because its game texts must stay as they are, which the first
    // test checks directly.
    for (const testsupport::EditionTable& t : testsupport::EditionTables())
      if (t.gameTable && t.name != "SettingsControls") n += static_cast<int>(t.keys.size());
    return n;
  }
  // Matches the "applied" lines and the "unavailable" warnings alike, so an empty result means the
  // runtime neither applied nor refused anything.
  std::vector<std::string> AppliedLines(const testsupport::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& l : log.lines)
      if (l.find("Stored original localization") != std::string::npos) out.push_back(l);
    return out;
  }
};

TEST_F(LocalizationRuntimeTest, OneFrameAfterTheMenuTheStoredTextsShow) {
  ImportEdition();
  const std::string key = FirstKey("Main Menu");
  const std::string before = GameText("Main Menu", key);
  const std::string controlsKey = FirstKey("SettingsControls");
  const std::string controls = GameText("SettingsControls", controlsKey);
  testsupport::LogCapture log;
  // The counter is static and may already have been raised by earlier tests, so the expected line
  // is relative: if it stood at 4 here, the log must say count=5.
  const int applied = Runtime::AppliedCount;
  StartAtMenu();
  // One frame is too early and two more are enough. The other tests run three frames after opening
  // the menu for the same reason.
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(AppliedLines(log).empty());
  engine::Engine::RunFrames(2);
  ASSERT_EQ(AppliedLines(log).size(), 1u);
  EXPECT_EQ(AppliedLines(log)[0],
            engine::Format("I Stored original localization applied: locale=en entries={0} count={1}",
                           SharedEntries(), applied + 1));
  EXPECT_TRUE(Runtime::Ready);
  // Shows that the game's text really differed beforehand; without this the next check could pass
  // with nothing replaced.
  EXPECT_NE(before, GameText("Main Menu", key));
  EXPECT_EQ(GameText("Main Menu", key), testsupport::EditionText("en", "Main Menu", key));
  EXPECT_EQ(GameText("SettingsControls", controlsKey), controls);
  // The edition's own tables have keys of other ids: nothing of theirs is taken.
  EXPECT_EQ(GameText("EditionTexts00", FirstKey("EditionTexts00")), "Game " + FirstKey("EditionTexts00"));
  // Both bundles went with the application.
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(LocalizationRuntimeTest, ItWaitsForTheMenuAndTheSaves) {
  ImportEdition();
  SaveManager::loaded = false;
  testsupport::LogCapture log;
  StartAtMenu();
  // Five frames is more than a normal start needs, so the silence comes from the saves flag. The
  // runtime must keep waiting and still apply once the flag turns true.
  engine::Engine::RunFrames(5);
  EXPECT_TRUE(AppliedLines(log).empty());
  SaveManager::loaded = true;
  engine::Engine::RunFrames(3);
  EXPECT_EQ(AppliedLines(log).size(), 1u);
}

TEST_F(LocalizationRuntimeTest, AChoiceOvertakenWithinTheFrameAppliesNothing) {
  ImportEdition();
  StartAtMenu();
  engine::Engine::RunFrames(3);
  // The capture starts after the first application, so the line for en is not among those checked
  // below.
  testsupport::LogCapture log;
  // No frame runs between the three choices. A line for fr would mean that an overtaken choice was
  // still carried out; more than one line for de is accepted.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("de"));
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("fr"));
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("de"));
  engine::Engine::RunFrames(2);
  const std::vector<std::string> lines = AppliedLines(log);
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) EXPECT_NE(l.find("locale=de"), std::string::npos) << l;
  const std::string key = FirstKey("Main Menu");
  EXPECT_EQ(GameText("Main Menu", key), testsupport::EditionText("de", "Main Menu", key));
}

TEST_F(LocalizationRuntimeTest, ALocaleOutsideTheCatalogIsLeftAlone) {
  ImportEdition();
  StartAtMenu();
  engine::Engine::RunFrames(3);
  testsupport::LogCapture log;
  // The selection itself succeeds because the game has this locale, so the missing log line is the
  // runtime's decision.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("xx"));
  engine::Engine::RunFrames(3);
  EXPECT_TRUE(AppliedLines(log).empty());
}

TEST_F(LocalizationRuntimeTest, WithoutAGenerationItIsSilent) {
  testsupport::LogCapture log;
  StartAtMenu();
  engine::Engine::RunFrames(3);
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("de"));
  engine::Engine::RunFrames(3);
  EXPECT_TRUE(AppliedLines(log).empty());
  // The object exists, so the silence is due to the missing generation and not to a runtime that
  // was never installed.
  EXPECT_NE(engine::GameObject::Find(std::string(Runtime::kObjectName)), nullptr);
}

TEST_F(LocalizationRuntimeTest, AStoredTableTheGameLacksChangesNoEntry) {
  // The import accepts the additional table, which leaves the refusal to the runtime when it meets
  // the game's tables.
  ImportEdition({.extraTableIn = "en"});
  const std::string key = FirstKey("Main Menu");
  const std::string before = GameText("Main Menu", key);
  testsupport::LogCapture log;
  StartAtMenu();
  engine::Engine::RunFrames(3);
  EXPECT_EQ(AppliedLines(log),
            std::vector<std::string>{
                "W Stored original localization unavailable: Missing target table: NotAGameTable"});
  // Main Menu does exist in the game, yet its entry is untouched: one missing target stops the
  // whole application, not just its own table.
  EXPECT_EQ(GameText("Main Menu", key), before);
}

TEST_F(LocalizationRuntimeTest, OnlyItsTwoPackagesHaveTheRuntime) {
  struct Row {
    const char* package;
    bool probe;
    bool exists;
  };
  // The probe extra matters only for the second package: the first has the runtime without it, and
  // the last does not get it even with it.
  for (const Row& row :
       {Row{"com.quillrun.nativeport.splittest", false, true},
        Row{"com.quillrun.nativeport.test", false, false}, Row{"com.quillrun.nativeport.test", true, true},
        Row{"com.quillrun.nativeport", true, false}}) {
    SCOPED_TRACE(row.package);
    // Each row needs an empty engine, or the object made by the first row would still be found in
    // the second, which expects none.
    engine::Engine::Reset();
    engine::PlatformBridge::Instance().SetPackageName(row.package);
    engine::LaunchExtras::Instance().Clear();
    if (row.probe) engine::LaunchExtras::Instance().PutBoolean(std::string(Runtime::ProbeExtra), true);
    Runtime::Install();
    EXPECT_EQ(engine::GameObject::Find(std::string(Runtime::kObjectName)) != nullptr, row.exists);
  }
}

TEST_F(LocalizationRuntimeTest, TheOverlayRefusesBeforeChangingAnything) {
  engine::StringTable good;
  good.tableName = "Main Menu";
  good.localeCode = "en";
  auto shared = std::make_shared<engine::SharedTableData>();
  shared->tableCollectionName = "Main Menu";
  const std::string key = FirstKey("Main Menu");
  // The id is derived from the key's text, so this hand-made entry meets the game's entry for the
  // same key.
  shared->keys[engine::LocalizationKeyId(key)] = key;
  good.sharedData = shared;
  good.AddEntry(engine::LocalizationKeyId(key), std::optional<std::string>("NEW"));
  engine::StringTable dangling = good;
  dangling.tableName = "Other";
  // Copying the table copies only the shared pointer. Without its own copy of the key data,
  // renaming the collection would rename it for the good table too.
  auto otherShared = std::make_shared<engine::SharedTableData>(*shared);
  otherShared->tableCollectionName = "Other";
  dangling.sharedData = otherShared;
  // Id 99 has no key in the shared data, which makes this entry dangling.
  dangling.AddEntry(99, std::optional<std::string>("x"));
  const std::string before = GameText("Main Menu", key);
  const engine::Locale* en = engine::Localization::GetLocale("en");
  auto error = [&](std::vector<const engine::StringTable*> tables) {
    try {
      AndroidOriginalLocalizationOverlay::Apply(&tables, en);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("applied");
  };
  EXPECT_EQ(error({&good, &good}), "Invalid or duplicate table name");
  // The good table comes first in the list, so if tables were checked and written one by one, its
  // text would already have changed by the comparison below.
  EXPECT_EQ(error({&good, &dangling}), "Missing original key in Other: 99");
  EXPECT_EQ(error({nullptr}), "Missing shared table data");
  EXPECT_EQ(GameText("Main Menu", key), before);
  engine::StringTable german = good;
  german.localeCode = "de";
  EXPECT_EQ(error({&german}), "Locale mismatch");
  // The same table that was part of the refused lists goes through alone, so those refusals came
  // from what stood beside it.
  EXPECT_EQ(error({&good}), "applied");
  EXPECT_EQ(GameText("Main Menu", key), "NEW");
  EXPECT_THROW(AndroidOriginalLocalizationOverlay::Apply(nullptr, en), std::invalid_argument);
}

}  // namespace
