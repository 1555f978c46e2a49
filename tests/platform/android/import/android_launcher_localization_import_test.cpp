// The launcher's hand-over: what is touched, logged, removed and reported for each start.
#include "platform/android/import/android_launcher_localization_import.h"

#include <gtest/gtest.h>

#include "desktop_edition_fixture.h"
#include "engine/launch/launch.h"
#include "engine/prefs/prefs.h"
#include "platform/android/import/android_original_localization_store.h"

namespace {

using Import = AndroidLauncherLocalizationImport;
using Store = AndroidOriginalLocalizationStore;

// The bridge and the launch extras are process-wide singletons, so they are cleared on both sides
// of a test; a flag or recorded call left by one start would otherwise count in the next.
class HandOverTest : public testsupport::DesktopEditionTest {
 protected:
  void SetUp() override {
    DesktopEditionTest::SetUp();
    // Reset comes before the folders and the launcher are set, so that the values given here are
    // the ones the test runs with. The extra stays unset: a test that wants an import puts it
    // itself.
    engine::PlatformBridge& b = engine::PlatformBridge::Instance();
    b.Reset();
    b.SetFolders(engine::CurrentAppFolders().files, engine::CurrentAppFolders().cache);
    b.SetLauncher(true);
    engine::LaunchExtras::Instance().Clear();
  }
  void TearDown() override {
    engine::PlatformBridge::Instance().Reset();
    engine::LaunchExtras::Instance().Clear();
    DesktopEditionTest::TearDown();
  }
  std::string Archive() const {
    return engine::CurrentAppFolders().cache + "/" + std::string(Import::Archive);
  }
  // A failed ASSERT_TRUE in this void helper ends the helper and marks the test failed, but the
  // calling test body goes on.
  void Queue(const std::string& bytes) {
    ASSERT_TRUE(engine::FileSystem::Current().WriteAll(Archive(), bytes));
  }
  // A root folder that cannot be listed gives an empty list, so a root that was not created and
  // one without generations look the same to the tests.
  std::vector<std::string> Generations() {
    auto d = engine::FileSystem::Current().ListDirectories(Root());
    return d ? *d : std::vector<std::string>{};
  }
  const std::vector<std::string>& LauncherCalls() {
    return engine::PlatformBridge::Instance().launcherCalls();
  }
};

TEST_F(HandOverTest, WithoutTheExtraNothingIsTouchedOrReported) {
  Queue(testsupport::ReferenceDesktopEditionZip());
  // The archive is queued before the recording file system is put in place, so its own write is
  // not in the journal. An empty journal then means that neither Run, with the extra absent or set
  // to false, reached the file system.
  engine::FaultyFileSystem faulty(engine::FileSystem::Current());
  {
    engine::ScopedFileSystem scoped(faulty);
    testsupport::LogCapture log;
    Import::Run();
    engine::LaunchExtras::Instance().PutBoolean(std::string(Import::Extra), false);
    Import::Run();
    EXPECT_TRUE(log.lines.empty());
  }
  EXPECT_TRUE(faulty.journal().empty());
  EXPECT_TRUE(LauncherCalls().empty());
  EXPECT_TRUE(Generations().empty());
}

TEST_F(HandOverTest, NoArchiveFailsWithTheNotFoundMessage) {
  engine::LaunchExtras::Instance().PutBoolean(std::string(Import::Extra), true);
  testsupport::LogCapture log;
  Import::Run();
  ASSERT_EQ(log.lines.size(), 2u);
  // Searching backwards from position 0 matches at the start or not at all, so this is a prefix
  // check. The rest of the line is the system's error text, of which one fragment is checked.
  EXPECT_EQ(log.lines[0].rfind("W Launcher original game text import failed: ", 0), 0u) << log.lines[0];
  EXPECT_NE(log.lines[0].find("No such file"), std::string::npos) << log.lines[0];
  EXPECT_EQ(log.lines[1], "I Launcher call: showImportResult(False)");
  EXPECT_EQ(LauncherCalls(), std::vector<std::string>{"showImportResult(False)"});
  EXPECT_TRUE(Generations().empty());
}

TEST_F(HandOverTest, TheReferenceArchiveBecomesOneGenerationAndIsRemoved) {
  Queue(testsupport::ReferenceDesktopEditionZip());
  engine::LaunchExtras::Instance().PutBoolean(std::string(Import::Extra), true);
  testsupport::LogCapture log;
  Import::Run();
  const std::vector<std::string> gens = Generations();
  ASSERT_EQ(gens.size(), 1u);
  EXPECT_TRUE(log.Contains("I Launcher original game text import succeeded: " + gens[0]))
      << log.lines.front();
  // A generation's name is the prefix "g-" and 32 more characters.
  EXPECT_EQ(gens[0].size(), 34u);
  EXPECT_FALSE(engine::FileSystem::Current().Exists(Archive()));
  EXPECT_EQ(LauncherCalls(), std::vector<std::string>{"showImportResult(True)"});
  EXPECT_EQ(Store::ActiveDirectory(Root(), "en"), Root() + "/" + gens[0]);
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(HandOverTest, AFailingArchiveIsKeptAndThePreviousGenerationStaysActive) {
  Queue(testsupport::ReferenceDesktopEditionZip());
  engine::LaunchExtras::Instance().PutBoolean(std::string(Import::Extra), true);
  Import::Run();
  ASSERT_EQ(Generations().size(), 1u);
  // The active directory after the good import is kept for comparison: a later failure must leave
  // the store pointing at exactly this folder.
  const std::optional<std::string> first = Store::ActiveDirectory(Root(), "en");
  ASSERT_TRUE(first);

  const std::string broken = testsupport::WriteDesktopEditionZip({.shortEntryIn = "pl"});
  // The first run removed its archive, so a second one has to be queued. The extra is not put
  // again, because a run leaves it set.
  Queue(broken);
  testsupport::LogCapture log;
  Import::Run();
  EXPECT_TRUE(log.Contains("W Launcher original game text import failed: Unexpected translated entry count"));
  EXPECT_EQ(*engine::FileSystem::Current().ReadAll(Archive()), broken);
  EXPECT_EQ(Store::ActiveDirectory(Root(), "en"), first);
  EXPECT_EQ(Generations().size(), 1u);
  // The first run's True report is still in the list, hence the look at the last call.
  EXPECT_EQ(LauncherCalls().back(), "showImportResult(False)");
}

TEST_F(HandOverTest, AnAbsentLauncherOnlyCostsTheDisplay) {
  engine::PlatformBridge::Instance().SetLauncher(false);
  Queue(testsupport::ReferenceDesktopEditionZip());
  engine::LaunchExtras::Instance().PutBoolean(std::string(Import::Extra), true);
  testsupport::LogCapture log;
  // The import is finished and the archive gone before the launcher is called, so a failing call
  // can cost no more than the message.
  Import::Run();
  // The bridge logs the call it was asked for; the import itself adds only the display failure.
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0].rfind("I Launcher original game text import succeeded: g-", 0), 0u);
  EXPECT_EQ(log.lines[1], "I Launcher call: showImportResult(True)");
  EXPECT_EQ(log.lines[2],
            "W Could not display localization import result: Class not found: "
            "com.quillrun.launcher.SplitDataLauncher");
  EXPECT_EQ(Generations().size(), 1u);
  EXPECT_FALSE(engine::FileSystem::Current().Exists(Archive()));
}

TEST_F(HandOverTest, ABridgeFailureBeforeTheArchiveEndsTheHookSilently) {
  Queue(testsupport::ReferenceDesktopEditionZip());
  engine::LaunchExtras::Instance().PutBoolean(std::string(Import::Extra), true);
  // Here the bridge call for the cache folder itself fails, so there is no path to look for an
  // archive at, and nothing is reported. The test's own Archive() does not ask the bridge and
  // still finds the file.
  engine::PlatformBridge::Instance().FailCall(engine::BridgeCall::GetCacheDir, "no cache");
  testsupport::LogCapture log;
  Import::Run();
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(LauncherCalls().empty());
  EXPECT_TRUE(engine::FileSystem::Current().Exists(Archive()));
}

TEST_F(HandOverTest, AnUnreadableCacheFolderIsAFailedImport) {
  engine::LaunchExtras::Instance().PutBoolean(std::string(Import::Extra), true);
  // The bridge answers, but with a folder that does not exist. Unlike a failing bridge call, this
  // counts as an import that was tried, so it is logged and reported as False.
  engine::PlatformBridge::Instance().SetFolders(engine::CurrentAppFolders().files,
                                                engine::CurrentAppFolders().cache + "/missing");
  testsupport::LogCapture log;
  Import::Run();
  EXPECT_TRUE(log.Contains("W Launcher original game text import failed: "));
  EXPECT_EQ(LauncherCalls(), std::vector<std::string>{"showImportResult(False)"});
}

}  // namespace
